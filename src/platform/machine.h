// The DOS machine the rest of the program is written against: screen, keyboard, clock, speaker
// and program parameters. The real services drive a terminal and the sound device; the test ones
// are scripted, in memory and instant. Nothing outside platform/ touches a terminal, a file
// descriptor, the clock or the sound device directly.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/key_code.h"
#include "platform/screen.h"

namespace zorva {

// Thrown to end the program from wherever it stands (the usage screen, a missing file, the end
// of piped input, a termination signal). Unwinding runs the clean-up of open operations.
struct ProgramEnd {
  int exit_code;
};

// The keyboard gives DOS key codes: an ordinary key is its character; an extended key is 0 and,
// on the next read, its scan code. Characters of a paste come marked as pasted.
class KeySource {
 public:
  virtual ~KeySource() = default;
  virtual KeyCode ReadCode() = 0;   // waits for a key; throws ProgramEnd when input has ended
  virtual bool KeyWaiting() = 0;    // true when a code can be read without waiting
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
  // Leaves the terminal as the user had it, the final screen still visible.
  virtual void Finish(Screen& screen) = 0;
  // True while the display shows something else in place of the screen (a notice that the
  // terminal is too small for it); the user then cannot see what a key would act on.
  virtual bool ScreenHidden() const { return false; }
};

struct Machine {
  Screen screen;
  KeySource* keys = nullptr;
  Clock* clock = nullptr;
  Speaker* speaker = nullptr;
  Presenter* presenter = nullptr;
  // Parameter 0 is the real path of the running program; then the command-line words.
  std::vector<std::string> parameters;
};

// The one machine of the run.
Machine& TheMachine();

// Shows what the screen holds now; a no-op without a presenter.
void PresentScreen();
// True while the presenter shows something else in place of the screen; false without one.
bool ScreenHidden();

// ---- Test services: scripted keys, an instant clock, a silent speaker that records tones. ----

// Scripted keys are typed when the program asks for them, so none counts as waiting; keys pushed
// with PushTypedAhead stand in the keyboard buffer already (and a pause discards them).
class ScriptedKeys : public KeySource {
 public:
  // Bytes as the program reads them: characters, and 0 followed by a scan code for extended keys.
  void Push(std::string_view codes) { Append(codes, false); }
  // Characters of a paste, as the keyboard delivers them.
  void PushPasted(std::string_view codes) { Append(codes, true); }
  // Only before any Push: these codes are read first.
  void PushTypedAhead(std::string_view codes) {
    Push(codes);
    typed_ahead_ += codes.size();
  }
  void PushExtended(uint8_t scan) {
    codes_.push_back({0, false});
    codes_.push_back({scan, false});
  }
  KeyCode ReadCode() override;
  bool KeyWaiting() override { return typed_ahead_ > 0; }
  size_t Remaining() const { return codes_.size(); }

 private:
  void Append(std::string_view codes, bool pasted) {
    for (char c : codes) codes_.push_back({static_cast<uint8_t>(c), pasted});
  }

  std::deque<KeyCode> codes_;
  size_t typed_ahead_ = 0;
};

// Time stands still except when the program sleeps; Now() may also advance by a step per reading.
class InstantClock : public Clock {
 public:
  TimeOfDay Now() override;
  void SleepMs(int milliseconds) override { now_centis_ += (milliseconds + 9) / 10; }
  void Set(int hours, int minutes, int seconds, int hundredths) {
    now_centis_ = ((hours * 60 + minutes) * 60 + seconds) * 100LL + hundredths;
  }
  void SetStepPerReading(int hundredths) { step_ = hundredths; }
  long long slept_centis() const { return now_centis_; }

 private:
  long long now_centis_ = 0;
  int step_ = 0;
};

class RecordingSpeaker : public Speaker {
 public:
  void StartTone(int hertz) override { tones.push_back(hertz); }
  void StopTone() override {}
  std::vector<int> tones;
};

// Installs the test services on TheMachine() with a fresh screen; tests keep the objects.
struct TestMachine {
  ScriptedKeys keys;
  InstantClock clock;
  RecordingSpeaker speaker;
  TestMachine();
  ~TestMachine();
};

}  // namespace zorva
