// The field every file name is asked in.
#pragma once

#include <string>

namespace zorva {

// Edits a file name in a free-text field from the cursor to the edge of the screen, proposing
// `name` unless start_empty: the field shows the name by its characters, and `name` becomes the
// name the answer stands for (see NameFromTyped).
void EditName(std::string& name, bool start_empty, int capacity);

}  // namespace zorva
