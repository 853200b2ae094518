// Formats arbitrary text with arbitrary settings and checks what the printed pages rely on: no row
// is wider than the page (a page number alone excepted, when it has more digits than the page is
// wide), every page ends with its number row when pages are numbered, and no character but the
// spaces at a cut is lost, repeated or moved out of order.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "control/program_state.h"
#include "control/selection.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/testing/test_machine.h"
#include "print/held_rows.h"
#include "print/page_formatter.h"
#include "print/print_settings.h"
#include "dos_lines.h"
#include "fuzz_scratch.h"

namespace {

using zorva::fuzz::Check;
using zorva::fuzz::EnterScratchDirectory;
using zorva::testing::DosLines;
using zorva::testing::ReadFile;
using zorva::testing::WriteFile;

std::string WithoutSpaces(const std::vector<std::string>& rows) {
  std::string all;
  for (const std::string& row : rows) {
    for (char c : row) {
      if (c != ' ') all += c;
    }
  }
  return all;
}

bool IsBareNumber(const std::string& row) {
  return !row.empty() && row.find_first_not_of("0123456789") == std::string::npos;
}

bool IsNumberRow(const std::string& row, uint64_t page) {
  const size_t start = row.find_first_not_of(' ');
  return start != std::string::npos && row.substr(start) == std::to_string(page);
}

// The passes the settings call for, one over the result of the other, in memory.
std::string Formatted(const std::string& text, const zorva::PrintSettingsRecord& settings) {
  zorva::HeldRows held;
  std::string formatted = text;
  for (const zorva::FormatPass& pass : zorva::FormatPasses(settings, held)) {
    zorva::TextReader in;
    in.OpenBytes(formatted);
    std::string written;
    zorva::TextWriter out;
    out.Attach(std::make_unique<zorva::StringSink>(written));
    pass.run(in, out);
    Check(out.Close() && !held.Failed());
    formatted = written;
  }
  return formatted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  zorva::PrintSettingsRecord settings;
  settings.RowsPerPage = input.ConsumeIntegralInRange<uint16_t>(0, 40);
  settings.CharsPerLine = input.ConsumeIntegralInRange<uint16_t>(0, 254);
  settings.CutKeepsSpaces = input.ConsumeBool();
  settings.NumberPages = input.ConsumeBool();
  settings.LoneLines = input.ConsumeIntegralInRange<uint8_t>(0, 20);
  const std::string text = input.ConsumeRemainingBytesAsString();

  const std::string formatted = Formatted(text, settings);
  zorva::TextReader counted;
  counted.OpenBytes(formatted);
  const zorva::FormatResultRecord format = zorva::CountFormattedText(counted, settings);

  const std::vector<std::string> rows = DosLines(formatted);
  Check(format.RowCount == rows.size());
  const size_t width = settings.CharsPerLine;
  const uint64_t rows_per_page = settings.RowsPerPage;
  const bool numbered = zorva::PagesNumbered(settings);
  std::vector<std::string> text_rows;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (width > 0) Check(rows[i].size() <= width || IsBareNumber(rows[i]));
    if (numbered && (i + 1) % rows_per_page == 0) {
      Check(IsNumberRow(rows[i], (i + 1) / rows_per_page));
    } else {
      text_rows.push_back(rows[i]);
    }
  }
  if (numbered) Check(rows.size() % rows_per_page == 0);
  Check(WithoutSpaces(text_rows) == WithoutSpaces(DosLines(text)));
  return 0;
}
