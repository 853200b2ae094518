#include "print/page_formatter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <string_view>

#include "console/markup.h"
#include "frame/current_form.h"
#include "frame/file_errors.h"
#include "frame/run_state.h"
#include "frame/work_files.h"
#include "platform/dos_text.h"
#include "platform/file_copies.h"
#include "platform/file_kinds.h"
#include "platform/file_removal.h"
#include "platform/text.h"
#include "platform/text_writer.h"
#include "print/print_settings.h"

namespace zorva {
namespace {

void SkipRow(TextReader& text, std::string& scratch) {
  bool ended = false;
  while (!ended && !text.AtEnd()) ReadChunk(text, scratch, ended);
}

// ---- Cutting: no row longer than the page width ----

// `row` holds one character more than the width: writes what fits, after the last space that
// still fits (the space dropped, or kept at the start of the next row), or hard after `width`
// characters when no space but the first is found; position 1 is never a cut. Returns true when
// nothing but spaces remained, so that the spaces that follow on the line are dropped too.
bool CutRow(std::string& row, size_t width, bool keep_spaces, Encoding encoding, TextWriter& out) {
  size_t cut = row.find_last_of(' ');
  if (cut == std::string::npos || cut == 0) cut = BytesOfChars(row, width, encoding);
  WriteChunk(out, std::string_view(row).substr(0, cut), true);
  row.erase(0, cut);
  if (keep_spaces) return false;
  row.erase(0, std::min(row.find_first_not_of(' '), row.size()));
  return row.empty();
}

// Widths count characters: a UTF-8 character is taken into the row whole.
void CutLongLines(TextReader& in, TextWriter& out, const PrintSettingsRecord& settings) {
  const size_t width = settings.CharsPerLine;
  const bool keep_spaces = settings.CutKeepsSpaces;
  const Encoding encoding = in.Form().encoding;
  std::string piece;
  std::string row;
  size_t row_chars = 0;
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
      const std::string_view rest = std::string_view(piece).substr(next);
      const size_t wanted = width + 1 - row_chars;
      const size_t taken = BytesOfChars(rest, wanted, encoding);
      row.append(rest.substr(0, taken));
      row_chars += taken < rest.size() ? wanted : CharCount(rest, encoding);
      next += taken;
      if (row_chars > width) {
        skipping = CutRow(row, width, keep_spaces, encoding, out);
        row_chars = CharCount(row, encoding);
      }
    }
    if (ended) {
      WriteChunk(out, row, true);
      row.clear();
      row_chars = 0;
      skipping = false;
    }
  }
}

// ---- Lone lines: the opening lines of a paragraph at a page's foot go to the next page ----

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

