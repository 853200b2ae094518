#include "print/page_formatter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <string_view>

#include "console/markup.h"
#include "frame/file_errors.h"
#include "frame/line_operation.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "frame/work_files.h"
#include "platform/dos_text.h"
#include "platform/file_copies.h"
#include "platform/file_kinds.h"
#include "platform/file_removal.h"
#include "platform/text.h"
#include "platform/text_writer.h"
#include "print/print_settings.h"

namespace zorva {

FormatResultRecord FormatResult;

namespace {

// Both tell the user and return false, for `return ReportUnreadable(name);`.
bool ReportUnreadable(std::string_view name, int error = EIO) {
  ReportFileError("Non posso leggere il file"_dos, name, error ? error : EIO,
                  "La stampa non è possibile."_dos);
  return false;
}

bool ReportUnwritable(std::string_view name, int error) {
  ReportFileError("Non posso scrivere il file di lavoro"_dos, name, error ? error : EIO,
                  "La stampa non è possibile."_dos);
  return false;
}

void SkipRow(TextReader& text, std::string& scratch) {
  bool ended = false;
  while (!ended && !text.AtEnd()) ReadChunk(text, scratch, ended);
}

// ---- Cutting: no row longer than the page width ----

// `row` holds one character more than the width: writes what fits, after the last space that
// still fits (the space dropped, or kept at the start of the next row), or hard after `width`
// characters when no space but the first is found; position 1 is never a cut. Returns true when
// nothing but spaces remained, so that the spaces that follow on the line are dropped too.
bool CutRow(std::string& row, size_t width, bool keep_spaces, TextWriter& out) {
  size_t cut = row.find_last_of(' ');
  if (cut == std::string::npos || cut == 0) cut = width;
  WriteChunk(out, std::string_view(row).substr(0, cut), true);
  row.erase(0, cut);
  if (keep_spaces) return false;
  row.erase(0, std::min(row.find_first_not_of(' '), row.size()));
  return row.empty();
}

bool CutLongLines(TextReader& in, TextWriter& out) {
  const size_t width = PrintSettings.CharsPerLine;
  const bool keep_spaces = PrintSettings.CutKeepsSpaces;
  std::string piece;
  std::string row;
  bool ended = false;
  bool skipping = false;  // spaces after a cut are being dropped
  while (!in.AtEnd()) {
    ReadChunk(in, piece, ended);
    // The row holds at most `width` characters between pieces of work; it takes characters
    // until it holds one too many, and is then cut.
    size_t next = 0;
    while (next < piece.size()) {
      if (skipping) {
        next = std::min(piece.find_first_not_of(' ', next), piece.size());
        if (next == piece.size()) break;
        skipping = false;
      }
      const size_t taken = std::min(width + 1 - row.size(), piece.size() - next);
      row.append(piece, next, taken);
      next += taken;
      if (row.size() > width) skipping = CutRow(row, width, keep_spaces, out);
    }
    if (ended) {
      WriteChunk(out, row, true);
      row.clear();
      skipping = false;
    }
  }
  return true;
}

// ---- Lone lines: the opening lines of a paragraph at a page's foot go to the next page ----

// The last rows of a page, kept in "$ZORVA$3.TMP" until the page is complete. The file is
// emptied at each page end by moving on: it only grows, and the rows of a page are read back from
// where that page's rows began, which spares creating a file for every page.
class HeldRows {
 public:
  ~HeldRows() {
    reader_.Close();
    writer_.Close();
    RemoveFile(WorkFile(3));
  }
  bool Open() {
    if (const int error = CreateWorkFile(writer_, WorkFile(3))) return Failed(error);
    if (!reader_.Open(WorkFile(3))) return Failed(reader_.Error());
    return true;
  }
  void Empty() { page_start_ = writer_.BytesWritten(); }
  void Hold(std::string_view piece, bool ended) { WriteChunk(writer_, piece, ended); }
  // Back to the first row held for this page; false when the rows cannot be read back.
  bool Rewind() {
    if (!writer_.Flush()) return Failed(writer_.Error());
    if (!reader_.Seek(page_start_)) return Failed(EIO);
    return true;
  }
  // Copies `rows` rows, or all that remain when rows is 0.
  void CopyRows(TextWriter& out, int rows) {
    bool ended = false;
    while (!reader_.AtEnd()) {
      ReadChunk(reader_, piece_, ended);
      WriteChunk(out, piece_, ended);
      if (ended && --rows == 0) return;
    }
  }
  bool ReadOk() { return reader_.Failed() ? Failed(EIO) : true; }
  int Error() const { return error_; }

