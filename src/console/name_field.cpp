/*
 * Edits a file name in its on-screen form, then turns the typed text back into a name with the
 * proposed one at hand.
 */
#include "console/name_field.h"

#include "console/keyboard.h"
#include "platform/file_names.h"

namespace zorva {

void EditName(std::string& name, bool start_empty, int capacity) {
  const std::string proposed = start_empty ? std::string() : name;
  std::string field = NameForScreen(proposed);
  LineEditor(field, start_empty, EditableChars, capacity, WidthToEdge(), 0, 0);
  name = NameFromTyped(field, proposed);
}

}  // namespace zorva
