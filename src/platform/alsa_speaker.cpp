#include "platform/alsa_speaker.h"

#include <dlfcn.h>

#include <cstdint>

namespace zorva {
namespace {

// The few entry points of libasound used here, with the values of its constants; declared here
// so that the program builds without the library's headers.
using snd_pcm_t = void;
constexpr int kStreamPlayback = 0;   // SND_PCM_STREAM_PLAYBACK
constexpr int kOpenNonBlocking = 1;  // SND_PCM_NONBLOCK
constexpr int kFormatS16Le = 2;      // SND_PCM_FORMAT_S16_LE
constexpr int kAccessInterleaved = 3;  // SND_PCM_ACCESS_RW_INTERLEAVED
constexpr unsigned kLatencyUs = 200000;  // more than a stretch, so one write takes it whole
constexpr int16_t kAmplitude = 6000;

using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

struct Alsa {
  int (*pcm_open)(snd_pcm_t**, const char*, int, int);
  int (*pcm_set_params)(snd_pcm_t*, int, int, unsigned, unsigned, int, unsigned);
  long (*pcm_writei)(snd_pcm_t*, const void*, unsigned long);
  int (*pcm_prepare)(snd_pcm_t*);
  int (*pcm_start)(snd_pcm_t*);
  int (*pcm_drop)(snd_pcm_t*);
  int (*pcm_close)(snd_pcm_t*);
  int (*lib_error_set_handler)(ErrorHandler);
};

// The library's messages would land in the middle of the screen: a missing device stays silent.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

template <typename F>
bool Resolve(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

// Loaded once; nullptr when the library or one of its entry points is missing.
const Alsa* LoadAlsa() {
  static const Alsa* const alsa = []() -> const Alsa* {
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static Alsa a;
    const bool complete = Resolve(library, "snd_pcm_open", a.pcm_open) &&
                          Resolve(library, "snd_pcm_set_params", a.pcm_set_params) &&
                          Resolve(library, "snd_pcm_writei", a.pcm_writei) &&
                          Resolve(library, "snd_pcm_prepare", a.pcm_prepare) &&
                          Resolve(library, "snd_pcm_start", a.pcm_start) &&
                          Resolve(library, "snd_pcm_drop", a.pcm_drop) &&
                          Resolve(library, "snd_pcm_close", a.pcm_close) &&
                          Resolve(library, "snd_lib_error_set_handler", a.lib_error_set_handler);
    if (!complete) return nullptr;
    a.lib_error_set_handler(IgnoreAlsaMessage);
    return &a;
  }();
  return alsa;
}

}  // namespace

AlsaSpeaker::~AlsaSpeaker() {
  if (!pcm_) return;
  const Alsa* alsa = LoadAlsa();
  alsa->pcm_drop(pcm_);
  alsa->pcm_close(pcm_);
}

bool AlsaSpeaker::Ready() {
  if (tried_) return pcm_ != nullptr;
  tried_ = true;
  const Alsa* alsa = LoadAlsa();
  if (!alsa) return false;
  snd_pcm_t* pcm = nullptr;
  if (alsa->pcm_open(&pcm, "default", kStreamPlayback, kOpenNonBlocking) < 0) return false;
  if (alsa->pcm_set_params(pcm, kFormatS16Le, kAccessInterleaved, 1, kRate, 1, kLatencyUs) < 0) {
    alsa->pcm_close(pcm);
    return false;
  }
  pcm_ = pcm;
  return true;
}

void AlsaSpeaker::StartTone(int hertz) {
  if (!Ready()) return;
  const Alsa* alsa = LoadAlsa();
  alsa->pcm_drop(pcm_);
  if (hertz <= 0 || hertz >= kRate / 2) return;  // no square wave to play at this rate
  wave_.resize(kRate * kStretchMs / 1000);
  // Half periods counted exactly in whole samples: sample i lies in half period 2*i*f/rate.
  for (size_t i = 0; i < wave_.size(); ++i) {
    const bool high = (2 * static_cast<int64_t>(i) * hertz / kRate) % 2 == 0;
    wave_[i] = high ? kAmplitude : static_cast<int16_t>(-kAmplitude);
  }
  if (alsa->pcm_prepare(pcm_) < 0) return;
  alsa->pcm_writei(pcm_, wave_.data(), wave_.size());
  alsa->pcm_start(pcm_);  // the stretch is shorter than the buffer, which would wait to be full
}

void AlsaSpeaker::StopTone() {
  if (pcm_) LoadAlsa()->pcm_drop(pcm_);
}

}  // namespace zorva
