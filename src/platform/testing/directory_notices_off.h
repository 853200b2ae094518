// For tests: from now on every reader of a directory does without the system's notices of its
// changes, as on a system that gives none (true), or takes them where it starts anew (false).
// Defined with the notices (directory_notices.cpp); only tests call it.
#pragma once

namespace zorva {

void SetDirectoryNoticesOff(bool off);

}  // namespace zorva
