#include "analysis/word_search.h"

#include <string>

#include "analysis/report.h"
#include "analysis/running_counters.h"
#include "console/keyboard.h"
#include "console/markup.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/text.h"

namespace zorva {

Word SoughtWord;

void ResetWordSearchState() { SoughtWord = Word(); }

namespace {

constexpr std::string_view kSearchIntro =
    "^C11Occorre definire  la ^C13stringa^C11  contenente  i ^C13soli caratteri%n"
    "costituenti le parole^C11 (tutti gli altri saranno ^C13separatori^C11)%n";

// How the line numbers of the occurrences are laid out: 11 to a line, commas between them.
class LineNumberList {
 public:
  explicit LineNumberList(TextWriter& report) : report_(report) {}
  void Add(int64_t line) {
    if (count_ == 0) {
      report_.Write("si Trova alle RIGHE:");
      report_.WriteLineEnd();
    } else if (count_ % 11 == 0) {
      report_.Write(",");
      report_.WriteLineEnd();
    } else {
      report_.Write(", ");
    }
    report_.Write(NumberText(line, 5));
    ++count_;
  }
  void End() {
    report_.Write(count_ == 0 ? " NON ESISTE !" : ".");
    report_.WriteLineEnd();
  }
  int64_t count() const { return count_; }

 private:
  TextWriter& report_;
  int64_t count_ = 0;
};

void AskSearchSettings() {
  WriteLineEnd();
  DefineValidSet(SetVariant::kWord, kSearchIntro);
  WriteLineEnd();
  WriteMarkup("^C11Dammi la ^C13parola^C11 da cercare: ^C14");
  std::string typed;
  LineEditor(typed, true, EditableChars, 200, WidthToEdge(), 0, 0);
  SoughtWord = Word::From(typed);
  CapitalizeWord(SoughtWord);
}

}  // namespace

ZORVA_WORD_LOOP int64_t WriteWordLines(TextReader& text, std::string_view file_name, TextWriter& report,
                                       bool show_counters) {
  report.Write("La parola \"");
  report.Write(SoughtWord.View());
  report.Write("\" in \"");
  report.Write(file_name);
  report.Write("\" ");
  LineNumberList lines(report);
  RunningCounters counters(7, 10, show_counters);
  LineCount = 1;
  int64_t examined = 0;
  WordScanner words(text, ValidSet);
  words.Scan([&](const ScannedWord& scanned) {
    ++examined;
    // Normalising cannot change the length, so a word of another length is passed over unchanged.
    if (scanned.word.length() == SoughtWord.length()) {
      Word word = scanned.word;
      CapitalizeWord(word);
      if (word == SoughtWord) lines.Add(scanned.line);
    }
    counters.Update(examined, lines.count());
    return true;
  });
  counters.Finish(examined, lines.count());
  lines.End();
  return lines.count();
}

void FindWordLines() {
  if (AskSettings) {
    AskSettings = false;
    AskSearchSettings();
    if (!PrepareReport()) return;
  }
  AddReportRecord("^C10    /-^C11PAROLE^C10-\\%n^C11ESAMINATE   TROVATE%n^C15", WriteWordLines);
}

}  // namespace zorva
