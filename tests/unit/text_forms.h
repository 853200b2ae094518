// The rule every operation keeps on the other forms of text: for a DOS text x whose characters
// all exist in code page 437 and f the change into another form, op(f(x)) = f(op(x)). Texts are
// generated from a seed; f is made here independently of the program (glibc's iconv for the
// characters), so a test that compares the two runs checks the program against a second opinion.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_sinks.h"
#include "platform/text_form.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva::testing {

inline constexpr TextForm kLfForm{LineEnds::kLineFeed, Encoding::kCp437};
inline constexpr TextForm kUtf8Form{LineEnds::kCarriageReturn, Encoding::kUtf8};
inline constexpr TextForm kUtf8LfForm{LineEnds::kLineFeed, Encoding::kUtf8};
inline constexpr TextForm kOtherForms[] = {kLfForm, kUtf8Form, kUtf8LfForm};

inline std::string FormName(const TextForm& form) {
  std::string name = form.IsUtf8() ? "UTF-8" : "CP437";
  return name + (form.line_ends == LineEnds::kLineFeed ? " LF" : " CR LF");
}

// Code page 437 bytes as UTF-8, by iconv.
inline std::string Cp437ToUtf8ByIconv(std::string_view cp437) {
  iconv_t cd = iconv_open("UTF-8", "IBM437");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string out(cp437.size() * 3 + 4, '\0');
  char* in_p = const_cast<char*>(cp437.data());
  size_t in_left = cp437.size();
  char* out_p = out.data();
  size_t out_left = out.size();
  EXPECT_NE(iconv(cd, &in_p, &in_left, &out_p, &out_left), static_cast<size_t>(-1));
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

// True when the bytes are valid UTF-8, by iconv.
inline bool IsValidUtf8ByIconv(std::string_view bytes) {
  iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  std::string out(bytes.size() * 4 + 4, '\0');
  char* in_p = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  char* out_p = out.data();
  size_t out_left = out.size();
  const bool ok = iconv(cd, &in_p, &in_left, &out_p, &out_left) != static_cast<size_t>(-1);
  iconv_close(cd);
  return ok;
}

// f: a DOS text (lines ended by carriage return and line feed) changed into `form`.
inline std::string InForm(std::string_view dos, const TextForm& form) {
  std::string text(dos);
  if (form.line_ends == LineEnds::kLineFeed) {
    std::string lf;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      lf.push_back(text[i]);
    }
    text = lf;
  }
  return form.IsUtf8() ? Cp437ToUtf8ByIconv(text) : text;
}

// What a generated text is made of.
struct TextRecipe {
  int lines = 40;
  int long_line_percent = 10;  // lines of 200-700 characters
  bool final_line_end = true;
  std::string extra_alphabet;  // more bytes to draw from, as often as the letters
};

// A DOS text of generated lines: letters (accented ones too), digits, blanks, tabs, sentence ends,
// markup signs and other code page 437 bytes; never a carriage return, a line feed or 0x1A inside
// a line, so that every line end is carriage return and line feed.
inline std::string GeneratedDosText(uint32_t seed, const TextRecipe& recipe = {}) {
  std::mt19937 rng(seed);
  static const std::string kWords =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
      "\x82\x85\x8A\x8D\x95\x97\x90\xA2\xA3\x80\x81\x87";
  static const std::string kSigns = "  ...!?,;:'\"-()<>&#=/\t0123456789";
  std::string other;
  for (int b = 1; b < 256; ++b) {
    if (b != '\r' && b != '\n' && b != 0x1A) other.push_back(static_cast<char>(b));
  }
  std::string text;
  for (int line = 0; line < recipe.lines; ++line) {
    const bool long_line = static_cast<int>(rng() % 100) < recipe.long_line_percent;
    const int length = long_line ? 200 + static_cast<int>(rng() % 500) : static_cast<int>(rng() % 90);
    if (rng() % 8 == 0) {  // an empty line now and then, sometimes two
      text += "\r\n";
      if (rng() % 2) text += "\r\n";
    }
    for (int i = 0; i < length; ++i) {
      const unsigned pick = rng() % 100;
      if (pick < 60) {
        text.push_back(kWords[rng() % kWords.size()]);
      } else if (pick < 88) {
        text.push_back(kSigns[rng() % kSigns.size()]);
      } else if (pick < 94 && !recipe.extra_alphabet.empty()) {
        text.push_back(recipe.extra_alphabet[rng() % recipe.extra_alphabet.size()]);
      } else {
        text.push_back(other[rng() % other.size()]);
      }
    }
    if (line + 1 < recipe.lines || recipe.final_line_end) text += "\r\n";
  }
  return text;
}

using FormFilter = std::function<void(TextReader& in, TextWriter& out)>;

// What a filter writes for a text read and written in `form` (every write checked).
inline std::string FilteredInForm(const std::string& text, const TextForm& form, const FormFilter& filter) {
  TextReader in;
  in.OpenBytes(text);
  in.SetForm(form);
  std::string written;
  TextWriter out;
  out.Attach(std::make_unique<StringSink>(written));
  out.SetForm(form);
  filter(in, out);
  EXPECT_TRUE(out.Close());
  return written;
}

// op(f(x)) = f(op(x)) for each of the three other forms.
inline void ExpectSameInEveryForm(const std::string& dos_text, const FormFilter& filter) {
  const std::string dos_result = FilteredInForm(dos_text, kDosForm, filter);
  for (const TextForm& form : kOtherForms) {
    SCOPED_TRACE(FormName(form));
    const std::string result = FilteredInForm(InForm(dos_text, form), form, filter);
    EXPECT_EQ(result, InForm(dos_result, form));
  }
}

// Characters code page 437 lacks, of two, three and four bytes: € “ ” — ω Ж 한 😀 and ☺ (a PC glyph
// that is no control character).
inline const std::vector<std::string>& ForeignChars() {
  static const std::vector<std::string> chars = {"\xE2\x82\xAC", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x94",
                                                 "\xCF\x89",     "\xD0\x96",     "\xED\x95\x9C", "\xF0\x9F\x98\x80",
                                                 "\xE2\x98\xBA"};
  return chars;
}

// A UTF-8 text of generated lines with characters code page 437 lacks among the others.
inline std::string GeneratedUtf8TextWithForeignChars(uint32_t seed, const TextForm& form, const TextRecipe& recipe = {}) {
  // The generated text's 0x7F bytes stand for the foreign characters, spread over it.
  TextRecipe with_marks = recipe;
  with_marks.extra_alphabet += "\x7F";
  const std::string utf8 = InForm(GeneratedDosText(seed, with_marks), TextForm{form.line_ends, Encoding::kUtf8});
  std::mt19937 rng(seed);
  std::string text;
  for (const char c : utf8) {
    if (c == '\x7F') {
      text += ForeignChars()[rng() % ForeignChars().size()];
    } else {
      text.push_back(c);
    }
  }
  return text;
}

// How often a piece of bytes occurs in a text.
inline size_t Occurrences(std::string_view text, std::string_view piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

}  // namespace zorva::testing
