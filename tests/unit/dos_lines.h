// The lines of a text as the program reads them, for unit tests and fuzz targets alike.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::testing {

// A carriage return ends a line and a line feed right after it belongs to the line end; a byte
// 0x1A, like the end of the bytes, ends the text; a last line without its end is a line too.
inline std::vector<std::string> DosLines(std::string_view text) {
  text = text.substr(0, text.find('\x1A'));
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t cr = std::min(text.find('\r', start), text.size());
    lines.emplace_back(text.substr(start, cr - start));
    start = cr + 1;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

}  // namespace zorva::testing
