// The two output paths and the status numbers, on the screen layer alone.
#include <gtest/gtest.h>

#include <string>

#include "host/image/image_file.h"
#include "platform/pc/emulated_pc.h"
#include "render/renderer.h"
#include "screen/screen.h"

namespace paginex {
namespace {

class NoKeys final : public PcHost {
 public:
  // Throwing here makes a test fail at once if drawing ever waits for a key, where returning could
  // leave it waiting.
  void KeyboardIdle(EmulatedPc&, bool) override { throw std::runtime_error("no keys here"); }
  void ClockRead(EmulatedPc&) override {}
  void RunProgram(EmulatedPc&, const std::string&, const std::string&) override {}
};

// The text makes a full round trip, built into an image file in memory and loaded back, so tests
// draw what the loader yields and may write plain LF line ends.
LoadedImage Image(const std::string& text) {
  DocumentSource source;
  source.text = NormaliseLineEnds(std::vector<uint8_t>(text.begin(), text.end()));
  source.title = {'T'};
  return std::move(*LoadImage(BuildImage(source).file).image);
}

struct ScreenOnPc {
  explicit ScreenOnPc(const std::string& text, uint8_t mode = 3)
      : image(Image(text)), document(image.Document()), pc(host, mode, 0, {}),
        screen(pc, document, state), renderer(document, state) {
    state.TextAttribute = 0x1F;
    screen.SetEscapeInterpreter(&renderer);
    // Mode 7 keeps the screen's initial video memory; other modes must be pointed at the colour
    // segment before the first direct write.
    if (mode != 7) screen.SelectVideoMemory(kColourSegment, kColourStatusPort);
  }
  void DrawAll() {
    screen.ClearTextArea();
    screen.DrawPage();
    screen.UpdateStatus();
  }
  // Declaration order matters: members are initialised from top to bottom, and each constructor
  // takes members declared above it.
  NoKeys host;
  LoadedImage image;
  DocumentImage document;
  EmulatedPc pc;
  ViewState state;
  Screen screen;
  Renderer renderer;
};

TEST(OutputPath, DirectVideoDrawsWhatTheBiosDraws) {
  for (uint8_t mode : {3, 7}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // The two screens differ only in DirectVideo, so a differing cell, character or attribute,
    // comes from the output path.
    ScreenOnPc bios("alpha\nbeta\n", mode), direct("alpha\nbeta\n", mode);
    direct.state.DirectVideo = 1;
    bios.DrawAll();
    direct.DrawAll();
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        ASSERT_EQ(bios.pc.Cell(row, column), direct.pc.Cell(row, column)) << row << "," << column;
      }
    }
    // Only the status row's first placement moves the hardware cursor.
    EXPECT_EQ(direct.pc.Cursor().row, 23);
    EXPECT_EQ(direct.pc.Cursor().column, 0);
    EXPECT_EQ(bios.pc.Cursor().row, 24);
    EXPECT_EQ(bios.pc.Cursor().column, 79);
    EXPECT_TRUE(direct.pc.InterruptsEnabled());
  }
}

TEST(OutputPath, DirectCellGoesWhereSetCursorPointed) {
  ScreenOnPc s("x\n");
  s.state.DirectVideo = 1;
  s.screen.SetCursor(7, 11);
  s.screen.PutCell('Q', 0x4E);
  // A cell takes two bytes, character then attribute: (7 * 80 + 11) * 2 = 1142.
  EXPECT_EQ(s.screen.VideoOffset, (7 * 80 + 11) * 2);
  EXPECT_EQ(s.pc.CharacterAt(7, 11), 'Q');
  EXPECT_EQ(s.pc.AttributeAt(7, 11), 0x4E);
  EXPECT_EQ(s.pc.Cursor().row, 0) << "the hardware cursor does not follow";
}

// Both numbers count from 1 and keep only their low digits: top 9999 is row 10000, shown as
// "0000", and offset 1020 is column 1021, shown as "021".
TEST(Status, RowAndColShowTheLastDigits) {
  struct Case {
    int16_t top;
    uint16_t offset;
    const char* row;
    const char* col;
  } cases[] = {{0, 0, "0001", "001"}, {122, 20, "0123", "021"}, {9999, 1020, "0000", "021"},
               {12344, 998, "2345", "999"}};
  for (const Case& c : cases) {
    ScreenOnPc s("x\n");
    s.state.TopLine = c.top;
    s.state.ColumnOffset = c.offset;
    s.screen.UpdateStatus();
    const std::string status(s.screen.StatusLine, s.screen.StatusLine + 80);
    EXPECT_EQ(status.substr(67, 4), c.row);
    EXPECT_EQ(status.substr(76, 3), c.col);
    // Column 70 holds the last of the four row digits starting at 67, which proves the buffer also
    // reached the screen.
    EXPECT_EQ(s.pc.CharacterAt(24, 70), static_cast<uint8_t>(c.row[3]));
  }
}

}  // namespace
}  // namespace paginex
