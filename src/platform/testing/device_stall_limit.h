// For tests: how long a device may take no byte, or a spooler go on after its input ended,
// before it counts as failed (60 s unless changed), so that a stuck device is tested in moments.
// Defined with the devices (devices.cpp); only tests call it.
#pragma once

namespace zorva {

// Returns the limit it replaces.
int SetDeviceStallLimit(int milliseconds);

}  // namespace zorva
