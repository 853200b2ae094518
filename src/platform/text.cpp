/*
 * Changes the case of ASCII letters, converts between numbers and text, and splits paths; the
 * functions share no state and work on their arguments alone.
 */
#include "platform/text.h"

#include <cctype>

namespace zorva {

void UpperAscii(std::string& text) {
  for (char& c : text) c = UpperAsciiChar(c);
}

void LowerAscii(std::string& text) {
  for (char& c : text) c = LowerAsciiChar(c);
}

std::string UpperAsciiCopy(std::string_view text) {
  std::string copy(text);
  UpperAscii(copy);
  return copy;
}

std::optional<long long> ParseNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // The sign comes before the '$', so "-$1F" gives -31, while "$-1F" is no number.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(c)) {
      digit = std::tolower(c) - 'a' + 10;
    } else {
      return std::nullopt;
    }
    // Tested before the multiplication, so the result is at most 2^44 + 15 and cannot overflow.
    if (value > (1LL << 40)) return std::nullopt;  // far beyond any field of the program
    value = value * base + digit;
  }
  return negative ? -value : value;
}

std::string NumberText(long long value, size_t width) {
  std::string digits = std::to_string(value);
  // The test keeps the unsigned subtraction from wrapping round when the number is longer than the
  // width.
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  const size_t sep = path.find_last_of("\\/");
  size_t name_start = sep == std::string_view::npos ? 0 : sep + 1;
  if (sep == std::string_view::npos && path.size() >= 2 && path[1] == ':') name_start = 2;
  parts.directory = std::string(path.substr(0, name_start));
  std::string_view rest = path.substr(name_start);
  // Only the part after the directory is searched, so a dot in a directory name starts no
  // extension; ".cfg" alone gives an empty name and the extension ".cfg".
  const size_t dot = rest.find_last_of('.');
  if (dot == std::string_view::npos) {
    parts.name = std::string(rest);
  } else {
    parts.name = std::string(rest.substr(0, dot));
    parts.extension = std::string(rest.substr(dot));
  }
  return parts;
}

}  // namespace zorva
