// Scrambles an arbitrary file with 'R' in character mode and unscrambles the copy with 'T', by
// each method, on real files: the unscrambled copy is the original byte for byte, line ends and
// end marks included, and the scrambled copy is as long.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "analysis/scramble.h"
#include "control/menu.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "control/program_state.h"
#include "control/selection.h"
#include "platform/machine.h"
#include "fuzz_scratch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zorva::fuzz::EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zorva::fuzz::Check;
  FuzzedDataProvider input(data, size);
  zorva::TestMachine machine;
  zorva::ResetProgramState();
  const uint8_t method = static_cast<uint8_t>('1' + input.ConsumeIntegralInRange<int>(0, 3));
  const std::string text = input.ConsumeRemainingBytesAsString();
  zorva::testing::WriteFile("t.txt", text);
  zorva::ScrambleMethod = method;
  zorva::ScrambleMode = 'C';
  zorva::AskSettings = false;
  zorva::CurrentFile = "t.txt";
  zorva::ScrambleFile();
  Check(zorva::testing::ReadFile("t.CRT").size() == text.size());
  zorva::CurrentFile = "t.CRT";
  zorva::UnscrambleFile();
  Check(zorva::testing::ReadFile("t.DCR") == text);
  return 0;
}
