// The characters of a piece of text in its encoding, and program text (code page 437) written
// into a text of another encoding: what the analyses share to follow a text's form.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text_form.h"
#include "platform/text_writer.h"

namespace zorva {

// Hands each character of the piece to visit(code, bytes) in order: its code page 437 byte (or
// kForeignChar) and its bytes in the piece. In code page 437 every byte is a character.
template <typename Visit>
void ForEachChar(std::string_view piece, Encoding encoding, Visit visit) {
  if (encoding == Encoding::kCp437) {
    for (size_t at = 0; at < piece.size(); ++at) visit(static_cast<uint8_t>(piece[at]), piece.substr(at, 1));
    return;
  }
  for (size_t at = 0; at < piece.size();) {
    const TextChar c = CharAt(piece, at, encoding);
    visit(c.code, piece.substr(at, c.length));
    at += c.length;
  }
}

// Program text (code page 437: a word, the members of a set) written into the text the writer
// writes, in the writer's encoding.
inline void WriteProgramText(TextWriter& out, std::string_view cp437) {
  if (out.Form().encoding == Encoding::kCp437) {
    out.Write(cp437);
  } else {
    out.Write(InEncoding(cp437, out.Form().encoding));
  }
}

}  // namespace zorva
