#include "transform/line_contraction.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "console/tones.h"
#include "frame/line_operation.h"
#include "platform/byte_positions.h"
#include "platform/key_names.h"
#include "transform/case_operations.h"

namespace zorva {


namespace {

// Both methods see a line as if it came whole, however many chunks it arrives in: nothing is
// inserted or removed where a long line is cut.

void WriteSpaces(TextWriter& out, size_t count) {
  static constexpr std::string_view kSpaces = "                                ";
  for (; count > kSpaces.size(); count -= kSpaces.size()) out.Write(kSpaces);
  out.Write(kSpaces.substr(0, count));
}

// The text a line adds to the joined line: written as it comes, except for its trailing spaces,
// which wait until later text shows they are inside the line, or the line's end decides them.
struct JoinedText {
  size_t held_spaces = 0;
  bool any_text = false;  // a byte other than a space has been written

  void Add(std::string_view text, TextWriter& out) {
    const size_t last = text.find_last_not_of(' ');
    if (last == std::string_view::npos) {
      held_spaces += text.size();
      return;
    }
    WriteSpaces(out, held_spaces);
    out.Write(text.substr(0, last + 1));
    held_spaces = text.size() - last - 1;
    any_text = true;
  }
  void WriteHeldSpaces(TextWriter& out) {
    WriteSpaces(out, held_spaces);
    held_spaces = 0;
  }
  // At the end of a source line: with keep_spaces the spaces that end it stay and stand for the
  // joining space; otherwise they go and one space joins the text to the next line.
  void EndLine(bool keep_spaces, TextWriter& out) {
    if (keep_spaces && held_spaces > 0) {
      WriteSpaces(out, held_spaces);
    } else if (any_text) {
      out.Put(' ');
    }
    *this = {};
  }
};

// Method 1: each sentence, with the run of sentence ends that closes it, becomes one line; the
// spaces after a sentence end are dropped, except the last byte of a source line. Empty lines
// vanish.
class SentenceJoiner {
 public:
  explicit SentenceJoiner(bool keep_spaces) : keep_spaces_(keep_spaces) {}

  void Feed(std::string_view chunk, bool line_ended, TextWriter& out) {
    while (!chunk.empty()) chunk.remove_prefix(Step(chunk, out));
    if (line_ended) EndLine(out);
  }

 private:
  enum State { kText, kRun, kSkip };

  template <typename Pred>
  static size_t CountUntil(std::string_view s, Pred stop) {
    size_t n = 0;
    while (n < s.size() && !stop(s[n])) ++n;
    return n;
  }

  // Takes the bytes at the start of `rest` that belong to the current state, and changes the
  // state at the first byte that does not; returns how many bytes it took.
  size_t Step(std::string_view rest, TextWriter& out) {
    switch (state_) {
      case kText: {
        const size_t n = FindSentenceEnd(rest);
        text_.Add(rest.substr(0, n), out);
        if (n < rest.size()) {
          text_.WriteHeldSpaces(out);  // spaces before a sentence end are inside the sentence
          text_ = {};
          state_ = kRun;
        }
        return n;
      }
      case kRun: {
        const size_t n = CountUntil(rest, [](char c) { return !IsSentenceEnd(c); });
        out.Write(rest.substr(0, n));
        if (n < rest.size()) {
          out.WriteLineEnd();
          state_ = kSkip;
          skipped_ = 0;
        }
        return n;
      }
      case kSkip: {
        const size_t n = CountUntil(rest, [](char c) { return c != ' '; });
        skipped_ += n;
        if (n < rest.size()) state_ = kText;
        return n;
      }
    }
    return rest.size();
  }

  void EndLine(TextWriter& out) {
    switch (state_) {
      case kText:
        text_.EndLine(keep_spaces_, out);
        break;
      case kRun:  // the sentence closes the line
        out.WriteLineEnd();
        break;
      case kSkip:  // the line's last byte is a space, the one byte never skipped
        if (keep_spaces_ && skipped_ > 0) out.Put(' ');
        break;
    }
    state_ = kText;
  }

  bool keep_spaces_;
  State state_ = kText;
  JoinedText text_;
  size_t skipped_ = 0;  // spaces passed after the sentence end
};

// Method 2: each paragraph becomes one line; the first empty line after it ends that line and
// each further one gives an empty line. A line of spaces ends no paragraph.
class ParagraphJoiner {
 public:
  explicit ParagraphJoiner(bool keep_spaces) : keep_spaces_(keep_spaces) {}

