// Code page 437: the glyph of each of the 256 bytes as Unicode (the PC glyphs for 0x01-0x1F and
// 0x7F included) and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zorva {

// What the PC screen shows for the byte (0x00 as a blank).
char32_t Cp437Glyph(uint8_t byte);
void AppendGlyphUtf8(std::string& out, uint8_t byte);

// The byte for a typed or printed character: ASCII as itself, other characters by their glyph;
// -1 when code page 437 lacks it.
int UnicodeToCp437(char32_t code_point);

// Text for a UTF-8 consumer (the print spooler): bytes below 0x80 stay as they are, so line ends,
// tabs and form feeds keep their meaning; the others become their glyphs.
std::string Cp437TextToUtf8(std::string_view text);

}  // namespace zorva
