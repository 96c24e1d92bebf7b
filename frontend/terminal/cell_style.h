// How a cell's PC text attribute shows on the terminal.
#pragma once

#include <cstdint>

namespace paginex {

// What the terminal can show, which decides the video mode the viewer finds:
// colour terminals show the colour adapter's mode 3, the others the
// monochrome adapter's mode 7.
enum class ColourDepth : uint8_t { kMonochrome, kEightColours, kSixteenColours };

// `colours` is the terminal's number of colours (0 without colour);
// `no_color` the NO_COLOR variable, which asks for no colour when it is set
// and not empty.
ColourDepth DepthFor(int colours, const char* no_color);

struct CellStyle {
  int foreground = -1;  // a terminal colour number (0 to 7, +8 for bright), -1 none
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  bool invisible = false;  // the cell shows blank, whatever its character

  bool operator==(const CellStyle&) const = default;
};

// The attribute byte: foreground in the low nibble (bit 3 bright), background
// in bits 4 to 6, blink in bit 7. In colour both colours are exact with 16
// colours; with 8, a bright foreground is the colour in bold. In monochrome
// the attribute reads as the monochrome adapter reads it: black on black
// (00h, 08h, 80h, 88h) is not shown, black on light grey (70h) is reverse
// video, foreground 1 is underlined, bit 3 is bold.
CellStyle StyleForAttribute(uint8_t attribute, ColourDepth depth);

}  // namespace paginex
