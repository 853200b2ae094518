#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorva {
namespace {

using namespace std::string_literals;

// The codes an extended key gives: 0 and its scan code.
std::string Ext(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

using Codes = std::vector<KeyCode>;

Codes Typed(std::string_view codes) {
  Codes typed;
  for (char c : codes) typed.push_back({static_cast<uint8_t>(c), false});
  return typed;
}

Codes Pasted(std::string_view codes) {
  Codes pasted;
  for (char c : codes) pasted.push_back({static_cast<uint8_t>(c), true});
  return pasted;
}

Codes operator+(Codes first, const Codes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

Codes TakeCodes(KeyDecoder& decoder) {
  Codes codes;
  while (decoder.HasCode()) codes.push_back(decoder.PopCode());
  return codes;
}

void FeedAll(KeyDecoder& decoder, std::string_view bytes, int64_t now_ms) {
  for (char c : bytes) decoder.Feed(static_cast<uint8_t>(c), now_ms);
}

// Every byte fed at the same instant, then the end of the input.
Codes DecodeAll(std::string_view bytes) {
  KeyDecoder decoder;
  FeedAll(decoder, bytes, 1000);
  decoder.EndOfInput();
  return TakeCodes(decoder);
}

void AppendShown(uint8_t b, std::string& out) {
  if (b == 27) {
    out += "ESC ";
  } else if (b >= 0x21 && b < 0x7F) {
    out.push_back(static_cast<char>(b));
  } else {
    char hex[8];
    snprintf(hex, sizeof hex, "<%02X>", b);
    out += hex;
  }
}

// Bytes written so that a failing case names its input: "\x1b[1;5D" reads as "ESC [1;5D".
std::string Shown(std::string_view bytes) {
  std::string out;
  for (char c : bytes) AppendShown(static_cast<uint8_t>(c), out);
  return out;
}

// Codes written the same way, each run of pasted ones inside "paste{...}".
std::string Shown(const Codes& codes) {
  std::string out;
  bool pasting = false;
  for (const KeyCode& c : codes) {
    if (c.pasted != pasting) out += c.pasted ? "paste{" : "}";
    pasting = c.pasted;
    AppendShown(c.code, out);
  }
  if (pasting) out += "}";
  return out;
}

struct Case {
  std::string input;
  Codes expected;
};

// Cases whose expected codes are all typed.
struct TypedCase {
  std::string input;
  std::string expected;
};

void ExpectDecodes(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(DecodeAll(c.input)), Shown(c.expected)) << "input: " << Shown(c.input);
  }
}

void ExpectDecodes(const std::vector<TypedCase>& cases) {
  for (const TypedCase& c : cases) ExpectDecodes({{c.input, Typed(c.expected)}});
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
      {"\x03", "\x03"},             // Ctrl+C is a character unless commands are asked for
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

// From a terminal in raw mode, Ctrl+C, Ctrl+\ and Ctrl+Z are the commands the terminal would
// have made signals of, never codes; wherever they stand, a sequence cut short included. In a paste
// they are text.
TEST(KeyDecoder, TerminalControlBytesAreCommands) {
  using Commands = std::vector<TerminalCommand>;
  constexpr TerminalCommand kInterrupt = TerminalCommand::kInterrupt;
  struct CommandCase {
    std::string input;
    Codes codes;
    Commands commands;
  };
  const CommandCase cases[] = {
      {"\x03", {}, {kInterrupt}},
      {"\x1c", {}, {TerminalCommand::kQuit}},
      {"\x1a", {}, {TerminalCommand::kSuspend}},
      {"a\x03" "b", Typed("ab"), {kInterrupt}},
      {"\033\x03", Typed("\x1b"), {kInterrupt}},  // Escape, then Ctrl+C
      {"\033[1;\x03", {}, {kInterrupt}},
      {"\xc3\x03", {}, {kInterrupt}},  // half a character
      {"\033[200~\x03\x1c\x1a\033[201~\x03", Pasted("\x03\x1c\x1a"), {kInterrupt}},
  };
  for (const CommandCase& c : cases) {
    KeyDecoder decoder(KeyDecoder::ControlBytes::kCommands);
    FeedAll(decoder, c.input, 1000);
    decoder.EndOfInput();
    EXPECT_EQ(Shown(TakeCodes(decoder)), Shown(c.codes)) << "input: " << Shown(c.input);
    Commands commands;
    while (decoder.HasCommand()) commands.push_back(decoder.PopCommand());
    EXPECT_EQ(commands, c.commands) << "input: " << Shown(c.input);
  }
}

// Between "ESC [200~" and "ESC [201~" every code is marked pasted: it is text, never a key.
TEST(KeyDecoder, PasteBetweenItsMarkers) {
  ExpectDecodes({
      {"\033[200~ab\033[201~x", Pasted("ab") + Typed("x")},
      {"\033[200~2\rS\nT\033[201~", Pasted("2\rS\rT")},  // line ends as Enter codes
      {"\033[200~\r\n\033[201~", Pasted("\r\r")},
      {"\033[200~\xc3\xa8\xe2\x82\xac!\033[201~", Pasted("\x8a!")},  // UTF-8 as typed
      {"\033[200~\x7f\t\0\033[201~"s, Pasted("\b\t")},
      {"\033[200~\033[201~\r", Typed("\r")},  // an empty paste
      {"\033[200~\033[200~a\033[201~", Pasted("a")},  // a start marker inside is dropped
      {"a\033[201~b", Typed("ab")},  // an end marker outside a paste is swallowed
  });
}

// Escape sequences and Escapes inside a paste are dropped whole: a paste gives no key.
TEST(KeyDecoder, PasteNeverGivesAKey) {
  ExpectDecodes({
      {"\033[200~a\033[Ab\033[201~", Pasted("ab")},
      {"\033[200~a\033[1;5Db\033[201~", Pasted("ab")},
      {"\033[200~\033OP\033[21~\033[201~", Codes{}},
      {"\033[200~a\033Sb\033[201~", Pasted("aSb")},  // a lone Escape is no character
      {"\033[200~a\033\033[201~", Pasted("a")},
      {"\033[200~\033[201~\033[A", Typed(Ext(0x48))},  // keys again after the end marker
  });
}

// A paste that is not ended by its marker ends with the input, its codes still pasted.
TEST(KeyDecoder, UnterminatedPasteStaysPasted) {
  ExpectDecodes({
      {"\033[200~2\r", Pasted("2\r")},
      {"\033[200~ab\033[20", Pasted("ab")},  // cut inside the end marker
      {"\033[200~ab\033", Pasted("ab")},     // an Escape at the end is no Escape key
      {"\033[200~\xc3", Codes{}},
  });
}

// A terminal may write a long paste in pieces: it stays one paste, a character or its end marker
// split as well, while each gap stays under kPasteGapMs.
TEST(KeyDecoder, PasteSplitAcrossReads) {
  const std::string pieces[] = {"\033[200~ab\xc3", "\xa8\r", "cd\033[2", "01~", "x"};
  KeyDecoder d;
  int64_t now = 1000;
  Codes codes;
  for (const std::string& piece : pieces) {
    FeedAll(d, piece, now);
    now += KeyDecoder::kPasteGapMs - 1;
    d.Expire(now);
    codes = codes + TakeCodes(d);
  }
  EXPECT_EQ(Shown(codes), Shown(Pasted("ab\x8a\rcd") + Typed("x")));
}

// A paste whose end marker never comes ends once no byte came for kPasteGapMs: what follows is
// typed again.
TEST(KeyDecoder, PasteEndsAfterAGapWithoutBytes) {
  constexpr int64_t t = 5000;
  KeyDecoder d;
  FeedAll(d, "\033[200~a", t);
  EXPECT_EQ(d.Deadline(), t + KeyDecoder::kPasteGapMs);
  d.Expire(t + KeyDecoder::kPasteGapMs - 1);
  d.Feed('b', t + KeyDecoder::kPasteGapMs - 1);
  EXPECT_EQ(d.Deadline(), t + 2 * KeyDecoder::kPasteGapMs - 1);
  d.Expire(t + 2 * KeyDecoder::kPasteGapMs - 1);
  EXPECT_EQ(d.Deadline(), std::nullopt);
  d.Feed('c', t + 2 * KeyDecoder::kPasteGapMs);
  EXPECT_EQ(Shown(TakeCodes(d)), Shown(Pasted("ab") + Typed("c")));

  // Half an end marker waits for the rest as long as the paste does, not only the Escape delay.
  KeyDecoder e;
  FeedAll(e, "\033[200~a\033[2", t);
  EXPECT_EQ(e.Deadline(), t + KeyDecoder::kPasteGapMs);
  FeedAll(e, "01~x", t + KeyDecoder::kPasteGapMs - 1);
  EXPECT_EQ(Shown(TakeCodes(e)), Shown(Pasted("a") + Typed("x")));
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
    EXPECT_EQ(Shown(TakeCodes(d)), Shown(Typed(Ext(0x48))));
  }
  {
    KeyDecoder d;
    d.Feed(27, t);
    d.Expire(t + KeyDecoder::kEscapeDelayMs);
    EXPECT_EQ(Shown(TakeCodes(d)), Shown(Typed("\x1b")));
    EXPECT_EQ(d.Deadline(), std::nullopt);
  }
  {
    // A byte arriving just at the deadline is a key of its own.
    KeyDecoder d;
    d.Feed(27, t);
    d.Feed('[', t + KeyDecoder::kEscapeDelayMs);
    d.Feed('A', t + KeyDecoder::kEscapeDelayMs);
    EXPECT_EQ(Shown(TakeCodes(d)), Shown(Typed("\x1b[A")));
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
  EXPECT_EQ(Shown(TakeCodes(d)), Shown(Typed("~")));
}

TEST(KeyDecoder, NothingWaitsOnTimeOutsideEscape) {
  KeyDecoder d;
  EXPECT_EQ(d.Deadline(), std::nullopt);
  d.Feed(0xC3, 0);  // half a character waits for its second byte however long it takes
  EXPECT_EQ(d.Deadline(), std::nullopt);
  d.Feed(0xA8, 100000);
  EXPECT_EQ(Shown(TakeCodes(d)), Shown(Typed("\x8a")));
}

}  // namespace
}  // namespace zorva
