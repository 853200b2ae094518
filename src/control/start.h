// The start of the program: console and timer, the program's directory, the banner, the options
// and the usage screen; and the main sequence that runs the files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/real_machine.h"

namespace zorva {

inline constexpr int kVersionMajor = 8;
inline constexpr int kVersionMinor = 1;

// After this word no word is an option that starts with '-' ("zorva -- -nota.txt").
inline constexpr std::string_view kEndOfOptions = "--";
// The shell's spelling of /Dos: every text is DOS text.
inline constexpr std::string_view kDosOption = "--dos";

// The words that start with '-', as Linux programs read them, answered before any screen:
// "--help" prints the usage as text, "--version" the version (each also as an unambiguous
// abbreviation, "--vers"), any other is an error named on standard error. The first such word
// decides; "--" ends them, and a lone "-" is a name. Every other command line runs the program:
// in place when it asks for the usage screen ("?" or "/?"), else on the full screen.
Opening ReadCommandLine(const std::vector<std::string>& words);
// The usage as plain UTF-8 text, for --help.
std::string HelpText();

bool HasParameter(std::string_view option);
void SetProgramDir();
// Writes the usage, which becomes the program's last lines, and ends the program with exit code 0.
[[noreturn]] void ShowUsage();
void StartProgram();

// The whole program on the machine installed: returns the exit code.
int RunProgram();


}  // namespace zorva
