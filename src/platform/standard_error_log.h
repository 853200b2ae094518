// The error log on standard error: "zorva: " and the message, one UTF-8 line each, every byte as
// the glyph the screen shows for it.
#pragma once

#include "platform/machine.h"

namespace zorva {

class StandardErrorLog : public ErrorLog {
 public:
  void Line(std::string_view text) override;
};

// The line StandardErrorLog writes for a message.
std::string ErrorLogLine(std::string_view text);

}  // namespace zorva
