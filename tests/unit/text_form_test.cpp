#include "platform/text_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "frame/line_operation.h"
#include "platform/byte_sinks.h"
#include "platform/testing/test_machine.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "platform/utf8_validation.h"
#include "program_harness.h"
#include "screen_text.h"
#include "temp_dir.h"
#include "text_forms.h"

namespace zorva {
namespace {

using testing::kLfForm;
using testing::kUtf8Form;
using testing::kUtf8LfForm;

TextForm FormFedInPieces(std::string_view text, size_t piece) {
  TextFormDetector detector;
  for (size_t at = 0; at < text.size(); at += piece) detector.Feed(text.substr(at, piece));
  return detector.Form();
}

TEST(TextForm, IsRecognisedFromTheBytesWhateverPiecesTheyComeIn) {
  struct Case {
    const char* name;
    std::string text;
    TextForm form;
  } cases[] = {
      {"empty", "", kDosForm},
      {"ascii without line ends", "abc", kDosForm},
      {"line feeds alone", "a\nb\n", kLfForm},
      {"a carriage return among line feeds", "a\r\nb\n", kDosForm},
      {"a lone carriage return", "a\rb\n", kDosForm},
      {"utf-8 with carriage returns", "perch\xC3\xA9\r\n", kUtf8Form},
      {"utf-8 with line feeds", "citt\xC3\xA0\n\xE2\x82\xAC\n", kUtf8LfForm},
      {"four-byte character", "\xF0\x9F\x98\x80", kUtf8Form},
      {"ascii only is no utf-8 text", "plain\n", kLfForm},
      {"a code page 437 letter", "perch\x82\r\n", kDosForm},
      {"overlong form", "\xC0\x80\n", kLfForm},
      {"overlong three bytes", "\xE0\x80\xAF", kDosForm},
      {"surrogate", "\xED\xA0\x80", kDosForm},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", kDosForm},
      {"a continuation byte alone", "\xA9", kDosForm},
      {"cut short by the end", "citt\xC3\xA0 \xE2\x82", kDosForm},
      {"valid then invalid", "\xC3\xA9 \xFF", kDosForm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t piece = 1; piece <= c.text.size() + 1; ++piece) {
      EXPECT_EQ(FormFedInPieces(c.text, piece), c.form) << "pieces of " << piece;
    }
  }
}

TEST(Utf8Validation, AgreesWithIconvOnRandomBytesInRandomPieces) {
  std::mt19937 rng(7);
  // Mostly bytes that make characters, so that valid texts are common.
  static const uint8_t kBytes[] = {'a', 'a', 'a', 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC2, 0xC3, 0xDF,
                                   0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xC0, 0xC1, 0xFF};
  static const char* const kChars[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xED\x9F\xBF", "\xF4\x8F\xBF\xBF"};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int length = static_cast<int>(rng() % (round % 4 == 0 ? 300 : 70));
    while (static_cast<int>(text.size()) < length) {
      if (rng() % 3 == 0) {
        text += kChars[rng() % 5];
      } else {
        text.push_back(static_cast<char>(kBytes[rng() % sizeof kBytes]));
      }
    }
    const bool valid = testing::IsValidUtf8ByIconv(text);
    for (const bool block_check : {true, false}) {
      Utf8Validation validation(block_check);
      // Whole, or in pieces that mostly leave bytes over between them.
      const size_t longest = round % 2 == 0 ? text.size() + 1 : 20;
      for (size_t at = 0; at < text.size();) {
        const size_t piece = 1 + rng() % longest;
        validation.Feed(std::string_view(text).substr(at, piece));
        at += piece;
      }
      EXPECT_EQ(validation.Valid(), valid) << ::testing::PrintToString(text) << " block check " << block_check;
      EXPECT_EQ(validation.SawHighByte(), text.find_first_not_of(std::string(1, 'a')) != std::string::npos);
    }
  }
}

// Long stretches of ASCII, as most of an English or HTML text is, with one sequence among them at
// any place: a whole character, one cut short, a lone continuation byte.
TEST(Utf8Validation, AgreesWithIconvAnywhereInLongAscii) {
  for (const std::string sequence : {"\xC3\xA9", "\xC3", "\xE2\x82", "\xA9", "\xF0\x9F\x98\x80", "\xED\xA0\x80"}) {
    for (size_t at = 0; at <= 1100; at += at < 40 || (at > 480 && at < 560) ? 1 : 17) {
      std::string text(1100, 'a');
      text.insert(at, sequence);
      const bool valid = testing::IsValidUtf8ByIconv(text);
      for (const size_t piece : {size_t{16}, size_t{1000}, text.size()}) {
        Utf8Validation validation;
        for (size_t start = 0; start < text.size(); start += piece) validation.Feed(std::string_view(text).substr(start, piece));
        EXPECT_EQ(validation.Valid(), valid) << ::testing::PrintToString(sequence) << " at " << at << " in pieces of " << piece;
        EXPECT_TRUE(validation.SawHighByte());
      }
    }
  }
}

TEST(TextForm, OfAFileEndsAtItsEndMark) {
  testing::TempDir dir;
  testing::WriteFile("t", std::string("a\n\xC3\xA9\x1A\r\xFF"));
  EXPECT_EQ(DetectFileForm("t"), kUtf8LfForm);
  EXPECT_EQ(DetectFileForm("missing"), kDosForm);
}

// A long text's parts are read at once: the form is the one its bytes, read in order up to the
// first 0x1A, tell, whatever lies where one part ends and the next begins.
TEST(TextForm, OfALongFileIsThatOfItsBytesReadInOrder) {
  const std::string ascii_lf = [] {
    std::string t;
    while (t.size() < (33u << 20)) t += "una riga di testo\n";  // four parts
    return t;
  }();
  const size_t middle = ascii_lf.size() / 2;
  const auto at = [&](size_t where, std::string_view what) {
    std::string t = ascii_lf;
    t.replace(where, what.size(), what);
    return t;
  };
  std::string utf8_run;  // no byte below 0x80 for more than 64 KB about the middle
  while (utf8_run.size() < 200000) utf8_run += "\xC3\xA9";
  const std::string texts[] = {
      ascii_lf,
      at(10, "\xC3\xA9"),
      at(middle + 100, "\xC3\xA9"),
      at(middle + 100, "\xFF"),
      at(middle - 1, "\xC3"),  // a character cut by the middle's first ASCII byte
      at(middle - 1, "\xE2\x82"),
      at(middle + 3000, "\r"),
      at(10, "\xC3\xA9") + "\r",
      at(middle - 100000, utf8_run),
      at(middle - 100000, utf8_run + "\xC3"),
      at(1000, "\xC3\xA9\x1A") + "\xFF\r",
      at(middle + 10, "\x1A\r"),
      at(middle - 10, "\xC3\xA9\x1A\xFF") + "\r",
      at(0, "\r\xFF"),
  };
  for (size_t k = 0; k < std::size(texts); ++k) {
    testing::TempDir dir;
    testing::WriteFile("t", texts[k]);
    TextFormDetector whole;
    whole.Feed(std::string_view(texts[k]).substr(0, std::min(texts[k].find('\x1A'), texts[k].size())));
    EXPECT_EQ(DetectFileForm("t"), whole.Form()) << "text " << k;
  }
}

TEST(TextChar, IsTheCodePageByteOfTheSameCharacterOrForeign) {
  struct Case {
    std::string text;
    int code;
    size_t length;
  } cases[] = {
      {"a", 'a', 1},
      {"\x01", 0x01, 1},                        // a control character is itself
      {"\xC3\xA9", 0x82, 2},                    // é
      {"\xC2\xA0", 0xFF, 2},                    // no-break space
      {"\xE2\x96\x91", 0xB0, 3},                // ░
      {"\xE2\x82\xAC", kForeignChar, 3},        // €
      {"\xE2\x98\xBA", kForeignChar, 3},        // ☺, the glyph of 0x01 but no control character
      {"\xF0\x9F\x98\x80", kForeignChar, 4},    // 😀
      {"\xC3(", kForeignChar, 1},               // no character: its bytes pass one by one
      {"\xE2\x82", kForeignChar, 1},
  };
  for (const Case& c : cases) {
    const TextChar got = CharAt(c.text, 0, Encoding::kUtf8);
    EXPECT_EQ(got.code, c.code) << ::testing::PrintToString(c.text);
    EXPECT_EQ(got.length, c.length) << ::testing::PrintToString(c.text);
  }
  // Every code page 437 byte goes to UTF-8 and back to itself.
  for (int b = 0; b < 256; ++b) {
    std::string utf8;
    AppendChar(utf8, static_cast<uint8_t>(b), Encoding::kUtf8);
    EXPECT_EQ(utf8, testing::Cp437ToUtf8ByIconv(std::string(1, static_cast<char>(b)))) << b;
    EXPECT_EQ(CharAt(utf8, 0, Encoding::kUtf8).code, b);
  }
}

TEST(TextChar, CountsAndCutsCharactersNotBytes) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  EXPECT_EQ(CharCount(text, Encoding::kUtf8), 5u);
  EXPECT_EQ(CharCount(text, Encoding::kCp437), text.size());
  EXPECT_EQ(BytesOfChars(text, 3, Encoding::kUtf8), 6u);
  EXPECT_EQ(BytesOfChars(text, 9, Encoding::kUtf8), text.size());
  EXPECT_EQ(TextForScreen(text, Encoding::kUtf8), std::string("a\x82\xFE\xFEz"));
  EXPECT_EQ(WholeCharsEnd("ab\xE2\x82", Encoding::kUtf8), 2u);
  EXPECT_EQ(WholeCharsEnd("ab\xE2\x82\xAC", Encoding::kUtf8), 5u);
  EXPECT_EQ(WholeCharsEnd("ab\xE2\x82", Encoding::kCp437), 4u);
}

TEST(TextChar, SkippedInBulkAsOneByOne) {
  std::mt19937 rng(11);
  static const char* const kPieces[] = {"a", "bc d", "\xC3\xA9", "\xC2\xA0", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                        "\xC3", "\xA9", "\xC0\x80", "\xED\xA0\x80", "0123456789abcdef"};
  // Short pieces, and lines long enough to be skipped many blocks at a time.
  for (int round = 0; round < 6000; ++round) {
    const size_t longest = round % 2 == 0 ? 90 : 400;
    std::string text;
    while (text.size() < rng() % longest) text += kPieces[rng() % (rng() % 3 == 0 ? 11 : 4)];
    const size_t max = rng() % (longest * 2 / 3);
    size_t at = 0;
    size_t walked = 0;
    for (; at < text.size() && walked < max; ++walked) at += CharAt(text, at, Encoding::kUtf8).length;
    size_t chars = 0;
    EXPECT_EQ(SkipChars(text, 0, max, chars), at) << ::testing::PrintToString(text) << " " << max;
    EXPECT_EQ(chars, walked);
  }
}

// The chunks of a text, cut from buffered spans where they can be and read one by one otherwise.
std::vector<std::pair<std::string, bool>> Chunks(const std::string& text, const TextForm& form, bool from_spans) {
  TextReader in;
  in.OpenBytes(text);
  in.SetForm(form);
  std::vector<std::pair<std::string, bool>> chunks;
  if (from_spans) {
    ForEachChunk(in, [&](std::string_view piece, bool ended) { chunks.emplace_back(piece, ended); });
  } else {
    std::string piece;
    bool ended = false;
    while (!in.AtEnd()) {
      ReadChunk(in, piece, ended);
      chunks.emplace_back(piece, ended);
    }
  }
  return chunks;
}

TEST(TextChunks, AreLinesOfAtMost220CharactersNeverSplittingOne) {
  // Lines of two-byte characters around the buffer's end, long lines and short ones.
  std::string text(TextReader::kBufferSize - 3, 'x');
  text += "\n";
  for (int line = 0; line < 40; ++line) {
    for (int i = 0; i < 150 + line * 17; ++i) text += (i + line) % 3 ? "\xC3\xA9" : "\xE2\x82\xAC";
    text += "\n";
  }
  text += std::string(TextReader::kBufferSize - 1, 'y') + "\xC3\xA0\xC3\xA0\n";
  const auto from_spans = Chunks(text, kUtf8LfForm, true);
  EXPECT_EQ(from_spans, Chunks(text, kUtf8LfForm, false));
  std::string joined;
  for (const auto& [piece, ended] : from_spans) {
    EXPECT_LE(CharCount(piece, Encoding::kUtf8), kChunkBytes);
    EXPECT_TRUE(testing::IsValidUtf8ByIconv(piece)) << piece.size();
    // A chunk that does not end its line is a full one.
    if (!ended) {
      EXPECT_EQ(CharCount(piece, Encoding::kUtf8), kChunkBytes);
    }
    joined += piece + (ended ? "\n" : "");
  }
  EXPECT_EQ(joined, text);
}

TEST(TextChunks, OfAnotherFormAreTheChunksOfTheDosText) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    const std::string dos = testing::GeneratedDosText(seed, {.lines = 60, .long_line_percent = 30});
    const auto dos_chunks = Chunks(dos, kDosForm, true);
    for (const TextForm& form : testing::kOtherForms) {
      SCOPED_TRACE(testing::FormName(form));
      const auto chunks = Chunks(testing::InForm(dos, form), form, true);
      ASSERT_EQ(chunks.size(), dos_chunks.size());
      for (size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].first, testing::InForm(dos_chunks[i].first, form));
        EXPECT_EQ(chunks[i].second, dos_chunks[i].second);
      }
    }
  }
}

