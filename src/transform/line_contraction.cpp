#include "transform/line_contraction.h"

#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "console/tones.h"
#include "frame/line_operation.h"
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

bool IsSentenceEnd(char c) { return SentenceEnds.Has(static_cast<uint8_t>(c)); }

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
        const size_t n = FindSentenceEnd(rest, 0);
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

template <typename Joiner>
void JoinChunks(TextReader& in, TextWriter& out, Joiner joiner) {
  ForEachChunk(in, [&](std::string_view chunk, bool line_ended) { joiner.Feed(chunk, line_ended, out); });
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
  if (settings.ContractionMethod == '1') {
    JoinChunks(in, out, SentenceJoiner(settings.KeepSpaces));
  } else {
    JoinChunks(in, out, ParagraphJoiner(settings.KeepSpaces));
  }
}

}  // namespace zorva
