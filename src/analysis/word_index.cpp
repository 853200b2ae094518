#include "analysis/word_index.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <limits>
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
#include "platform/file_names.h"
#include "platform/file_replacement.h"
#include "platform/machine.h"
#include "platform/file_stamps.h"
#include "platform/text.h"
#include "platform/text_reader.h"

namespace zorva {

namespace {
// Enough that a text of a few hundred distinct words finds nearly each one at its first slot.
constexpr size_t kFirstSlots = 1024;

// The first eight bytes of a word, upper-cased, as a number that orders as the bytes do.
uint64_t LeadingBytesKey(const Word& word) {
  const std::string_view bytes = word.View();
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) key = key << 8 | (i < bytes.size() ? static_cast<uint8_t>(UpperAsciiChar(bytes[i])) : 0);
  return key;
}
}  // namespace

WordTable::WordTable() : slots_(kFirstSlots), mask_(kFirstSlots - 1) {}

// Kept out of the scanning loops, which are built for speed in a way that cannot carry an
// exception: running out of memory is caught here and only noted. Everything is allocated before
// the word goes in, so a failed allocation leaves the table whole.
__attribute__((noinline)) bool WordTable::CountNewWord(const Word& word, uint32_t hash) try {
  // Slots number their records in 32 bits: a table that full counts as out of memory.
  if (size_ == std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
  if (2 * (size_ + 1) > slots_.size()) GrowSlots();
  if (size_ % kEntriesPerBlock == 0) blocks_.push_back(std::make_unique<WordEntry[]>(kEntriesPerBlock));
  size_t i = hash & mask_;
  while (slots_[i].entry_plus_one != 0) i = (i + 1) & mask_;
  EntryAt(size_) = WordEntry{word, 1};
  slots_[i] = Slot{hash, static_cast<uint32_t>(++size_)};
  longest_ = std::max(longest_, word.length());
  return true;
} catch (const std::bad_alloc&) {
  exhausted_ = true;
  return false;
}

void WordTable::GrowSlots() {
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

void WordTable::VisitInOrder(const std::function<void(const WordEntry&)>& visit) const {
  // The first eight bytes decide nearly every comparison without a look at the records.
  struct Key {
    uint64_t leading_bytes;
    uint32_t number;
  };
  std::vector<Key> order;
  order.reserve(size_);
  for (size_t n = 0; n < size_; ++n) order.push_back(Key{LeadingBytesKey(EntryAt(n).word), static_cast<uint32_t>(n)});
  std::sort(order.begin(), order.end(), [this](const Key& a, const Key& b) {
    if (a.leading_bytes != b.leading_bytes) return a.leading_bytes < b.leading_bytes;
    return WordAfter(EntryAt(b.number).word.View(), EntryAt(a.number).word.View());
  });
  for (const Key& key : order) {
    WordEntry entry = EntryAt(key.number);
    CapitalizeWord(entry.word);
    visit(entry);
  }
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
  const std::string blanks(std::max<size_t>(10, list.LongestWord()) + 3, ' ');
  list.VisitInOrder([&index, &blanks](const WordEntry& entry) {
    index.Write(entry.word.View());
    index.Write(std::string_view(blanks).substr(entry.word.length()));
    index.Write(NumberText(static_cast<long long>(entry.count), 6));
    index.WriteLineEnd();
  });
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
  WordScanner scanner(text, settings.ValidSet, WordForm::kLowered);
  scanner.Scan([&](const ScannedWord& scanned) {
    ++examined;
    inserted += words.CountLowered(scanned.word);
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
  WriteMarkup("%n%n^C11Creando il file ^C13" + NameForScreen(parts.name) + "^C12" + ".IND" + "^C11%n");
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