// A failure of the held rows ends the pass; the caller finds it in `held`.
void MoveLoneLinesHolding(TextReader& in, TextWriter& out, const PrintSettingsRecord& settings, HeldRows& held) {
  const uint64_t text_rows = TextRows(settings);
  const int movable = MovedLoneLines(settings);
  const uint64_t first_held = text_rows - movable;
  std::array<bool, 21> empty_mark{};
  uint64_t row = 1;
  bool previous_ended = true;
  std::string piece;
  bool ended = false;
  while (!in.AtEnd()) {
    if (row > text_rows) {
      if (!held.Rewind()) return;
      row = 1 + SettlePageFoot(held, out, empty_mark, movable);
      if (held.Failed()) return;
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
  if (held.Rewind()) held.CopyRows(out, 0);
}

// The rows are held for this pass only.
void MoveLoneLines(TextReader& in, TextWriter& out, const PrintSettingsRecord& settings, HeldRows& held) {
  if (held.Open(in.Form())) MoveLoneLinesHolding(in, out, settings, held);
  held.Discard();
}

// ---- Numbering: a row with the page's number closes every page ----

// The field of 3 that holds the number is centred in the page width, and a number of more
// digits runs on to the right of it; on a page narrower than 3 the field shrinks, so that the row
// is never wider than the page unless the number itself is. Digits and blanks are the same bytes
// in every form of text.
void WriteNumberRow(TextWriter& out, uint64_t page, size_t width) {
  const size_t field = width == 0 ? 3 : std::min<size_t>(width, 3);
  const std::string number = NumberText(static_cast<long long>(page), field);
  const size_t indent = width == 0 ? 12 : (width - field) / 2;
  out.Write(std::string(indent, ' '));
  out.Write(number);
  out.WriteLineEnd();
}

// The last page carries its number at the foot like the others: it is filled with empty rows
// up to the number row.
void NumberThePages(TextReader& in, TextWriter& out, const PrintSettingsRecord& settings) {
  const uint64_t rows_per_page = settings.RowsPerPage;
  const size_t width = settings.CharsPerLine;
  uint64_t row = 1;
  uint64_t page = 1;
  std::string piece;
  bool ended = false;
  while (!in.AtEnd()) {
    if (row == rows_per_page) {
      WriteNumberRow(out, page, width);
      row = 1;
      ++page;
    }
    ReadChunk(in, piece, ended);
    WriteChunk(out, piece, ended);
    if (ended) ++row;
  }
  if (row > 1) {
    for (; row < rows_per_page; ++row) out.WriteLineEnd();
    WriteNumberRow(out, page, width);
  }
}

// ---- Formatting over the work files ----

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

// Passes alternate between the first two work files, so that the last one writes
// "$ZORVA$1.TMP" and nothing is ever copied between them; the first reads the current file. Every
// work file holds its text in the current file's form; a pass that looks at rows alone reads it by
// its line ends only.
bool RunPasses(const std::vector<FormatPass>& passes, const HeldRows& held) {
  const TextForm form = CurrentForm();
  std::string input = CurrentFile;
  for (size_t i = 0; i < passes.size(); ++i) {
    const std::string& output = (passes.size() - 1 - i) % 2 == 0 ? WorkFile(1) : WorkFile(2);
    WriteMarkup(passes[i].announcement);
    TextReader in;
    if (!in.Open(input)) return ReportUnreadable(input, in.Error());
    in.SetForm(passes[i].counts_characters ? form : RowsForm(form));
    TextWriter out;
    if (const int error = CreateWorkFile(out, output)) return ReportUnwritable(output, error);
    out.SetForm(form);
    passes[i].run(in, out);
    if (held.Failed()) return ReportUnwritable(WorkFile(3), held.Error());
    if (in.Failed()) return ReportUnreadable(input);
    if (!out.Close()) return ReportUnwritable(output, out.Error());
    input = output;
  }
  RemoveFile(WorkFile(2));
  return true;
}

std::optional<FormatResultRecord> CountWorkFile(const PrintSettingsRecord& settings) {
  TextReader text;
  if (!text.Open(WorkFile(1))) {
    ReportUnreadable(WorkFile(1));
    return std::nullopt;
  }
  text.SetForm(RowsForm(CurrentForm()));
  FormatResultRecord format = CountFormattedText(text, settings);
  if (text.Failed()) {
    ReportUnreadable(WorkFile(1));
    return std::nullopt;
  }
  return format;
}

std::optional<FormatResultRecord> Format(const PrintSettingsRecord& settings) {
  HeldRows held(WorkFile(3));
  const std::vector<FormatPass> passes = FormatPasses(settings, held);
  if (passes.empty()) {
    if (const int error = CopyFileKeepTime(CurrentFile, WorkFile(1))) {
      if (IsRegularFile(CurrentFile)) {
        ReportUnwritable(WorkFile(1), error);
      } else {
        ReportUnreadable(CurrentFile, error);
      }
      return std::nullopt;
    }
  } else if (!RunPasses(passes, held)) {
    return std::nullopt;
  }
  WriteMarkup("%n  - Verifica della formattazione");
  return CountWorkFile(settings);
}

}  // namespace

std::vector<FormatPass> FormatPasses(const PrintSettingsRecord& settings, HeldRows& held) {
  std::vector<FormatPass> passes;
  if (settings.CharsPerLine > 0) {
    passes.push_back({"%n  - Ridefinizione dei caratteri per riga",
                      [settings](TextReader& in, TextWriter& out) { CutLongLines(in, out, settings); }, true});
  }
  if (MovedLoneLines(settings) > 0) {
    passes.push_back({"%n  - Spostamento delle linee da sole", [settings, &held](TextReader& in, TextWriter& out) {
                        MoveLoneLines(in, out, settings, held);
                      }});
  }
  if (PagesNumbered(settings)) {
    passes.push_back({"%n  - Numerazione delle pagine",
                      [settings](TextReader& in, TextWriter& out) { NumberThePages(in, out, settings); }});
  }
  return passes;
}

FormatResultRecord CountFormattedText(TextReader& text, const PrintSettingsRecord& settings) {
  FormatResultRecord format;
  uint64_t rows = 0;
  bool row_start = true;
  std::string piece;
  bool ended = false;
  while (!text.AtEnd()) {
    if (row_start && rows % kRowMarkStride == 0) format.RowMarks.push_back(text.Offset());
    ReadChunk(text, piece, ended);
    row_start = ended;
    if (ended) ++rows;
  }
  const uint64_t rows_per_page = settings.RowsPerPage;
  format.RowCount = rows;
  if (rows_per_page > 0) format.PageCount = rows == 0 ? 1 : (rows + rows_per_page - 1) / rows_per_page;
  return format;
}

std::optional<FormatResultRecord> FormatForPrint(const PrintSettingsRecord& settings) {
  WriteMarkup("%n^C13Formattando^C11 il testo...");
  std::optional<FormatResultRecord> format = Format(settings);
  if (!format) {
    RemovePrintWorkFiles();
    return std::nullopt;
  }
  WriteMarkup("%n^C11  Fatto^C10!%n%n");
  return format;
}

uint64_t SeekFormattedRow(TextReader& text, const FormatResultRecord& format, uint64_t row) {
  const std::vector<uint64_t>& marks = format.RowMarks;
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

}  // namespace zorva
