// The test machine: scripted keys, an instant clock, a silent speaker that records tones, and the
// in-memory screen, for the tests, the fuzz targets and the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_names.h"
#include "platform/machine.h"

namespace zorva {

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
    codes_.push_back({kExtendedKey, false});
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

class RecordingErrorLog : public ErrorLog {
 public:
  void Line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

// Installs the test services on TheMachine() with a fresh screen; tests keep the objects.
struct TestMachine {
  ScriptedKeys keys;
  InstantClock clock;
  RecordingSpeaker speaker;
  RecordingErrorLog errors;
  TestMachine();
  ~TestMachine();

  // How many keys `work` reads when each key it asks for is a blank: the warnings that wait for
  // one, counted. The keys are empty again afterwards.
  size_t BlanksTakenBy(const std::function<void()>& work) {
    keys.Push(std::string(100000, ' '));
    const size_t before = keys.Remaining();
    work();
    const size_t taken = before - keys.Remaining();
    keys = ScriptedKeys();
    return taken;
  }
};

}  // namespace zorva
