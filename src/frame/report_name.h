// Where a report goes: "" the screen, a device name its device, anything else a file; a printed
// text is sent to a name of the same kind. A destination must never be a file the program is
// reading or keeps as a backup.
#pragma once

#include <string>
#include <string_view>

namespace zorva {

extern std::string ReportName;  // capacity 255

// True when writing to `name` would destroy or grow a file in use: the current file, its backup,
// a file of the /Globale run or its backup, or one of the program's work files.
bool NamesFileInUse(std::string_view name);

// The Italian warning for such a name, shown by the callers that refuse it.
void WarnFileInUse(std::string_view name);

void ResetReportName();

}  // namespace zorva
