// The run's work files in the current directory ("$ZORVA$1.TMP" to "$ZORVA$3.TMP"), and what
// dead runs left behind. A run alone in its directory holds the directory's lock and uses the
// plain names; a second run there, while the first is alive, uses names of its own
// ("$ZORVA$1-PID.TMP"), so that neither ever reads or removes the other's work.
#pragma once

#include <string>
#include <string_view>

namespace zorva {

// Takes the work files of this directory for the run and removes what dead runs left in it.
// False when another live run holds the plain names (this run then has names of its own).
bool ClaimWorkFiles();
// Gives the plain names back at the end of the run.
void ReleaseWorkFiles();

// The name of work file 1, 2 or 3 of this run.
const std::string& WorkFile(int number);

// Any run's work file: "$ZORVA$n.TMP" or "$ZORVA$n-PID.TMP", n from 1 to 3, in any case. They are
// never selected as texts nor accepted as a report's name.
bool IsWorkFileName(std::string_view name);

// Removes what dead runs left beside a chosen text (the hidden partial contents of a rewrite),
// once per directory in a run.
void RemoveLeftoversBeside(std::string_view file);

}  // namespace zorva
