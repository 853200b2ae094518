/*
 * Routes an output name to the screen, a device or a file, tested in that order; the screen or
 * device sink is attached only once it exists.
 */
#include "platform/output_destination.h"

#include <cerrno>
#include <memory>

#include "platform/byte_sinks.h"
#include "platform/devices.h"

namespace zorva {

int OpenOutput(TextWriter& writer, std::string_view name, bool append) {
  if (name.empty()) {
    writer.Attach(std::make_unique<ScreenSink>());
    return 0;
  }
  if (IsDeviceName(name)) {
    int error = 0;
    auto sink = OpenDevice(name, error);
    // A failure without a cause still returns nonzero, since 0 means success.
    if (!sink) return error ? error : ENODEV;
    writer.Attach(std::move(sink));
    return 0;
  }
  const bool opened = append ? writer.Append(name) : writer.Create(name);
  return opened ? 0 : (writer.Error() ? writer.Error() : EIO);
}

}  // namespace zorva
