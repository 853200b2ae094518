#include "transform/replace_pairs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/name_field.h"
#include "console/prompts.h"
#include "frame/file_errors.h"
#include "frame/line_operation.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/dos_text.h"
#include "platform/file_names.h"
#include "platform/text.h"
#include "transform/pair_passes.h"

namespace zorva {

std::vector<ReplacementPair> PairList;

namespace {

constexpr int kPairFileNameCapacity = 200;

}  // namespace

PairSettings AskPairSettings(const PairSettings&) {
  PairSettings settings{ProgramDir + "ZORVA.SOS"};
  WriteMarkup(
      "^C11Immetti il ^C13nome del file^C11 di testo da cui leggerele ^C13stringhe^C11 da "
      "sostituire%ne quelle con cui sostituire le precedenti%n (il ^C13file di testo^C11 deve "
      "contenere in ogni riga due stringhe nel formato:%n");
  WriteMarkup(
      "  \"^C15StringaDaSostituire   StringaConCuiSostituire^C11\" [separate da uno o più "
      "^C10spazi^C11;%n  per inserire il carattere di ^C10spazio^C11 nelle stringhe, usare "
      "\"^C10_^C11\"])%n  >^C14"_dos);
  EditName(settings.PairFileName, false, kPairFileNameCapacity);
  WriteMarkup("^C11");
  return settings;
}

bool OpenCompanionFile(TextReader& file, std::string_view name) {
  if (name.empty() || !file.Open(name)) return false;  // the reader refuses anything but a regular file
  file.SetForm(DetectFileForm(name));
  return true;
}

void ReadCompanionLine(TextReader& file, std::string& line) {
  line.clear();
  file.TakeLineChars(line, kCompanionLineBytes);
  while (!file.AtEol()) file.ReadByte();
  file.SkipLineEnd();
}

std::string CutToChars(std::string_view word, size_t chars, Encoding encoding) {
  return std::string(word.substr(0, BytesOfChars(word, chars, encoding)));
}

void SplitPair(std::string_view line, std::string& first, std::string& second, Encoding encoding) {
  const size_t space = line.find(' ');
  first = CutToChars(line.substr(0, space), kPairWordBytes, encoding);
  second.clear();
  if (space == std::string_view::npos) return;
  const size_t start = line.find_first_not_of(' ', space);
  if (start == std::string_view::npos) return;
  second = CutToChars(line.substr(start, line.find(' ', start) - start), kPairWordBytes, encoding);
}

void UnderscoresToSpaces(std::string& s) { std::replace(s.begin(), s.end(), '_', ' '); }

bool LoadPairs(std::vector<ReplacementPair>& list, TextReader& file) {
  list.clear();
  std::string line;
  while (!file.AtEnd()) {
    ReadCompanionLine(file, line);
    if (line.empty()) continue;
    ReplacementPair& pair = list.emplace_back();
    SplitPair(line, pair.From, pair.To, file.Form().encoding);
    UnderscoresToSpaces(pair.From);
    UnderscoresToSpaces(pair.To);
  }
  return !file.Failed();
}

void FreePairs(std::vector<ReplacementPair>& list) {
  list.clear();
  list.shrink_to_fit();
}

bool WordInEncoding(std::string_view word, Encoding from, Encoding to, std::string& out) {
  if (from == to) {
    out.assign(word);
    return true;
  }
  if (from == Encoding::kCp437) {
    out = InEncoding(word, to);
    return true;
  }
  out.clear();
  for (size_t at = 0; at < word.size();) {
    const TextChar c = CharAt(word, at, from);
    if (c.code == kForeignChar) return false;
    out.push_back(static_cast<char>(c.code));
    at += c.length;
  }
  return true;
}

std::vector<ReplacementPair> PairsForText(const std::vector<ReplacementPair>& pairs, Encoding pairs_encoding,
                                          const TextForm& form) {
  std::vector<ReplacementPair> carried;
  carried.reserve(pairs.size());
  for (const ReplacementPair& pair : pairs) {
    ReplacementPair& in_text = carried.emplace_back();
    if (!WordInEncoding(pair.From, pairs_encoding, form.encoding, in_text.From) ||
        !WordInEncoding(pair.To, pairs_encoding, form.encoding, in_text.To)) {
      carried.pop_back();
    } else if (form.line_ends == LineEnds::kLineFeed && in_text.From.find('\n') != std::string::npos) {
      in_text.From.clear();
    }
  }
  return carried;
}

namespace {

// Calls found(start) for each occurrence of a pattern (not empty) in text from pos on, left to
// right, each one beginning after the one before ends, for as long as found returns true.
template <typename Found>
void ForEachOccurrence(std::string_view text, std::string_view pattern, size_t pos, Found found) {
  const size_t length = pattern.size();
  if (length > text.size() || pos > text.size() - length) return;
  auto plain = [&](size_t from) {
    for (size_t start = text.find(pattern, from); start != std::string_view::npos; start = text.find(pattern, from)) {
      if (!found(start)) return;
      from = start + length;
    }
  };
#if defined(__SSE2__)
  // Sixteen starting positions at a time: only where the first two and the last byte of the
  // pattern all match are the bytes between compared (for 2 and 3 bytes none are left).
  if (length >= 2) {
    const size_t last_start = text.size() - length;
    const char* bytes = text.data();
    auto load = [bytes](size_t offset) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset)); };
    const __m128i first = _mm_set1_epi8(pattern[0]);
    const __m128i second = _mm_set1_epi8(pattern[1]);
    const __m128i last = _mm_set1_epi8(pattern[length - 1]);
    size_t i = pos;
    for (; i + 15 <= last_start; i += 16) {
      const __m128i heads = _mm_and_si128(_mm_cmpeq_epi8(load(i), first), _mm_cmpeq_epi8(load(i + 1), second));
      auto candidates =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(heads, _mm_cmpeq_epi8(load(i + length - 1), last))));
      for (; candidates != 0; candidates &= candidates - 1) {
        const size_t start = i + static_cast<size_t>(__builtin_ctz(candidates));
        if (start < pos) continue;  // inside the occurrence found before
        if (length > 3 && std::memcmp(bytes + start + 2, pattern.data() + 2, length - 3) != 0) continue;
        if (!found(start)) return;
        pos = start + length;
      }
      if (pos > i + 16) i = pos - 16;
    }
    plain(std::max(i, pos));
    return;
  }
