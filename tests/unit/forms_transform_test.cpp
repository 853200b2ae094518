// The transformations of the case, conversion, width, squeezing, tab and repeat keys on the
// other forms of text: each gives on a text of another form what it gives on the DOS text,
// changed into that form, and keeps every character code page 437 lacks whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "frame/line_operation.h"
#include "platform/text_form.h"
#include "text_forms.h"
#include "transform_run.h"
#include "transform/case_operations.h"
#include "transform/char_conversion.h"
#include "transform/line_width.h"
#include "transform/squeeze_tabs_repeats.h"

namespace zorva {
namespace {

using testing::ExpectSameInEveryForm;
using testing::FilteredInForm;
using testing::ForeignChars;
using testing::FormName;
using testing::GeneratedDosText;
using testing::GeneratedUtf8TextWithForeignChars;
using testing::InForm;
using testing::kUtf8Form;
using testing::kUtf8LfForm;
using testing::Occurrences;
using testing::TextRecipe;

struct Operation {
  const char* name;
  TextFilter filter;
  bool may_drop_lines = false;
};

TextFilter Conversion(std::string from, std::string to) {
  return [from, to](TextReader& in, TextWriter& out) { ConvertCharacters(in, out, {from, to}); };
}
TextFilter Wrap(uint8_t width, bool keep_spaces) {
  return [width, keep_spaces](TextReader& in, TextWriter& out) { WrapLines(in, out, {width, keep_spaces}); };
}
TextFilter Tabs(uint8_t spaces) {
  return [spaces](TextReader& in, TextWriter& out) { ExpandTabs(in, out, {spaces}); };
}

const std::string kDefaultFrom(DefaultConversionFrom);
const std::string kDefaultTo(DefaultConversionTo);

// Every operation of these keys, with its default settings and the others that change its paths.
const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      {"1", LowerCase},
      {"2", UpperCase},
      {"3", CapitalizeLineStarts},
      {"4", DeleteEmptyLines},
      {"5", CapitalizeSentences},
      {"C default pair", Conversion(kDefaultFrom, kDefaultTo)},
      // Letters both ways, accented and plain, and a byte that becomes a tab.
      {"C own pair", Conversion(kDefaultFrom + "ab\x85\x82\x8A" "e", kDefaultTo + "ba\x82\x85\t\x8A")},
      // Upper bytes alone: à and è both ways, box lines, ß, °, ¢ and ¡, whose UTF-8 share their
      // first bytes with the accented letters and with each other.
      {"C upper bytes", Conversion("\x85\x8A\xC4\xB3\xE1\xF8\x9B\xAD", "\x8A\x85\xCD\xBA\xE0\xA7\x9C!")},
      {"C nothing", Conversion("", "")},
      {"C line feeds", Conversion("\na\r", "a\nb")},  // a line feed inside a line is a character too
      {"U", SqueezeCarriageReturns},
      {"Y", SqueezeSpaces},
      {"9 8", Tabs(8)},
      {"9 0", Tabs(0)},
      {"9 3", Tabs(3)},
      {"D", RemoveRepeatedLines, true},
      {"Z 80", Wrap(80, true)},
      {"Z 80 no spaces", Wrap(80, false)},
      {"Z 20", Wrap(20, true)},
      {"Z 20 no spaces", Wrap(20, false)},
      {"Z 79", Wrap(79, false)},
      {"Z 1", Wrap(1, true)},
      {"Z 255", Wrap(255, false)},
  };
  return operations;
}

// The lines of a text again, some of them repeated once or more right after themselves, so that
// removing repeated lines has work on short lines and long ones.
std::string WithRepeatedLines(const std::string& text, uint32_t seed, const std::string& line_end) {
  std::mt19937 rng(seed);
  std::string repeated;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(line_end, start);
    end = end == std::string::npos ? text.size() : end + line_end.size();
    const std::string line = text.substr(start, end - start);
    const int copies = rng() % 4 == 0 ? 1 + static_cast<int>(rng() % 3) : 0;
    for (int i = 0; i <= copies; ++i) repeated += line;
    start = end;
  }
  return repeated;
}

// Texts of short and long lines: one read buffer and several (so that lines meet a buffer's
// end), with and without a last line end.
const std::vector<TextRecipe>& Recipes() {
  static const std::vector<TextRecipe> recipes = {
      {.lines = 40},
      {.lines = 60, .long_line_percent = 40, .final_line_end = false},
      {.lines = 1200, .long_line_percent = 50},
  };
  return recipes;
}

TEST(FormsTransform, EveryOperationGivesTheDosResultInEveryForm) {
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      for (const TextRecipe& recipe : Recipes()) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << ", lines " << recipe.lines);
        const std::string dos = GeneratedDosText(seed, recipe);
        ExpectSameInEveryForm(op.may_drop_lines ? WithRepeatedLines(dos, seed, "\r\n") : dos, op.filter);
      }
    }
  }
}

