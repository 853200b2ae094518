#include "platform/standard_error_log.h"

#include <unistd.h>

#include "platform/cp437.h"
#include "platform/terminal_device.h"

namespace zorva {

std::string ErrorLogLine(std::string_view text) {
  std::string line = "zorva: ";
  // Glyphs for control bytes too, as the screen shows them: a name holding a line feed stays on
  // its line.
  for (const char c : text) AppendGlyphUtf8(line, static_cast<uint8_t>(c));
  return line + "\n";
}

void StandardErrorLog::Line(std::string_view text) { WriteAll(STDERR_FILENO, ErrorLogLine(text)); }

}  // namespace zorva