 private:
  bool Failed(int error) {
    error_ = error ? error : EIO;
    return false;
  }

  TextWriter writer_;
  TextReader reader_;
  uint64_t page_start_ = 0;
  std::string piece_;
  int error_ = 0;
};

// The page foot: the rows after its last empty row among the last `moved` rows move to the next
// page, and as many empty rows take their place. Returns the rows that moved.
int SettlePageFoot(HeldRows& held, TextWriter& out, const std::array<bool, 21>& empty_mark,
                   int movable) {
  int k = movable;
  while (k >= 1 && !empty_mark[k]) --k;
  if (k == 0 && !empty_mark[0]) k = movable;
  held.CopyRows(out, k + 1);
  for (int i = k; i < movable; ++i) out.WriteLineEnd();
  held.CopyRows(out, 0);
  return movable - k;
}

bool MoveLoneLines(TextReader& in, TextWriter& out) {
  const uint64_t text_rows = TextRows();
  const int movable = std::min(PrintSettings.LoneLines, LoneLinesLimit());
  const uint64_t first_held = text_rows - movable;
  HeldRows held;
  std::array<bool, 21> empty_mark{};
  uint64_t row = 1;
  bool previous_ended = true;
  std::string piece;
  bool ended = false;
  if (!held.Open()) return ReportUnwritable(WorkFile(3), held.Error());
  while (!in.AtEnd()) {
    if (row > text_rows) {
      if (!held.Rewind()) return ReportUnwritable(WorkFile(3), held.Error());
      row = 1 + SettlePageFoot(held, out, empty_mark, movable);
      if (!held.ReadOk()) return ReportUnwritable(WorkFile(3), held.Error());
      held.Empty();
    }
    ReadChunk(in, piece, ended);
    if (row < first_held) {
      WriteChunk(out, piece, ended);
    } else {
      held.Hold(piece, ended);
      if (previous_ended) empty_mark[row - first_held] = piece.empty();
    }
    previous_ended = ended;
    if (ended) ++row;
  }
  if (!held.Rewind()) return ReportUnwritable(WorkFile(3), held.Error());
  held.CopyRows(out, 0);
  if (!held.ReadOk()) return ReportUnwritable(WorkFile(3), held.Error());
  return true;
}

// ---- Numbering: a row with the page's number closes every page ----

// The field of 3 that holds the number is centred in the page width, and a number of more
// digits runs on to the right of it; on a page narrower than 3 the field shrinks, so that the row
// is never wider than the page unless the number itself is.
void WriteNumberRow(TextWriter& out, uint64_t page) {
  const size_t width = PrintSettings.CharsPerLine;
  const size_t field = width == 0 ? 3 : std::min<size_t>(width, 3);
  const std::string number = NumberText(static_cast<long long>(page), field);
  const size_t indent = width == 0 ? 12 : (width - field) / 2;
  out.Write(std::string(indent, ' '));
  out.Write(number);
  out.WriteLineEnd();
}

// The last page carries its number at the foot like the others: it is filled with empty rows
// up to the number row.
bool NumberThePages(TextReader& in, TextWriter& out) {
  const uint64_t rows_per_page = PrintSettings.RowsPerPage;
  uint64_t row = 1;
  uint64_t page = 1;
  std::string piece;
  bool ended = false;
  while (!in.AtEnd()) {
    if (row == rows_per_page) {
      WriteNumberRow(out, page);
      row = 1;
      ++page;
    }
    ReadChunk(in, piece, ended);
    WriteChunk(out, piece, ended);
    if (ended) ++row;
  }
  if (row > 1) {
    for (; row < rows_per_page; ++row) out.WriteLineEnd();
    WriteNumberRow(out, page);
  }
  return true;
}

// ---- The passes ----

struct Pass {
  std::string_view announcement;
  bool (*run)(TextReader& in, TextWriter& out);
};

// Passes alternate between the first two work files, so that the last one writes
// "$ZORVA$1.TMP" and nothing is ever copied between them; the first reads the current file.
bool RunPasses(const std::vector<Pass>& passes) {
  std::string input = CurrentFile;
  for (size_t i = 0; i < passes.size(); ++i) {
    const std::string& output = (passes.size() - 1 - i) % 2 == 0 ? WorkFile(1) : WorkFile(2);
    WriteMarkup(passes[i].announcement);
    TextReader in;
    if (!in.Open(input)) return ReportUnreadable(input, in.Error());
    TextWriter out;
    if (const int error = CreateWorkFile(out, output)) return ReportUnwritable(output, error);
    if (!passes[i].run(in, out)) return false;
    if (in.Failed()) return ReportUnreadable(input);
    if (!out.Close()) return ReportUnwritable(output, out.Error());
    input = output;
  }
  RemoveFile(WorkFile(2));
  return true;
}

std::vector<Pass> ChosenPasses() {
  std::vector<Pass> passes;
  if (PrintSettings.CharsPerLine > 0) {
    passes.push_back({"%n  - Ridefinizione dei caratteri per riga", CutLongLines});
  }
  if (std::min(PrintSettings.LoneLines, LoneLinesLimit()) > 0) {
    passes.push_back({"%n  - Spostamento delle linee da sole", MoveLoneLines});
  }
  if (PagesNumbered()) passes.push_back({"%n  - Numerazione delle pagine", NumberThePages});
  return passes;
}

bool CountFormattedText() {
  FormatResult = FormatResultRecord{};
  TextReader text;
  if (!text.Open(WorkFile(1))) return ReportUnreadable(WorkFile(1));
  uint64_t rows = 0;
  bool row_start = true;
  std::string piece;
  bool ended = false;
  while (!text.AtEnd()) {
    if (row_start && rows % kRowMarkStride == 0) FormatResult.RowMarks.push_back(text.Offset());
    ReadChunk(text, piece, ended);
    row_start = ended;
    if (ended) ++rows;
  }
  if (text.Failed()) return ReportUnreadable(WorkFile(1));
  const uint64_t rows_per_page = PrintSettings.RowsPerPage;
  FormatResult.RowCount = rows;
  if (rows_per_page > 0) FormatResult.PageCount = rows == 0 ? 1 : (rows + rows_per_page - 1) / rows_per_page;
  return true;
}

bool Format() {
  const std::vector<Pass> passes = ChosenPasses();
  if (passes.empty()) {
    if (const int error = CopyFileKeepTime(CurrentFile, WorkFile(1))) {
      return IsRegularFile(CurrentFile) ? ReportUnwritable(WorkFile(1), error)
                                        : ReportUnreadable(CurrentFile, error);
    }
  } else if (!RunPasses(passes)) {
    return false;
  }
  WriteMarkup("%n  - Verifica della formattazione");
  return CountFormattedText();
}

}  // namespace

bool FormatForPrint() {
  WriteMarkup("%n^C13Formattando^C11 il testo...");
  if (!Format()) {
    RemovePrintWorkFiles();
    FormatResult = FormatResultRecord{};
    return false;
  }
  WriteMarkup("%n^C11  Fatto^C10!%n%n");
  return true;
}

uint64_t SeekFormattedRow(TextReader& text, uint64_t row) {
  const std::vector<uint64_t>& marks = FormatResult.RowMarks;
  if (marks.empty()) {
    text.Seek(0);
    return 1;
  }
  const uint64_t mark = std::min<uint64_t>((std::max<uint64_t>(row, 1) - 1) / kRowMarkStride, marks.size() - 1);
  text.Seek(marks[mark]);
  uint64_t reached = mark * kRowMarkStride + 1;
  std::string scratch;
  while (reached < row && !text.AtEnd()) {
    SkipRow(text, scratch);
    ++reached;
  }
  return reached;
}

void RemovePrintWorkFiles() {
  for (int work = 1; work <= 3; ++work) RemoveFile(WorkFile(work));
}

void ResetFormatResult() { FormatResult = FormatResultRecord{}; }

}  // namespace zorva
