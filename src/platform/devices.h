// The DOS devices, named in any case:
//
//   PRN, LPT1-LPT9  the system print spooler (`lp`): one job for each opened device that received
//                   bytes, the code page 437 text converted to UTF-8. Every printer port prints to
//                   the default queue unless its variable names another one.
//   COM1-COM9       the serial ports /dev/ttyS0-/dev/ttyS8, with the speed and framing the system
//                   gave them (stty).
//   NUL             nothing: every byte is accepted and dropped.
//
// The environment variables ZORVA_PRN, ZORVA_LPT1 ... ZORVA_LPT9, ZORVA_COM1 ... ZORVA_COM9 and
// ZORVA_NUL send a device elsewhere. PRN and LPT1 are one port: each uses the other's variable
// when its own is not set. The value is
//
//   |command        run by /bin/sh -c with the raw code page 437 bytes on its standard input
//                   (the user chose the command, so it gets the bytes as a DOS printer would);
//   a path (a '/')  a device, or a file that is created when missing and extended, never
//                   emptied, so that consecutive print runs follow one another in it;
//   a bare name     the print queue of that name, fed like PRN (ZORVA_LPT2=ufficio).
//
// Every device sink is unbuffered: each written piece has reached the device (for the spooler
// and for a command: has been written into its pipe) when Write returns. A device that takes no
// byte for the stall limit (60 s) fails with ETIMEDOUT, and a spooler or command that has not
// finished that long after its input ended is stopped, so that nothing ever waits for ever. A
// spooler or command that exits with a non-zero status makes Close() fail with EIO.
#pragma once

#include <memory>
#include <string_view>

#include "platform/byte_sinks.h"

namespace zorva {

// True when the name is one of the devices "PRN", "LPT1"-"LPT9", "COM1"-"COM9", "NUL" (any case).
bool IsDeviceName(std::string_view name);

// The sink for a device name (any case); nullptr with `error` set when it cannot be opened
// (ENODEV for a name that is no device).
std::unique_ptr<ByteSink> OpenDevice(std::string_view name, int& error);

}  // namespace zorva
