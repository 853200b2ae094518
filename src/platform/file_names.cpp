/*
 * Turns file names into screen cells and back, choosing the encoding name by name: valid UTF-8
 * counts as UTF-8, anything else as code page 437.
 */
#include "platform/file_names.h"

#include <algorithm>

#include "platform/utf8_validation.h"

namespace zorva {
namespace {

Encoding EncodingOfName(std::string_view name) { return IsUtf8Name(name) ? Encoding::kUtf8 : Encoding::kCp437; }

}  // namespace

bool IsUtf8Name(std::string_view name) {
  Utf8Validation validation;
  validation.Feed(name);
  return validation.Valid();
}

std::string NameForScreen(std::string_view name) { return TextForScreen(name, EncodingOfName(name)); }

std::string NameInText(std::string_view name, Encoding encoding) {
  if (encoding == Encoding::kCp437) return NameForScreen(name);
  return IsUtf8Name(name) ? std::string(name) : InEncoding(name, Encoding::kUtf8);
}

std::string NameFromTyped(std::string_view typed, std::string_view proposed) {
  const std::string shown = NameForScreen(proposed);
  // One cell of `shown` is one character of `proposed` in its encoding.
  const Encoding encoding = EncodingOfName(proposed);
  // Proposed as two 3-byte characters and ".txt" (10 bytes, 6 cells) and retyped to end in ".bak",
  // 3 cells match at the start and none at the end: 7 old bytes stay and "bak" follows.
  const size_t kept_start = std::mismatch(typed.begin(), typed.end(), shown.begin(), shown.end()).first - typed.begin();
  // Keeps a cell from counting for both ends: "aa" shortened to "a" matches 1 cell at the start,
  // which leaves 1 - 1 = 0 for the end.
  const size_t most_kept_end = std::min(typed.size(), shown.size()) - kept_start;
  const size_t kept_end = std::min<size_t>(
      std::mismatch(typed.rbegin(), typed.rend(), shown.rbegin(), shown.rend()).first - typed.rbegin(), most_kept_end);
  std::string name(proposed.substr(0, BytesOfChars(proposed, kept_start, encoding)));
  name += InEncoding(typed.substr(kept_start, typed.size() - kept_start - kept_end), Encoding::kUtf8);
  name += proposed.substr(BytesOfChars(proposed, shown.size() - kept_end, encoding));
  return name;
}

}  // namespace zorva
