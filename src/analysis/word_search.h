// Menu key 'P': the numbers of the lines on which one word occurs in the current file, as a
// record appended to the report.
#pragma once

#include <string>
#include <string_view>

#include "analysis/progress.h"
#include "analysis/report.h"
#include "analysis/word_scanner.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "platform/text.h"

namespace zorva {

struct SearchSettings {
  CharSet ValidSet;        // the bytes words are made of; every other byte separates them
  Word SoughtWord;         // after CapitalizeWord
  std::string ReportName;  // "" the screen, a device name its device, any other name a file
};

// The word looked for, from what was typed: its first 25 bytes, after CapitalizeWord.
Word SoughtWordOf(std::string_view typed);

// Composes the word characters, then asks for the word and the report's name, and shows the
// wait notice.
SearchSettings AskSearchSettings(const SearchSettings& last);

// The record of one file: the header naming word and file, then the line numbers of the
// occurrences (11 a line, 5 columns each) or " NON ESISTE !". Passes on the words examined and
// the occurrences found. The text is read in its form and the record written in the report's:
// in a UTF-8 text the word is sought by its characters, and a UTF-8 report names it in UTF-8.
void WriteWordLines(TextReader& text, TextWriter& report, const SearchSettings& settings,
                    std::string_view file_name, const Progress& progress = {});

// 'P': CurrentFile's record added to the report of the menu choice.
void FindWordLines(const SearchSettings& settings, Report& report);

}  // namespace zorva