TEST(TextWriter, OfUtf8OnTheScreenShowsEachCharacterInOneCell) {
  TestMachine machine;
  TextWriter out;
  out.Attach(std::make_unique<ScreenSink>());
  out.SetForm(kUtf8Form);
  out.Write("perch\xC3");  // a character cut between two writes
  out.Write("\xA9 \xE2\x82\xAC!");
  out.WriteLineEnd();
  EXPECT_EQ(ScreenRow(1), "perch\x82 \xFE!");
  EXPECT_EQ(ScreenCursor().row, 2);
}

TEST(TextWriter, EndsLinesInItsForm) {
  EXPECT_EQ(testing::FilteredInForm("", kLfForm, [](TextReader&, TextWriter& out) { out.WriteLineEnd(); }), "\n");
  EXPECT_EQ(testing::FilteredInForm("", kDosForm, [](TextReader&, TextWriter& out) { out.WriteLineEnd(); }), "\r\n");
}

}  // namespace
}  // namespace zorva

namespace zorva {
namespace {

// The menu's second row: the name, then the form when it is not DOS text, centred; a name too long
// for the row gives way to the form.
TEST(MenuFileLine, NamesTheFormAfterTheName) {
  struct Case {
    std::string name, content, row;
  } cases[] = {
      {"d.txt", "riga\r\n", "File di Testo: d.txt"},
      {"l.txt", "riga\n", "File di Testo: l.txt (righe LF)"},
      {"u.txt", "citt\xC3\xA0\r\n", "File di Testo: u.txt (UTF-8)"},
      {"ul.txt", "citt\xC3\xA0\n", "File di Testo: ul.txt (UTF-8, righe LF)"},
      {std::string(70, 'n') + ".txt", "citt\xC3\xA0\n",
       "File di Testo: " + std::string(43, 'n') + " (UTF-8, righe LF)"},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    testing::WriteFile(c.name, c.content);
    testing::ProgramHarness program;
    program.Run({c.name}, "");
    const std::string row = program.Row(2);
    const size_t first = row.find_first_not_of(' ');
    EXPECT_EQ(row.substr(first, row.find_last_not_of(' ') + 1 - first), c.row) << c.name;
    EXPECT_LE(row.find_last_not_of(' ') + 1, 80u);
  }
}

}  // namespace
}  // namespace zorva
