// The page formatter: turns the current file into the formatted text, whose rows are exactly the
// rows that will be printed (long lines cut to the page width, lone lines at the foot of a page
// moved to the next one, a number row closing each page), and counts its pages and rows.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text_reader.h"

namespace zorva {

// One row start in every kRowMarkStride rows is recorded while counting, so that any row of the
// formatted text is reached by one seek and fewer than kRowMarkStride rows of reading.
inline constexpr uint64_t kRowMarkStride = 64;

struct FormatResultRecord {
  uint64_t PageCount = 0;  // 0 with continuous form
  uint64_t RowCount = 0;
  std::vector<uint64_t> RowMarks;  // RowMarks[i]: offset of row i * kRowMarkStride + 1
};

extern FormatResultRecord FormatResult;

// Formats CurrentFile by PrintSettings into "$ZORVA$1.TMP" and fills FormatResult; the other work
// files are gone when it returns. False, after telling the user, when the file cannot be read or
// a work file cannot be written; then no work file is left.
bool FormatForPrint();

// Places the open formatted text at the start of `row` (from 1), or at its end when it has fewer
// rows; returns the row reached (RowCount + 1 at the end).
uint64_t SeekFormattedRow(TextReader& text, uint64_t row);

// Removes every work file of the print operation.
void RemovePrintWorkFiles();

void ResetFormatResult();

}  // namespace zorva
