/*
 * Asks for the word characters, a word and a report name, then writes the lines on which that word
 * occurs. The settings travel with WriteWordLines into the report's record; there FindOccurrences
 * passes line numbers to a LineNumberList, which writes them out as they come and keeps only their
 * count.
 */
#include "analysis/word_search.h"

#include <string>

#include "analysis/char_sets.h"
#include "analysis/word_finder.h"
#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "platform/file_names.h"

namespace zorva {
namespace {

constexpr std::string_view kSearchIntro =
    "^C11Occorre definire  la ^C13stringa^C11  contenente  i ^C13soli caratteri%n"
    "costituenti le parole^C11 (tutti gli altri saranno ^C13separatori^C11)%n";

// How the line numbers of the occurrences are laid out: 11 to a line, commas between them.
class LineNumberList {
 public:
  explicit LineNumberList(TextWriter& report) : report_(report) {}
  void Add(int64_t line) {
    // The separator goes before a number, because only End knows which is last: the 12th finds
    // count_ at 11, so it follows a comma and a line end.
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
    // With a count of 0 Add never wrote its heading, so this text ends the line naming word and
    // file.
    report_.Write(count_ == 0 ? " NON ESISTE !" : ".");
    report_.WriteLineEnd();
  }
  int64_t count() const { return count_; }

 private:
  TextWriter& report_;
  int64_t count_ = 0;
};

}  // namespace

Word SoughtWordOf(std::string_view typed) {
  Word word = Word::From(typed);
  // Typed "cASA" becomes "Casa"; an empty entry stays empty.
  CapitalizeWord(word);
  return word;
}

SearchSettings AskSearchSettings(const SearchSettings&) {
  SearchSettings settings;
  WriteLineEnd();
  settings.ValidSet = DefineValidSet(SetVariant::kWord, kSearchIntro);
  WriteLineEnd();
  WriteMarkup("^C11Dammi la ^C13parola^C11 da cercare: ^C14");
  std::string typed;
  // The field takes up to 200 bytes, though SoughtWordOf keeps only the first 25.
  LineEditor(typed, true, EditableChars, 200, WidthToEdge(), 0, 0);
  settings.SoughtWord = SoughtWordOf(typed);
  settings.ReportName = AskReportName();
  ShowWait();
  return settings;
}

void WriteWordLines(TextReader& text, TextWriter& report, const SearchSettings& settings, std::string_view file_name,
                    const Progress& progress) {
  report.Write("La parola \"");
  report.Write(settings.SoughtWord.View());
  report.Write("\" in \"");
  report.Write(NameInText(file_name, report.Form().encoding));
  report.Write("\" ");
  LineNumberList lines(report);
  const int64_t examined = FindOccurrences(
      text, settings.ValidSet, settings.SoughtWord, [&lines](int64_t line) { lines.Add(line); }, progress);
  progress.Finish(examined, lines.count());
  lines.End();
}

void FindWordLines(const SearchSettings& settings, Report& report) {
  report.AddRecord("^C10    /-^C11PAROLE^C10-\\%n^C11ESAMINATE   TROVATE%n^C15", WriteWordLines, settings);
}

}  // namespace zorva
