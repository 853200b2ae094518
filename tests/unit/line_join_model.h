// The joining of lines ('O') as a plain model, for the tests and the fuzz target that hold the
// operation to it.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_form.h"

namespace zorva::testing {

// The joining as a plain model: every line is joined on its own, whatever came before it.
struct LineJoinModel {
  bool keep_spaces;
  std::string line_end;

  static bool IsSentenceEnd(char c) { return c == '.' || c == '!' || c == '?'; }

  // The last part of a line: its text and the joining space, or its kept spaces.
  std::string Tail(std::string_view tail) const {
    const size_t last = tail.find_last_not_of(' ');
    if (last == std::string_view::npos) return keep_spaces ? std::string(tail) : "";
    if (keep_spaces) return std::string(tail) + (last + 1 == tail.size() ? " " : "");
    return std::string(tail.substr(0, last + 1)) + " ";
  }
  std::string Sentences(std::string_view line) const {
    std::string joined;
    for (;;) {
      const size_t end = std::find_if(line.begin(), line.end(), IsSentenceEnd) - line.begin();
      if (end == line.size()) return joined + Tail(line);
      size_t run_end = end;
      while (run_end < line.size() && IsSentenceEnd(line[run_end])) ++run_end;
      joined += std::string(line.substr(0, run_end)) + line_end;
      if (run_end == line.size()) return joined;
      const size_t next = std::min(line.find_first_not_of(' ', run_end), line.size());
      if (next == line.size()) return joined + (keep_spaces ? " " : "");
      line.remove_prefix(next);
    }
  }
  std::string Paragraphs(std::string_view line) const { return line.empty() ? line_end : Tail(line); }
};

// The lines of a text as the reader ends them, up to an end-of-text mark; the last one is ended
// by the end of the text.
inline std::vector<std::string_view> ReaderLines(std::string_view text, const TextForm& form) {
  text = text.substr(0, std::min(text.find('\x1A'), text.size()));
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find(form.LineEndByte(), start), text.size());
    lines.push_back(text.substr(start, end - start));
    const bool fed = form.line_ends == LineEnds::kCarriageReturn && end + 1 < text.size() && text[end + 1] == '\n';
    start = end + 1 + (fed ? 1 : 0);
  }
  return lines;
}

// What joining by `method` ('1' or '2') makes of a text.
inline std::string JoinedByModel(std::string_view text, const TextForm& form, char method, bool keep_spaces) {
  const LineJoinModel model{keep_spaces, std::string(form.LineEnd())};
  std::string joined;
  for (const std::string_view line : ReaderLines(text, form)) {
    joined += method == '1' ? model.Sentences(line) : model.Paragraphs(line);
  }
  return joined;
}

}  // namespace zorva::testing