// Two long texts the same, or the place where they part (a full difference of such texts is too
// big to tell).
void ExpectSameLongText(const std::string& actual, const std::string& expected) {
  const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  if (a == actual.end() && e == expected.end()) return;
  const auto at = static_cast<size_t>(a - actual.begin());
  ADD_FAILURE() << "the texts part at byte " << at << " (sizes " << actual.size() << " and " << expected.size()
                << "): " << ::testing::PrintToString(actual.substr(at, 40)) << " against "
                << ::testing::PrintToString(expected.substr(at, 40));
}

// A UTF-8 text whose lines end as DOS lines do is read as DOS text is: lone carriage returns end
// lines, lone line feeds are characters of theirs, wherever the read buffer ends.
TEST(FormsTransform, Utf8WithLoneLineEndsGivesTheDosResult) {
  const std::string up_to_buffer_end(TextReader::kBufferSize - 1, 'a');
  const std::string texts[] = {
      testing::MixedDosText(3 * TextReader::kBufferSize),
      up_to_buffer_end + "\rb\r\n",      // a lone carriage return, the buffer's last byte
      up_to_buffer_end + "\r\nb\n\r",   // a line end the buffer's end cuts
      up_to_buffer_end + "\x82x\r\n",  // a character the buffer's end cuts
  };
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    for (const std::string& dos : texts) {
      ExpectSameLongText(FilteredInForm(InForm(dos, kUtf8Form), kUtf8Form, op.filter),
                         InForm(FilteredInForm(dos, kDosForm, op.filter), kUtf8Form));
    }
  }
}

TEST(FormsTransform, CharactersCodePage437LacksPassWhole) {
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    for (const TextForm& form : {kUtf8Form, kUtf8LfForm}) {
      SCOPED_TRACE(FormName(form));
      for (uint32_t seed = 1; seed <= 3; ++seed) {
        for (const TextRecipe& recipe : Recipes()) {
          SCOPED_TRACE(::testing::Message() << "seed " << seed << ", lines " << recipe.lines);
          std::string text = GeneratedUtf8TextWithForeignChars(seed, form, recipe);
          if (op.may_drop_lines) text = WithRepeatedLines(text, seed, std::string(form.LineEnd()));
          const std::string result = FilteredInForm(text, form, op.filter);
          EXPECT_TRUE(testing::IsValidUtf8ByIconv(result));
          for (const std::string& foreign : ForeignChars()) {
            if (op.may_drop_lines) {
              EXPECT_LE(Occurrences(result, foreign), Occurrences(text, foreign)) << foreign;
            } else {
              EXPECT_EQ(Occurrences(result, foreign), Occurrences(text, foreign)) << foreign;
            }
          }
        }
      }
    }
  }
}

struct Case {
  const char* name;
  TextFilter filter;
  TextForm form;
  std::string before, after;
};

// The cases where the characters count, not their bytes.
TEST(FormsTransform, CountCharactersNotBytes) {
  const std::string euro = "\xE2\x82\xAC";
  const std::string e_acute = "\xC3\xA9";
  const auto times = [](int n, const std::string& piece) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
  };
  const std::vector<Case> cases = {
      // The table maps code page 437 characters: alpha (0xE0) is a-grave, phi (0xE8) e-grave.
      {"C", Conversion(kDefaultFrom, kDefaultTo), kUtf8LfForm, "\xCE\xB1" + euro + "\xCE\xA6\n",
       "\xC3\xA0" + euro + "\xC3\xA8\n"},
      {"C", Conversion("e\x82", "\x82x"), kUtf8Form, "e" + e_acute + euro + "\r\n", e_acute + "x" + euro + "\r\n"},
      {"Z hard cut", Wrap(10, true), kUtf8LfForm, times(25, euro) + "\n",
       times(10, euro) + "\n" + times(10, euro) + "\n" + times(5, euro) + "\n"},
      {"Z at a space", Wrap(10, false), kUtf8Form, times(4, e_acute) + " " + times(8, euro) + "\r\n",
       times(4, e_acute) + "\r\n" + times(8, euro) + "\r\n"},
      {"Z a line of the width", Wrap(5, false), kUtf8LfForm, times(5, e_acute) + "\n" + times(4, euro) + "\n",
       times(5, e_acute) + "\n" + times(4, euro) + "\n"},
      {"D", RemoveRepeatedLines, kUtf8LfForm, times(300, euro) + "\n" + times(300, euro) + "\nx\n",
       times(300, euro) + "\nx\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilteredInForm(c.before, c.form, c.filter), c.after) << c.name << ": " << c.before.substr(0, 60);
  }
}

}  // namespace
}  // namespace zorva
