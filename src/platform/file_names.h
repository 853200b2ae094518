// File names on Linux are UTF-8, and the program holds them as they are on disk. The screen and
// the line editor work in code page 437 cells: a name is shown by its characters, and a name typed
// into a field reaches the file system as UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_form.h"

namespace zorva {

// True when the name is valid UTF-8 (an ASCII name is).
bool IsUtf8Name(std::string_view name);

// The name as code page 437 cells: a UTF-8 name by its characters (one code page 437 lacks as
// kForeignGlyph); a name that is not UTF-8 by its bytes, as the screen always showed them.
std::string NameForScreen(std::string_view name);

// The name written into a text of the encoding (a report naming the file it read): in code page
// 437 as the screen shows it; in UTF-8 as it is, or, when it is not UTF-8, its bytes' glyphs.
std::string NameInText(std::string_view name, Encoding encoding);

// The name a field's text (code page 437 cells) stands for, when the field proposed `proposed`
// (shown by NameForScreen): the characters the user left as proposed, at the start and at the end
// of the field, keep their bytes, so a name code page 437 cannot show still works when accepted;
// what was typed reaches the file system as UTF-8.
std::string NameFromTyped(std::string_view typed, std::string_view proposed = {});

}  // namespace zorva