#endif
  plain(pos);
}

// How many of the last bytes of text, after pos, could begin an occurrence of pattern that the
// bytes still to come complete: the longest end of the text that is a beginning of the pattern.
size_t PossibleStart(std::string_view text, std::string_view pattern, size_t pos) {
  if (pattern.empty()) return 0;
  for (size_t size = std::min(pattern.size() - 1, text.size() - pos); size > 0; --size) {
    if (text.substr(text.size() - size) == pattern.substr(0, size)) return size;
  }
  return 0;
}

// Lines are gathered into pieces of about this size, so that each scan covers a long text; a line
// longer than this goes through the pair stream on its own.
constexpr size_t kBatchBytes = 64 * 1024;

bool IsLoneReturn(std::string_view text, size_t at) {
  return text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n');
}

// A carriage return that no line feed follows, 64 bytes at a time where the processor allows (a
// text without one is looked at whole, so one test a block costs less than one per 16 bytes).
bool HasLoneReturn(std::string_view text) {
  size_t at = 0;
#if defined(__SSE2__)
  auto lone_returns = [&text](size_t offset) {
    auto load = [&text](size_t o) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + o)); };
    const __m128i returns = _mm_cmpeq_epi8(load(offset), _mm_set1_epi8('\r'));
    return _mm_andnot_si128(_mm_cmpeq_epi8(load(offset + 1), _mm_set1_epi8('\n')), returns);
  };
  for (; at + 65 <= text.size(); at += 64) {
    const __m128i lone = _mm_or_si128(_mm_or_si128(lone_returns(at), lone_returns(at + 16)),
                                      _mm_or_si128(lone_returns(at + 32), lone_returns(at + 48)));
    if (_mm_movemask_epi8(lone) != 0) return true;
  }
#endif
  for (; at < text.size(); ++at) {
    if (IsLoneReturn(text, at)) return true;
  }
  return false;
}

// Makes every line end of the text a carriage return and a line feed, as the file is written.
void CloseLoneReturns(std::string& text) {
  if (!HasLoneReturn(text)) return;
  std::string closed;
  for (size_t i = 0; i < text.size(); ++i) {
    closed += text[i];
    if (IsLoneReturn(text, i)) closed += '\n';
  }
  text.swap(closed);
}

