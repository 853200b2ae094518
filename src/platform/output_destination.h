// Where a report or printed text goes, as the user names it.
#pragma once

#include <string_view>

#include "platform/text_writer.h"

namespace zorva {

// Opens where a report or printed text goes: "" is the screen, a device name its device (see
// devices.h), anything else a file, created or (with append) extended. Returns 0, or the
// errno-style cause of the failure.
int OpenOutput(TextWriter& writer, std::string_view name, bool append);

}  // namespace zorva
