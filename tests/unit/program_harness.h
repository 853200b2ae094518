// Runs the whole program in-process: scripted keys, an instant clock, a silent speaker and the
// in-memory screen, on real files in a scratch directory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "control/start.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/machine.h"
#include "platform/testing/test_machine.h"
#include "screen_text.h"
#include "temp_dir.h"

namespace zorva::testing {

// The build directory, where the companion files lie as they are installed beside the program:
// the directory to run the program from when a test needs them.
inline std::string BuildDirectory() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
}

class ProgramHarness {
 public:
  // Parameters as typed after the program name; the program believes it lives in `program_dir`.
  int Run(std::vector<std::string> parameters, std::string_view keys,
          const std::string& program_dir = "/usr/lib/zorva/") {
    machine_.keys.Push(keys);
    parameters.insert(parameters.begin(), program_dir + "zorva");
    TheMachine().parameters = parameters;
    try {
      return RunProgram();
    } catch (const ProgramEnd& end) {
      return end.exit_code;
    }
  }
  ScriptedKeys& keys() { return machine_.keys; }
  InstantClock& clock() { return machine_.clock; }
  RecordingSpeaker& speaker() { return machine_.speaker; }
  // The error messages given to the error log, in order.
  const std::vector<std::string>& errors() const { return machine_.errors.lines; }
  const Screen& screen() const { return TheMachine().screen; }

  // The text of a screen row (1-25) with trailing blanks trimmed.
  std::string Row(int row) const { return ScreenRow(row); }
  // Every row, joined by newlines, for messages and searches.
  std::string AllRows() const { return ScreenRows(); }

 private:
  TestMachine machine_;
};

}  // namespace zorva::testing
