// The word finder on UTF-8 bytes as they are: whatever the bytes, it finds what it finds in the
// DOS text of their characters as code page 437 codes (a foreign character, or a byte that makes
// no character, as 0x00; a line feed of a text of line feeds as a carriage return).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/code_reader.h"
#include "analysis/word_finder.h"
#include "analysis/word_search.h"
#include "platform/text_form.h"
#include "text_forms.h"
#include "word_groups.h"

namespace zorva {
namespace {

struct Found {
  int64_t examined = 0;
  std::vector<int64_t> lines;
  bool operator==(const Found&) const = default;
};

Found Find(const std::string& bytes, TextForm form, const CharSet& set, const std::string& word) {
  TextReader in;
  in.OpenBytes(bytes);
  in.SetForm(form);
  Found found;
  found.examined = FindOccurrences(in, set, SoughtWordOf(word), [&found](int64_t line) { found.lines.push_back(line); });
  return found;
}

std::string CodesOf(const std::string& utf8, bool line_feeds) {
  std::string codes;
  for (size_t at = 0; at < utf8.size();) {
    const TextChar c = CharAt(utf8, at, Encoding::kUtf8);
    const char code = c.code == kForeignChar ? kForeignCode : static_cast<char>(c.code);
    codes.push_back(line_feeds && code == '\n' ? '\r' : code);
    at += c.length;
  }
  return codes;
}

// Pieces of words and of what separates them: every character U+0080-U+00FF, Greek letters and
// box lines code page 437 has, foreign characters, and bytes that make no character.
std::string RandomUtf8(std::mt19937& random, size_t size, const std::vector<std::string>& words) {
  const std::vector<std::string> others = {" ", " ", "\n", "\r\n", "-", "a", "Z", "\xCE\xB1" /* α */,
                                           "\xE2\x94\x80" /* ─ */, "\xE2\x82\xAC" /* € */,
                                           "\xF0\x9F\x98\x80" /* 😀 */, "\xC3", "\x80", "\xC0\x80", "\xFF",
                                           "\xE2\x94"};
  std::string text;
  while (text.size() < size) {
    const unsigned pick = random() % 10;
    if (pick < 3) {
      text += words[random() % words.size()];
    } else if (pick < 5) {
      const unsigned cp = 0x80 + random() % 0x80;
      text += static_cast<char>(0xC0 | cp >> 6);
      text += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      text += others[random() % others.size()];
    }
  }
  return text;
}

TEST(FindOccurrencesInUtf8, FindsWhatTheDosTextOfTheCharactersGives) {
  CharSet long_runs = testing::AllWordGroups();
  long_runs.Add(' ');
  long_runs |= CharSet::Range(0x80, 0xFF);
  const std::vector<CharSet> sets = {testing::AllWordGroups(), long_runs};
  // In code page 437, as typed: caffè, città, perché, ─x─, αβ, and 25 bytes of a longer run.
  const std::vector<std::string> sought = {"casa", "caff\x8A", "citt\x85", "\x82t\x82", "\xC4x\xC4", "\xE0\xE1",
                                           "aaaaaaaaaaaaaaaaaaaaaaaaa", "CASA"};
  const std::vector<std::string> words = {"casa", "Casa", "caff\xC3\xA8", "citt\xC3\xA0", "\xC3\xA9t\xC3\xA9",
                                          "\xE2\x94\x80x\xE2\x94\x80", "\xCE\xB1\xC3\x9F",
                                          std::string(30, 'a'), std::string(25, 'a')};
  std::mt19937 random(7);
  for (const TextForm form : {testing::kUtf8Form, testing::kUtf8LfForm}) {
    for (const size_t size : {size_t{100}, size_t{5000}, TextReader::kBufferSize + 777}) {
      const std::string text = RandomUtf8(random, size, words);
      const std::string codes = CodesOf(text, form.line_ends == LineEnds::kLineFeed);
      for (const CharSet& set : sets) {
        for (const std::string& word : sought) {
          SCOPED_TRACE(testing::FormName(form) + " " + std::to_string(size) + " " + word);
          EXPECT_EQ(Find(text, form, set, word), Find(codes, kDosForm, set, word));
        }
      }
    }
  }
}

}  // namespace
}  // namespace zorva
