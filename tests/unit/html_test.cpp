#include "transform/html_to_text.h"
#include "transform/html_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <random>

#include "frame/line_operation.h"
#include "control/menu.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "control/program_state.h"
#include "platform/testing/test_machine.h"
#include "platform/testing/write_faults.h"
#include "platform/text.h"
#include "filter_run.h"
#include "program_harness.h"
#include "text_forms.h"

namespace zorva {
namespace {

using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(StripTags, RemovesEachTagFromLessThanToTheNextGreaterThan) {
  struct Case {
    std::string before, after;
    size_t open_pos;
  } cases[] = {
      {"<b>Ciao</b> mondo", "Ciao mondo", kNoOpen},
      {"a<br>b", "ab", kNoOpen},
      {"<p><i></i>", "", kNoOpen},
      {"3 > 2", "3 > 2", kNoOpen},
      {"2 < 3 e 4 > 1", "2  1", kNoOpen},
      {"x<a <b> c>", "x c>", kNoOpen},  // a '<' inside a tag belongs to it
      {"<b>testo <a", "testo <a", 6},
      {"<a", "<a", 0},
  };
  for (const Case& c : cases) {
    std::string piece = c.before;
    size_t open_pos = 99;
    StripTags(piece, open_pos);
    EXPECT_EQ(piece, c.after) << c.before;
    EXPECT_EQ(open_pos, c.open_pos) << c.before;
  }
}

// The tags of a block, found by carries over the bits of its marks: '^' under each byte a tag
// takes; the block is looked at from its first '|' on (dropped before the marks are taken).
TEST(TagsOfBlock, TakeFromEachOpeningLessThanToTheNextGreaterThan) {
  struct Case {
    std::string block, tags;
    bool open_at_first, open_after;
  } cases[] = {
      {"<b>Ciao</b> mondo", "^^^    ^^^^      ", false, false},
      {"3 > 2 < 3 e 4 > 1", "      ^^^^^^^^^  ", false, false},
      {"x<a <b> c>", " ^^^^^^   ", false, false},  // a '<' inside a tag belongs to it
      {"<><>>", "^^^^ ", false, false},
      {"href=x> testo <a", "^^^^^^^       ^^", true, true},  // open from the block before
      {"<i|ab>c<d>", "   ^^^ ^^^", true, false},  // open from the first byte looked at
      {"<i>|b>c", "       ", false, false},       // the marks before it are no marks
      {"testo", "^^^^^", true, true},
      {"", "", false, false},
  };
  for (const Case& c : cases) {
    std::string block = c.block;
    uint64_t first = 1;
    if (const size_t bar = block.find('|'); bar != std::string::npos) {
      block[bar] = ' ';
      first = uint64_t{1} << (bar + 1);
    }
    uint64_t opens = 0, closes = 0;
    for (size_t i = 0; i < block.size(); ++i) {
      if (i + 1 < 64 && (uint64_t{1} << i) < first) continue;
      opens |= uint64_t{block[i] == '<'} << i;
      closes |= uint64_t{block[i] == '>'} << i;
    }
    const BlockTags tags = TagsOfBlock(opens, closes, first, c.open_at_first);
    std::string marked(block.size(), ' ');
    for (size_t i = 0; i < block.size(); ++i) marked[i] = tags.bytes >> i & 1 ? '^' : ' ';
    EXPECT_EQ(marked, c.tags) << c.block;
    EXPECT_EQ(tags.open_after, c.open_after) << c.block;
  }
}

class HtmlCommandsTest : public ::testing::Test {
 protected:
  HtmlCommandsTest() {
    ResetProgramState();
    Hold({{"egrave", "\x8A"}, {"amp", "&"}, {"lungo", std::string(25, 'L')}, {std::string(24, 'n'), "N"},
          {std::string(25, 'm'), "M"}});
  }
  ~HtmlCommandsTest() override { ResetProgramState(); }

  static void Hold(const std::vector<std::pair<std::string, std::string>>& commands) {
    HtmlCommandCount = 0;
    for (const auto& [name, text] : commands) {
      HtmlCommands[HtmlCommandCount++] = {CutTo("&" + name + ";", kHtmlKeyBytes), text};
    }
  }
  // Each warning waits for a key: the keys used count them.
  size_t WarningsDuring(const std::function<void()>& work) { return machine.BlanksTakenBy(work); }
  std::string Screen() const { return ScreenRows(); }

