#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorva {
namespace {

using namespace std::string_literals;

// The codes an extended key gives: 0 and its scan code.
std::string Ext(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

// Every byte fed at the same instant, then the end of the input.
std::string DecodeAll(std::string_view bytes) {
  KeyDecoder decoder;
  for (char c : bytes) decoder.Feed(static_cast<uint8_t>(c), 1000);
  decoder.EndOfInput();
  std::string codes;
  while (decoder.HasCode()) codes.push_back(static_cast<char>(decoder.PopCode()));
  return codes;
}

// Bytes written so that a failing case names its input: "\x1b[1;5D" reads as "ESC [1;5D".
std::string Shown(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b == 27) {
      out += "ESC ";
    } else if (b >= 0x21 && b < 0x7F) {
      out.push_back(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "<%02X>", b);
      out += hex;
    }
  }
  return out;
}

struct Case {
  std::string input;
  std::string expected;
};

void ExpectDecodes(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(DecodeAll(c.input)), Shown(c.expected)) << "input: " << Shown(c.input);
  }
}

TEST(KeyDecoder, OrdinaryKeys) {
  ExpectDecodes({
      {"a", "a"},
      {"Zz9 ", "Zz9 "},
      {"\r", "\r"},
      {"\n", "\r"},                 // Enter where the terminal maps CR to LF
      {"\x7f", "\b"},               // Backspace as most terminals send it
      {"\b", "\b"},                 // Backspace as the Linux console may send it
      {"\t", "\t"},
      {"\x03", "\x03"},             // Ctrl+C is only a character
      {"\x1a", "\x1a"},
      {"\0"s, ""},                  // Ctrl+Space would read as the start of an extended key
  });
}

TEST(KeyDecoder, Utf8BecomesCodePage437) {
  ExpectDecodes({
      {"\xc3\xa8", "\x8a"},            // è
      {"\xc3\xa0\xc3\xb9", "\x85\x97"},  // àù
      {"\xc3\x89", "\x90"},            // É
      {"\xe2\x96\x91", "\xb0"},        // ░
      {"\xc2\xa0", "\xff"},            // no-break space
      {"\xe2\x82\xac", ""},            // € is not in code page 437
      {"\xf0\x9f\x98\x80x", "x"},      // nor are emoji
      {"\xe2\x86\x90", ""},            // ← is the glyph of 0x1B: it must not act as Escape
      {"\xe2\x99\xaa", ""},            // ♪ is the glyph of 0x0D: it must not act as Enter
  });
}

TEST(KeyDecoder, InvalidUtf8IsNeverTyped) {
  ExpectDecodes({
      {"\x80", ""},                     // continuation byte alone
      {"\xc3", ""},                     // cut short by the end of the input
      {"\xc3x", "x"},                   // cut short by an ASCII byte, which still counts
      {"\xc3\x1b[A", Ext(0x48)},        // cut short by a key sequence
      {"\xc0\xa8", ""},                 // overlong form of '('
      {"\xe0\x80\xa8", ""},             // overlong three-byte form
      {"\xed\xa0\x80", ""},             // surrogate
      {"\xf4\x90\x80\x80", ""},         // above U+10FFFF
      {"\xff\xfe", ""},
      {"\xc3\xc3\xa8", "\x8a"},         // a broken character does not spoil the next
  });
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  ExpectDecodes({
      {"\033[A", Ext(0x48)},   {"\033OA", Ext(0x48)},   {"\033[B", Ext(0x50)},
      {"\033OB", Ext(0x50)},   {"\033[C", Ext(0x4D)},   {"\033OC", Ext(0x4D)},
      {"\033[D", Ext(0x4B)},   {"\033OD", Ext(0x4B)},
      {"\033[1~", Ext(0x47)},  {"\033[7~", Ext(0x47)},  {"\033[H", Ext(0x47)},
      {"\033OH", Ext(0x47)},
      {"\033[4~", Ext(0x4F)},  {"\033[8~", Ext(0x4F)},  {"\033[F", Ext(0x4F)},
      {"\033OF", Ext(0x4F)},
      {"\033[5~", Ext(0x49)},  {"\033[6~", Ext(0x51)},
      {"\033[2~", Ext(0x52)},  {"\033[3~", Ext(0x53)},
      {"\033[Z", Ext(0x0F)},   // Shift+Tab
      {"\033[1;2A", Ext(0x48)},  // Shift leaves the grey cursor keys as they are
      {"\033[a", Ext(0x48)},   // rxvt Shift+Up
  });
}

