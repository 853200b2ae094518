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

// Letters without a rule (lower-case c, s, x, y among them) drop the escape silently; a rule
// whose number is missing or out of range shows "?" in the colours in force.
void ApplyCaretEscape(char letter, std::string_view number_text) {
  for (const CaretRule& rule : kCaretRules) {
    if (rule.letter != letter) continue;
    const std::optional<long long> number = ParseNumber(number_text);
    if (number && *number >= rule.lowest && *number <= rule.highest) {
      rule.apply(Console(), static_cast<int>(*number));
    } else {
      Console().PutChar('?');
    }
    return;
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

}  // namespace

void WriteMarkup(std::string_view text) {
  Screen& screen = Console();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '^' && i + 3 < n) {
      if (text[i + 1] == '^') {
        screen.PutChar('^');
        i += 2;
      } else {
        ApplyCaretEscape(text[i + 1], text.substr(i + 2, 2));
        i += 4;
      }
    } else if (c == '%' && i + 1 < n) {
      ApplyPercentEscape(text[i + 1]);
      i += 2;
    } else {
      // Ordinary bytes, and a caret or percent sign too close to the end to start an escape.
      screen.PutChar(static_cast<uint8_t>(c));
      ++i;
    }
  }
}

void WritePlain(std::string_view text) { Console().Write(text); }

void WriteGlyphs(std::string_view text) {
  for (const char c : text) Console().PutGlyph(static_cast<uint8_t>(c));
}

void SetTextColour(int colour) { Console().SetTextColour(colour); }

void SetBackground(int colour) { Console().SetBackground(colour); }

void WriteLineEnd() { Console().NewLine(); }

}  // namespace zorva
