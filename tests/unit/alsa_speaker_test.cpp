// The speaker through the real sound library, into ALSA's file plugin over a null device: the
// WAV file it writes shows what a sound card would have played.
#include "platform/alsa_speaker.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "temp_dir.h"

namespace zorva {
namespace {

bool HaveCommand(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string OutputOf(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
  return output;
}

// The frequency with the most power in the given samples of the file, as sox's spectrum has it.
double PeakFrequency(const std::string& wav, long first_sample, long samples) {
  const std::string spectrum =
      OutputOf("sox '" + wav + "' -n trim " + std::to_string(first_sample) + "s " +
          std::to_string(samples) + "s stat -freq 2>&1");
  double best_frequency = 0, best_power = -1;
  std::istringstream lines(spectrum);
  for (std::string line; std::getline(lines, line);) {
    double frequency = 0, power = 0;
    char extra = 0;
    if (sscanf(line.c_str(), "%lf %lf %c", &frequency, &power, &extra) == 2 && power > best_power) {
      best_power = power;
      best_frequency = frequency;
    }
  }
  return best_frequency;
}

long SampleCount(const std::string& wav) {
  return std::atol(OutputOf("soxi -s '" + wav + "' 2>/dev/null").c_str());
}

TEST(AlsaSpeaker, PlaysTheErrorMelodyAtItsFrequencies) {
  void* library = dlopen("libasound.so.2", RTLD_NOW);
  if (!library) GTEST_SKIP() << "libasound.so.2 is not installed (Debian package libasound2)";
  dlclose(library);
  if (!HaveCommand("sox") || !HaveCommand("soxi")) {
    GTEST_SKIP() << "sox is not installed (Debian package sox)";
  }

  const testing::TempDir scratch;
  const std::filesystem::path dir = scratch.path();
  const std::string wav = (dir / "tones.wav").string();
  const std::string config = (dir / "asound.conf").string();
  std::ofstream(config) << "pcm.!default {\n  type file\n  slave.pcm { type null }\n"
                        << "  file \"" << wav << "\"\n  format \"wav\"\n}\n";
  setenv("ALSA_CONFIG_PATH", config.c_str(), 1);

  const int tones[] = {1500, 1000, 2000, 5000};
  {
    AlsaSpeaker speaker;
    for (int hertz : tones) {
      speaker.StartTone(hertz);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      speaker.StopTone();
    }
  }  // closing the device completes the file
  unsetenv("ALSA_CONFIG_PATH");

  // Each tone handed the device one stretch of equal length; the null device takes it whole.
  const long total = SampleCount(wav);
  ASSERT_EQ(total, 4L * AlsaSpeaker::kRate * AlsaSpeaker::kStretchMs / 1000);
  const long per_tone = total / 4;
  for (int i = 0; i < 4; ++i) {
    const double peak = PeakFrequency(wav, i * per_tone, per_tone);
    EXPECT_NEAR(peak, tones[i], tones[i] * 0.02) << "tone " << i + 1;
  }
}

// The library's complaints about a missing device would be written over the screen.
TEST(AlsaSpeaker, SilentWithoutADevice) {
  const testing::TempDir scratch;
  const std::string& dir = scratch.path();
  std::ofstream(dir + "/asound.conf") << "pcm.!default { type zorva_missing }\n";
  setenv("ALSA_CONFIG_PATH", (dir + "/asound.conf").c_str(), 1);
  const std::string messages = dir + "/stderr";
  const int saved_stderr = dup(2);
  FILE* capture = fopen(messages.c_str(), "w");
  ASSERT_NE(capture, nullptr);
  dup2(fileno(capture), 2);
  {
    AlsaSpeaker speaker;
    speaker.StartTone(1000);
    speaker.StopTone();
    speaker.StartTone(3000);
  }
  dup2(saved_stderr, 2);
  close(saved_stderr);
  fclose(capture);
  unsetenv("ALSA_CONFIG_PATH");
  EXPECT_EQ(std::filesystem::file_size(messages), 0u) << OutputOf("cat '" + messages + "'");
}

}  // namespace
}  // namespace zorva