  void Feed(std::string_view chunk, bool line_ended, TextWriter& out) {
    text_.Add(chunk, out);
    line_has_bytes_ = line_has_bytes_ || !chunk.empty();
    if (!line_ended) return;
    if (line_has_bytes_) {
      text_.EndLine(keep_spaces_, out);
    } else {
      out.WriteLineEnd();
    }
    line_has_bytes_ = false;
  }

 private:
  bool keep_spaces_;
  JoinedText text_;
  bool line_has_bytes_ = false;
};

// The fast way, for the lines that lie wholly in the reader's span: each line is joined on its
// own (both methods start every line afresh), into one buffer written at once.

// The joined text of a span, built from pieces of the span: most of them are a few dozen bytes,
// copied 64 at a time, into the buffer's slack where the span has bytes enough after them, so
// that a piece costs no loop whose length varies.
class JoinedSpan {
 public:
  static constexpr size_t kSlack = 64;

  JoinedSpan(std::string_view span, const TextForm& form, char* to) : span_(span), to_(to) {
    const std::string_view line_end = form.LineEnd();
    line_end.copy(line_end_, line_end.size());
    line_end_size_ = line_end.size();
  }

  void Copy(size_t from, size_t end) {
    const size_t n = end - from;
    if (end + kSlack <= span_.size()) {
      size_t i = 0;
      do {
        std::memcpy(to_ + i, span_.data() + from + i, kSlack);
        i += kSlack;
      } while (i < n);
    } else {
      std::memcpy(to_, span_.data() + from, n);
    }
    to_ += n;
  }
  void PutLineEnd() {
    std::memcpy(to_, line_end_, 2);
    to_ += line_end_size_;
  }
  void Put(char c) { *to_++ = c; }

  // What the last part of a line (after its last sentence, or all of it) adds to the joined line:
  // its text, and a space joining it to the next line's, unless the spaces kept at its end do.
  void PutJoinedTail(size_t from, size_t end, bool keep_spaces) {
    size_t text_end = end;
    while (text_end > from && span_[text_end - 1] == ' ') --text_end;
    Copy(from, keep_spaces ? end : text_end);
    if (text_end > from && (!keep_spaces || text_end == end)) Put(' ');
  }

  char* To() const { return to_; }
  void BackTo(char* to) { to_ = to; }

 private:
  std::string_view span_;
  char* to_;
  char line_end_[2] = {};
  size_t line_end_size_;
};

struct SentenceAndLineEnds {
  char line_end;
  uint64_t operator()(const char* p) const { return SentenceEndsMask64{}(p) | BytesEqualMask64(p, line_end); }
};

// Joins the whole lines at the start of a span by method 1 (or 2); returns how many bytes of the
// span it took: all up to the first line whose end the span does not show (for a carriage
// return, with the byte after it).
class SpanJoiner {
 public:
  SpanJoiner(const TextForm& form, bool keep_spaces)
      : line_end_(form.LineEndByte()), line_feeds_(form.line_ends == LineEnds::kLineFeed), keep_spaces_(keep_spaces) {}

  size_t JoinSentences(std::string_view span, JoinedSpan& joined) const {
    auto events = PositionsIn(span, SentenceAndLineEnds{line_end_});
    size_t line = 0;                // where the line being joined starts
    char* line_to = joined.To();    // and where its joined text starts
    size_t part = 0;                // where the part of the line after its last sentence starts
    for (size_t at = 0;;) {
      const size_t p = events.From(at);
      if (p == span.size()) break;
      if (span[p] == line_end_) {
        const size_t next = AfterLineEnd(span, p);
        if (next == 0) break;
        joined.PutJoinedTail(part, p, keep_spaces_);
        line = part = at = next;
        line_to = joined.To();
        continue;
      }
      // A sentence, with its run of sentence ends, becomes a line; the spaces after it go.
      size_t run_end = p + 1;
      while (run_end < span.size() && IsSentenceEnd(span[run_end])) ++run_end;
      size_t spaces_end = run_end;
      while (spaces_end < span.size() && span[spaces_end] == ' ') ++spaces_end;
      if (spaces_end == span.size()) break;
      joined.Copy(part, run_end);
      joined.PutLineEnd();
      if (span[spaces_end] != line_end_) {
        part = at = spaces_end;
        continue;
      }
      // The line ends there: the sentence closed it, or a space after it is its last byte.
      const size_t next = AfterLineEnd(span, spaces_end);
      if (next == 0) break;
      if (keep_spaces_ && spaces_end > run_end) joined.Put(' ');
      line = part = at = next;
      line_to = joined.To();
    }
    joined.BackTo(line_to);  // the line the span cuts is joined the slow way, from its start
    return line;
  }

