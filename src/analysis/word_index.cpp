#include "analysis/word_index.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>

#include "analysis/char_sets.h"
#include "analysis/running_counters.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "frame/file_errors.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/dos_text.h"
#include "platform/file_replacement.h"
#include "platform/machine.h"
#include "platform/file_stamps.h"
#include "platform/text.h"
#include "platform/text_reader.h"

namespace zorva {

namespace {
constexpr size_t kFirstSlots = 64;
constexpr size_t kSpellingsPerWord = 4;
}  // namespace

void WordMap::Add(const Word& word, uint32_t number) {
  if (8 * (entries_.size() + 1) > slots_.size()) Grow();
  const uint32_t hash = HashOf(word);
  size_t i = hash & mask_;
  while (slots_[i].entry_plus_one != 0) i = (i + 1) & mask_;
  entries_.push_back(Entry{word, number});
  slots_[i] = Slot{hash, static_cast<uint32_t>(entries_.size())};
}

// The new slots are made before the old ones are let go: a failed allocation leaves the map whole.
void WordMap::Grow() {
  std::vector<Slot> grown(slots_.size() * 2);
  const size_t mask = grown.size() - 1;
  for (const Slot& slot : slots_) {
    if (slot.entry_plus_one == 0) continue;
    size_t i = slot.hash & mask;
    while (grown[i].entry_plus_one != 0) i = (i + 1) & mask;
    grown[i] = slot;
  }
  slots_.swap(grown);
  mask_ = mask;
}

void WordMap::Clear() {
  std::vector<Entry>().swap(entries_);
  std::vector<Slot>(kFirstSlots).swap(slots_);
  mask_ = kFirstSlots - 1;
}

// Kept out of the scanning loops, which are built for speed in a way that cannot carry an
// exception: running out of memory is caught here and only noted.
__attribute__((noinline)) bool WordTable::CountNewSpelling(const Word& scanned) try {
  Word word = scanned;
  CapitalizeWord(word);
  const uint32_t* known = words_.Find(word);
  const uint32_t number = known ? *known : static_cast<uint32_t>(counts_.size());
  if (!known) {
    words_.Add(word, number);
    counts_.push_back(0);
  }
  ++counts_[number];
  if (spellings_.size() < kSpellingsPerWord * words_.size()) spellings_.Add(scanned, number);
  return !known;
} catch (const std::bad_alloc&) {
  exhausted_ = true;
  return false;
}

std::vector<WordEntry> WordTable::Sorted() const {
  std::vector<WordEntry> order;
  order.reserve(words_.size());
  for (const WordMap::Entry& entry : words_.entries()) order.push_back(WordEntry{entry.word, counts_[entry.number]});
  std::sort(order.begin(), order.end(),
            [](const WordEntry& a, const WordEntry& b) { return WordAfter(b.word.View(), a.word.View()); });
  return order;
}

bool WordAfter(std::string_view a, std::string_view b) {
  if (a.empty()) return false;
  if (b.empty()) return true;
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const auto up_a = static_cast<uint8_t>(UpperAsciiChar(a[i]));
    const auto up_b = static_cast<uint8_t>(UpperAsciiChar(b[i]));
    if (up_a != up_b) return up_a > up_b;
  }
  return a.size() > b.size();
}

void WriteWordIndex(const WordTable& list, TextWriter& index) {
  const std::vector<WordEntry> order = list.Sorted();
  size_t longest = 10;
  for (const WordEntry& entry : order) longest = std::max<size_t>(longest, entry.word.length());
  const std::string blanks(longest + 3, ' ');
  for (const WordEntry& entry : order) {
    index.Write(entry.word.View());
    index.Write(std::string_view(blanks).substr(entry.word.length()));
    index.Write(NumberText(static_cast<long long>(entry.count), 6));
    index.WriteLineEnd();
  }
}

namespace {

constexpr std::string_view kIndexIntro =
    "%n^C11Occorre Definire  la ^C13stringa^C11  contenente  i ^C13soli caratteri^C11%n"
    "costituenti le ^C13parole^C11 (tutti gli altri saranno ^C13separatori^C11)%n";

}  // namespace

IndexSettings AskIndexSettings(const IndexSettings&) {
  IndexSettings settings{DefineValidSet(SetVariant::kWord, kIndexIntro)};
  ShowWait();
  return settings;
}

ZORVA_WORD_LOOP WordTable CountWords(TextReader& text, const IndexSettings& settings, const Progress& progress) {
  WordTable words;
  int64_t examined = 0;
  int64_t inserted = 0;
  WordScanner scanner(text, settings.ValidSet);
  scanner.Scan([&](const ScannedWord& scanned) {
    ++examined;
    inserted += words.Count(scanned.word);
    progress.Update(examined, inserted);
    return !words.Exhausted();
  });
  if (!words.Exhausted()) progress.Finish(examined, inserted);
  return words;
}

namespace {

// Called once the words are let go: telling the user needs memory too.
void TellTooManyWords() {
  WriteLineEnd();
  SetTextColour(12);
  const std::string error = "!!! ERRORE !!! Memoria esaurita: troppe parole diverse, nessun indice creato."_dos;
  LogError(error);
  WritePlain(error);
  WriteLineEnd();
  SetTextColour(15);
}

// The index goes beside the file through a replacement, so an old index gives way only to a
// complete new one.
void WriteIndexFile(const WordTable& words, const std::string& index_name) {
  FileReplacement index;
  if (!index.Begin(index_name)) {
    ReportFileError("Non posso creare il file"_dos, index_name, index.Error());
    return;
  }
  WriteWordIndex(words, index.Out());
  const FileStamp now{{0, UTIME_NOW}, {0, UTIME_NOW}};
  if (!index.Commit(now)) {
    ReportFileError("Non ho potuto scrivere il file"_dos, index_name, index.Error(),
                    "Un indice precedente resta com'era."_dos);
  }
}

// The index is made only from a file read whole and closed. False when memory ran out first;
// every other outcome is told here.
bool IndexFile(const std::string& file, const IndexSettings& settings) {
  TextReader text;
  if (!text.Open(file)) {
    ReportFileError("Non posso leggere il file"_dos, file, text.Error(), "Nessun indice creato."_dos);
    return true;
  }
  WriteMarkup("^C10     /-^C11PAROLE^C10-\\%n^C11ESAMINATE  INSERITE%n^C15");
  const WordTable words = CountWords(text, settings, RunningCounters(9, 10));
  if (words.Exhausted()) return false;
  if (text.Failed()) {
    ReportFileError("Non ho potuto leggere tutto il file"_dos, file, EIO, "Nessun indice creato."_dos);
    return true;
  }
  text.Close();
  const PathParts parts = SplitPath(file);
  WriteMarkup("%n%n^C11Creando il file ^C13" + parts.name + "^C12" + ".IND" + "^C11%n");
  WriteIndexFile(words, parts.directory + parts.name + ".IND");
  return true;
}

}  // namespace

void BuildWordIndex(const IndexSettings& settings) {
  bool enough_memory;
  try {
    enough_memory = IndexFile(CurrentFile, settings);
  } catch (const std::bad_alloc&) {
    enough_memory = false;
  }
  // The words are let go by now, whichever way their count ended.
  if (!enough_memory) TellTooManyWords();
  WriteLineEnd();
}

}  // namespace zorva
