// Menu key 'E': every character of the current file outside the valid set, with its code, the
// character and its line, as a record appended to the report. Line ends are never examined.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/progress.h"
#include "analysis/report.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "platform/text.h"

namespace zorva {

struct ForeignSettings {
  CharSet ValidSet;        // the bytes the text may hold
  std::string ReportName;  // "" the screen, a device name its device, any other name a file
};

// Composes the valid characters, then asks for the report's name and shows the wait notice.
ForeignSettings AskForeignSettings(const ForeignSettings& last);

// What the report shows for a byte: the byte itself, or a space for the bytes that would move
// the cursor or sound (0, 7, 8, 10, 13, 127, 255).
char ShownCharacter(uint8_t c);

// The record of one file: the set, the file's name, then one line per foreign character or
// " NON ESISTONO !". Passes on the characters examined and the invalid ones. The text is read in
// its form and the record written in the report's. A character of a UTF-8 text is valid when its
// code page 437 byte is in the set, and shown by its code page 437 code; a character code page
// 437 lacks is always foreign, shown by its code point (Codice ASCII=U+20AC) and as itself.
void WriteForeignChars(TextReader& text, TextWriter& report, const ForeignSettings& settings,
                       std::string_view file_name, const Progress& progress = {});

// 'E': CurrentFile's record added to the report of the menu choice.
void FindForeignChars(const ForeignSettings& settings, Report& report);

}  // namespace zorva