TEST(KeyDecoder, CtrlKeys) {
  ExpectDecodes({
      {"\033[1;5D", Ext(0x73)},  // xterm, VTE, tmux
      {"\033[1;5C", Ext(0x74)},
      {"\033[5D", Ext(0x73)},    // older xterm
      {"\033[5C", Ext(0x74)},
      {"\033O5D", Ext(0x73)},    // older xterm, application mode
      {"\033Od", Ext(0x73)},     // rxvt
      {"\033Oc", Ext(0x74)},
      {"\033[1;6D", Ext(0x73)},  // Ctrl+Shift counts as Ctrl
      {"\033[5;5~", Ext(0x84)},  // Ctrl+PgUp
      {"\033[6;5~", Ext(0x76)},  // Ctrl+PgDn
      {"\033[5^", Ext(0x84)},    // rxvt
      {"\033[6^", Ext(0x76)},
      {"\033[6@", Ext(0x76)},    // rxvt Ctrl+Shift
      {"\033[1;5H", Ext(0x77)},  // Ctrl+Home
      {"\033[1;5F", Ext(0x75)},  // Ctrl+End
      {"\033[3;5~", Ext(0x93)},  // Ctrl+Del
      {"\033[1;3D", Ext(0x9B)},  // Alt+Left
      {"\033[1;9D", Ext(0x9B)},  // Meta+Left counts as Alt
  });
}

TEST(KeyDecoder, FunctionKeys) {
  ExpectDecodes({
      {"\033OP", Ext(0x3B)},   {"\033OQ", Ext(0x3C)},   {"\033OR", Ext(0x3D)},
      {"\033OS", Ext(0x3E)},
      {"\033[11~", Ext(0x3B)}, {"\033[12~", Ext(0x3C)}, {"\033[13~", Ext(0x3D)},
      {"\033[14~", Ext(0x3E)}, {"\033[15~", Ext(0x3F)}, {"\033[17~", Ext(0x40)},
      {"\033[18~", Ext(0x41)}, {"\033[19~", Ext(0x42)}, {"\033[20~", Ext(0x43)},
      {"\033[21~", Ext(0x44)}, {"\033[23~", Ext(0x85)}, {"\033[24~", Ext(0x86)},
      {"\033[[A", Ext(0x3B)},  {"\033[[B", Ext(0x3C)},  {"\033[[C", Ext(0x3D)},
      {"\033[[D", Ext(0x3E)},  {"\033[[E", Ext(0x3F)},  // the Linux console's F1-F5
      {"\033[1;5P", Ext(0x5E)},  // Ctrl+F1
      {"\033[1;2Q", Ext(0x55)},  // Shift+F2
      {"\033[15;3~", Ext(0x6C)}, // Alt+F5
      {"\033[11^", Ext(0x5E)},   // rxvt Ctrl+F1
      {"\033[25~", Ext(0x56)},   // rxvt and the Linux console: Shift+F3
      {"\033[34~", Ext(0x5D)},   // Shift+F10
  });
}

TEST(KeyDecoder, KeypadInApplicationMode) {
  ExpectDecodes({{"\033Op\033Oy", "09"}, {"\033Ok\033Om", "+-"}, {"\033OM", "\r"}});
}

TEST(KeyDecoder, EscapeFollowedByAnotherKey) {
  ExpectDecodes({
      {"\033", "\x1b"},            // Escape at the very end of the input
      {"\033a", "\x1b"
                "a"},              // Alt+a
      {"\033S", "\x1bS"},
      {"\033\033", "\x1b\x1b"},
      {"\033\033[D", "\x1b" + Ext(0x4B)},  // rxvt Alt+Left
      {"\033\r", "\x1b\r"},
      {"\033\xc3\xa8", "\x1b\x8a"},
  });
}

