#include "frontend/terminal/cell_style.h"

namespace paginex {
namespace {

constexpr uint8_t kBrightBit = 0x08;
constexpr uint8_t kBlinkBit = 0x80;
constexpr int kBrightOffset = 8;  // terminal colours 8 to 15 are the bright ones

// The PC's colour order (blue, green, red in bits 0 to 2) against the
// terminal's (red, green, blue in bits 0 to 2: black, red, green, yellow,
// blue, magenta, cyan, white); 6 is brown on the PC and yellow's dark half
// on the terminal.
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

CellStyle ColourStyle(uint8_t attribute, ColourDepth depth) {
  const bool bright = (attribute & kBrightBit) != 0;
  CellStyle style;
  style.foreground = kTerminalColour[attribute & 0x07];
  if (bright && depth == ColourDepth::kSixteenColours) style.foreground += kBrightOffset;
  style.bold = bright && depth == ColourDepth::kEightColours;
  style.background = kTerminalColour[(attribute >> 4) & 0x07];
  style.blink = (attribute & kBlinkBit) != 0;
  return style;
}

CellStyle MonochromeStyle(uint8_t attribute) {
  const int foreground = attribute & 0x07;
  const int background = (attribute >> 4) & 0x07;
  CellStyle style;
  if (foreground == 0 && background == 0) {
    style.invisible = true;
    return style;
  }
  style.blink = (attribute & kBlinkBit) != 0;
  if (foreground == 0 && background == 7) {
    style.reverse = true;
    return style;
  }
  style.underline = foreground == 1;
  style.bold = (attribute & kBrightBit) != 0;
  return style;
}

}  // namespace

ColourDepth DepthFor(int colours, const char* no_color) {
  if (no_color != nullptr && no_color[0] != '\0') return ColourDepth::kMonochrome;
  if (colours >= 16) return ColourDepth::kSixteenColours;
  if (colours >= 8) return ColourDepth::kEightColours;
  return ColourDepth::kMonochrome;
}

CellStyle StyleForAttribute(uint8_t attribute, ColourDepth depth) {
  if (depth == ColourDepth::kMonochrome) return MonochromeStyle(attribute);
  return ColourStyle(attribute, depth);
}

}  // namespace paginex
