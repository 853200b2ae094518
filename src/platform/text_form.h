// The two things a text on disk can be besides DOS text, each recognised on its own: lines ended
// by a line feed alone (a text holding line feeds and no carriage return), and characters written
// in UTF-8 (a text that is valid UTF-8 throughout and holds at least one character of two or more
// bytes). Every other text is DOS text: code page 437, lines ended by a carriage return.
//
// An operation on a text of another form gives what it gives on the same text in DOS form, then
// changed into the form: a code page 437 byte is the same character as its UTF-8 sequence, a line
// ended by carriage return and line feed the same line as one ended by a line feed. Characters
// code page 437 lacks pass through whole; for the operations they are none of letters, digits,
// spaces or sentence ends, one column wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/utf8_validation.h"

namespace zorva {

enum class LineEnds : uint8_t {
  kCarriageReturn,  // DOS: a carriage return ends a line, a line feed right after it belongs to it
  kLineFeed,        // a line feed ends a line; written as a line feed
};

enum class Encoding : uint8_t {
  kCp437,  // one byte a character
  kUtf8,   // a character is one to four bytes
};

struct TextForm {
  LineEnds line_ends = LineEnds::kCarriageReturn;
  Encoding encoding = Encoding::kCp437;

  bool IsDos() const { return line_ends == LineEnds::kCarriageReturn && encoding == Encoding::kCp437; }
  bool IsUtf8() const { return encoding == Encoding::kUtf8; }
  // The byte that ends a line of the text.
  char LineEndByte() const { return line_ends == LineEnds::kLineFeed ? '\n' : '\r'; }
  // What a written line end is.
  std::string_view LineEnd() const { return line_ends == LineEnds::kLineFeed ? "\n" : "\r\n"; }
  bool operator==(const TextForm&) const = default;
};

inline constexpr TextForm kDosForm{};

// Learns the form of a text from its bytes, given in order in pieces of any size (the text up to
// its end, or up to its first 0x1A).
class TextFormDetector {
 public:
  void Feed(std::string_view bytes);
  TextForm Form() const;
  // True once no further byte can change the form: a carriage return seen, and no valid UTF-8.
  bool Decided() const { return saw_cr_ && !utf8_.StillValid(); }
  // This detector was fed the bytes that follow, from a character's start, those `earlier` was
  // fed: it now tells the form of them all.
  void ComeAfter(const TextFormDetector& earlier);

 private:
  bool saw_cr_ = false;
  bool saw_lf_ = false;
  Utf8Validation utf8_;
};

// The form of the text in a file, read through to its end or its first 0x1A; DOS text when it
// cannot be read. The parts of a long text are read at once, each on a thread of its own.
TextForm DetectFileForm(std::string_view name);

// ---- Characters of a UTF-8 text ----

// What a character of a text is to the operations: the code page 437 byte that is the same
// character, or kForeignChar for one code page 437 lacks (and for a byte that is no valid UTF-8,
// which passes through as it is).
inline constexpr int kForeignChar = 256;

struct TextChar {
  int code;       // 0-255: a code page 437 byte; kForeignChar otherwise
  size_t length;  // bytes of the character in the text, at least one
};

// The UTF-8 character that starts at text[at], a byte of 0x80 or more.
TextChar Utf8CharAt(std::string_view text, size_t at);

// The character that starts at text[at] in the encoding.
inline TextChar CharAt(std::string_view text, size_t at, Encoding encoding) {
  const auto lead = static_cast<uint8_t>(text[at]);
  if (encoding == Encoding::kCp437 || lead < 0x80) return {lead, 1};
  return Utf8CharAt(text, at);
}

// The code page 437 byte as a character of the encoding, appended to `out`: bytes below 0x80 are
// themselves in both; the others their UTF-8 character in UTF-8.
void AppendChar(std::string& out, uint8_t cp437, Encoding encoding);

// Program text (code page 437) written into a text of the encoding.
std::string InEncoding(std::string_view cp437, Encoding encoding);

// Moves over at most `max_chars` UTF-8 characters of `text` from `at`, as CharAt would one by one;
// returns where it stopped, with the number of characters passed in `chars`.
size_t SkipChars(std::string_view text, size_t at, size_t max_chars, size_t& chars);

// The number of characters in a piece of text, and the bytes of its first `chars` characters.
size_t CharCount(std::string_view text, Encoding encoding);
size_t BytesOfChars(std::string_view text, size_t chars, Encoding encoding);

// The bytes of a piece that end with a whole character: in UTF-8, a character the piece's end
// cuts (it continues in bytes not read yet) is left out.
size_t WholeCharsEnd(std::string_view text, Encoding encoding);

// How the screen shows a character code page 437 lacks: one cell, the small square.
inline constexpr uint8_t kForeignGlyph = 0xFE;

// A piece of text as the screen's code page 437 cells: a UTF-8 character by its own glyph, one
// code page 437 lacks as kForeignGlyph.
std::string TextForScreen(std::string_view text, Encoding encoding);
// The same in place, for UTF-8 text (never longer than the text).
void ToScreenCells(std::string& utf8);

// The length of the UTF-8 character that starts with `lead`, 0 for a byte no character starts
// with (a continuation byte, an overlong lead, a lead beyond U+10FFFF).
inline size_t Utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF5) return 4;
  return 0;
}

// The code point of a two-byte UTF-8 character, lead and continuation byte given: 11 bits, which
// index a table of the two-byte characters.
inline size_t TwoByteCodePoint(char lead, char next) {
  return (static_cast<size_t>(lead & 0x1F) << 6) | static_cast<size_t>(next & 0x3F);
}
inline constexpr size_t kTwoByteCodePoints = size_t{1} << 11;

// True when a byte starts a character in UTF-8 (it is not a continuation byte).
inline bool StartsChar(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) != 0x80; }

}  // namespace zorva
