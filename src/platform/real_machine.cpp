/*
 * Runs the program on the real devices and turns its end into an exit code. The arguments are
 * looked at first, and an answer to them is written out before signal handlers or devices are set
 * up. Otherwise standard input decides: a terminal gets a live session, anything else is read as a
 * script. Both runs hang objects from their own stack on the shared machine, so its pointers are
 * cleared at the end.
 */
#include "platform/real_machine.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/alsa_speaker.h"
#include "platform/descriptor_keys.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/real_clock.h"
#include "platform/screen_text.h"
#include "platform/signals.h"
#include "platform/standard_error_log.h"
#include "platform/terminal_device.h"
#include "platform/terminal_session.h"

namespace zorva {
namespace {

constexpr std::string_view kInputEndedMessage = "zorva: fine dell'input, programma terminato\n";
constexpr std::string_view kScreenNotWritten =
    "zorva: impossibile scrivere lo schermo sull'uscita standard\n";

// Parameter 0 is where the running executable really is, whatever name started it.
std::vector<std::string> ProgramParameters(int argc, char** argv) {
  std::vector<std::string> parameters;
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the length comes from n; a failed or empty read falls
  // back to argv[0], or to a fixed name when argc is 0.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    parameters.emplace_back(path, static_cast<size_t>(n));
  } else {
    parameters.emplace_back(argc > 0 ? argv[0] : "zorva");
  }
  for (int i = 1; i < argc; ++i) parameters.emplace_back(argv[i]);
  return parameters;
}

// A ProgramEnd thrown anywhere below becomes the exit code just as a plain return does; other
// exceptions pass through.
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
    m.errors = nullptr;
  }
};

int RunInTerminal(int (*program)(), ScreenBuffer buffer) {
  // Asked before the session and the keys exist, so a refusal has nothing to undo.
  if (const std::string refusal = WhyNoScreen(isatty(STDOUT_FILENO), getenv("TERM")); !refusal.empty()) {
    WriteAll(STDERR_FILENO, refusal);
    return kExitNoScreen;
  }
  Machine& m = TheMachine();
  TerminalSession session(STDIN_FILENO, STDOUT_FILENO, buffer);
  DescriptorKeys keys(STDIN_FILENO, DescriptorKeys::Kind::kTerminal);
  RealClock clock;
  m.keys = &keys;
  m.clock = &clock;
  m.presenter = &session;
  // Standard error on the terminal would write over the screen, which shows the errors already.
  StandardErrorLog errors;
  if (!SameTerminal(STDERR_FILENO, STDOUT_FILENO)) m.errors = &errors;
  int exit_code = 0;
  try {
    exit_code = RunUntilEnd(program);
  } catch (...) {
    // Any exception but ProgramEnd lands here: the display is given back before it travels on.
    session.Finish(m.screen);
    throw;
  }
  session.Finish(m.screen);
  return exit_code;
}

int RunFromScript(int (*program)()) {
  Machine& m = TheMachine();
  DescriptorKeys keys(STDIN_FILENO, DescriptorKeys::Kind::kScript);
  ScriptClock clock;
  m.keys = &keys;
  m.clock = &clock;
  // Without a presenter PresentScreen does nothing; the screen goes out once, as text, after the
  // run.
  m.presenter = nullptr;
  StandardErrorLog errors;
  m.errors = &errors;
  const int exit_code = RunUntilEnd(program);
  if (!WriteAll(STDOUT_FILENO, ScreenAsText(m.screen))) WriteAll(STDERR_FILENO, kScreenNotWritten);
  // Exit code 3 alone does not prove that the input ended, so the keys are asked too.
  if (exit_code == kExitKeysRanOut && keys.InputEnded()) WriteAll(STDERR_FILENO, kInputEndedMessage);
  return exit_code;
}

}  // namespace

int RunOnRealMachine(int argc, char** argv, ProgramEntry entry) {
  // With argc 3 the range holds argv[1] and argv[2]; with argc 0 min gives 0 and it is empty.
  const Opening opening = entry.open(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  if (opening.kind == Opening::Kind::kAnswer) {
    WriteAll(STDOUT_FILENO, opening.out);
    WriteAll(STDERR_FILENO, opening.err);
    return opening.exit_code;
  }
  InstallSignalHandlers();
  Machine& m = TheMachine();
  m.parameters = ProgramParameters(argc, argv);
  m.screen = Screen();
  AlsaSpeaker speaker;
  m.speaker = &speaker;
  // Declared after the speaker, so destroyed before it, on an exception too.
  ServicesDetached detached;
  if (!isatty(STDIN_FILENO)) return RunFromScript(entry.run);
  const bool in_place = opening.kind == Opening::Kind::kInPlace;
  return RunInTerminal(entry.run, in_place ? ScreenBuffer::kNormal : ScreenBuffer::kAlternate);
}

}  // namespace zorva
