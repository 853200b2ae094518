#include "platform/devices.h"

#include <cerrno>

namespace zorva {

// Placeholder until the device layer lands: every device refuses.
std::unique_ptr<ByteSink> OpenDevice(std::string_view, int& error) {
  error = ENODEV;
  return nullptr;
}

}  // namespace zorva
