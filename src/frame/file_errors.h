// One way of telling the user that a file could not be read or written, in Italian, naming the
// file and the cause; every operation that meets a failing file uses it.
#pragma once

#include <string>
#include <string_view>

namespace zorva {

// The cause of an errno-style code in a few Italian words ("disco pieno").
std::string ErrorCause(int error);

// Writes, on a line of its own in light red: "!!! ERRORE !!! <what> \"<name>\": <cause>." and
// then `outcome` (e.g. "Il file resta com'era.") in white; the error log gets the same line.
void ReportFileError(std::string_view what, std::string_view name, int error,
                     std::string_view outcome = {});

}  // namespace zorva