  size_t JoinParagraphs(std::string_view span, JoinedSpan& joined) const {
    BytePositions ends(span, line_end_);
    size_t line = 0;
    for (;;) {
      const size_t p = ends.From(line);
      const size_t next = p == span.size() ? 0 : AfterLineEnd(span, p);
      if (next == 0) return line;
      // An empty line ends the paragraph; any other line joins it.
      if (p == line) {
        joined.PutLineEnd();
      } else {
        joined.PutJoinedTail(line, p, keep_spaces_);
      }
      line = next;
    }
  }

 private:
  // Where the line after the line end at `end` starts; 0 when the span does not tell.
  size_t AfterLineEnd(std::string_view span, size_t end) const {
    if (line_feeds_) return end + 1;
    if (end + 1 >= span.size()) return 0;
    return end + 1 + (span[end + 1] == '\n' ? 1 : 0);
  }

  char line_end_;
  bool line_feeds_;
  bool keep_spaces_;
};

// Each line that the span holds whole goes the fast way; a line cut by the span's end goes
// chunk by chunk through the joiner, which ends it as the fast way would.
template <typename Joiner, typename JoinSpan>
void JoinLines(TextReader& in, TextWriter& out, Joiner joiner, JoinSpan join_span) {
  // Joining never makes a text more than twice as long: a line end takes at most the two bytes
  // of a sentence end and the byte after it.
  std::unique_ptr<char[]> joined_text(new char[2 * TextReader::kBufferSize + 2 + JoinedSpan::kSlack]);
  std::string chunk;
  bool line_ended = false;
  while (!in.AtEnd()) {
    const std::string_view span = in.Ahead();
    JoinedSpan joined(span, in.Form(), joined_text.get());
    const size_t taken = join_span(span, joined);
    out.Write(std::string_view(joined_text.get(), static_cast<size_t>(joined.To() - joined_text.get())));
    in.Skip(taken);
    if (in.AtEnd()) break;
    do {
      ReadChunk(in, chunk, line_ended);
      joiner.Feed(chunk, line_ended, out);
    } while (!line_ended && !in.AtEnd());
  }
}

}  // namespace

ContractionSettings AskContractionSettings(const ContractionSettings& last) {
  ContractionSettings settings = last;
  WriteMarkup("%n^C11Scegli il ^C13metodo^C11 di ^C13contrazione^C11 delle righe da utilizzare:%n");
  WriteMarkup(
      "  [^C151^C11] Unione righe fino a carattere di punteggiatura%n"
      "  [^C152^C11] Unione righe fino a una riga vuota%n");
  WriteMarkup("  ^C15>^C11> ");
  uint8_t& method = settings.ContractionMethod;
  do {
    method = ReadKeyPairUpper().character;
  } while (method != '1' && method != '2' && method != '0' && method != kEscape);
  if (!settings.Chosen()) return settings;
  ToneClick();
  WriteMarkup(std::string("^C14") + static_cast<char>(method) + "%n");
  WriteMarkup(
      "^C11Vanno ^C13preservati^C11 i caratteri \"^C13spazio^C11\" nell'unione di due righe? "
      " ^C11[^C10S^C11/^C10N^C11]? ^C14");
  settings.KeepSpaces = AskYesNo() == 'S';
  return settings;
}

void ContractLines(TextReader& in, TextWriter& out, const ContractionSettings& settings) {
  const SpanJoiner span_joiner(in.Form(), settings.KeepSpaces);
  if (settings.ContractionMethod == '1') {
    JoinLines(in, out, SentenceJoiner(settings.KeepSpaces), [&](std::string_view span, JoinedSpan& joined) {
      return span_joiner.JoinSentences(span, joined);
    });
  } else {
    JoinLines(in, out, ParagraphJoiner(settings.KeepSpaces), [&](std::string_view span, JoinedSpan& joined) {
      return span_joiner.JoinParagraphs(span, joined);
    });
  }
}

}  // namespace zorva
