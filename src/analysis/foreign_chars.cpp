#include "analysis/foreign_chars.h"

#include <array>

#include <cstdio>
#include <string>

#include "analysis/char_sets.h"
#include "analysis/text_chars.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "platform/file_names.h"
#include "frame/line_operation.h"

namespace zorva {
namespace {

constexpr std::string_view kForeignIntro =
    "^C11Occorre definire la ^C13stringa^C11 contenente i ^C13soli caratteri validi^C11%n";

const CharSet kShownAsSpace = {0, 7, 8, 10, 13, 127, 255};

// The code point of a character code page 437 lacks, from its bytes; U+FFFD, the replacement
// character, for a byte that is no UTF-8 character (the only foreign character of one byte).
uint32_t CodePointOf(std::string_view bytes) {
  if (bytes.size() == 1) return 0xFFFD;
  uint32_t code_point = static_cast<uint8_t>(bytes[0]) & (0x7Fu >> bytes.size());
  for (const char byte : bytes.substr(1)) code_point = code_point << 6 | (static_cast<uint8_t>(byte) & 0x3Fu);
  return code_point;
}

// As U+20AC: at least four hexadecimal digits.
std::string CodePointText(uint32_t code_point) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
  return text;
}

// What the report shows for a character code page 437 lacks: the character itself, or a space
// for those that would move the cursor as the control bytes do (the C1 controls, the line and
// paragraph separators); the replacement character for a byte that is no character.
std::string ShownForeignCharacter(std::string_view bytes, uint32_t code_point) {
  if (code_point == 0xFFFD) return "\xEF\xBF\xBD";
  if ((code_point >= 0x80 && code_point < 0xA0) || code_point == 0x2028 || code_point == 0x2029) return " ";
  return std::string(bytes);
}

// One report line: the code (a character code page 437 lacks by its code point) and the
// character shown, in the report's encoding.
void WriteForeignLine(TextWriter& report, int code, std::string_view bytes, int64_t line) {
  report.Write("Codice ASCII=");
  if (code == kForeignChar) {
    const uint32_t code_point = CodePointOf(bytes);
    report.Write(CodePointText(code_point));
    report.Write("  Carattere=");
    report.Write(ShownForeignCharacter(bytes, code_point));
  } else {
    report.Write(NumberText(code, 3));
    report.Write("  Carattere=");
    const char shown = ShownCharacter(static_cast<uint8_t>(code));
    WriteProgramText(report, std::string_view(&shown, 1));
  }
  report.Write("  alla Riga ");
  report.Write(NumberText(line, 5));
  report.WriteLineEnd();
}

}  // namespace

ForeignSettings AskForeignSettings(const ForeignSettings&) {
  ForeignSettings settings;
  WriteLineEnd();
  settings.ValidSet = DefineValidSet(SetVariant::kValidity, kForeignIntro);
  settings.ReportName = AskReportName();
  ShowWait();
  return settings;
}

char ShownCharacter(uint8_t c) { return kShownAsSpace.Has(c) ? ' ' : static_cast<char>(c); }

void WriteForeignChars(TextReader& text, TextWriter& report, const ForeignSettings& settings,
                       std::string_view file_name, const Progress& progress) {
  const CharSet& valid = settings.ValidSet;
  report.Write("I caratteri ESTRANEI all'insieme \"");
  WriteProgramText(report, SetToString(valid));
  report.Write("\"");
  report.WriteLineEnd();
  report.Write("in \"");
  report.Write(NameInText(file_name, report.Form().encoding));
  report.Write("\" ");
  int64_t examined = 0;
  int64_t invalid = 0;
  int64_t line = 0;
  bool line_ended = true;
  const Encoding encoding = text.Form().encoding;
  // The bytes that are a valid character on their own: a run of them is only counted (most of a
  // text); in UTF-8 those are the valid ASCII bytes.
  std::array<bool, 256> passes{};
  for (unsigned b = 0; b < 256; ++b) passes[b] = valid.Has(static_cast<uint8_t>(b)) && (encoding == Encoding::kCp437 || b < 0x80);
  // In UTF-8 the valid two-byte characters too (the accented letters), by their code point's bits.
  std::array<bool, kTwoByteCodePoints> passes_two_bytes{};
  for (unsigned code = 0x80; code < 256; ++code) {
    std::string utf8;
    AppendChar(utf8, static_cast<uint8_t>(code), Encoding::kUtf8);
    if (utf8.size() == 2 && valid.Has(static_cast<uint8_t>(code))) passes_two_bytes[TwoByteCodePoint(utf8[0], utf8[1])] = true;
  }
  const auto valid_two_bytes_at = [&](std::string_view chunk, size_t at) {
    const auto lead = static_cast<uint8_t>(chunk[at]);
    return encoding == Encoding::kUtf8 && lead >= 0xC2 && lead < 0xE0 && at + 1 < chunk.size() &&
           (static_cast<uint8_t>(chunk[at + 1]) & 0xC0) == 0x80 && passes_two_bytes[TwoByteCodePoint(chunk[at], chunk[at + 1])];
  };
  ForEachChunk(text, [&](std::string_view chunk, bool ends_line) {
    if (line_ended) ++line;
    line_ended = ends_line;
    for (size_t at = 0; at < chunk.size();) {
      size_t run = at;
      int64_t chars = 0;
      for (;; ++chars) {
        if (run < chunk.size() && passes[static_cast<uint8_t>(chunk[run])]) {
          ++run;
        } else if (run < chunk.size() && valid_two_bytes_at(chunk, run)) {
          run += 2;
        } else {
          break;
        }
      }
      if (run > at) {
        const int64_t before = examined;
        examined += chars;
        progress.Advance(before, examined, invalid);
        if ((at = run) == chunk.size()) break;
      }
      const TextChar c = CharAt(chunk, at, encoding);
      ++examined;
      if (c.code == kForeignChar || !valid.Has(static_cast<uint8_t>(c.code))) {
        if (invalid == 0) {
          report.Write("SONO:");
          report.WriteLineEnd();
        }
        WriteForeignLine(report, c.code, chunk.substr(at, c.length), line);
        ++invalid;
      }
      progress.Update(examined, invalid);
      at += c.length;
    }
  });
  progress.Finish(examined, invalid);
  if (invalid == 0) {
    report.Write(" NON ESISTONO !");
    report.WriteLineEnd();
  }
}

void FindForeignChars(const ForeignSettings& settings, Report& report) {
  report.AddRecord("^C10   /-^C11CARATTERI^C10-\\%n^C11ESAMINATI  INVALIDI%n^C15", WriteForeignChars, settings);
}

}  // namespace zorva