  TestMachine machine;
};

TEST_F(HtmlCommandsTest, EntitiesAreReplacedOrWarnedAbout) {
  const std::string no_semicolon = "&" + std::string(26, 'x');
  struct Case {
    std::string before, after;
    size_t warnings;
    std::string warned;
  } cases[] = {
      {"caff&egrave;", "caff\x8A", 0, ""},
      {"&amp;egrave;", "&egrave;", 0, ""},  // an inserted text is not scanned again
      {"&EGRAVE;", "&EGRAVE;", 1, "\"&EGRAVE;\""},
      {"a &foo; b &foo;", "a &foo; b &foo;", 2, "\"&foo;\""},
      {"Tom & Jerry", "Tom & Jerry", 0, ""},
      {"A & B; C", "A & B; C", 1, "\"& B;\""},
      {no_semicolon + " &egrave;", no_semicolon + " &egrave;", 0, ""},
      {"&" + std::string(25, 'x') + ";", "&" + std::string(25, 'x') + ";", 1, "\"&" + std::string(24, 'x') + "\""},
      {"&" + std::string(24, 'n') + ";", "N", 0, ""},  // its key is cut before the ';'
      {"&&egrave;", "&\x8A", 1, "\"&&egrave;\""},
  };
  for (const Case& c : cases) {
    std::string piece = c.before;
    size_t open_pos = 0;
    EXPECT_EQ(WarningsDuring([&] { ReplaceEntities(piece, open_pos); }), c.warnings) << c.before;
    EXPECT_EQ(piece, c.after) << c.before;
    if (!c.warned.empty()) {
      EXPECT_NE(Screen().find("ATTENZIONE: Comando Sconosciuto " + c.warned), std::string::npos) << Screen();
    }
  }
}

// A key is found wherever its place in the look-up table lies: alone there, or sharing it with
// others (a table of two places makes nearly all share); with two commands of one key, the first.
TEST_F(HtmlCommandsTest, EveryKeyIsFoundWhateverPlaceItShares) {
  std::vector<std::pair<std::string, std::string>> commands;
  std::string entities, texts;
  for (int i = 0; i < 99; ++i) {
    commands.push_back({"e" + std::to_string(i), "T" + std::to_string(i)});
    entities += "&e" + std::to_string(i) + ";";
    texts += "T" + std::to_string(i);
  }
  commands.push_back({"e7", "second"});
  Hold(commands);
  for (const unsigned bucket_bits : {1u, 4u, 12u}) {
    SCOPED_TRACE(bucket_bits);
    const EntityReplacer replacer(Encoding::kCp437, bucket_bits);
    std::string piece = entities;
    size_t open_pos = 0;
    EXPECT_EQ(WarningsDuring([&] { replacer.Replace(piece, open_pos); }), 0u);
    EXPECT_EQ(piece, texts);
    for (int i = 0; i < 99; ++i) {
      std::string entity = "&e" + std::to_string(i) + ";";
      const size_t size = entity.size();
      entity.resize(EntityReplacer::kPadded, 'x');
      const EntityReplacer::Slot* slot = replacer.SlotAt(entity.data(), size);
      ASSERT_NE(slot, nullptr) << i;
      EXPECT_EQ(slot->command->Text, "T" + std::to_string(i));
      EXPECT_EQ(replacer.SlotAt(entity.data(), size - 1), nullptr) << i;  // the key without its ';'
    }
  }
}

// A line through a pass as the frame delivers it: chunks of 220 bytes, the last one ending it.
std::string ThroughChunks(HtmlPass::Kind kind, const std::string& line) {
  HtmlPass pass(kind);
  std::string out;
  for (size_t at = 0;; at += kChunkBytes) {
    std::string piece = line.substr(at, kChunkBytes);
    const bool ended = at + kChunkBytes >= line.size();
    pass.Apply(piece, ended);
    out += piece;
    if (ended) return out;
  }
}

// A line through a pass at once: the tag pass by the rule of its chunks, the entity pass in one scan.
std::string WholeLine(HtmlPass::Kind kind, std::string line) {
  size_t open_pos = kNoOpen;
  if (kind == HtmlPass::Kind::kTags) {
    StripTagsOfLine(line);
  } else {
    ReplaceEntities(line, open_pos);
  }
  return line;
}

TEST_F(HtmlCommandsTest, ATagOrAnEntityAtAnyOffsetAroundTheChunkBoundaryIsCompleted) {
  for (size_t at = kChunkBytes - 30; at <= kChunkBytes + 2; ++at) {
    const std::string head(at, 'x'), tail(300, 'y');
    EXPECT_EQ(ThroughChunks(HtmlPass::Kind::kTags, head + "<a href=\"pagina.htm\">" + tail), head + tail) << at;
    EXPECT_EQ(ThroughChunks(HtmlPass::Kind::kEntities, head + "caff&egrave;" + tail), head + "caff\x8A" + tail)
        << at;
    // Its ';' may be the 26th byte after the '&', the last one looked at.
    const std::string longest = "&" + std::string(25, 'm') + ";";
    EXPECT_EQ(ThroughChunks(HtmlPass::Kind::kEntities, head + longest + tail), head + "M" + tail) << at;
  }
}

const std::vector<std::string> kHtmlPieces = {
    "a", "b", " ", "<", ">", "&", ";", "<b>", "</b>", "&egrave;", "&amp;", "&lungo;", "&foo;", "& B;",
    "Tom & Jerry", "<a href=\"x\">", "<img src=\"" + std::string(150, 'i') + "\">",
    "<img src=\"" + std::string(300, 'i') + "\">"};
// The same without an '&' that has no command, which would call for a key.
const std::vector<std::string> kKnownHtmlPieces = {
    "a", "b", " ", "<", ">", ";", "<b>", "</b>", "&egrave;", "&amp;", "&lungo;", "<a href=\"x\">",
    "<img src=\"" + std::string(300, 'i') + "\">"};

std::string RandomHtmlLine(std::mt19937& random, const std::vector<std::string>& pieces = kHtmlPieces) {
  std::string line;
  const size_t length = random() % 3000;
  while (line.size() < length) line += pieces[random() % pieces.size()];
  return line;
}

// The tag pass gives each line what StripTagsOfLine gives, which with no tag longer than a chunk
// is what removing its tags at once gives; the entity pass gives each line what one scan of it
// gives, with the same warnings.
TEST_F(HtmlCommandsTest, APassGivesWhatTheWholeLineGives) {
  std::mt19937 random(1998);
  for (int round = 0; round < 300; ++round) {
    const std::string line = RandomHtmlLine(random);
    ASSERT_EQ(ThroughChunks(HtmlPass::Kind::kTags, line), WholeLine(HtmlPass::Kind::kTags, line)) << round;
    std::string whole, chunked;
    const size_t whole_warnings = WarningsDuring([&] { whole = WholeLine(HtmlPass::Kind::kEntities, line); });
    const size_t warnings = WarningsDuring([&] { chunked = ThroughChunks(HtmlPass::Kind::kEntities, line); });
    ASSERT_EQ(chunked, whole) << round;
    ASSERT_EQ(warnings, whole_warnings) << round;
  }
}

// The rewrite takes a line that the read buffer holds whole at once and one that crosses the
// buffer's end chunk by chunk: each gets what its chunks would get through both passes.
TEST_F(HtmlCommandsTest, EveryLineOfTheTextGetsWhatItsChunksGet) {
  std::mt19937 random(2024);
  std::string text, expected;
  while (text.size() < 2 * TextReader::kBufferSize) {
    const std::string line = RandomHtmlLine(random, kKnownHtmlPieces);
    text += line + "\r\n";
    expected += ThroughChunks(HtmlPass::Kind::kEntities, ThroughChunks(HtmlPass::Kind::kTags, line)) + "\r\n";
  }
  EXPECT_EQ(testing::Filtered(text, RemoveTagsAndReplaceEntities), expected);
}

// What a rewrite must give for a whole text: each line, read as the frame reads it (a carriage
// return ends it, a line feed right after belongs to the line end, 0x1A ends the text), through
// the passes chunk by chunk, and written with a carriage return and a line feed.
std::string ThroughChunksLineByLine(const std::string& text, bool entities) {
  const std::string_view body = std::string_view(text).substr(0, text.find('\x1A'));
  std::string out;
  for (size_t start = 0; start < body.size();) {
    const size_t end = std::min(body.find('\r', start), body.size());
    const std::string stripped = ThroughChunks(HtmlPass::Kind::kTags, std::string(body.substr(start, end - start)));
    out += (entities ? ThroughChunks(HtmlPass::Kind::kEntities, stripped) : stripped) + "\r\n";
    start = end + (end + 1 < body.size() && body[end + 1] == '\n' ? 2 : 1);
  }
  return out;
}

// Markup as pages mostly hold it, which the rewrite decides as it sweeps a line: tags closed
// within 64 bytes, entities with a command (their names of up to 23 bytes, the key being the
// entity), an '&' without a ';' near it; and characters of more than one UTF-8 byte.
const std::vector<std::string> kCommonMarkup = {
    "a", "bc ", " ", "\x85", ">", ";", "<b>", "</b>", "<i>", "&egrave;", "&amp;", "&lungo;", "&shy;", "&citt\x85;",
    "&" + std::string(23, 'o') + ";", "<a href=\"pagina.htm\">", "<" + std::string(61, 't') + ">",
    "<" + std::string(62, 't') + ">", "Tom & Jerry", "&" + std::string(30, 'z') + ";"};
// Markup that sends its line the plain way: longer and unfinished tags (up to past a chunk), a tag
// inside an entity, names the key cuts, entities without a command, 26 UTF-8 characters to count.
const std::vector<std::string> kRareMarkup = {
    "<", "&", "<" + std::string(63, 't') + ">", "<" + std::string(150, 'i') + ">", "<" + std::string(300, 'i') + ">",
    "<" + std::string(40, '\x97') + ">", "<" + std::string(150, '\x97') + ">", "&eg<b>rave;", "&<i>amp;",
    "&amp<b>;", "&" + std::string(20, 'x') + "<b>;", "&" + std::string(24, 'n') + ";", "&" + std::string(25, 'm') + ";",
    "&" + std::string(13, '\x85') + ";", "&foo;", "& B;", "&" + std::string(5, 'q') + "<b>" + std::string(20, 'q') + ";"};

struct HtmlText {
  bool lone_line_ends = true;  // carriage returns and line feeds of their own, and a 0x1A
};

// A text of about `size` bytes made of those pieces, its lines of any length up to well past the
// read buffer's share of one line; most of them hold no rare piece, or few.
std::string RandomHtmlText(std::mt19937& random, size_t size, const HtmlText& kind) {
  std::string text;
  while (text.size() < size) {
    const size_t length = random() % 4 == 0 ? random() % 3000 : random() % 200;
    const size_t rare_in = random() % 2 == 0 ? 0 : random() % 2 == 0 ? 4 : 40;  // one piece in so many
    for (const size_t start = text.size(); text.size() - start < length;) {
      const bool rare = rare_in != 0 && random() % rare_in == 0;
      const std::vector<std::string>& pieces = rare ? kRareMarkup : kCommonMarkup;
      text += pieces[random() % pieces.size()];
      if (kind.lone_line_ends && random() % 200 == 0) text += '\n';
    }
    text += kind.lone_line_ends && random() % 20 == 0 ? "\r" : "\r\n";
  }
  if (kind.lone_line_ends && random() % 2 == 0) text += "<b>\x1A" "caff&egrave;\r\n";
  return text;
}

class HtmlRewriteTest : public HtmlCommandsTest {
 protected:
  HtmlRewriteTest() {
    Hold({{"egrave", "\x8A"}, {"amp", "&"}, {"lungo", std::string(25, 'L')}, {std::string(24, 'n'), "N"},
          {std::string(25, 'm'), "M"}, {std::string(23, 'o'), "O"}, {std::string(13, '\x85'), "T"}, {"citt\x85", "CITT\x85\x85"}, {"shy", ""}});
  }
};

// The rewrite takes the lines its read buffer holds whole at once, deciding most markup as it
// sweeps them and the rest line by line; every line, wherever the buffer cuts the text, gets what
// its chunks get through both passes, with the same warnings.
TEST_F(HtmlRewriteTest, EveryLineGetsWhatItsChunksGet) {
  for (const uint32_t seed : {1u, 7u, 42u, 1998u, 31337u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    for (const size_t size : {size_t{3000}, 2 * TextReader::kBufferSize + random() % 1000}) {
      const std::string text = RandomHtmlText(random, size, {});
      for (const bool entities : {false, true}) {
        std::string expected, written;
        const size_t expected_warnings =
            WarningsDuring([&] { expected = ThroughChunksLineByLine(text, entities); });
        const size_t warnings = WarningsDuring([&] {
          written = testing::Filtered(text, entities ? RemoveTagsAndReplaceEntities : RemoveTags);
        });
        ASSERT_EQ(written, expected) << entities;
        EXPECT_EQ(warnings, entities ? expected_warnings : 0) << entities;
      }
    }
  }
}

// The sweep takes a span 64 bytes at a time: markup anywhere in a block or across two, a line end
// anywhere (a carriage return last in a block, its line feed first in the next), tags around the
// 220 bytes within which one closes wherever the chunks are cut, all get what their chunks get.
TEST_F(HtmlRewriteTest, MarkupAtEveryPlaceOfABlockGetsWhatItsChunksGet) {
  const std::vector<std::string> pieces = {
      "<b>x</b>y", "&egrave;", "&amp;&amp;&shy;z", "Tom & Jerry &egrave;", "<" + std::string(218, 't') + ">",
      "<" + std::string(219, 't') + ">a&amp;", "<" + std::string(220, 't') + ">", "<i>&lungo;</i>",
      "a\rb&amp;", "<a\r\nb>", "&egr\r\nave;", "&" + std::string(26, ' ') + ";&amp;", "&foo;<b>",
      "<" + std::string(70, 'i') + ">&amp;<" + std::string(150, 'j') + ">", "<i><" + std::string(219, 't') + ">",
      "<" + std::string(40, 'a') + ">b<" + std::string(200, 'c') + ">"};
  for (const std::string& piece : pieces) {
    SCOPED_TRACE(piece.substr(0, 30));
    std::string text;
    for (size_t shift = 0; shift < 230; ++shift) text += std::string(shift, shift % 3 == 0 ? '&' : 'x') + piece + "\r\n";
    for (const bool entities : {false, true}) {
      std::string expected, written;
      const size_t expected_warnings = WarningsDuring([&] { expected = ThroughChunksLineByLine(text, entities); });
      const size_t warnings = WarningsDuring(
          [&] { written = testing::Filtered(text, entities ? RemoveTagsAndReplaceEntities : RemoveTags); });
      ASSERT_EQ(written, expected) << entities;
      EXPECT_EQ(warnings, entities ? expected_warnings : 0) << entities;
    }
  }
}

// The sweep over a span of whole lines gives the same by every way of keeping the bytes outside
// tags that the processor has, and stop by stop alone.
TEST_F(HtmlRewriteTest, EveryWayOfSweepingGivesWhatTheChunksGive) {
  std::mt19937 random(2027);
  const std::string text = RandomHtmlText(random, 3 * TextReader::kBufferSize, {.lone_line_ends = false});
  std::string expected;
  WarningsDuring([&] { expected = ThroughChunksLineByLine(text, true); });
  const EntityReplacer replacer;
  for (const KeepWay way : {KeepWay::kNone, KeepWay::kShuffled, KeepWay::kCompressed}) {
    if (!KeepWayAvailable(way)) continue;
    SCOPED_TRACE(static_cast<int>(way));
    std::string written;
    TextWriter out;
    out.Attach(std::make_unique<StringSink>(written));
    HtmlSweep sweep(kDosForm, &replacer, out, way);
    WarningsDuring([&] { EXPECT_EQ(sweep.Sweep(text), text.size()); });
    ASSERT_TRUE(out.Close());
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
  }
}

// Built in the writer's buffer where it lends room, the new text is the same where it lends none
// (a device, which takes each piece as it comes), where what the writer already holds leaves it
// little, and for a line that needs more room than is ever lent at once.
TEST_F(HtmlRewriteTest, TheTextIsTheSameWhereverItIsWritten) {
  struct PieceByPieceSink : StringSink {
    using StringSink::StringSink;
    bool Unbuffered() const override { return true; }
  };
  std::mt19937 random(77);
  std::string text;
  while (text.size() < 200'000) text += kCommonMarkup[random() % kCommonMarkup.size()];
  text += "\r\n" + RandomHtmlText(random, 3 * TextReader::kBufferSize, {});
  std::string expected;
  WarningsDuring([&] { expected = ThroughChunksLineByLine(text, true); });
  for (const size_t held : {size_t{0}, TextWriter::kBufferSize - 5000, TextWriter::kBufferSize - 70000}) {
    for (const bool piece_by_piece : {false, true}) {
      SCOPED_TRACE(::testing::Message() << held << " " << piece_by_piece);
      TextReader in;
      in.OpenBytes(text);
      std::string written;
      TextWriter out;
      if (piece_by_piece) {
        out.Attach(std::make_unique<PieceByPieceSink>(written));
      } else {
        out.Attach(std::make_unique<StringSink>(written));
      }
      out.Write(std::string(held, '.'));
      WarningsDuring([&] { RemoveTagsAndReplaceEntities(in, out); });
      ASSERT_TRUE(out.Close());
      ASSERT_EQ(written.size(), held + expected.size());
      EXPECT_TRUE(std::string_view(written).substr(held) == expected);
    }
  }
}

// The same in UTF-8 and with lines of line feeds, where a 220-character chunk and the 26
// characters after an '&' may be more bytes.
TEST_F(HtmlRewriteTest, EveryFormGetsWhatItsChunksGet) {
  for (const uint32_t seed : {3u, 1998u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const std::string text = RandomHtmlText(random, 2 * TextReader::kBufferSize, {.lone_line_ends = false});
    std::string expected;
    const size_t expected_warnings = WarningsDuring([&] { expected = ThroughChunksLineByLine(text, true); });
    for (const TextForm form : testing::kOtherForms) {
      SCOPED_TRACE(testing::FormName(form));
      std::string written;
      const size_t warnings = WarningsDuring([&] {
        written = testing::FilteredInForm(testing::InForm(text, form), form, RemoveTagsAndReplaceEntities);
      });
      ASSERT_EQ(written, testing::InForm(expected, form));
      EXPECT_EQ(warnings, expected_warnings);
    }
  }
}

class HtmlRun : public ::testing::Test {
 protected:
  // 'H' on t.htm, the command file beside the program, with the keys its messages wait for; the
  // keys end at the closing pause so that the screen can be read. Returns the new content.
  std::string Convert(const std::string& content, const std::string& keys = "") {
    WriteFile("t.htm", content);
    testing::SetOldStamp("t.htm");
    program.reset();
    program = std::make_unique<ProgramHarness>();
    EXPECT_EQ(program->Run({"t.htm"}, "H" + keys, dir.path() + "/"), 3);
    EXPECT_TRUE(testing::SameTime(testing::ModifiedTime("t.htm"), {1234567890, 123456789}));
    EXPECT_FALSE(testing::Exists("$ZORVA$1.TMP"));
    return ReadFile("t.htm");
  }
  bool ScreenHas(const std::string& text) const { return program->AllRows().find(text) != std::string::npos; }
  std::string Screen() const { return program->AllRows(); }

  TempDir dir;
  std::unique_ptr<ProgramHarness> program;
};

TEST_F(HtmlRun, TagsGoFirstThenEntitiesLineByLine) {
  WriteFile("ZORVA.HTM", "egrave \x8A\r\n\r\nlt <\r\negrave doppio\r\nnbsp_ x_y\r\nlungo " +
                             std::string(25, 'L') + "\r\n");
  const std::string x218(218, 'x'), x216(216, 'x'), y300(300, 'y');
  std::string lengthening;
  for (int i = 0; i < 30; ++i) lengthening += "&lungo;";
  const std::string before = "<b>Ciao</b> mondo\r\n<br>\r\n<a\r\nhref=x>testo\r\n&lt;b&gt;&nbsp_;\r\n" + x218 +
                             "<b>" + y300 + "\r\n" + x216 + "&egrave;" + y300 + "\r\n" + lengthening + "\r\n";
  const std::string after = "Ciao mondo\r\n\r\n<a\r\nhref=x>testo\r\n<b&gt;x_y\r\n" + x218 + y300 + "\r\n" + x216 +
                            "\x8A" + y300 + "\r\n" + std::string(30 * 25, 'L') + "\r\n";
  EXPECT_EQ(Convert(before, " "), after);  // the key answers the warning about "&gt;"
  EXPECT_TRUE(ScreenHas("5 comandi caricati.")) << Screen();
  EXPECT_TRUE(ScreenHas("ATTENZIONE: Comando Sconosciuto \"&gt;\"")) << Screen();
}

// Both steps make one new content, put in place once: a disk that fills up after the text without
// its tags was written, but before the entities have been replaced, leaves the page as it was.
TEST_F(HtmlRun, TheTextIsNeverLeftWithOnlyItsTagsRemoved) {
  WriteFile("ZORVA.HTM", "lungo " + std::string(25, 'L') + "\r\n");
  std::string page, without_tags;
  for (int i = 0; i < 500; ++i) {
    page += "<p>riga &lungo; numero " + std::to_string(i) + "</p>\r\n";
    without_tags += "riga &lungo; numero " + std::to_string(i) + "\r\n";
  }
  WriteFile("t.htm", page);
  ProgramHarness run;
  // The backup and the tagless text fit on the disk; the converted text, longer, does not.
  SetWriteFault(static_cast<long long>(page.size() + without_tags.size()) + 100, ENOSPC);
  EXPECT_EQ(run.Run({"t.htm"}, "H", dir.path() + "/"), 3);
  ClearWriteFault();
  EXPECT_EQ(ReadFile("t.htm"), page);
  EXPECT_NE(run.AllRows().find("disco pieno"), std::string::npos) << run.AllRows();
}

TEST_F(HtmlRun, WithoutTheCommandFileOnlyTagsAreRemoved) {
  EXPECT_EQ(Convert("<i>caff&egrave;</i>\r\n", " "), "caff&egrave;\r\n");  // the key after the error
  EXPECT_TRUE(ScreenHas("!!! ERRORE !!!")) << Screen();
  EXPECT_TRUE(ScreenHas("(\"" + dir.path() + "/ZORVA.HTM\")")) << Screen();
  EXPECT_TRUE(ScreenHas("0 comandi caricati.")) << Screen();
  EXPECT_TRUE(ScreenHas("Non sono stati caricati i comandi HTML")) << Screen();
  EXPECT_TRUE(ScreenHas("(\x8A stata eseguita la sola eliminazione \"<..>\")")) << Screen();
}

TEST_F(HtmlRun, OnlyTheFirstHundredCommandsAreKept) {
  std::string commands;
  for (int i = 1; i <= 100; ++i) commands += "e" + std::to_string(i) + " " + std::to_string(i) + "\r\n";
  WriteFile("ZORVA.HTM", commands);
  EXPECT_EQ(Convert("&e100;\r\n"), "100\r\n");
  EXPECT_FALSE(ScreenHas("ATTENZIONE")) << Screen();

  WriteFile("ZORVA.HTM", commands + "\r\n");  // one more line, even an empty one
  EXPECT_EQ(Convert("&e1;\r\n", " "), "1\r\n");
  EXPECT_TRUE(ScreenHas("Posso mantanere in memoria solo i primi 100 comandi HTML!")) << Screen();
  EXPECT_TRUE(ScreenHas("100 comandi caricati.")) << Screen();
}

TEST_F(HtmlRun, TheCommandsAreReadOncePerRun) {
  WriteFile("ZORVA.HTM", "egrave \x8A\r\n");
  WriteFile("a.htm", "&egrave;\r\n");
  WriteFile("b.htm", "<p>&egrave;\r\n");
  ProgramHarness run;
  EXPECT_EQ(run.Run({"*.htm", "/G"}, "H", dir.path() + "/"), 3);
  const std::string screen = run.AllRows();
  EXPECT_EQ(screen.find("Caricando"), screen.rfind("Caricando")) << screen;
  EXPECT_NE(screen.find("     (1 comandi in memoria)."), std::string::npos) << screen;
  EXPECT_EQ(ReadFile("a.htm"), "\x8A\r\n");
  EXPECT_EQ(ReadFile("b.htm"), "\x8A\r\n");
}

// The command file shipped beside the program (the build puts a copy beside the test binary).
TEST_F(HtmlRun, TheShippedCommandsServeItalianPages) {
  const std::string shipped = testing::BuildDirectory();
  const std::string commands = ReadFile(shipped + "ZORVA.HTM");
  ASSERT_FALSE(commands.empty()) << shipped;
  EXPECT_LE(std::count(commands.begin(), commands.end(), '\n'), 100);
  WriteFile("t.htm", "<p>&Egrave; caff&egrave;, &laquo;citt&agrave;&raquo; &amp; perch&eacute;&nbsp;s&igrave;"
                     "&hellip; 5&euro; &#39;n&ograve;&shy;&ugrave;&#39;</p>\r\n");
  ProgramHarness run;
  EXPECT_EQ(run.Run({"t.htm"}, "H", shipped), 3);
  EXPECT_EQ(ReadFile("t.htm"), "E' caff\x8A, \xAE" "citt\x85\xAF & perch\x82\xFFs\x8D... 5EUR 'n\x95\x97'\r\n");
  EXPECT_EQ(run.AllRows().find("ATTENZIONE"), std::string::npos) << run.AllRows();
}

}  // namespace
}  // namespace zorva
