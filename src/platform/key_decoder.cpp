#include "platform/key_decoder.h"

#include <algorithm>
#include <string_view>

#include "platform/cp437.h"
#include "platform/key_names.h"

namespace zorva {

namespace {

// The keys that escape sequences name.
enum class Key : uint8_t {
  kTab, kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
};

// Modifier bits as xterm counts them in its parameter "1 + bits".
constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

// What a key gives with no modifier, Shift, Ctrl and Alt: an ordinary character, or kExtended
// plus the PC scan code. Shift alone leaves the grey cursor keys as they are, as on the PC.
constexpr uint16_t kExtended = 0x100;
constexpr uint16_t X(int scan) { return static_cast<uint16_t>(kExtended | scan); }
struct KeyCodes {
  Key key;
  std::array<uint16_t, 4> codes;  // plain, Shift, Ctrl, Alt
};
constexpr KeyCodes kKeyCodes[] = {
    {Key::kTab, {9, X(0x0F), X(0x94), X(0xA5)}},
    {Key::kUp, {X(0x48), X(0x48), X(0x8D), X(0x98)}},
    {Key::kDown, {X(0x50), X(0x50), X(0x91), X(0xA0)}},
    {Key::kRight, {X(0x4D), X(0x4D), X(0x74), X(0x9D)}},
    {Key::kLeft, {X(0x4B), X(0x4B), X(0x73), X(0x9B)}},
    {Key::kHome, {X(0x47), X(0x47), X(0x77), X(0x97)}},
    {Key::kEnd, {X(0x4F), X(0x4F), X(0x75), X(0x9F)}},
    {Key::kPgUp, {X(0x49), X(0x49), X(0x84), X(0x99)}},
    {Key::kPgDn, {X(0x51), X(0x51), X(0x76), X(0xA1)}},
    {Key::kIns, {X(0x52), X(0x52), X(0x92), X(0xA2)}},
    {Key::kDel, {X(0x53), X(0x53), X(0x93), X(0xA3)}},
    {Key::kF1, {X(0x3B), X(0x54), X(0x5E), X(0x68)}},
    {Key::kF2, {X(0x3C), X(0x55), X(0x5F), X(0x69)}},
    {Key::kF3, {X(0x3D), X(0x56), X(0x60), X(0x6A)}},
    {Key::kF4, {X(0x3E), X(0x57), X(0x61), X(0x6B)}},
    {Key::kF5, {X(0x3F), X(0x58), X(0x62), X(0x6C)}},
    {Key::kF6, {X(0x40), X(0x59), X(0x63), X(0x6D)}},
    {Key::kF7, {X(0x41), X(0x5A), X(0x64), X(0x6E)}},
    {Key::kF8, {X(0x42), X(0x5B), X(0x65), X(0x6F)}},
    {Key::kF9, {X(0x43), X(0x5C), X(0x66), X(0x70)}},
    {Key::kF10, {X(0x44), X(0x5D), X(0x67), X(0x71)}},
    {Key::kF11, {X(0x85), X(0x87), X(0x89), X(0x8B)}},
    {Key::kF12, {X(0x86), X(0x88), X(0x8A), X(0x8C)}},
};

// Sequences ending in a letter: "ESC [ A", "ESC O A", "ESC [ [ A", possibly with modifier
// parameters ("ESC [ 1 ; 5 D", "ESC [ 5 D", "ESC O 5 D"). rxvt marks Shift and Ctrl by lower case.
struct LetterSequence {
  char introducer;  // '[', 'O', or 'L' for the Linux console's "ESC [ ["
  char final_byte;
  Key key;
  int modifiers;
};
constexpr LetterSequence kLetterSequences[] = {
    {'[', 'A', Key::kUp, 0},      {'[', 'B', Key::kDown, 0},    {'[', 'C', Key::kRight, 0},
    {'[', 'D', Key::kLeft, 0},    {'[', 'H', Key::kHome, 0},    {'[', 'F', Key::kEnd, 0},
    {'[', 'P', Key::kF1, 0},      {'[', 'Q', Key::kF2, 0},      {'[', 'R', Key::kF3, 0},
    {'[', 'S', Key::kF4, 0},      {'[', 'Z', Key::kTab, kShift},
    {'[', 'a', Key::kUp, kShift}, {'[', 'b', Key::kDown, kShift},
    {'[', 'c', Key::kRight, kShift}, {'[', 'd', Key::kLeft, kShift},
    {'O', 'A', Key::kUp, 0},      {'O', 'B', Key::kDown, 0},    {'O', 'C', Key::kRight, 0},
    {'O', 'D', Key::kLeft, 0},    {'O', 'H', Key::kHome, 0},    {'O', 'F', Key::kEnd, 0},
    {'O', 'P', Key::kF1, 0},      {'O', 'Q', Key::kF2, 0},      {'O', 'R', Key::kF3, 0},
    {'O', 'S', Key::kF4, 0},
    {'O', 'a', Key::kUp, kCtrl},  {'O', 'b', Key::kDown, kCtrl},
    {'O', 'c', Key::kRight, kCtrl}, {'O', 'd', Key::kLeft, kCtrl},
    {'L', 'A', Key::kF1, 0},      {'L', 'B', Key::kF2, 0},      {'L', 'C', Key::kF3, 0},
    {'L', 'D', Key::kF4, 0},      {'L', 'E', Key::kF5, 0},
};

// Sequences "ESC [ number ~" (xterm, VTE, tmux, screen, the Linux console; xterm adds
// "; modifier"), and rxvt's forms with '^' for Ctrl, '$' for Shift, '@' for both.
struct NumberedSequence {
  int number;
  Key key;
  int modifiers;
};
constexpr NumberedSequence kNumberedSequences[] = {
    {1, Key::kHome, 0},  {2, Key::kIns, 0},   {3, Key::kDel, 0},   {4, Key::kEnd, 0},
    {5, Key::kPgUp, 0},  {6, Key::kPgDn, 0},  {7, Key::kHome, 0},  {8, Key::kEnd, 0},
    {11, Key::kF1, 0},   {12, Key::kF2, 0},   {13, Key::kF3, 0},   {14, Key::kF4, 0},
    {15, Key::kF5, 0},   {17, Key::kF6, 0},   {18, Key::kF7, 0},   {19, Key::kF8, 0},
    {20, Key::kF9, 0},   {21, Key::kF10, 0},  {23, Key::kF11, 0},  {24, Key::kF12, 0},
    // rxvt and the Linux console send Shift+F3 to Shift+F10 as the VT220's F13 to F20.
    {25, Key::kF3, kShift}, {26, Key::kF4, kShift}, {28, Key::kF5, kShift},
    {29, Key::kF6, kShift}, {31, Key::kF7, kShift}, {32, Key::kF8, kShift},
    {33, Key::kF9, kShift}, {34, Key::kF10, kShift},
};
constexpr std::string_view kNumberedFinals = "~^$@";
constexpr int kNumberedFinalModifiers[] = {0, kCtrl, kShift, kCtrl | kShift};

// The numeric keypad in application mode ("ESC O p" is 0): it types characters.
constexpr std::string_view kKeypadFinals = "pqrstuvwxyjklmnoMX";
constexpr std::string_view kKeypadCharacters = "0123456789*+,-./\r=";

// Bracketed paste: "ESC [200~" before the pasted text, "ESC [201~" after it.
constexpr int kPasteStartNumber = 200;
constexpr int kPasteEndNumber = 201;

constexpr int kParameterLimit = 10000;  // larger numbers name no key; the cap avoids overflow

int ModifierColumn(int modifiers) {
  if (modifiers & kCtrl) return 2;
  if (modifiers & (kAlt | kMeta)) return 3;
  if (modifiers & kShift) return 1;
  return 0;
}

// xterm sends modifiers as "1 + bits"; 0 and 1 mean none.
int ModifiersFromParameter(int parameter) { return parameter > 1 ? parameter - 1 : 0; }

// Keys are never pasted: sequences inside a paste name no key.
void AppendKey(std::deque<KeyCode>& codes, Key key, int modifiers) {
  for (const KeyCodes& k : kKeyCodes) {
    if (k.key != key) continue;
    const uint16_t code = k.codes[ModifierColumn(modifiers)];
    if (code & kExtended) {
      codes.push_back({kExtendedKey, false});
      codes.push_back({static_cast<uint8_t>(code & 0xFF), false});
    } else {
      codes.push_back({static_cast<uint8_t>(code), false});
    }
    return;
  }
}

}  // namespace

KeyCode KeyDecoder::PopCode() {
  const KeyCode code = codes_.front();
  codes_.pop_front();
  return code;
}

TerminalCommand KeyDecoder::PopCommand() {
  const TerminalCommand command = commands_.front();
  commands_.pop_front();
  return command;
}

std::optional<TerminalCommand> KeyDecoder::CommandOf(uint8_t byte) const {
  if (control_bytes_ != ControlBytes::kCommands || pasting_) return std::nullopt;
  switch (byte) {
    case 3: return TerminalCommand::kInterrupt;
    case 28: return TerminalCommand::kQuit;
    case 26: return TerminalCommand::kSuspend;
    default: return std::nullopt;
  }
}

// Inside a paste no lone Escape waits to become a key, so a sequence there (the end marker cut
// across two writes) is given as long as the paste itself.
std::optional<int64_t> KeyDecoder::Deadline() const {
  if (pasting_) return last_byte_ms_ + kPasteGapMs;
  if (state_ == State::kEscape || state_ == State::kSequence) {
    return last_byte_ms_ + kEscapeDelayMs;
  }
  return std::nullopt;
}

void KeyDecoder::Expire(int64_t now_ms) {
  const std::optional<int64_t> deadline = Deadline();
  if (!deadline || now_ms < *deadline) return;
  SettleWaiting();
}

void KeyDecoder::EndOfInput() { SettleWaiting(); }

// A lone Escape is the key, outside a paste; a sequence or character cut short is dropped, never
// typed.
void KeyDecoder::SettleWaiting() {
  if (state_ == State::kEscape && !pasting_) Emit(kEscape);
  state_ = State::kGround;
  pasting_ = false;
}

void KeyDecoder::Feed(uint8_t byte, int64_t now_ms) {
  Expire(now_ms);
  last_byte_ms_ = now_ms;
  switch (state_) {
    case State::kGround:
      FeedGround(byte);
      break;
    case State::kEscape:
      FeedEscape(byte);
      break;
    case State::kSequence:
      FeedSequence(byte);
      break;
    case State::kUtf8:
      FeedUtf8(byte);
      break;
  }
}

void KeyDecoder::FeedGround(uint8_t byte) {
  if (byte < 0x80) {
    if (byte == kEscape) {
      state_ = State::kEscape;
    } else if (const std::optional<TerminalCommand> command = CommandOf(byte)) {
      commands_.push_back(*command);
    } else {
      EmitCharacter(byte);
    }
    return;
  }
  // A UTF-8 lead byte and the range its first continuation byte must lie in, which rules out
  // overlong forms, surrogates and code points above U+10FFFF. Other bytes start nothing.
  struct Lead {
    uint8_t first, last, continuations, next_low, next_high, value_mask;
  };
  static constexpr Lead kLeads[] = {
      {0xC2, 0xDF, 1, 0x80, 0xBF, 0x1F}, {0xE0, 0xE0, 2, 0xA0, 0xBF, 0x0F},
      {0xE1, 0xEC, 2, 0x80, 0xBF, 0x0F}, {0xED, 0xED, 2, 0x80, 0x9F, 0x0F},
      {0xEE, 0xEF, 2, 0x80, 0xBF, 0x0F}, {0xF0, 0xF0, 3, 0x90, 0xBF, 0x07},
      {0xF1, 0xF3, 3, 0x80, 0xBF, 0x07}, {0xF4, 0xF4, 3, 0x80, 0x8F, 0x07},
  };
  for (const Lead& lead : kLeads) {
    if (byte >= lead.first && byte <= lead.last) {
      code_point_ = byte & lead.value_mask;
      continuation_left_ = lead.continuations;
      next_low_ = lead.next_low;
      next_high_ = lead.next_high;
      state_ = State::kUtf8;
      return;
    }
  }
}

void KeyDecoder::FeedUtf8(uint8_t byte) {
  if (byte < next_low_ || byte > next_high_) {
    // The character is broken: what was read of it is dropped, and the byte starts afresh.
    state_ = State::kGround;
    FeedGround(byte);
    return;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  next_low_ = 0x80;
  next_high_ = 0xBF;
  if (--continuation_left_ > 0) return;
  state_ = State::kGround;
  // Only letters and signs are typed this way: a glyph that stands for a control code (an arrow
  // is 0x1B, a note 0x0D) would otherwise act as Escape or Enter.
  const int byte437 = UnicodeToCp437(code_point_);
  if (byte437 >= 0x80) Emit(static_cast<uint8_t>(byte437));
}

void KeyDecoder::FeedEscape(uint8_t byte) {
  if (byte == '[' || byte == 'O') {
    StartSequence(static_cast<char>(byte));
    return;
  }
  // Escape and then whatever key follows (Alt+a arrives as "ESC a"); in a paste the Escape is
  // dropped and what follows is text.
  if (!pasting_) Emit(kEscape);
  state_ = State::kGround;
  FeedGround(byte);
}

void KeyDecoder::StartSequence(char introducer) {
  state_ = State::kSequence;
  introducer_ = introducer;
  parameters_.fill(0);
  parameter_count_ = 0;
  unknown_ = false;
}

void KeyDecoder::FeedSequence(uint8_t byte) {
  const bool fresh = parameter_count_ == 0 && !unknown_;
  if (byte == '[' && introducer_ == '[' && fresh) {
    introducer_ = 'L';
    return;
  }
  if (introducer_ == 'L') {
    if (byte >= 0x40 && byte <= 0x7E) {
      FinishSequence(byte);
    } else {
      state_ = State::kGround;
      FeedGround(byte);
    }
    return;
  }
  if (byte >= '0' && byte <= '9') {
    if (parameter_count_ == 0) parameter_count_ = 1;
    int& p = parameters_[parameter_count_ - 1];
    p = std::min(p * 10 + (byte - '0'), kParameterLimit);
  } else if (byte == ';' || byte == ':') {
    if (parameter_count_ == 0) parameter_count_ = 1;
    if (parameter_count_ == kMaxParameters) {
      unknown_ = true;
    } else {
      ++parameter_count_;
    }
  } else if (byte == '$' && introducer_ == '[') {
    FinishSequence(byte);  // rxvt's Shift mark ends the sequence although it is no final byte
  } else if (byte >= 0x20 && byte <= 0x3F) {
    unknown_ = true;  // private markers and intermediates: reports and mouse, not keys
  } else if (byte >= 0x40 && byte <= 0x7E) {
    FinishSequence(byte);
  } else {
    // A control or non-ASCII byte cannot be part of a sequence: it was cut short, and the byte
    // (often the Escape of the next key) starts afresh.
    state_ = State::kGround;
    FeedGround(byte);
  }
}

bool KeyDecoder::IsNumberedSequence(uint8_t final_byte, int number) const {
  return introducer_ == '[' && final_byte == '~' && parameter_count_ == 1 &&
         parameters_[0] == number;
}

// Inside a paste only its end marker counts; every other sequence is dropped, never a key.
void KeyDecoder::FinishSequence(uint8_t final_byte) {
  state_ = State::kGround;
  if (unknown_) return;
  if (pasting_) {
    if (IsNumberedSequence(final_byte, kPasteEndNumber)) pasting_ = false;
    return;
  }
  if (IsNumberedSequence(final_byte, kPasteStartNumber)) {
    pasting_ = true;
    return;
  }
  const size_t numbered_final = kNumberedFinals.find(static_cast<char>(final_byte));
  if (introducer_ == '[' && numbered_final != std::string_view::npos) {
    if (parameter_count_ == 0) return;
    for (const NumberedSequence& s : kNumberedSequences) {
      if (s.number != parameters_[0]) continue;
      const int modifiers = s.modifiers | kNumberedFinalModifiers[numbered_final] |
                            (parameter_count_ >= 2 ? ModifiersFromParameter(parameters_[1]) : 0);
      AppendKey(codes_, s.key, modifiers);
      return;
    }
    return;
  }
  if (introducer_ == 'O') {
    const size_t keypad = kKeypadFinals.find(static_cast<char>(final_byte));
    if (keypad != std::string_view::npos) {
      Emit(static_cast<uint8_t>(kKeypadCharacters[keypad]));
      return;
    }
  }
  for (const LetterSequence& s : kLetterSequences) {
    if (s.introducer != introducer_ || s.final_byte != final_byte) continue;
    // "ESC [ 1 ; 5 D" and the older "ESC [ 5 D" carry the same modifier.
    int parameter = 0;
    if (parameter_count_ >= 2) {
      parameter = parameters_[1];
    } else if (parameter_count_ == 1) {
      parameter = parameters_[0];
    }
    AppendKey(codes_, s.key, s.modifiers | ModifiersFromParameter(parameter));
    return;
  }
}

void KeyDecoder::EmitCharacter(uint8_t byte) {
  switch (byte) {
    case kExtendedKey:
      return;  // a lone 0 would make the next code read as a scan code
    case 10:
      Emit(13);  // Enter arrives as LF where the terminal maps CR to LF
      return;
    case 0x7F:
      Emit(8);  // Backspace
      return;
    default:
      Emit(byte);
  }
}

void KeyDecoder::Emit(uint8_t code) { codes_.push_back({code, pasting_}); }

}  // namespace zorva
