/*
 * Decodes UTF-8 one character at a time and writes one byte for each, so the result is never
 * longer than the input.
 */
#include "platform/dos_text.h"

#include "platform/cp437.h"

namespace zorva {

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // The mask keeps the lead's payload bits: for C3 B9, 0xC3 & 0x1F is 3, and the loop makes it
    // 0xF9.
    char32_t cp = lead & (0x3F >> extra);
    size_t j = i + 1;
    for (int k = 0; k < extra && j < utf8.size(); ++k, ++j) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
    }
    const int byte = extra == 0 ? -1 : UnicodeToCp437(cp);
    out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    i = j;
  }
  return out;
}

}  // namespace zorva
