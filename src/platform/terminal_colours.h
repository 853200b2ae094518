// The PC's 16 text colours on a terminal: exact VGA values where the terminal takes any colour,
// the nearest of its 256 otherwise, or its 16 named colours.
#pragma once

#include <cstdint>
#include <string>

namespace zorva {

enum class ColourMode { kTrueColour, k256, k16 };

// The richest mode the terminal declares through COLORTERM and TERM (either may be null).
ColourMode ColourModeFor(const char* colorterm, const char* term);

// Appends the one SGR sequence that sets the whole attribute byte: text colour, background and
// blink, with nothing left over from the attribute before.
void AppendAttributeSgr(std::string& out, uint8_t attribute, ColourMode mode);

}  // namespace zorva
