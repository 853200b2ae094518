// The DOS devices: "PRN" and "LPT1"-"LPT9" reach the system print spooler, "COM1"-"COM9" the
// serial ports, "NUL" nothing. ZORVA_PRN, ZORVA_LPT1, ZORVA_COM1 ... override a device with a
// device path or with "|command".
#pragma once

#include <memory>
#include <string_view>

#include "platform/files.h"

namespace zorva {

// The sink for a device name (any case); nullptr with `error` set when it cannot be opened.
std::unique_ptr<ByteSink> OpenDevice(std::string_view name, int& error);

}  // namespace zorva
