#include "console/markup.h"

#include "platform/machine.h"
#include "platform/text.h"

namespace zorva {

namespace {

Screen& Console() { return TheMachine().screen; }

// A four-character caret escape: its letter, the numbers it accepts, and what it does.
struct CaretRule {
  char letter;
  int lowest;
  int highest;
  void (*apply)(Screen& screen, int number);
};

// "^Y" accepts the rows of the tallest text mode; the 25-row screen ignores a move below it.
constexpr CaretRule kCaretRules[] = {
    {'C', 0, 15, [](Screen& s, int n) { s.SetTextColour(n); }},
    {'S', 0, 7, [](Screen& s, int n) { s.SetBackground(n); }},
    {'X', 1, 80, [](Screen& s, int n) { s.MoveTo(n, s.Row()); }},
    {'Y', 1, 43, [](Screen& s, int n) { s.MoveTo(s.Column(), n); }},
};

// The number of a caret escape when its rule accepts it; nothing makes the escape show "?".
std::optional<int> CaretNumber(const CaretRule& rule, std::string_view number_text) {
  const std::optional<long long> number = ParseNumber(number_text);
  if (!number || *number < rule.lowest || *number > rule.highest) return std::nullopt;
  return static_cast<int>(*number);
}

const CaretRule* RuleOf(char letter) {
  for (const CaretRule& rule : kCaretRules) {
    if (rule.letter == letter) return &rule;
  }
  return nullptr;
}

// Letters without a rule (lower-case c, s, x, y among them) drop the escape silently; a rule
// whose number is missing or out of range shows "?" in the colours in force.
void ApplyCaretEscape(char letter, std::string_view number_text) {
  const CaretRule* rule = RuleOf(letter);
  if (!rule) return;
  if (const std::optional<int> number = CaretNumber(*rule, number_text)) {
    rule->apply(Console(), *number);
  } else {
    Console().PutChar('?');
  }
}

// Unknown codes after "%" are dropped.
void ApplyPercentEscape(char code) {
  Screen& screen = Console();
  switch (code) {
    case '%': screen.PutChar('%'); break;
    case 'n': screen.NewLine(); break;
    case 'l': screen.PutChar(13); break;
    case 'L': screen.PutChar(10); break;
    case 'b': screen.PutChar(7); break;
    case 'c': screen.Clear(); break;
    default: break;
  }
}

// Splits a markup text into ordinary bytes, caret escapes (letter and number text) and percent
// escapes (the code after "%"): the one reading of the escape rules, for the screen and for text.
template <typename Byte, typename Caret, typename Percent>
void WalkMarkup(std::string_view text, Byte byte, Caret caret, Percent percent) {
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '^' && i + 3 < n) {
      if (text[i + 1] == '^') {
        byte('^');
        i += 2;
      } else {
        caret(text[i + 1], text.substr(i + 2, 2));
        i += 4;
      }
    } else if (c == '%' && i + 1 < n) {
      percent(text[i + 1]);
      i += 2;
    } else {
      // Ordinary bytes, and a caret or percent sign too close to the end to start an escape.
      byte(c);
      ++i;
    }
  }
}

}  // namespace

void WriteMarkup(std::string_view text) {
  Screen& screen = Console();
  WalkMarkup(
      text, [&screen](char c) { screen.PutChar(static_cast<uint8_t>(c)); }, ApplyCaretEscape,
      ApplyPercentEscape);
}

std::string MarkupAsText(std::string_view text) {
  std::string out;
  WalkMarkup(
      text, [&out](char c) { out.push_back(c); },
      [&out](char letter, std::string_view number_text) {
        const CaretRule* rule = RuleOf(letter);
        if (rule && !CaretNumber(*rule, number_text)) out.push_back('?');
      },
      [&out](char code) {
        if (code == '%') out.push_back('%');
        if (code == 'n') out.push_back('\n');
      });
  return out;
}

void WriteErrorMarkup(std::string_view text) {
  std::string line = MarkupAsText(text);
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  const size_t first = line.find_first_not_of(' ');
  if (first != std::string::npos) LogError(line.substr(first, line.find_last_not_of(' ') - first + 1));
  WriteMarkup(text);
}

void WritePlain(std::string_view text) { Console().Write(text); }

void WriteGlyphs(std::string_view text) {
  for (const char c : text) Console().PutGlyph(static_cast<uint8_t>(c));
}

void SetTextColour(int colour) { Console().SetTextColour(colour); }

void SetBackground(int colour) { Console().SetBackground(colour); }

void WriteLineEnd() { Console().NewLine(); }

}  // namespace zorva
