// Names on disk for the names the program is given the DOS way: '\\' and '/' both separate
// directories, and an existing file is found whatever the case of its name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorva {

// The path on disk for a DOS-style name: each existing component is matched case-insensitively;
// a missing last component keeps the case given, so a new file never sits beside another that
// differs from it only in case.
std::string HostPath(std::string_view name);

// Two names that lead to the same file on disk (after HostPath; false when either is missing).
bool SameFile(std::string_view a, std::string_view b);

// The absolute path of the file a name leads to, through every symbolic link; the name as
// HostPath gives it when it cannot be resolved (a missing file).
std::string RealPath(std::string_view name);

// The names in a directory ("" for the current one), "." and ".." left out.
std::vector<std::string> ListDirectory(std::string_view directory);

}  // namespace zorva
