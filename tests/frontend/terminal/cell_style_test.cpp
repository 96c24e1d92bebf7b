#include "frontend/terminal/cell_style.h"

#include <gtest/gtest.h>

namespace paginex {
namespace {

// Terminal colour numbers: 0 black, 1 red, 2 green, 3 yellow (the PC's
// brown), 4 blue, 5 magenta, 6 cyan, 7 white; 8 to 15 the bright ones.
CellStyle Colours(int foreground, int background) {
  CellStyle style;
  style.foreground = foreground;
  style.background = background;
  return style;
}
CellStyle Bold(CellStyle style) { style.bold = true; return style; }
CellStyle Blinking(CellStyle style) { style.blink = true; return style; }
CellStyle Underlined(CellStyle style) { style.underline = true; return style; }
CellStyle Reversed(CellStyle style) { style.reverse = true; return style; }
CellStyle Invisible() { CellStyle style; style.invisible = true; return style; }

struct StyleCase {
  uint8_t attribute;
  ColourDepth depth;
  CellStyle style;
};

TEST(CellStyle, AttributesShowAsTheirColoursOrMonochromeLooks) {
  constexpr auto k16 = ColourDepth::kSixteenColours;
  constexpr auto k8 = ColourDepth::kEightColours;
  constexpr auto kMono = ColourDepth::kMonochrome;
  const StyleCase cases[] = {
      {0x1F, k16, Colours(15, 4)},           // bright white on blue
      {0x70, k16, Colours(0, 7)},            // black on light grey
      {0x4E, k16, Colours(11, 1)},           // yellow on red
      {0x06, k16, Colours(3, 0)},            // brown on black
      {0x35, k16, Colours(5, 6)},            // magenta on cyan
      {0x9A, k16, Blinking(Colours(10, 4))}, // blinking light green on blue
      {0x1F, k8, Bold(Colours(7, 4))},       // bright by bold
      {0x07, k8, Colours(7, 0)},
      {0xC9, k8, Blinking(Bold(Colours(4, 1)))},
      {0x07, kMono, CellStyle{}},
      {0x0F, kMono, Bold(CellStyle{})},
      {0x1F, kMono, Bold(CellStyle{})},
      {0x01, kMono, Underlined(CellStyle{})},
      {0x09, kMono, Bold(Underlined(CellStyle{}))},
      {0x71, kMono, Underlined(CellStyle{})},
      {0x87, kMono, Blinking(CellStyle{})},
      {0x70, kMono, Reversed(CellStyle{})},
      {0xF0, kMono, Blinking(Reversed(CellStyle{}))},
      {0x00, kMono, Invisible()},
      {0x08, kMono, Invisible()},
      {0x80, kMono, Invisible()},
      {0x88, kMono, Invisible()},
  };
  for (const StyleCase& c : cases) {
    const CellStyle got = StyleForAttribute(c.attribute, c.depth);
    EXPECT_EQ(got, c.style) << "attribute " << std::hex << int{c.attribute} << " depth "
                            << static_cast<int>(c.depth) << ": got colours " << std::dec
                            << got.foreground << "/" << got.background << " bold " << got.bold;
  }
}

TEST(CellStyle, DepthComesFromTheColoursUnlessNoColorIsSet) {
  EXPECT_EQ(DepthFor(256, nullptr), ColourDepth::kSixteenColours);
  EXPECT_EQ(DepthFor(16, ""), ColourDepth::kSixteenColours);  // empty: not set
  EXPECT_EQ(DepthFor(8, nullptr), ColourDepth::kEightColours);
  EXPECT_EQ(DepthFor(0, nullptr), ColourDepth::kMonochrome);
  EXPECT_EQ(DepthFor(-1, nullptr), ColourDepth::kMonochrome);  // terminfo has no colours
  EXPECT_EQ(DepthFor(256, "1"), ColourDepth::kMonochrome);
}

}  // namespace
}  // namespace paginex
