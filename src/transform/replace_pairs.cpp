#include "transform/replace_pairs.h"

#include <algorithm>
#include <cerrno>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "control/file_errors.h"
#include "control/line_operation.h"
#include "control/menu.h"
#include "control/start.h"
#include "platform/dos_text.h"
#include "platform/text.h"

namespace zorva {

std::vector<ReplacementPair> PairList;
std::string PairFileName;

namespace {

constexpr int kPairFileNameCapacity = 200;

void AskPairFileName() {
  WriteMarkup(
      "^C11Immetti il ^C13nome del file^C11 di testo da cui leggerele ^C13stringhe^C11 da "
      "sostituire%ne quelle con cui sostituire le precedenti%n (il ^C13file di testo^C11 deve "
      "contenere in ogni riga due stringhe nel formato:%n");
  WriteMarkup(
      "  \"^C15StringaDaSostituire   StringaConCuiSostituire^C11\" [separate da uno o più "
      "^C10spazi^C11;%n  per inserire il carattere di ^C10spazio^C11 nelle stringhe, usare "
      "\"^C10_^C11\"])%n  >^C14"_dos);
  PairFileName = ProgramDir + "ZORVA.SOS";
  LineEditor(PairFileName, false, EditableChars, kPairFileNameCapacity, WidthToEdge(), 0, 0);
  WriteMarkup("^C11");
}

}  // namespace

bool OpenCompanionFile(TextReader& file, std::string_view name) {
  return !name.empty() && IsRegularFile(name) && file.Open(name);
}

void ReadCompanionLine(TextReader& file, std::string& line) {
  line.clear();
  file.TakeLineBytes(line, kCompanionLineBytes);
  while (!file.AtEol()) file.ReadByte();
  file.SkipLineEnd();
}

void SplitPair(std::string_view line, std::string& first, std::string& second) {
  const size_t space = line.find(' ');
  first = CutTo(line.substr(0, space), kPairWordBytes);
  second.clear();
  if (space == std::string_view::npos) return;
  const size_t start = line.find_first_not_of(' ', space);
  if (start == std::string_view::npos) return;
  second = CutTo(line.substr(start, line.find(' ', start) - start), kPairWordBytes);
}

void UnderscoresToSpaces(std::string& s) { std::replace(s.begin(), s.end(), '_', ' '); }

bool LoadPairs(std::vector<ReplacementPair>& list, TextReader& file) {
  list.clear();
  std::string line;
  while (!file.AtEnd()) {
    ReadCompanionLine(file, line);
    if (line.empty()) continue;
    ReplacementPair& pair = list.emplace_back();
    SplitPair(line, pair.From, pair.To);
    UnderscoresToSpaces(pair.From);
    UnderscoresToSpaces(pair.To);
  }
  return !file.Failed();
}

void FreePairs(std::vector<ReplacementPair>& list) {
  list.clear();
  list.shrink_to_fit();
}

size_t FindFrom(std::string_view text, std::string_view pattern, size_t pos) {
  if (pattern.empty()) return std::string_view::npos;
  return text.find(pattern, pos);
}

size_t ReplacePair(std::string& text, const ReplacementPair& pair, size_t from) {
  size_t end = from;
  for (size_t pos = FindFrom(text, pair.From, from); pos != std::string::npos;
       pos = FindFrom(text, pair.From, end)) {
    text.replace(pos, pair.From.size(), pair.To);
    end = pos + pair.To.size();
  }
  return end;
}

void ReplaceAllPairs(std::string& text) {
  for (const ReplacementPair& pair : PairList) ReplacePair(text, pair);
}

void PairStream::Apply(std::string& piece, bool line_ended) {
  for (size_t k = 0; k < pairs_.size(); ++k) {
    const std::string& from = pairs_[k].From;
    std::string& held = held_[k];
    if (!held.empty()) {
      piece.insert(0, held);
      held.clear();
    }
    const size_t end = ReplacePair(piece, pairs_[k]);
    if (line_ended || from.empty()) continue;
    // From here on an occurrence would need bytes that have not arrived yet.
    const size_t undecided = std::max(end, piece.size() - std::min(piece.size(), from.size() - 1));
    held.assign(piece, undecided);
    piece.resize(undecided);
  }
}

void ReplaceFromPairFile() {
  if (AskSettings) {
    AskSettings = false;
    AskPairFileName();
  }
  TextReader file;
  if (!OpenCompanionFile(file, PairFileName)) {
    ShowWarning("Non Trovo il File \"" + PairFileName + "\"");
    return;
  }
  const bool read_whole = LoadPairs(PairList, file);
  file.Close();
  if (!read_whole) {
    ReportFileError("Non posso leggere il file"_dos, PairFileName, errno ? errno : EIO,
                    "il file resta com'era."_dos);
  } else {
    PairStream stream(PairList);
    RewriteByChunks([&stream](std::string& chunk, bool line_ended) {
      stream.Apply(chunk, line_ended);
      return true;
    });
  }
  FreePairs(PairList);
}

void ResetReplacePairs() {
  FreePairs(PairList);
  PairFileName.clear();
}

}  // namespace zorva
