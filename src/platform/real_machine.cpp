#include "platform/real_machine.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/alsa_speaker.h"
#include "platform/descriptor_keys.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/raw_terminal.h"
#include "platform/real_clock.h"
#include "platform/screen_text.h"
#include "platform/signals.h"
#include "platform/terminal_device.h"
#include "platform/terminal_presenter.h"

namespace zorva {
namespace {

constexpr std::string_view kInputEndedMessage = "zorva: fine dell'input, programma terminato\n";
constexpr std::string_view kScreenNotWritten =
    "zorva: impossibile scrivere lo schermo sull'uscita standard\n";

// Parameter 0 is where the running executable really is, whatever name started it.
std::vector<std::string> ProgramParameters(int argc, char** argv) {
  std::vector<std::string> parameters;
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    parameters.emplace_back(path, static_cast<size_t>(n));
  } else {
    parameters.emplace_back(argc > 0 ? argv[0] : "zorva");
  }
  for (int i = 1; i < argc; ++i) parameters.emplace_back(argv[i]);
  return parameters;
}

int RunUntilEnd(int (*program)()) {
  try {
    return program();
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  }
}

// Leaves the devices of the run: nothing may reach them once their objects are gone.
struct ServicesDetached {
  ~ServicesDetached() {
    Machine& m = TheMachine();
    m.keys = nullptr;
    m.clock = nullptr;
    m.speaker = nullptr;
    m.presenter = nullptr;
  }
};

int RunInTerminal(int (*program)()) {
  Machine& m = TheMachine();
  const int terminal_output = OpenTerminalOutput();
  RawTerminal raw(STDIN_FILENO, terminal_output);
  TerminalPresenter presenter(ColourModeFor(getenv("COLORTERM"), getenv("TERM")),
                              TerminalPortOn(terminal_output));
  DescriptorKeys keys(STDIN_FILENO, DescriptorKeys::Kind::kTerminal);
  RealClock clock;
  m.keys = &keys;
  m.clock = &clock;
  m.presenter = &presenter;
  int exit_code = 0;
  try {
    exit_code = RunUntilEnd(program);
  } catch (...) {
    presenter.Finish(m.screen);
    raw.Restore();
    throw;
  }
  presenter.Finish(m.screen);
  raw.Restore();
  return exit_code;
}

int RunFromScript(int (*program)()) {
  Machine& m = TheMachine();
  DescriptorKeys keys(STDIN_FILENO, DescriptorKeys::Kind::kScript);
  ScriptClock clock;
  m.keys = &keys;
  m.clock = &clock;
  m.presenter = nullptr;
  const int exit_code = RunUntilEnd(program);
  if (!WriteAll(STDOUT_FILENO, ScreenAsText(m.screen))) WriteAll(STDERR_FILENO, kScreenNotWritten);
  if (exit_code == kExitKeysRanOut && keys.InputEnded()) WriteAll(STDERR_FILENO, kInputEndedMessage);
  return exit_code;
}

}  // namespace

int RunOnRealMachine(int argc, char** argv, int (*program)()) {
  InstallSignalHandlers();
  Machine& m = TheMachine();
  m.parameters = ProgramParameters(argc, argv);
  m.screen = Screen();
  AlsaSpeaker speaker;
  m.speaker = &speaker;
  ServicesDetached detached;
  return isatty(STDIN_FILENO) ? RunInTerminal(program) : RunFromScript(program);
}

}  // namespace zorva
