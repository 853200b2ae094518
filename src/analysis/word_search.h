// Menu key 'P': the numbers of the lines on which one word occurs in the current file, as a
// record appended to the report.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/word_scanner.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva {

// The word looked for, after CapitalizeWord.
extern Word SoughtWord;

// Writes the record of one file to the report: the header naming word and file, then the line
// numbers of the occurrences (11 a line, 5 columns each) or " NON ESISTE !". Returns the number
// of occurrences. The counters of words examined and found are shown when `show_counters`.
int64_t WriteWordLines(TextReader& text, std::string_view file_name, TextWriter& report,
                       bool show_counters);

void FindWordLines();  // 'P'

void ResetWordSearchState();

}  // namespace zorva
