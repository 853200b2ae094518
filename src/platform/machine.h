// The DOS machine the rest of the program is written against: screen, keyboard, clock, speaker
// and program parameters. The real services drive a terminal and the sound device; the test ones
// (testing/test_machine.h) are scripted, in memory and instant. Nothing outside platform/ touches
// a terminal, a file descriptor, the clock or the sound device directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_code.h"
#include "platform/program_end.h"
#include "platform/screen.h"

namespace zorva {

// The keyboard gives DOS key codes: an ordinary key is its character; an extended key is 0 and,
// on the next read, its scan code. Characters of a paste come marked as pasted.
class KeySource {
 public:
  virtual ~KeySource() = default;
  virtual KeyCode ReadCode() = 0;   // waits for a key; throws ProgramEnd when input has ended
  virtual bool KeyWaiting() = 0;    // true when a code can be read without waiting
  // Takes in what was typed so far without waiting, so that the terminal's Ctrl+C and Ctrl+Z act
  // during long work; the keys stay typed ahead.
  virtual void ReadTypedAhead() {}
};

struct TimeOfDay {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay Now() = 0;
  // Sleeps (never spins) for about this many milliseconds.
  virtual void SleepMs(int milliseconds) = 0;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void StartTone(int hertz) = 0;
  virtual void StopTone() = 0;
};

// Draws the screen model on the real display; called before every wait for the user.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual void Present(Screen& screen) = 0;
  // Gives the display back to the user when the program ends.
  virtual void Finish(Screen& screen) = 0;
  // True while the display shows something else in place of the screen (a notice that the
  // terminal is too small for it); the user then cannot see what a key would act on.
  virtual bool ScreenHidden() const { return false; }
};

// Where the error messages the screen shows also go, one line each, as the code page 437 text
// the screen shows without its colours: standard error, when someone who cannot see the screen
// reads it (a script's caller).
class ErrorLog {
 public:
  virtual ~ErrorLog() = default;
  virtual void Line(std::string_view text) = 0;
};

struct Machine {
  Screen screen;
  KeySource* keys = nullptr;
  Clock* clock = nullptr;
  Speaker* speaker = nullptr;
  Presenter* presenter = nullptr;
  ErrorLog* errors = nullptr;
  // Parameter 0 is the real path of the running program; then the command-line words.
  std::vector<std::string> parameters;
};

// The one machine of the run.
Machine& TheMachine();

// Shows what the screen holds now; a no-op without a presenter.
void PresentScreen();
// True while the presenter shows something else in place of the screen; false without one.
bool ScreenHidden();
// True when the screen is shown to a person (a presenter draws it), false for a script's run.
bool ScreenWatched();
// Gives an error message, as the screen shows it, to the error log; a no-op without one.
void LogError(std::string_view text);

}  // namespace zorva
