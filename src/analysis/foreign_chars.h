// Menu key 'E': every byte of the current file outside ValidSet, with its code, the character and
// its line, as a record appended to the report. Line ends are never examined.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva {

// What the report shows for a byte: the byte itself, or a space for the bytes that would move
// the cursor or sound (0, 7, 8, 10, 13, 127, 255).
char ShownCharacter(uint8_t c);

// Writes the record of one file to the report: the set, the file's name, then one line per
// foreign byte or " NON ESISTONO !". Returns the number of foreign bytes. The counters of bytes
// examined and invalid are shown when `show_counters`.
int64_t WriteForeignChars(TextReader& text, std::string_view file_name, TextWriter& report,
                          bool show_counters);

void FindForeignChars();  // 'E'

}  // namespace zorva
