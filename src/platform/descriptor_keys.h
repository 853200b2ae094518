// The keyboard read from a descriptor through the key decoder.
//
// From a terminal, keys typed ahead count as waiting, and the screen is presented before every
// wait; keys typed while the terminal shows the notice that it is too small for the screen are
// dropped, for the user cannot see what they would act on. Ctrl+C, Ctrl+\ and Ctrl+Z typed on
// the terminal ask what the terminal's signals would (SIGINT, SIGQUIT, SIGTSTP): the program
// reads them whatever it waits for, a field included. From a pipe or a file (a script), one
// byte is read at a time, so that the program never takes bytes meant for whatever reads the
// input after it, and nothing counts as typed ahead. The end of a script's input ends the
// program with exit code 3. A script's bytes 3, 28 and 26 are keys it typed, as DOS reads them:
// a script that wants the program interrupted sends it SIGINT.
#pragma once

#include <cstdint>

#include "platform/key_decoder.h"
#include "platform/machine.h"

namespace zorva {

// Milliseconds of the monotonic clock, the time base of the key decoder.
int64_t MonotonicMs();

class DescriptorKeys : public KeySource {
 public:
  enum class Kind { kTerminal, kScript };

  DescriptorKeys(int fd, Kind kind)
      : fd_(fd),
        kind_(kind),
        decoder_(kind == Kind::kTerminal ? KeyDecoder::ControlBytes::kCommands : KeyDecoder::ControlBytes::kKeys) {}

  // Throws ProgramEnd with 128 + the signal once one asked the program to end, and with 3 at the
  // end of a script's input (128 + SIGHUP when a terminal goes away).
  KeyCode ReadCode() override;
  bool KeyWaiting() override;
  void ReadTypedAhead() override;

  // True once every byte of the input has been read and decoded.
  bool InputEnded() const { return ended_ && !decoder_.HasCode(); }

 private:
  void ThrowIfTerminationRequested() const;
  // Waits at most `timeout_ms` (-1: without limit) for input or a signal and decodes what came.
  void Wait(int timeout_ms);
  void ReadAvailable();
  void CarryOutCommands();
  void EndInput();
  bool InputWaiting() const;
  void NoteWhatTheUserTypesAt();

  int fd_;
  Kind kind_;
  KeyDecoder decoder_;
  bool ended_ = false;
  // The input was seen empty while the notice stood in place of the screen, and the notice has
  // stood since: whatever arrives now was typed at the notice.
  bool typing_at_notice_ = false;
};

}  // namespace zorva
