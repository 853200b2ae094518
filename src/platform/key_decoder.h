// Turns the bytes a terminal sends into DOS key codes: an ordinary key is its code page 437 byte,
// an extended key is 0 followed by its PC scan code. Every variant of the cursor, editing and
// function keys that xterm, VTE, rxvt, tmux, screen and the Linux console send is known; UTF-8
// characters become their code page 437 bytes.
//
// A paste arrives between the terminal's markers "ESC [200~" and "ESC [201~" (bracketed paste):
// its characters come out marked pasted, decoded as typed characters are; Escapes and escape
// sequences inside it are dropped, so that a paste never gives a key.
//
// From a terminal in raw mode, which turns no byte into a signal, Ctrl+C, Ctrl+\ and Ctrl+Z can
// come out as the commands a terminal gives them (interrupt, quit, suspend) instead of keys; a
// paste holds no command, its bytes are text.
//
// The decoder is pure: it is fed bytes together with the time they arrived and never reads a
// clock or a descriptor, so the Escape delay is exact and testable.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/key_code.h"

namespace zorva {

// What the terminal's Ctrl+C, Ctrl+\ and Ctrl+Z ask of the program.
enum class TerminalCommand : uint8_t { kInterrupt, kQuit, kSuspend };

class KeyDecoder {
 public:
  // What the bytes of Ctrl+C (3), Ctrl+\ (28) and Ctrl+Z (26) are.
  enum class ControlBytes { kKeys, kCommands };

  explicit KeyDecoder(ControlBytes control_bytes = ControlBytes::kKeys) : control_bytes_(control_bytes) {}

  // An Escape byte followed by no further byte for this long is the Escape key. Terminals send a
  // whole sequence in one write, so its bytes arrive well within this; a person cannot type a
  // second key this fast.
  static constexpr int64_t kEscapeDelayMs = 25;
  // A terminal writes a paste in one burst, a long one in pieces close together. A paste that
  // went this long without a byte has lost its end marker: it ends, and what follows is typed.
  static constexpr int64_t kPasteGapMs = 500;

  // Takes one byte that arrived at `now_ms` (milliseconds of a clock that never goes back).
  void Feed(uint8_t byte, int64_t now_ms);
  // Settles what waits on time once its deadline has passed: a lone Escape becomes the Escape
  // key, an unfinished sequence is dropped, a paste without its end marker ends.
  void Expire(int64_t now_ms);
  // No byte will come any more: a pending Escape is the Escape key, anything else unfinished is
  // dropped, an unfinished paste ends.
  void EndOfInput();
  // When Expire should be called if no byte comes first; nothing when no byte waits on time.
  std::optional<int64_t> Deadline() const;

  bool HasCode() const { return !codes_.empty(); }
  // The next decoded code; only when HasCode().
  KeyCode PopCode();
  // Commands come out apart from the codes, so that they act at once, before any typed ahead.
  bool HasCommand() const { return !commands_.empty(); }
  // The next command; only when HasCommand().
  TerminalCommand PopCommand();

 private:
  enum class State { kGround, kEscape, kSequence, kUtf8 };

  void FeedGround(uint8_t byte);
  void FeedEscape(uint8_t byte);
  void FeedSequence(uint8_t byte);
  void FeedUtf8(uint8_t byte);
  void StartSequence(char introducer);
  void FinishSequence(uint8_t final_byte);
  bool IsNumberedSequence(uint8_t final_byte, int number) const;
  void SettleWaiting();
  void EmitCharacter(uint8_t byte);
  void Emit(uint8_t code);

  std::optional<TerminalCommand> CommandOf(uint8_t byte) const;

  const ControlBytes control_bytes_;
  std::deque<KeyCode> codes_;
  std::deque<TerminalCommand> commands_;
  State state_ = State::kGround;
  // Inside a paste: orthogonal to `state_`, which goes on reading characters and sequences.
  bool pasting_ = false;
  int64_t last_byte_ms_ = 0;

  // The escape sequence being read: its introducer ('[', 'O', or 'L' for the Linux console's
  // "ESC [ ["), its numeric parameters, and whether it already proved to be no key of ours.
  static constexpr int kMaxParameters = 4;
  char introducer_ = 0;
  std::array<int, kMaxParameters> parameters_{};
  int parameter_count_ = 0;
  bool unknown_ = false;

  // The UTF-8 character being read.
  char32_t code_point_ = 0;
  int continuation_left_ = 0;
  uint8_t next_low_ = 0x80, next_high_ = 0xBF;  // the range the next continuation byte must lie in
};

}  // namespace zorva
