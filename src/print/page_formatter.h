// The page formatter: turns the current file into the formatted text, whose rows are exactly the
// rows that will be printed (long lines cut to the page width, lone lines at the foot of a page
// moved to the next one, a number row closing each page), and counts its pages and rows. Each
// pass is a function from one text to the next; FormatForPrint runs them over the work files.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/text_form.h"
#include "platform/text_reader.h"
#include "frame/line_operation.h"
#include "print/held_rows.h"
#include "print/print_settings.h"

namespace zorva {

// One row start in every kRowMarkStride rows is recorded while counting, so that any row of the
// formatted text is reached by one seek and fewer than kRowMarkStride rows of reading.
inline constexpr uint64_t kRowMarkStride = 64;

struct FormatResultRecord {
  uint64_t PageCount = 0;  // 0 with continuous form
  uint64_t RowCount = 0;
  std::vector<uint64_t> RowMarks;  // RowMarks[i]: offset of row i * kRowMarkStride + 1
};

struct FormatPass {
  std::string_view announcement;  // what the user is told as the pass runs
  TextFilter run;
  bool counts_characters = false;  // it reads the text's characters; the others, its rows alone
};

// The form a text of `form` is read in where only its rows matter: by its line ends, every
// character passing through as its bytes. Reading it is as quick as reading DOS text.
inline TextForm RowsForm(const TextForm& form) { return {form.line_ends, Encoding::kCp437}; }

// The passes the settings call for, in their order: cutting to the page width, moving lone lines
// (the rows of a page foot held in `held` while the pass runs), numbering the pages. None when the
// text is printed as it is.
std::vector<FormatPass> FormatPasses(const PrintSettingsRecord& settings, HeldRows& held);

// The pages and rows of a formatted text, read in the reader's form, and where its rows start.
FormatResultRecord CountFormattedText(TextReader& text, const PrintSettingsRecord& settings);

// Formats CurrentFile by the settings into "$ZORVA$1.TMP", a text of the file's own form (widths
// and cuts count its characters), and counts it; the other work files are
// gone when it returns. Nothing, after telling the user, when the file cannot be read or a work
// file cannot be written; then no work file is left.
std::optional<FormatResultRecord> FormatForPrint(const PrintSettingsRecord& settings);

// Places the open formatted text at the start of `row` (from 1), or at its end when it has fewer
// rows; returns the row reached (RowCount + 1 at the end).
uint64_t SeekFormattedRow(TextReader& text, const FormatResultRecord& format, uint64_t row);

// Removes every work file of the print operation.
void RemovePrintWorkFiles();

}  // namespace zorva
