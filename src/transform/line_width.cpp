#include "transform/line_width.h"

#include <cstring>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "console/tones.h"
#include "frame/line_operation.h"
#include "platform/machine.h"
#include "platform/text_form.h"
#include "transform/span_filters.h"

namespace zorva {

namespace {

constexpr uint8_t kProposedWidth = 80;

// The field refuses 0 as it refuses a number above 255: the error tones, and the field offered
// again in the same place with the width it proposed. The line ends once, after the answer.
uint8_t AskLineWidth() {
  const Screen& screen = TheMachine().screen;
  const int column = screen.Column();
  const int row = screen.Row();
  const bool new_line = EditNewLine;
  EditNewLine = false;
  uint8_t width = kProposedWidth;
  for (uint8_t typed = width;; typed = width) {
    ReadByteNumber(typed, false, column, row);
    if (typed != 0) {
      width = typed;
      break;
    }
    ToneError();
  }
  EditNewLine = new_line;
  if (EditNewLine) WriteLineEnd();
  return width;
}

// Where a Pending that has reached the width (in characters) is broken: its first `written`
// bytes are written as a line and Pending goes on from byte `next`. The cut is at the last space,
// where the spaces of the break never end the written line (unless it is nothing but spaces) and
// are dropped or carried to the next one; without a space the word is cut hard.
struct Break {
  size_t written;
  size_t next;
};
Break BreakFull(std::string_view pending, bool keep_spaces) {
  // Found by the C library's vector search from the end, which over a text of long lines costs
  // less than a loop byte by byte (the distance from the end varies with every word).
  const void* space = ::memrchr(pending.data(), ' ', pending.size());
  if (space == nullptr) return {pending.size(), pending.size()};
  const char* word_end = static_cast<const char*>(space);
  const size_t last_space = static_cast<size_t>(word_end - pending.data());
  while (word_end != pending.data() && word_end[-1] == ' ') --word_end;
  const size_t written = word_end == pending.data() ? last_space + 1 : static_cast<size_t>(word_end - pending.data());
  return {written, keep_spaces ? written : last_space + 1};
}

// The bytes of the first `width` characters of `text`, or npos when it holds fewer.
size_t FullWidthBytes(std::string_view text, size_t width, Encoding encoding) {
  if (text.size() < width) return std::string_view::npos;  // never more characters than bytes
  if (encoding == Encoding::kCp437) return width;
  size_t chars = 0;
  const size_t bytes = SkipChars(text, 0, width, chars);
  return chars == width ? bytes : std::string_view::npos;
}

// Pending is always a stretch of the source line: a line held whole is cut where it lies. A break
// that leaves nothing pending has ended its line already, so the line end right after it adds no
// empty line of its own and a line of exactly the width comes out as it went in. `full` is what
// FullWidthBytes found for the line.
void WrapWholeLine(TextWriter& out, std::string_view line, size_t full, size_t width, bool keep_spaces,
                   Encoding encoding) {
  bool broken = false;
  for (; full != std::string_view::npos; full = FullWidthBytes(line, width, encoding)) {
    const Break at = BreakFull(line.substr(0, full), keep_spaces);
    WriteChunk(out, line.substr(0, at.written), true);
    line.remove_prefix(at.next);
    broken = true;
  }
  if (!line.empty() || !broken) WriteChunk(out, line, true);
}

// The same for a line that the buffered span does not hold whole, read on into Pending.
void WrapNextLine(TextReader& in, TextWriter& out, size_t width, bool keep_spaces) {
  const Encoding encoding = in.Form().encoding;
  std::string pending;
  size_t pending_chars = 0;
  bool broken_clean = false;
  while (!in.AtEol()) {
    pending_chars += in.TakeLineChars(pending, width - pending_chars);
    broken_clean = false;
    if (pending_chars == width) {
      const Break at = BreakFull(pending, keep_spaces);
      WriteChunk(out, std::string_view(pending).substr(0, at.written), true);
      pending.erase(0, at.next);
      pending_chars = CharCount(pending, encoding);
      broken_clean = pending.empty();
    }
  }
  if (!broken_clean) WriteChunk(out, pending, true);
  in.SkipLineEnd();
}

}  // namespace

LineWidthSettings AskLineWidthSettings(const LineWidthSettings&) {
  LineWidthSettings settings;
  WriteMarkup(
      "^C11Dammi il ^C13numero massimo^C11 di ^C13caratteri^C11 da mettere in ogni ^C13riga^C11:%n"
      "  Max.Num.Car. (tra 1 e 255) = ^C14");
  settings.MaxLineWidth = AskLineWidth();
  WriteMarkup(
      "^C11Vanno ^C13preservati^C11 i caratteri \"^C13spazio^C11\" durante il taglio? "
      " ^C11[^C10S^C11/^C10N^C11]? ^C14");
  settings.KeepSpaces = AskYesNo() == 'S';
  return settings;
}

void WrapLines(TextReader& in, TextWriter& out, const LineWidthSettings& settings) {
  const size_t width = settings.MaxLineWidth;
  const bool keep_spaces = settings.KeepSpaces;
  const Encoding encoding = in.Form().encoding;
  // A line of fewer bytes than the width is never asked about. A line found too wide is measured
  // once: it goes to be wrapped right after.
  size_t full = std::string_view::npos;
  bool measured = false;
  const auto narrower = [&](std::string_view line) {
    full = FullWidthBytes(line, width, encoding);
    measured = full != std::string_view::npos;
    return !measured;
  };
  const auto wrap = [&](std::string_view line) {
    if (!measured) full = FullWidthBytes(line, width, encoding);  // a line of a lone carriage return
    WrapWholeLine(out, line, full, width, keep_spaces, encoding);
    measured = false;
  };
  while (!in.AtEnd()) {
    PassLinesInSpan(in, out, TextReader::kBufferSize, width, narrower, wrap);
    if (!in.AtEnd()) WrapNextLine(in, out, width, keep_spaces);
  }
}

}  // namespace zorva
