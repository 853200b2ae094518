// A file's content under a second name: a copy that keeps its stamp, or a second link.
#pragma once

#include <optional>
#include <string_view>

#include "platform/file_replacement.h"
#include "platform/text_form.h"

namespace zorva {

// Copies source to destination byte for byte through a new file put in place by rename, with the
// source's stamp. Opens the source first: a source that cannot be read leaves the destination
// untouched. Returns 0, or the errno-style cause of a failure (the destination then stays as it
// was).
//
// Given `learnt_form`, the copy also learns the form of the source's text (what DetectFileForm
// tells) on its way, so that the text is read once for both: the bytes then pass through the
// program, unless the file system lets the copy share the source's blocks, which reads nothing and
// learns nothing. `learnt_form` is set only when the copy read the whole text.
int CopyFileKeepTime(std::string_view source, std::string_view destination,
                     AtLink at_link = AtLink::kReplaceLink, std::optional<TextForm>* learnt_form = nullptr);

// Gives the file `name` leads to (through symbolic links, relative ones resolved from where each
// link lies) a second name `link_name`. Returns 0 or the cause.
int LinkResolved(std::string_view name, std::string_view link_name);

}  // namespace zorva
