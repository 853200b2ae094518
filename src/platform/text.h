// Byte-string helpers shared by every subsystem: the program's texts are code page 437 bytes
// held in std::string, cut to the capacity each use declares.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace zorva {

// A set over the 256 byte values, as a 32-byte bitmap: value v is bit v mod 8 of byte v div 8.
class CharSet {
 public:
  constexpr CharSet() = default;
  constexpr CharSet(std::initializer_list<uint8_t> values) {
    for (uint8_t v : values) Add(v);
  }
  static constexpr CharSet Range(uint8_t first, uint8_t last) {
    CharSet s;
    s.AddRange(first, last);
    return s;
  }
  constexpr bool Has(uint8_t v) const { return (bits_[v >> 3] >> (v & 7)) & 1; }
  constexpr void Add(uint8_t v) { bits_[v >> 3] = static_cast<uint8_t>(bits_[v >> 3] | (1u << (v & 7))); }
  constexpr void Remove(uint8_t v) { bits_[v >> 3] = static_cast<uint8_t>(bits_[v >> 3] & ~(1u << (v & 7))); }
  constexpr void AddRange(uint8_t first, uint8_t last) {
    for (unsigned v = first; v <= last; ++v) Add(static_cast<uint8_t>(v));
  }
  constexpr CharSet& operator|=(const CharSet& o) {
    for (size_t i = 0; i < bits_.size(); ++i) bits_[i] = static_cast<uint8_t>(bits_[i] | o.bits_[i]);
    return *this;
  }
  constexpr int Count() const {
    int n = 0;
    for (unsigned v = 0; v < 256; ++v) n += Has(static_cast<uint8_t>(v));
    return n;
  }
  constexpr bool operator==(const CharSet&) const = default;
  const std::array<uint8_t, 32>& Bits() const { return bits_; }

 private:
  std::array<uint8_t, 32> bits_{};
};

// Keeps the first `capacity` bytes of a value, as every stored text of the program does.
inline std::string CutTo(std::string_view value, size_t capacity) {
  return std::string(value.substr(0, capacity));
}

// Only 'a'-'z' and 'A'-'Z' change; accented code page 437 letters stay as they are.
inline char UpperAsciiChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char LowerAsciiChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
void UpperAscii(std::string& text);
void LowerAscii(std::string& text);
std::string UpperAsciiCopy(std::string_view text);

// Text to number: leading blanks, an optional sign, then decimal digits or '$' and hexadecimal
// digits. Anything else (a trailing blank included) means "no number".
std::optional<long long> ParseNumber(std::string_view text);

// Decimal text of a number; with a width, right-aligned in it and never cut.
std::string NumberText(long long value, size_t width = 0);

// A path split the DOS way: directory up to and including the last separator ('\\' or '/') or a
// drive colon, then the name, then the extension from the last dot (dot included).
struct PathParts {
  std::string directory;
  std::string name;
  std::string extension;
};
PathParts SplitPath(std::string_view path);

}  // namespace zorva
