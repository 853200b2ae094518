// For tests: makes writes to files fail after a number of bytes, as a full disk does. Every
// FdSink meets the fault, copies between files included; devices and the screen do not. They
// are defined beside the write path they act on (byte_sinks.cpp); only tests call them.
#pragma once

namespace zorva {

void SetWriteFault(long long fail_after_bytes, int error_code);
void ClearWriteFault();

}  // namespace zorva
