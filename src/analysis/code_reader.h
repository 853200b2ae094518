// A text of another form (lines of line feeds, characters in UTF-8) read as the DOS text of the
// same characters, for the word scanner and the word finder, which classify code page 437 bytes
// 64 at a time: each character is given as its code page 437 byte and each line end as a carriage
// return. A character code page 437 lacks is given as 0x00, a byte no set of word characters
// holds (it cannot be typed and no preset has it), so it always separates words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/text_form.h"
#include "platform/text_reader.h"

namespace zorva {

// What a foreign character becomes: never a member, and no line end.
inline constexpr char kForeignCode = 0x00;

class CodeReader {
 public:
  // Decodes the run of characters at the start of `size` bytes that can be taken in blocks (in
  // UTF-8 ASCII and two-byte characters, by their codes in two_byte_codes; in code page 437,
  // two_byte_codes null, every byte), line feeds as carriage returns when asked: gives the bytes
  // read, the codes written in `produced`.
  using DecodeRun = size_t (*)(const char* in, size_t size, char* out, size_t& produced, bool line_feeds,
                               const int16_t* two_byte_codes);

  // The text is read in its form (text.Form()), from where it stands.
  explicit CodeReader(TextReader& text);
  CodeReader(const CodeReader&) = delete;
  CodeReader& operator=(const CodeReader&) = delete;

  // As TextReader::Ahead and Skip, over the codes: the codes decoded and not read yet, decoded
  // anew when none are; empty only at the end of the text. Skip(n) moves past n of them.
  std::string_view Ahead() {
    if (pos_ == size_) Decode();
    return {codes_.get() + pos_, size_ - pos_};
  }
  void Skip(size_t n) { pos_ += n; }

 private:
  // The codes of the next piece of the text, up to kPiece characters.
  void Decode();
  // One character whose bytes the reader's buffer cuts: taken byte by byte across the refill.
  void DecodeCutChar();

  static constexpr size_t kPiece = 64 * 1024;

  TextReader& text_;
  Encoding encoding_;
  bool line_feeds_ = false;  // lines end at line feeds, given as carriage returns
  const int16_t* two_byte_codes_;  // the code of each two-byte character, by its 11 bits
  DecodeRun decode_run_;           // the fastest this processor has
  std::unique_ptr<char[]> codes_;  // kPiece codes
  size_t pos_ = 0;
  size_t size_ = 0;
};

}  // namespace zorva
