// The program's texts are written in the source as UTF-8 and shown as code page 437 bytes:
// "Più"_dos is the three bytes 'P', 'i', 0x97. A character code page 437 lacks becomes '?'.
#pragma once

#include <string>
#include <string_view>

namespace zorva {

std::string Utf8ToCp437(std::string_view utf8);

inline std::string operator""_dos(const char* text, size_t size) {
  return Utf8ToCp437(std::string_view(text, size));
}

}  // namespace zorva
