// Times the print preview's keys on a formatted text of a million rows or more: each key must be
// answered in the time of a screen frame, whatever the row it brings to the window.
// Usage: zorva_bench_preview [SOURCE_LINES]   (default 1000000; the text is made in a scratch
// directory, formatted with the default settings, then previewed with scripted keys)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "frame/line_operation.h"
#include "control/program_state.h"
#include "control/selection.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "frame/work_files.h"
#include "platform/key_names.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/testing/test_machine.h"
#include "print/page_formatter.h"
#include "print/print_preview.h"
#include "print/print_settings.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Keys typed as the program asks for them; the time from the last code of one key to the program
// asking for the next one is the time the key took.
class TimedKeys : public zorva::KeySource {
 public:
  struct Key {
    const char* name;
    uint8_t scan;  // 0: ESC
  };
  explicit TimedKeys(std::vector<Key> keys) : keys_(std::move(keys)) {}

  zorva::KeyCode ReadCode() override {
    const auto now = Clock::now();
    if (pending_second_) {
      pending_second_ = false;
      started_ = now;
      return {keys_[next_++].scan};
    }
    if (next_ > 0) answers_.push_back(now - started_);
    if (next_ >= keys_.size()) throw zorva::ProgramEnd{zorva::kExitKeysRanOut};
    if (keys_[next_].scan == 0) {
      started_ = now;
      ++next_;
      return {zorva::kEscape};
    }
    pending_second_ = true;
    return {zorva::kExtendedKey};
  }
  bool KeyWaiting() override { return false; }

  const std::vector<Key>& keys() const { return keys_; }
  const std::vector<Clock::duration>& answers() const { return answers_; }

 private:
  std::vector<Key> keys_;
  std::vector<Clock::duration> answers_;
  size_t next_ = 0;
  bool pending_second_ = false;
  Clock::time_point started_;
};

std::vector<TimedKeys::Key> KeyScript() {
  using namespace zorva::scan;
  std::vector<TimedKeys::Key> keys;
  auto add = [&](const char* name, uint8_t scan, int times) {
    for (int i = 0; i < times; ++i) keys.push_back({name, scan});
  };
  add("End", kEnd, 3);
  add("Home", kHome, 3);
  add("End", kEnd, 1);
  add("PgUp", kPgUp, 50);
  add("Ctrl+PgUp", kCtrlPgUp, 50);
  add("Up", kUp, 20);
  add("Home", kHome, 1);
  add("PgDn", kPgDn, 50);
  add("Ctrl+PgDn", kCtrlPgDn, 50);
  add("Down", kDown, 20);
  add("Right", kRight, 20);
  add("Ctrl+Right", kCtrlRight, 5);
  add("Ctrl+Left", kCtrlLeft, 5);
  add("Left", kLeft, 20);
  add("End", kEnd, 1);
  add("Home", kHome, 1);
  return keys;
}

void WriteSource(const std::string& name, long lines) {
  std::ofstream out(name, std::ios::binary);
  std::string line;
  for (long i = 1; i <= lines; ++i) {
    line = i % 9 == 0 ? std::string() : "Riga " + std::to_string(i) + " del testo di prova";
    if (i % 13 == 0) line += " che continua con altre parole fino a passare la larghezza della pagina";
    out << line << "\r\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
  char scratch[] = "/tmp/zorva-bench-preview-XXXXXX";
  if (!::mkdtemp(scratch)) return 1;
  const auto previous_dir = std::filesystem::current_path();
  std::filesystem::current_path(scratch);

  zorva::TestMachine machine;
  zorva::ResetProgramState();
  WriteSource("testo.txt", lines);
  zorva::CurrentFile = "testo.txt";
  const zorva::PrintSettingsRecord settings;

  const auto format_start = Clock::now();
  const std::optional<zorva::FormatResultRecord> format = zorva::FormatForPrint(settings);
  const double format_ms = Milliseconds(Clock::now() - format_start);
  if (!format) return 1;

  // What one key cost when every redraw read the text from its start: a read of the whole text.
  const auto scan_start = Clock::now();
  {
    zorva::TextReader text;
    text.Open(zorva::WorkFile(1));
    std::string piece;
    bool ended = false;
    while (!text.AtEnd()) zorva::ReadChunk(text, piece, ended);
  }
  const double scan_ms = Milliseconds(Clock::now() - scan_start);

  TimedKeys keys(KeyScript());
  zorva::TheMachine().keys = &keys;
  try {
    zorva::PreviewPages(settings, *format);
  } catch (const zorva::ProgramEnd&) {
  }
  zorva::TheMachine().keys = &machine.keys;

  const auto& answers = keys.answers();
  double total = 0, worst = 0;
  const char* worst_key = "";
  for (size_t i = 0; i < answers.size(); ++i) {
    const double ms = Milliseconds(answers[i]);
    total += ms;
    if (ms > worst) {
      worst = ms;
      worst_key = keys.keys()[i].name;
    }
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("testo formattato: %llu righe, %llu pagine; formattazione %.0f ms\n",
              static_cast<unsigned long long>(format->RowCount),
              static_cast<unsigned long long>(format->PageCount), format_ms);
  std::printf("anteprima: %zu tasti, media %.3f ms, il peggiore %.3f ms (%s); limite 16 ms\n",
              answers.size(), total / static_cast<double>(answers.size()), worst, worst_key);
  std::printf("lettura dell'intero testo (il costo di un tasto senza i segni di riga): %.0f ms\n",
              scan_ms);
  std::printf("memoria massima: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);

  zorva::RemovePrintWorkFiles();
  std::filesystem::current_path(previous_dir);
  std::filesystem::remove_all(scratch);
  return worst <= 16.0 ? 0 : 1;
}
