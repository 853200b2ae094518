// What stands under a name: a regular file, which the program reads and rewrites, a directory,
// or something else, which it leaves alone.
#pragma once

#include <string_view>

namespace zorva {

// An errno-style cause of the program's own: the name stands for neither a regular file nor a
// device (a pipe, a socket), which the program neither reads nor writes, so that it never waits
// for a reader or a writer that may not come.
inline constexpr int kNotAFile = -1;

bool CanOpenReadWrite(std::string_view name);
bool IsRegularFile(std::string_view name);
// A directory stands under the name itself (not through a link).
bool IsDirectory(std::string_view name);
// 0 for a regular file; otherwise the cause (ENOENT, EISDIR, kNotAFile ...).
int RegularFileError(std::string_view name);
// 0 for a regular file the user may write, as the directory search tells writable files (the
// mode bits count too, for root may write any file); otherwise the cause (EACCES when it is
// read-only).
int WritableFileError(std::string_view name);

}  // namespace zorva
