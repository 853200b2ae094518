// The form of each chosen text (DOS text, or lines of line feeds and characters in UTF-8), learnt
// by reading it the first time an operation needs it and kept while the file is as the run left it.
#pragma once

#include <string_view>

#include "platform/text_form.h"

namespace zorva {

// Set from the command line: every text is DOS text, whatever its bytes look like.
extern bool ForceDosForm;

// The form of the text in a file: the one the run last wrote there while the file is unchanged
// since, read from its bytes otherwise.
TextForm FormOfText(std::string_view file);
// The form of CurrentFile.
TextForm CurrentForm();
// A rewrite just put a text of this form in the file.
void NoteFormWritten(std::string_view file, const TextForm& form);

void ResetCurrentForm();

}  // namespace zorva