// The text through the pairs. Whole lines are gathered into pieces (no occurrence spans a line
// end, so each piece is a text of its own); a line too long for a piece goes through the stream,
// which keeps back only what may begin an occurrence.
class PairRewrite {
 public:
  PairRewrite(TextReader& in, TextWriter& out, const std::vector<ReplacementPair>& pairs)
      : in_(in),
        out_(out),
        passes_(pairs),
        long_line_(pairs),
        line_end_(in.Form().LineEndByte()),
        returns_end_(in.Form().line_ends == LineEnds::kCarriageReturn) {}

  void Run() {
    while (!in_.AtEnd()) {
      if (in_long_line_) {
        ContinueLongLine();
      } else if (!lines_.empty()) {
        CompleteGatheredLine();
      } else if (!WriteLinesInSpan()) {
        GatherLines();
      }
    }
    if (in_long_line_) {
      EndLongLine();
    } else if (!lines_.empty()) {
      const std::string_view line_end = in_.Form().LineEnd();
      if (!lines_.ends_with(line_end)) lines_ += line_end;  // the last line is closed like the others
      WriteLines(lines_.size());
    }
  }

 private:
  // The whole lines at the start of the reader's span, up to a piece, through the pairs straight
  // from the reader's buffer, so long as bytes enough for the scans follow them there and no lone
  // carriage return has to be closed first. False when there are none such: the lines are then
  // gathered.
  bool WriteLinesInSpan() {
    const std::string_view ahead = in_.Ahead();
    if (ahead.size() <= PairPasses::kReadableAfter) return false;
    const size_t searched = std::min(kBatchBytes, ahead.size() - PairPasses::kReadableAfter);
    const auto* last_end = static_cast<const char*>(memrchr(ahead.data(), line_end_, searched));
    if (last_end == nullptr) return false;
    size_t lines = static_cast<size_t>(last_end - ahead.data()) + 1;
    if (returns_end_) {
      if (ahead[lines] != '\n') return false;
      ++lines;
      if (HasLoneReturn(ahead.substr(0, lines))) return false;
    }
    passes_.Write(ahead.substr(0, lines), out_);
    in_.Skip(lines);
    return true;
  }

  // The gathered beginning of a line completed up to its line end and through the pairs, so that
  // the lines after it are read from the reader's span again; gathered on when its end is not in
  // the span yet.
  void CompleteGatheredLine() {
    const std::string_view ahead = in_.Ahead();
    const size_t end = ahead.find(line_end_);
    if (end == std::string_view::npos || (returns_end_ && end + 1 == ahead.size())) {
      GatherLines();
      return;
    }
    const size_t line = end + 1 + (returns_end_ && ahead[end + 1] == '\n' ? 1 : 0);
    lines_.append(ahead.substr(0, line));
    in_.Skip(line);
    WriteLines(lines_.size());
  }

  // Appends what the reader holds, up to a piece; a carriage return at the end of it waits for
  // the next bytes, which tell whether a line feed belongs to it.
  void GatherLines() {
    const std::string_view ahead = in_.Ahead();
    if (returns_end_ && ahead == "\r") {
      in_.SkipLineEnd();
      lines_ += "\r\n";
    } else {
      size_t take = std::min(ahead.size(), kBatchBytes);
      if (returns_end_ && ahead[take - 1] == '\r') --take;
      lines_.append(ahead.substr(0, take));
      in_.Skip(take);
    }
    if (lines_.size() < kBatchBytes) return;
    const auto* last_end = static_cast<const char*>(memrchr(lines_.data(), line_end_, lines_.size()));
    if (last_end == nullptr) {  // one line, longer than a piece
      long_line_.Input().swap(lines_);
      lines_.clear();
      in_long_line_ = true;
      return;
    }
    const auto line_end = static_cast<size_t>(last_end - lines_.data()) + 1;
    WriteLines(line_end + (returns_end_ && lines_[line_end] == '\n' ? 1 : 0));
  }

  // The first `size` bytes of the gathered text, whole lines, through the pairs and out; the rest
  // is kept for the next piece.
  void WriteLines(size_t size) {
    rest_.assign(lines_, size);
    lines_.resize(size);
    if (returns_end_) CloseLoneReturns(lines_);
    const size_t size_closed = lines_.size();
    lines_.append(PairPasses::kReadableAfter, '\0');
    passes_.Write(std::string_view(lines_.data(), size_closed), out_);
    lines_.swap(rest_);
  }

