#include "transform/case_operations.h"

#include "control/line_operation.h"
#include "platform/text.h"

namespace zorva {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

const CharSet SentenceEnds = {'!', '.', '?'};

void LineStartCapitalizer::Apply(std::string& chunk, bool line_ended) {
  if (!chunk.empty() && at_line_start) {
    size_t i = 0;
    while (i + 1 < chunk.size() && !IsAsciiLetter(chunk[i])) ++i;
    chunk[i] = UpperAsciiChar(chunk[i]);
  }
  at_line_start = line_ended;
}

bool EmptyLineFilter::Keep(const std::string& chunk, bool line_ended) {
  const bool keep = !previous_ended || !chunk.empty();
  previous_ended = line_ended;
  return keep;
}

void SentenceCapitalizer::Apply(std::string& chunk, bool line_ended) {
  for (char& c : chunk) {
    if (SentenceEnds.Has(static_cast<uint8_t>(c))) {
      capital_due = true;
    } else if (capital_due && IsAsciiLetter(c)) {
      c = UpperAsciiChar(c);
      capital_due = false;
    }
  }
  if (chunk.empty() && previous_ended) capital_due = true;
  previous_ended = line_ended;
}

void LowerCaseFile() {
  RewriteByChunks([](std::string& chunk, bool) {
    LowerAscii(chunk);
    return true;
  });
}

void UpperCaseFile() {
  RewriteByChunks([](std::string& chunk, bool) {
    UpperAscii(chunk);
    return true;
  });
}

void CapitalizeLineStarts() {
  LineStartCapitalizer rule;
  RewriteByChunks([&rule](std::string& chunk, bool line_ended) {
    rule.Apply(chunk, line_ended);
    return true;
  });
}

void DeleteEmptyLines() {
  EmptyLineFilter rule;
  RewriteByChunks([&rule](const std::string& chunk, bool line_ended) { return rule.Keep(chunk, line_ended); });
}

void CapitalizeSentences() {
  SentenceCapitalizer rule;
  RewriteByChunks([&rule](std::string& chunk, bool line_ended) {
    rule.Apply(chunk, line_ended);
    return true;
  });
}

}  // namespace zorva
