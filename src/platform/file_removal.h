// Removing a file the program no longer needs.
#pragma once

#include <string_view>

namespace zorva {

bool RemoveFile(std::string_view name);
// Removes a file whose data the program no longer needs without waiting for the space to be
// freed: the name is gone when it returns.
void RemoveFileUnwaited(std::string_view name);

}  // namespace zorva