  void ContinueLongLine() {
    const std::string_view ahead = in_.Ahead();
    const size_t line_end = ahead.find(line_end_);
    long_line_.Input().append(ahead.substr(0, line_end));
    in_.Skip(std::min(line_end, ahead.size()));
    if (line_end != std::string_view::npos) {
      in_.SkipLineEnd();
      EndLongLine();
    } else if (long_line_.Input().size() >= kBatchBytes) {
      out_.Write(long_line_.Run(false));
    }
  }

  void EndLongLine() {
    out_.Write(long_line_.Run(true));
    out_.WriteLineEnd();
    in_long_line_ = false;
  }

  TextReader& in_;
  TextWriter& out_;
  PairPasses passes_;
  PairStream long_line_;
  const char line_end_;     // the byte that ends a line
  const bool returns_end_;  // a carriage return ends a line: DOS line ends
  bool in_long_line_ = false;
  std::string lines_;  // whole lines, each closed, then the beginning of the next
  std::string rest_;
};

}  // namespace

size_t FindFrom(std::string_view text, std::string_view pattern, size_t pos) {
  size_t first = std::string_view::npos;
  if (!pattern.empty()) {
    ForEachOccurrence(text, pattern, pos, [&first](size_t start) {
      first = start;
      return false;
    });
  }
  return first;
}

size_t ReplacePairInto(std::string_view in, const ReplacementPair& pair, std::string& out, bool all) {
  const size_t length = pair.From.size();
  size_t pos = 0;
  if (length > 0) {
    ForEachOccurrence(in, pair.From, 0, [&](size_t start) {
      out.append(in, pos, start - pos);
      out += pair.To;
      pos = start + length;
      return true;
    });
  }
  const size_t taken = all ? in.size() : in.size() - PossibleStart(in, pair.From, pos);
  out.append(in, pos, taken - pos);
  return taken;
}

void ReplaceAllPairs(std::string& text, const std::vector<ReplacementPair>& pairs) {
  std::string replaced;
  for (const ReplacementPair& pair : pairs) {
    replaced.clear();
    ReplacePairInto(text, pair, replaced, true);
    text.swap(replaced);
  }
}

std::string_view PairStream::Run(bool end) {
  out_.clear();
  std::string* in = &held_[0];
  for (size_t k = 0; k < pairs_.size(); ++k) {
    // What pair k lets through goes after what pair k + 1 kept back last time.
    std::string& through = k + 1 < pairs_.size() ? held_[k + 1] : out_;
    const std::string& from = pairs_[k].From;
    if (through.empty() && FindFrom(*in, from, 0) == std::string::npos && (end || PossibleStart(*in, from, 0) == 0)) {
      through.swap(*in);  // nothing to replace and nothing to keep back: the text passes as it is
    } else {
      in->erase(0, ReplacePairInto(*in, pairs_[k], through, end));
    }
    in = &through;
  }
  if (pairs_.empty()) out_.swap(held_[0]);
  return out_;
}

void ReplacePairs(TextReader& in, TextWriter& out, const std::vector<ReplacementPair>& pairs,
                  Encoding pairs_encoding) {
  if (in.Form().IsDos() && pairs_encoding == Encoding::kCp437) {
    PairRewrite(in, out, pairs).Run();
    return;
  }
  const std::vector<ReplacementPair> carried = PairsForText(pairs, pairs_encoding, in.Form());
  PairRewrite(in, out, carried).Run();
}

void ReplaceFromPairFile(const PairSettings& settings) {
  const std::string& name = settings.PairFileName;
  TextReader file;
  if (!OpenCompanionFile(file, name)) {
    ShowWarning("Non Trovo il File \"" + NameForScreen(name) + "\"");
    return;
  }
  const bool read_whole = LoadPairs(PairList, file);
  const Encoding pairs_encoding = file.Form().encoding;
  file.Close();
  if (!read_whole) {
    ReportFileError("Non posso leggere il file"_dos, name, EIO, "Il file resta com'era."_dos);
  } else {
    RewriteCurrentFile(
        [pairs_encoding](TextReader& in, TextWriter& out) { ReplacePairs(in, out, PairList, pairs_encoding); },
        FilterReach::kWithinLines);
  }
  FreePairs(PairList);
}

}  // namespace zorva
