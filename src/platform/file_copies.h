// A file's content under a second name: a copy that keeps its stamp, or a second link.
#pragma once

#include <functional>
#include <string_view>

#include "platform/file_replacement.h"

namespace zorva {

// Copies source to destination byte for byte through a new file put in place by rename, with the
// source's stamp. Opens the source first: a source that cannot be read leaves the destination
// untouched. Returns 0, or the errno-style cause of a failure (the destination then stays as it
// was).
int CopyFileKeepTime(std::string_view source, std::string_view destination, AtLink at_link = AtLink::kReplaceLink);

// CopyFileKeepTime, finished behind the program (see copy_under_way.h): the source is opened and
// the destination begun here, and what fails there is returned at once; the bytes are copied, and
// the copy put in place, on a thread of its own, and a failure there is told to `on_failure`.
int StartCopyKeepTime(std::string_view source, std::string_view destination, std::function<void(int)> on_failure);

// Gives the file `name` leads to (through symbolic links, relative ones resolved from where each
// link lies) a second name `link_name`. Returns 0 or the cause.
int LinkResolved(std::string_view name, std::string_view link_name);

}  // namespace zorva
