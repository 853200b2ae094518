// The PC speaker as a square wave on the default ALSA device. The sound library is loaded when
// the first tone starts, so the program neither needs it to build nor to run: without the
// library or a device that opens, the speaker is silent.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine.h"

namespace zorva {

class AlsaSpeaker : public Speaker {
 public:
  AlsaSpeaker() = default;
  ~AlsaSpeaker() override;
  AlsaSpeaker(const AlsaSpeaker&) = delete;
  AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

  // Hands the device a stretch of the tone and returns at once; the tone lasts until StopTone
  // (the program's own timer measures it) or until the stretch runs out.
  void StartTone(int hertz) override;
  // Silences the device at once, dropping what it still holds.
  void StopTone() override;

  static constexpr int kRate = 44100;
  static constexpr int kStretchMs = 150;

 private:
  bool Ready();

  void* pcm_ = nullptr;  // the open device, of the library's own type
  bool tried_ = false;
  std::vector<int16_t> wave_;
};

}  // namespace zorva
