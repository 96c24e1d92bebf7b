// Start-up, the first display cycle, the command loop's key handling and
// Quit, driven on the emulated PC.
#include <gtest/gtest.h>

#include <string>

#include "support/test_documents.h"
#include "support/viewer_harness.h"

namespace paginex::testing {
namespace {

// Exactly 80 characters, trailing blank included, because it is compared with the whole of row 24.
// Bytes 18h to 1Bh show as the four arrows in the PC character set. Row and Col count from 1,
// although TopLine in the viewer's state starts at 0.
const std::string kStatus =
    "Esc=Quit,T=Write,F=Find,C=Cont,Keys=\x18,\x19,\x1A,\x1B,PgUp,PgDn,Home,End,Row=0001,Col=001 ";

// With an odd number of blanks the extra one goes to the right. A 16-character title gets 32 on
// each side. The title must not be longer than 80, or the unsigned subtraction wraps.
std::string Centred(const std::string& title) {
  const size_t left = (80 - title.size()) / 2;
  return std::string(left, ' ') + title + std::string(80 - left - title.size(), ' ');
}

// Attributes are kept as one string per row, like the text, so that a row can be compared in one
// step.
struct Screenful {
  std::string rows[25];
  std::string attributes[25];
};

Screenful Capture(const ViewerRun& run) {
  Screenful screen;
  for (int row = 0; row < 25; ++row) {
    screen.rows[row] = run.Row(row);
    for (int column = 0; column < 80; ++column) screen.attributes[row] += static_cast<char>(run.Attr(row, column));
  }
  return screen;
}

// Compares cells only; cursor and viewer state are left to the caller. The expectations are not
// fatal, so one failure still reports the other rows that differ.
void ExpectSameScreen(const ViewerRun& a, const ViewerRun& b) {
  const Screenful x = Capture(a), y = Capture(b);
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(x.rows[row], y.rows[row]) << "row " << row;
    EXPECT_EQ(x.attributes[row], y.attributes[row]) << "attributes of row " << row;
  }
}

// Thirty lines are more than the 23 text rows between title and status, so each text row must show
// a line. With no keys given the viewer does not terminate, and its first display stays to be
// examined.
TEST(FirstScreen, ShowsTitleFirstPageAndStatus) {
  RunOptions options;
  options.title = "Quarterly report";
  options.attribute = 0x1F;
  ViewerRun run(Document(30), "", options);

  EXPECT_EQ(run.Row(0), Centred("Quarterly report"));
  EXPECT_TRUE(run.RowHasAttribute(0, 0x70));
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(run.Trimmed(row), "Line " + std::to_string(row));
    EXPECT_TRUE(run.RowHasAttribute(row, 0x1F)) << "row " << row;
  }
  EXPECT_EQ(run.Row(24), kStatus);
  EXPECT_TRUE(run.RowHasAttribute(24, 0x70));
  // The display cycle leaves the BIOS cursor after the last status cell.
  EXPECT_EQ(run.Cursor().row, 24);
  EXPECT_EQ(run.Cursor().column, 79);
  EXPECT_FALSE(run.Terminated());
}

// Rows past the end of the text must still be painted: blank characters alone would not show that
// the document's attribute was used.
TEST(FirstScreen, ShortDocumentLeavesTheRestBlankInTheTextAttribute) {
  RunOptions options;
  options.attribute = 0x4E;
  ViewerRun run(Document(10), "", options);
  EXPECT_EQ(run.Trimmed(10), "Line 10");
  for (int row = 11; row <= 23; ++row) {
    EXPECT_EQ(run.Trimmed(row), "") << "row " << row;
    EXPECT_TRUE(run.RowHasAttribute(row, 0x4E)) << "row " << row;
  }
}

// The first line just fits, the second is four bytes over. "tail" must be dropped, not wrapped, so
// the third line still lands on row 3. There the tab takes one cell as a raw byte and is not
// expanded to blanks.
TEST(FirstScreen, LinesAreCutAtEightyColumnsAndControlBytesShowAsGlyphs) {
  const std::string exact(80, 'x');
  const std::string longer = std::string(80, 'y') + "tail";
  ViewerRun run(exact + "\n" + longer + "\n\tA\x01\n", "");
  EXPECT_EQ(run.Row(1), exact);
  EXPECT_EQ(run.Row(2), std::string(80, 'y'));
  EXPECT_EQ(run.Trimmed(3), "\tA\x01");
}

TEST(FirstScreen, LeadingColourPairColoursTheFirstBlanking) {
  RunOptions options;
  options.attribute = 0x1F;
  ViewerRun run("~2Eshort\n", "", options);
  // Row 12 lies well below the only line of text, so its colour can come only from blanking the
  // screen, not from drawing the line.
  EXPECT_TRUE(run.RowHasAttribute(12, 0x2E));
  EXPECT_EQ(run.State().TextAttribute, 0x2E);
}

