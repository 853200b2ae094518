#include "analysis/word_index.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "analysis/running_counters.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "control/file_errors.h"
#include "control/menu.h"
#include "control/selection.h"
#include "platform/dos_text.h"
#include "platform/text.h"

namespace zorva {

WordTable WordList;

void ResetWordIndexState() { WordList.Clear(); }

namespace {

// The whole record is hashed: the bytes after the length are zero, so equal words hash alike.
uint32_t HashOf(const Word& word) {
  uint64_t part[3];
  std::memcpy(part, word.bytes.data(), sizeof part);
  uint64_t h = part[0] * 0x9E3779B97F4A7C15ULL;
  h ^= part[1] * 0xC2B2AE3D27D4EB4FULL;
  h ^= part[2] * 0x165667B19E3779F9ULL;
  h ^= (static_cast<uint64_t>(static_cast<uint8_t>(word.bytes[24])) << 8 | word.length) * 0x27D4EB2F165667C5ULL;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ULL;
  return static_cast<uint32_t>(h >> 32);
}

}  // namespace

size_t WordTable::SlotOf(const Word& word, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  for (;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.entry == 0) return i;
    if (slot.hash == hash && entries_[slot.entry - 1].word == word) return i;
  }
}

bool WordTable::Add(const Word& word) {
  if (2 * (entries_.size() + 1) > slots_.size()) Grow();
  const uint32_t hash = HashOf(word);
  Slot& slot = slots_[SlotOf(word, hash)];
  if (slot.entry != 0) {
    ++entries_[slot.entry - 1].count;
    return false;
  }
  entries_.push_back(WordEntry{word, 1});
  slot = Slot{hash, static_cast<uint32_t>(entries_.size())};
  return true;
}

const WordEntry* WordTable::FindWord(const Word& word) const {
  if (slots_.empty()) return nullptr;
  const Slot& slot = slots_[SlotOf(word, HashOf(word))];
  return slot.entry == 0 ? nullptr : &entries_[slot.entry - 1];
}

void WordTable::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.entry == 0) continue;
    size_t i = slot.hash & mask;
    while (slots_[i].entry != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

std::vector<const WordEntry*> WordTable::Sorted() const {
  std::vector<const WordEntry*> order;
  order.reserve(entries_.size());
  for (const WordEntry& entry : entries_) order.push_back(&entry);
  std::sort(order.begin(), order.end(), [](const WordEntry* a, const WordEntry* b) {
    return WordAfter(b->word.View(), a->word.View());
  });
  return order;
}

void WordTable::Clear() {
  std::vector<WordEntry>().swap(entries_);
  std::vector<Slot>().swap(slots_);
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
  const std::vector<const WordEntry*> order = list.Sorted();
  size_t longest = 10;
  for (const WordEntry* entry : order) longest = std::max<size_t>(longest, entry->word.length);
  const size_t count_column = longest + 3;
  const std::string blanks(count_column, ' ');
  for (const WordEntry* entry : order) {
    index.Write(entry->word.View());
    index.Write(std::string_view(blanks).substr(entry->word.length));
    index.Write(NumberText(static_cast<long long>(entry->count), 6));
    index.WriteLineEnd();
  }
}

void FreeWordList(WordTable& list) { list.Clear(); }

namespace {

constexpr std::string_view kIndexIntro =
    "%n^C11Occorre Definire  la ^C13stringa^C11  contenente  i ^C13soli caratteri^C11%n"
    "costituenti le ^C13parole^C11 (tutti gli altri saranno ^C13separatori^C11)%n";

// Reads the whole file into WordList, showing the counters. False (the user told) when the file
// could not be read to its end.
bool CountWords(const std::string& file) {
  TextReader text;
  if (!text.Open(file)) {
    ReportFileError("Non posso leggere il file"_dos, file, errno, "nessun indice creato."_dos);
    return false;
  }
  WriteMarkup("^C10     /-^C11PAROLE^C10-\\%n^C11ESAMINATE  INSERITE%n^C15");
  LineCount = 1;
  int64_t examined = 0;
  RunningCounters counters(9, 10);
  for (;;) {
    ScannedWord scanned = NextWord(text, ValidSet);
    if (scanned.word.empty()) break;
    ++examined;
    CapitalizeWord(scanned.word);
    WordList.Add(scanned.word);
    counters.Update(examined, static_cast<int64_t>(WordList.size()));
  }
  counters.Finish(examined, static_cast<int64_t>(WordList.size()));
  if (text.Failed()) {
    ReportFileError("Non ho potuto leggere tutto il file"_dos, file, EIO, "nessun indice creato."_dos);
    return false;
  }
  return true;
}

// The index goes beside the file through a replacement, so an old index gives way only to a
// complete new one.
void WriteIndexFile(const std::string& index_name) {
  FileReplacement index;
  if (!index.Begin(index_name)) {
    ReportFileError("Non posso creare il file"_dos, index_name, index.Error());
    return;
  }
  WriteWordIndex(WordList, index.Out());
  const FileStamp now{{0, UTIME_NOW}, {0, UTIME_NOW}};
  if (!index.Commit(now)) {
    ReportFileError("Non ho potuto scrivere il file"_dos, index_name, index.Error(),
                    "un indice precedente resta com'era."_dos);
  }
}

}  // namespace

void BuildWordIndex() {
  if (AskSettings) {
    AskSettings = false;
    DefineValidSet(SetVariant::kWord, kIndexIntro);
    ShowWait();
  }
  const std::string file = CurrentFile;
  const PathParts parts = SplitPath(file);
  const std::string index_name = parts.directory + parts.name + ".IND";
  try {
    if (CountWords(file)) {
      WriteMarkup("%n%n^C11Creando il file ^C13" + parts.name + "^C12" + ".IND" + "^C11%n");
      WriteIndexFile(index_name);
    }
  } catch (const std::bad_alloc&) {
    WriteLineEnd();
    SetTextColour(12);
    WritePlain("!!! ERRORE !!! Memoria esaurita: troppe parole diverse, nessun indice creato."_dos);
    WriteLineEnd();
    SetTextColour(15);
  }
  FreeWordList(WordList);
  WriteLineEnd();
}

}  // namespace zorva
