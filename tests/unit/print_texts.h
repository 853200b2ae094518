// Texts of numbered rows for the printing tests.
#pragma once

#include <string>

namespace zorva::testing {

// "riga N" and a line end, for every N from `from` to `to`.
inline std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "riga " + std::to_string(i) + "\r\n";
  return text;
}

inline std::string EmptyRows(int count) {
  std::string rows;
  for (int i = 0; i < count; ++i) rows += "\r\n";
  return rows;
}

}  // namespace zorva::testing
