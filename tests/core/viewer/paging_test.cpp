// Moving the view by lines, pages, to the ends and sideways: where it goes,
// what the page then shows, and how each key ends.
#include <gtest/gtest.h>

#include <string>

#include "support/viewer_harness.h"
#include "support/test_documents.h"
#include "support/case_name.h"

namespace paginex {
namespace {

using ::paginex::testing::CaseName;
using ::paginex::testing::PrintTo;  // a failing case shows its name

using testing::Digits;
using testing::Document;
using testing::Repeat;
using testing::RunOptions;
using testing::StatusColNumber;
using testing::StatusRowNumber;
using testing::ViewerRun;

// Rows 1 to 23 show "Line n" from line `top` on, as far as the document
// goes, and are blank after its end.
void ExpectPage(const ViewerRun& run, int top, int lines) {
  for (int row = 1; row <= 23; ++row) {
    const int index = top + row - 1;
    const std::string expected = index < lines ? "Line " + std::to_string(index + 1) : "";
    EXPECT_EQ(run.Trimmed(row), expected) << "row " << row;
  }
}

struct VerticalCase {
  const char* name;
  int lines;
  std::string keys;
  int top;
};

class VerticalMoveTest : public ::testing::TestWithParam<VerticalCase> {};

TEST_P(VerticalMoveTest, ShowsThePageFrom) {
  const VerticalCase& c = GetParam();
  ViewerRun run(Document(c.lines), c.keys);
  EXPECT_EQ(run.State().TopLine, c.top);
  ExpectPage(run, c.top, c.lines);
  EXPECT_EQ(StatusRowNumber(run.Row(24)), Digits(c.top + 1, 4));
  EXPECT_EQ(StatusColNumber(run.Row(24)), "001");
}

// 100 lines: the last page begins at line 77 (LineEntryCount 101 - 24).
INSTANTIATE_TEST_SUITE_P(
    LongDocument, VerticalMoveTest,
    ::testing::Values(VerticalCase{"Start", 100, "", 0},
                      VerticalCase{"PgDn", 100, "PgDn", 23},
                      VerticalCase{"ThreePgDn", 100, "PgDn PgDn PgDn", 69},
                      VerticalCase{"PgDnIntoTheLastPage", 100, Repeat("PgDn", 4), 77},
                      VerticalCase{"PgDnAtTheEnd", 100, "End PgDn", 77},
                      VerticalCase{"End", 100, "End", 77},
                      VerticalCase{"EndPgUp", 100, "End PgUp", 54},
                      VerticalCase{"PgUpNearTheTop", 100, Repeat("Down", 5) + "PgUp", 0},
                      VerticalCase{"PgUpAtTheTop", 100, "PgUp", 0},
                      VerticalCase{"Home", 100, "PgDn Down Home", 0},
                      VerticalCase{"Down", 100, "Down Down Down", 3},
                      VerticalCase{"DownAfterPgDn", 100, "PgDn Down", 24},
                      VerticalCase{"Up", 100, "PgDn Up Up", 21},
                      VerticalCase{"UpAtTheTop", 100, "Down Up Up", 0},
                      VerticalCase{"DownAtTheEnd", 100, "End Down", 77},
                      VerticalCase{"UpFromTheEnd", 100, "End Up", 76}),
    CaseName());

// A document of 23 lines or fewer never moves; one of 24 moves by one line.
INSTANTIATE_TEST_SUITE_P(
    ShortDocument, VerticalMoveTest,
    ::testing::Values(VerticalCase{"TenLinesDown", 10, "Down", 0},
                      VerticalCase{"TenLinesPgDnEnd", 10, "PgDn End Down", 0},
                      VerticalCase{"TwentyTwoLinesDown", 22, "Down", 0},
                      VerticalCase{"TwentyTwoLinesPgDn", 22, "PgDn", 0},
                      VerticalCase{"TwentyTwoLinesEnd", 22, "End", 0},
                      VerticalCase{"OneScreenDown", 23, "Down", 0},
                      VerticalCase{"OneScreenPgDnEnd", 23, "PgDn End", 0},
                      VerticalCase{"OneLineMoreDown", 24, "Down Down", 1},
                      VerticalCase{"OneLineMorePgDn", 24, "PgDn", 1},
                      VerticalCase{"OneLineMoreEnd", 24, "End", 1},
                      VerticalCase{"OneLineMoreEndPgUp", 24, "End PgUp", 0}),
    CaseName());

// How a key ends shows in what it redraws. A pair on line 5 makes every
// redraw of row 1 change its colour; with direct video on, drawing the
// status row leaves the BIOS cursor at row 23, column 0.
struct EndingCase {
  const char* name;
  std::string keys;
  bool page_redrawn;
  bool status_redrawn;
};

class HandlerEndingTest : public ::testing::TestWithParam<EndingCase> {};

TEST_P(HandlerEndingTest, RedrawsOnly) {
  const EndingCase& c = GetParam();
  RunOptions options;
  options.attribute = 0x07;
  ViewerRun run(Document(10, {{5, "~4ELine 6"}}), "s " + c.keys, options);
  EXPECT_EQ(run.State().TopLine, 0);
  EXPECT_EQ(run.Attr(1, 0), c.page_redrawn ? 0x4E : 0x07);
  const CursorPosition cursor = run.Cursor();
  const bool status_redrawn = cursor.row == 23 && cursor.column == 0;
  EXPECT_EQ(status_redrawn, c.status_redrawn);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HandlerEndingTest,
    ::testing::Values(EndingCase{"NoKey", "", false, false},
                      EndingCase{"UpAtTheTopLoopOnly", "Up", false, false},
                      EndingCase{"PgUpAtTheTopLoopOnly", "PgUp", false, false},
                      EndingCase{"DownAtTheBottomStatusOnly", "Down", false, true},
                      EndingCase{"PgDnAtTheBottomDisplayCycle", "PgDn", true, true},
                      EndingCase{"LeftAtZeroDisplayCycle", "Left", true, true},
                      EndingCase{"EndDisplayCycle", "End", true, true}),
    CaseName());

// Sideways: steps of 20 between 0 and 1020. Line 1 is the alphabet over and
// over, so the first cell shows the offset.
struct ShiftCase {
  const char* name;
  std::string keys;
  int offset;
  int top;
};

class SidewaysTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(SidewaysTest, ShiftsTheViewTo) {
  const ShiftCase& c = GetParam();
  std::string alphabet;
  for (int i = 0; i < 1100; ++i) alphabet += static_cast<char>('A' + i % 26);
  ViewerRun run(Document(60, {{0, alphabet}}), c.keys);
  EXPECT_EQ(run.State().ColumnOffset, c.offset);
  EXPECT_EQ(run.State().TopLine, c.top);
  EXPECT_EQ(StatusColNumber(run.Row(24)), Digits((c.offset + 1) % 1000, 3));
  if (c.top == 0) {
    EXPECT_EQ(run.Char(1, 0), 'A' + c.offset % 26);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SidewaysTest,
    ::testing::Values(ShiftCase{"Right", "Right", 20, 0},
                      ShiftCase{"RightTo1000", Repeat("Right", 50), 1000, 0},
                      ShiftCase{"RightTo1020", Repeat("Right", 51), 1020, 0},
                      ShiftCase{"RightStopsAt1020", Repeat("Right", 53), 1020, 0},
                      ShiftCase{"LeftFrom1020", Repeat("Right", 51) + "Left", 1000, 0},
                      ShiftCase{"RightLeft", "Right Right Left", 20, 0},
                      ShiftCase{"LeftStopsAtZero", "Right Left Left", 0, 0},
                      ShiftCase{"KeptByPgDn", "Right PgDn", 20, 23},
                      ShiftCase{"KeptByDown", "Right Down", 20, 1},
                      ShiftCase{"ResetByHome", "Right PgDn Home", 0, 0},
                      ShiftCase{"ResetByEnd", "Right End", 0, 37}),
    CaseName());

// The entering line of a one-line scroll is drawn from the same column as
// the rows it joins; one shorter than the offset leaves its row blank.
TEST(ScrollAfterShiftTest, EnteringLineStartsAtTheSameColumn) {
  std::string text;
  for (int i = 1; i <= 40; ++i) {
    text += (i == 26 ? std::string("short") : std::string(20, '.') + "Line " + std::to_string(i)) + "\n";
  }
  ViewerRun down(text, "Right Down");
  ExpectPage(down, 1, 24);  // rows 1 to 23 show lines 2 to 24
  EXPECT_EQ(StatusRowNumber(down.Row(24)), "0002");
  EXPECT_EQ(StatusColNumber(down.Row(24)), "021");

  ViewerRun short_line(text, "Right Down Down Down");
  EXPECT_EQ(short_line.Trimmed(22), "Line 25");
  EXPECT_EQ(short_line.Trimmed(23), "");

  ViewerRun up(text, "PgDn Right Up");  // the last page begins at line 18
  EXPECT_EQ(up.Trimmed(1), "Line 17");
  EXPECT_EQ(up.Trimmed(2), "Line 18");
  EXPECT_EQ(up.Trimmed(10), "");
}

}  // namespace
}  // namespace paginex
