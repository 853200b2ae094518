#include "platform/terminal_colours.h"

#include <array>
#include <string_view>

namespace zorva {
namespace {

struct Rgb {
  int r, g, b;
};

// The VGA palette in the PC's colour order.
constexpr Rgb kVga[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The terminal's own numbering of the eight basic colours (red is 1, blue 4) for the PC's.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

Rgb Xterm256(int index) {
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  const int cube = index - 16;
  return {kLevels[cube / 36], kLevels[cube / 6 % 6], kLevels[cube % 6]};
}

// Only the colour cube and the grey ramp are used: their values are fixed, while the first 16
// entries follow the user's theme.
int Nearest256(const Rgb& c) {
  int best = 16;
  int best_distance = 1 << 30;
  for (int i = 16; i < 256; ++i) {
    const Rgb x = Xterm256(i);
    const int d = (x.r - c.r) * (x.r - c.r) + (x.g - c.g) * (x.g - c.g) + (x.b - c.b) * (x.b - c.b);
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return best;
}

const std::array<int, 16>& NearestOfVga() {
  static const std::array<int, 16> table = [] {
    std::array<int, 16> t{};
    for (int i = 0; i < 16; ++i) t[i] = Nearest256(kVga[i]);
    return t;
  }();
  return table;
}

bool Contains(const char* text, std::string_view part) {
  return text && std::string_view(text).find(part) != std::string_view::npos;
}

void AppendColour(std::string& out, int pc_colour, bool background, ColourMode mode) {
  switch (mode) {
    case ColourMode::kTrueColour: {
      const Rgb& c = kVga[pc_colour];
      out += background ? "48;2;" : "38;2;";
      out += std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
      return;
    }
    case ColourMode::k256:
      out += background ? "48;5;" : "38;5;";
      out += std::to_string(NearestOfVga()[pc_colour]);
      return;
    case ColourMode::k16: {
      // Bright text colours are the 90s; backgrounds have only the eight basic ones.
      const int base = background ? 40 : (pc_colour >= 8 ? 90 : 30);
      out += std::to_string(base + kAnsiOfPc[pc_colour & 7]);
      return;
    }
  }
}

}  // namespace

ColourMode ColourModeFor(const char* colorterm, const char* term) {
  if (Contains(colorterm, "truecolor") || Contains(colorterm, "24bit") ||
      Contains(term, "direct")) {
    return ColourMode::kTrueColour;
  }
  if (Contains(term, "256")) return ColourMode::k256;
  return ColourMode::k16;
}

void AppendAttributeSgr(std::string& out, uint8_t attribute, ColourMode mode) {
  out += "\x1b[0;";
  AppendColour(out, attribute & 0x0F, false, mode);
  out += ';';
  AppendColour(out, (attribute >> 4) & 0x07, true, mode);
  if (attribute & 0x80) out += ";5";
  out += 'm';
}

}  // namespace zorva