// X is not a hexadecimal digit, so "~X" gives no colour and the stored 1Fh must survive, unlike
// the 2Eh taken from "~2E" above.
TEST(FirstScreen, LeadingTildeWithoutPairKeepsTheStoredAttribute) {
  RunOptions options;
  options.attribute = 0x1F;
  ViewerRun run("~Xshort\n", "", options);
  EXPECT_TRUE(run.RowHasAttribute(12, 0x1F));
}

TEST(Quit, EscLeavesTheDocumentAndClearsTheStatusRow) {
  ViewerRun run(Document(5), "Esc");
  EXPECT_TRUE(run.Terminated());
  EXPECT_EQ(run.Trimmed(1), "Line 1");
  EXPECT_EQ(run.Trimmed(24), "");
  EXPECT_TRUE(run.RowHasAttribute(24, 0x17));
  EXPECT_EQ(run.Cursor().row, 23);
  EXPECT_EQ(run.Cursor().column, 0);
}

// S switches to direct video before Esc. The status row is cleared as before, but the cursor stays
// at row 24, column 79, where the first display cycle put it, instead of moving to row 23, column
// 0.
TEST(Quit, WithDirectVideoTheHardwareCursorStaysWhereItWas) {
  ViewerRun run(Document(5), "S Esc");
  EXPECT_TRUE(run.Terminated());
  EXPECT_TRUE(run.RowHasAttribute(24, 0x17));
  EXPECT_EQ(run.Cursor().row, 24);
  EXPECT_EQ(run.Cursor().column, 79);
}

TEST(CommandLoop, KeysWithoutACommandChangeNothing) {
  const std::string text = Document(40);
  ViewerRun before(text, "");
  // Each key gets a viewer of its own, so the effect of one cannot be hidden or undone by the
  // next.
  for (const char* keys : {"Enter", "Space", "Ins", "Del", "Tab", "a", "Q", "z", "Backspace",
                           "Ctrl+A", "Alt+Q", "1", "+"}) {
    SCOPED_TRACE(keys);
    ViewerRun after(text, keys);
    EXPECT_FALSE(after.Terminated());
    ExpectSameScreen(before, after);
    EXPECT_EQ(after.State().TopLine, 0);
  }
}

TEST(CommandLoop, SOrSmallSTogglesTheOutputPathWithoutDrawing) {
  const std::string text = Document(40);
  ViewerRun before(text, "");
  // Either case of the letter flips the same flag, so an odd number of presses ends at 1 and an
  // even number at 0. The screen must match a run without keys in both states.
  struct Case {
    const char* keys;
    uint8_t direct;
  } cases[] = {{"S", 1}, {"s", 1}, {"S s", 0}, {"S S S", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ViewerRun after(text, c.keys);
    EXPECT_EQ(after.State().DirectVideo, c.direct);
    ExpectSameScreen(before, after);
  }
}

TEST(StartUp, OtherVideoModesAreRefusedWithABell) {
  // Modes 0 and 1 are text modes too, but 40 columns wide, and are refused like the graphics
  // modes.
  for (uint8_t mode : {0, 1, 4, 6, 0x0D, 0x13}) {
    SCOPED_TRACE(static_cast<int>(mode));
    RunOptions options;
    options.video_mode = mode;
    ViewerRun run(Document(5), "", options);
    EXPECT_TRUE(run.Terminated());
    EXPECT_EQ(run.Pc().BellCount(), 1u);
    EXPECT_EQ(run.Trimmed(0), "Wrong video mode, cannot display text");
    // 70h is the attribute of the title row, so finding it here would mean that drawing had begun
    // before the mode was refused.
    EXPECT_FALSE(run.RowHasAttribute(0, 0x70, 0, 0)) << "nothing of the viewer is drawn";
    EXPECT_EQ(run.Trimmed(2), "");
  }
}

// The 80-column text modes: 2 and 3, and the monochrome mode 7. The full status row is compared
// because it needs all 80 columns.
TEST(StartUp, TextModesShowTheDocument) {
  for (uint8_t mode : {2, 3, 7}) {
    SCOPED_TRACE(static_cast<int>(mode));
    RunOptions options;
    options.video_mode = mode;
    ViewerRun run(Document(5), "", options);
    EXPECT_FALSE(run.Terminated());
    EXPECT_EQ(run.Trimmed(1), "Line 1");
    EXPECT_EQ(run.Row(24), kStatus);
  }
}

}  // namespace
}  // namespace paginex::testing
