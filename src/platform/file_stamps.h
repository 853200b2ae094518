// A file's date and time, kept at full precision: what a rewrite or a copy carries over.
#pragma once

#include <ctime>
#include <string_view>

namespace zorva {

struct FileStamp {
  timespec modified{};
  timespec accessed{};
};
bool ReadStamp(std::string_view name, FileStamp& stamp);
// The stamp of a file written now (for a new derived file).
FileStamp StampNow();
bool WriteStamp(std::string_view name, const FileStamp& stamp);

}  // namespace zorva
