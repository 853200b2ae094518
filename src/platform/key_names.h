// The key codes the program tells apart, by name. An ordinary key is its character; an extended
// key is kExtendedKey and, on the next read, its PC scan code.
#pragma once

#include <cstdint>

namespace zorva {

inline constexpr uint8_t kExtendedKey = 0;  // the first code of an extended key
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEscape = 27;

// Scan codes of the extended keys the program uses.
namespace scan {
constexpr uint8_t kF1 = 0x3B, kF10 = 0x44;
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53;
constexpr uint8_t kCtrlLeft = 0x73, kCtrlRight = 0x74, kCtrlPgDn = 0x76, kCtrlPgUp = 0x84;
}  // namespace scan

}  // namespace zorva
