// One way of telling the user that a file could not be read or written, in Italian, naming the
// file and the cause; every operation that meets a failing file uses it.
#pragma once

#include <string>
#include <string_view>

namespace zorva {

// A cause of the program's own, beside errno's and kNotAFile: the name starts with a dot, which
// on Linux hides a file, and the selection passes such files over.
inline constexpr int kHiddenName = -2;

// The cause of an errno-style code in a few Italian words ("disco pieno").
std::string ErrorCause(int error);

// Writes, on a line of its own in light red: "!!! ERRORE !!! <what> \"<name>\": <cause>." and
// then `outcome` (e.g. "Il file resta com'era.") in white; the error log gets the same line.
void ReportFileError(std::string_view what, std::string_view name, int error,
                     std::string_view outcome = {});

}  // namespace zorva
