// Jumps to marks with F1 to F10: the scan order from just after the view's
// first byte, the wrap-around that leaves line 0 out, and the view that
// begins at the mark's tilde.
#include <gtest/gtest.h>

#include <map>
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
using testing::StatusColNumber;
using testing::StatusRowNumber;
using testing::ViewerRun;

struct JumpCase {
  const char* name;
  int lines;
  std::map<int, std::string> marked;  // line index -> its text
  std::string keys;
  int top;
  int offset;
};

class JumpToMarkTest : public ::testing::TestWithParam<JumpCase> {};

TEST_P(JumpToMarkTest, EndsAt) {
  const JumpCase& c = GetParam();
  ViewerRun run(Document(c.lines, c.marked), c.keys);
  EXPECT_EQ(run.State().TopLine, c.top);
  EXPECT_EQ(run.State().ColumnOffset, c.offset);
  EXPECT_EQ(StatusRowNumber(run.Row(24)), Digits(c.top + 1, 4));
  EXPECT_EQ(StatusColNumber(run.Row(24)), Digits(c.offset + 1, 3));
}

const std::map<int, std::string> kTwoMarks = {{10, "Mark A ~#1 ten"}, {40, "Mark B ~#1 forty"}};
const std::map<int, std::string> kTwoOnOneLine = {{5, "~#3A ~#3B"}, {20, "~#3C"}};

INSTANTIATE_TEST_SUITE_P(
    Walks, JumpToMarkTest,
    ::testing::Values(JumpCase{"FirstMark", 50, kTwoMarks, "F1", 10, 7},
                      JumpCase{"SecondMark", 50, kTwoMarks, "F1 F1", 40, 7},
                      JumpCase{"WrapsToTheFirst", 50, kTwoMarks, "F1 F1 F1", 10, 7},
                      JumpCase{"FromAPageFurtherDown", 50, kTwoMarks, "PgDn F1", 40, 7},
                      JumpCase{"SameLineFirst", 30, kTwoOnOneLine, "F3", 5, 0},
                      JumpCase{"SameLineSecond", 30, kTwoOnOneLine, "F3 F3", 5, 5},
                      JumpCase{"NextLine", 30, kTwoOnOneLine, "F3 F3 F3", 20, 0},
                      JumpCase{"SameLineAgain", 30, kTwoOnOneLine, "F3 F3 F3 F3", 5, 0},
                      JumpCase{"OnlyMarkFoundAgain", 30, {{7, "~#2only"}}, "F2 F2", 7, 0},
                      JumpCase{"F10IsMarkZero", 30, {{20, "x~#0zero"}, {21, "~#1one"}}, "F10", 20, 1},
                      JumpCase{"MissingMarkKeepsTheView", 30, {{20, "~#1one"}}, "PgDn Right F9", 7, 20}),
    CaseName());

// A mark at or before the view's first byte on the top line comes only
// after every other line.
INSTANTIATE_TEST_SUITE_P(
    TopLine, JumpToMarkTest,
    ::testing::Values(
        JumpCase{"LaterOnTheTopLineFirst", 30, {{5, "~#8 eight ~#7"}, {25, "~#7"}}, "F8 F7", 5, 10},
        JumpCase{"EarlierOnTheTopLineLast", 30, {{5, "~#7 seven ~#8"}, {25, "~#7"}}, "F8 F7", 25, 0},
        JumpCase{"EarlierOnTheTopLineAfterWrap", 30, {{5, "~#7 seven ~#8"}, {25, "~#7"}},
                 "F8 F7 F7", 5, 0},
        // Line 0 is scanned only from the byte after the view's first one.
        JumpCase{"FirstByteOfTheText", 30, {{0, "~#1first"}}, "F1", 0, 0},
        JumpCase{"FirstByteOfTheTextNotOnWrap", 30, {{0, "~#1first"}, {3, "~#1third"}}, "F1 F1", 3, 0},
        // The scan begins at the second tilde of the pair.
        JumpCase{"TildePairAtTheTopLine", 30, {{0, "~~#1 rest"}}, "F1", 0, 1},
        JumpCase{"TildePairElsewhere", 30, {{4, "~~#1 rest"}}, "F1", 0, 0},
        JumpCase{"BlankAfterHash", 30, {{4, "~# 1"}}, "F1", 0, 0},
        JumpCase{"HashAtLineEnd", 30, {{4, "~#"}, {5, "1"}}, "F1", 0, 0},
        // A top line shorter than the offset is passed over in the first
        // step; the skip does not run on into the next line.
        JumpCase{"ShortTopLineWithOffset", 30, {{0, "ab"}, {1, std::string(20, '.') + "~#1"}},
                 "Right F1", 1, 20}),
    CaseName());

TEST(JumpToMarkScreenTest, ViewBeginsAtTheMarkOnEveryRow) {
  ViewerRun run(Document(50, {{10, "Mark A ~#1 ten"}, {11, "0123456789abc"}}), "F1");
  EXPECT_EQ(run.Trimmed(1), " ten");
  EXPECT_EQ(run.Trimmed(2), "789abc");
  EXPECT_EQ(run.Trimmed(3), "");  // "Line 13" is no longer than the offset
}

TEST(JumpToMarkScreenTest, MarkOnTheLastLineStandsAloneBeyondThePagingRange) {
  const std::map<int, std::string> last = {{29, "~#1end"}};
  ViewerRun jumped(Document(30, last), "F1");
  EXPECT_EQ(jumped.State().TopLine, 29);
  EXPECT_EQ(jumped.Trimmed(1), "end");
  EXPECT_EQ(jumped.Trimmed(2), "");

  ViewerRun down(Document(30, last), "F1 Down");
  EXPECT_EQ(down.State().TopLine, 29);

  ViewerRun paged(Document(30, last), "F1 PgUp");
  EXPECT_EQ(paged.State().TopLine, 6);
}

TEST(JumpToMarkScreenTest, OffsetOutsideTheStepsOfTwentyShiftsBackByTwenty) {
  const std::string text = Document(30, {{12, std::string(30, '.') + "~#4 here"}});
  ViewerRun once(text, "F4 Left");
  EXPECT_EQ(once.State().ColumnOffset, 10);
  ViewerRun twice(text, "F4 Left Left");
  EXPECT_EQ(twice.State().ColumnOffset, 0);
}

}  // namespace
}  // namespace paginex
