// What a run leaves beside the files it works on, named so that a later run can tell whose it
// is. Hidden siblings carry the number of the run that made them: ".zorva-PID-XXXXXXXX.new" (a
// new content being written) or ".zorva-PID-XXXXXXXX.old" (an old content parked until it is
// removed).
#pragma once

#include <string>
#include <string_view>

namespace zorva {

enum class SiblingKind { kNewContent, kParkedContent };

// A hidden name of this run's beside `path`: the run's number and a random part, so that two
// calls rarely meet (a caller creates it exclusively and tries again when they do).
std::string UniqueSibling(const std::string& path, SiblingKind kind);

// Removes, in a directory ("" for the current one), the hidden partial contents and parked old
// contents that runs of the program which are no longer alive left behind; the files of a run
// that is still alive are never touched.
void RemoveDeadRunLeftovers(std::string_view directory);

// True when no process of this number is alive (a run that left its number in a name).
bool ProcessIsGone(long pid);

}  // namespace zorva