TEST(KeyDecoder, UnknownAndTruncatedSequencesTypeNothing) {
  ExpectDecodes({
      {"\033[99~x", "x"},
      {"\033[27;5;9~x", "x"},        // modifyOtherKeys
      {"\033[<0;10;5Mx", "x"},       // SGR mouse report
      {"\033[Ix", "x"},              // focus in
      {"\033[200~ab\033[201~", "ab"},  // paste brackets
      {"\033[1;2;3;4;5;6Ax", "x"},   // more parameters than any key has
      {"\033[99999999999~x", "x"},   // a number too big for an int
      {"\033Ozx", "x"},
      {"\033[[Zx", "x"},
      {"\033[", ""},                 // cut short by the end of the input
      {"\033[1;5", ""},
      {"\033[1;5\033[A", Ext(0x48)},  // cut short by the next key
      {"\033[1\rx", "\rx"},          // a control byte ends a sequence and still counts
      {"\033[[", ""},
  });
}

// Escape alone, then nothing for exactly the delay: it is the Escape key; one millisecond less
// and the next byte still belongs to it.
TEST(KeyDecoder, EscapeDelayBoundary) {
  constexpr int64_t t = 5000;
  {
    KeyDecoder d;
    d.Feed(27, t);
    ASSERT_EQ(d.Deadline(), t + KeyDecoder::kEscapeDelayMs);
    d.Expire(t + KeyDecoder::kEscapeDelayMs - 1);
    EXPECT_FALSE(d.HasCode());
    d.Feed('[', t + KeyDecoder::kEscapeDelayMs - 1);
    d.Feed('A', t + KeyDecoder::kEscapeDelayMs - 1);
    ASSERT_TRUE(d.HasCode());
    EXPECT_EQ(d.PopCode(), 0);
    EXPECT_EQ(d.PopCode(), 0x48);
    EXPECT_FALSE(d.HasCode());
  }
  {
    KeyDecoder d;
    d.Feed(27, t);
    d.Expire(t + KeyDecoder::kEscapeDelayMs);
    ASSERT_TRUE(d.HasCode());
    EXPECT_EQ(d.PopCode(), 27);
    EXPECT_EQ(d.Deadline(), std::nullopt);
  }
  {
    // A byte arriving just at the deadline is a key of its own.
    KeyDecoder d;
    d.Feed(27, t);
    d.Feed('[', t + KeyDecoder::kEscapeDelayMs);
    d.Feed('A', t + KeyDecoder::kEscapeDelayMs);
    std::string codes;
    while (d.HasCode()) codes.push_back(static_cast<char>(d.PopCode()));
    EXPECT_EQ(Shown(codes), Shown("\x1b[A"));
  }
}

// A sequence whose bytes stop arriving is dropped after the delay, counted from its last byte.
TEST(KeyDecoder, StalledSequenceIsDropped) {
  KeyDecoder d;
  d.Feed(27, 0);
  d.Feed('[', 20);
  d.Feed('1', 40);
  EXPECT_EQ(d.Deadline(), 40 + KeyDecoder::kEscapeDelayMs);
  d.Expire(40 + KeyDecoder::kEscapeDelayMs);
  EXPECT_FALSE(d.HasCode());
  EXPECT_EQ(d.Deadline(), std::nullopt);
  d.Feed('~', 100);
  ASSERT_TRUE(d.HasCode());
  EXPECT_EQ(d.PopCode(), '~');
}

TEST(KeyDecoder, NothingWaitsOnTimeOutsideEscape) {
  KeyDecoder d;
  EXPECT_EQ(d.Deadline(), std::nullopt);
  d.Feed(0xC3, 0);  // half a character waits for its second byte however long it takes
  EXPECT_EQ(d.Deadline(), std::nullopt);
  d.Feed(0xA8, 100000);
  ASSERT_TRUE(d.HasCode());
  EXPECT_EQ(d.PopCode(), 0x8A);
}

}  // namespace
}  // namespace zorva
