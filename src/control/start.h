// The start of the program: console and timer, the program's directory, the banner, the options
// and the usage screen; and the main sequence that runs the files.
#pragma once

#include <string>
#include <string_view>

namespace zorva {

inline constexpr int kVersionMajor = 8;
inline constexpr int kVersionMinor = 1;

bool HasParameter(std::string_view option);
void SetProgramDir();
[[noreturn]] void ShowUsage();
void StartProgram();

// The whole program on the machine installed: returns the exit code.
int RunProgram();


}  // namespace zorva
