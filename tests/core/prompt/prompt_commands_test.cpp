// The N, F and C commands driven through the whole viewer by key scripts.
#include <gtest/gtest.h>

#include <string>

#include "support/test_documents.h"
#include "support/viewer_harness.h"
#include "support/case_name.h"

namespace paginex {
namespace {

using ::paginex::testing::CaseName;
using ::paginex::testing::PrintTo;  // a failing case shows its name

using testing::Document;
using testing::ViewerRun;

// Checks what a user sees after typing at the go-to-line and search prompts. Each ViewerRun takes
// a document and a key script, and the test then reads the result from the view state, the screen
// rows, their attributes and the cursor. A run starts afresh, so its script has to build up the
// whole starting position. Entries and the status row count lines from 1, TopLine from 0; text
// occupies rows 1 to 23, between the header on row 0 and the status row 24.
constexpr uint8_t kBar = 0x70;
constexpr uint8_t kEmptyCell = 0x71;
constexpr uint8_t kText = 0x1F;  // the harness documents' text attribute

// Empty text gives no token at all, so the script for an empty entry goes straight from Home to
// Enter.
std::string Quoted(const std::string& text) { return text.empty() ? "" : "\"" + text + "\""; }

// ---------------------------------------------------------------- go to line

// 30 lines; each entry is typed into an emptied field while line 10 is on
// top, so an ignored entry leaves TopLine 9.
struct GoToCase {
  const char* name;
  std::string entry;
  int top_line;
};

// An accepted number minus one becomes TopLine: "12" gives 11, while "0" and "1" both give 0. With
// 30 lines "31" still counts and gives 30, but "32" is ignored. A space after a digit ends the
// number, so " 1 2" reads as 1; a letter right after a digit spoils the entry.
const GoToCase kGoToCases[] = {
    {"Zero", "0", 0},
    {"One", "1", 0},
    {"Twelve", "12", 11},
    {"LeadingSpaces", "  12", 11},
    {"SpaceEndsTheNumber", "12 x", 11},
    {"SpaceAfterTheFirstDigit", " 1 2", 0},
    {"ThreeLeadingSpacesThenADigit", "   7", 6},
    {"LeadingZeros", "0012", 11},
    {"LastLine", "30", 29},
    {"EndEntry", "31", 30},
    {"BeyondTheEndEntry", "32", 9},
    {"FourDigitsBeyond", "9999", 9},
    {"Empty", "", 9},
    {"ThreeSpaces", "   ", 9},
    {"FourSpaces", "    ", 9},
    {"LetterFirst", "x1", 9},
    {"MinusSign", "-1", 9},
    {"LetterAfterADigit", "1x", 9},
};

class GoToLineEntry : public ::testing::TestWithParam<GoToCase> {};

TEST_P(GoToLineEntry, ReadsTheEntry) {
  const GoToCase& c = GetParam();
  ViewerRun run(Document(30), "N \"10\" Enter N Home " + Quoted(c.entry) + " Enter");
  EXPECT_EQ(run.State().TopLine, c.top_line);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoToLineEntry, ::testing::ValuesIn(kGoToCases), CaseName());

TEST(GoToLine, EscLeavesTheViewAndEmptiesTheField) {
  ViewerRun run(Document(30), "N \"10\" Enter N \"5\" Esc N");
  EXPECT_EQ(run.State().TopLine, 9);
  EXPECT_EQ(run.Row(24).substr(19, 4), "    ");
}

TEST(GoToLine, PromptOnTheStatusRow) {
  ViewerRun run(Document(30), "N");
  EXPECT_EQ(run.Row(24), "Enter line number:" + std::string(62, ' '));
  // The 18 characters of the prompt and one blank fill columns 0 to 18, then come the four field
  // cells.
  EXPECT_TRUE(run.RowHasAttribute(24, kBar, 0, 18));
  EXPECT_TRUE(run.RowHasAttribute(24, kEmptyCell, 19, 22));
  EXPECT_TRUE(run.RowHasAttribute(24, kBar, 23, 79));
  EXPECT_EQ(run.Cursor().row, 24);
  EXPECT_EQ(run.Cursor().column, 19);
  // Nothing scrolled: the header and the page are where they were.
  EXPECT_NE(run.Row(0).find("Test document"), std::string::npos);
  EXPECT_EQ(run.Trimmed(1), "Line 1");
  EXPECT_EQ(run.Trimmed(23), "Line 23");
}

TEST(GoToLine, EditorUsesTheBiosAlsoWithDirectVideo) {
  ViewerRun run(Document(30), "s N 7");
  EXPECT_EQ(run.State().DirectVideo, 1);
  EXPECT_EQ(run.Cursor().row, 24);
  EXPECT_EQ(run.Cursor().column, 20);
  EXPECT_EQ(run.Char(24, 19), '7');
}

TEST(GoToLine, TheFieldIsRemembered) {
  ViewerRun shown(Document(30), "N \"12\" Enter N");
  EXPECT_EQ(shown.Row(24).substr(19, 4), "12  ");
  // Remembered digits take the bar attribute; cells of an empty field have kEmptyCell.
  EXPECT_TRUE(shown.RowHasAttribute(24, kBar, 19, 20));

  // Home is pressed with no prompt open, so it moves the view to the top, and Enter alone then
  // reuses the stored 12.
  ViewerRun again(Document(30), "N \"12\" Enter Home N Enter");
  EXPECT_EQ(again.State().TopLine, 11);
}

TEST(GoToLine, LastLineShowsAlone) {
  ViewerRun run(Document(30), "N \"30\" Enter");
  EXPECT_EQ(run.Trimmed(1), "Line 30");
  for (int row = 2; row <= 23; ++row) EXPECT_EQ(run.Trimmed(row), "") << row;
}

TEST(GoToLine, EndEntryShowsAnEmptyTextArea) {
  ViewerRun run(Document(30), "N \"31\" Enter");
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(run.Trimmed(row), "") << row;
    EXPECT_TRUE(run.RowHasAttribute(row, kText)) << row;
  }
  EXPECT_NE(run.Row(24).find("Row=0031"), std::string::npos);
}

// A short document is not clamped either: the rows after its last line stay blank.
TEST(GoToLine, ViewIsNotClamped) {
  ViewerRun run(Document(10), "N 5 Enter");
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(run.Trimmed(row), "Line " + std::to_string(row + 4));
  for (int row = 7; row <= 23; ++row) EXPECT_EQ(run.Trimmed(row), "") << row;
}

// Unlike a search hit, which resets ColumnOffset to 0, a jump by number leaves the 20 columns set
// by Right.
TEST(GoToLine, KeepsTheColumnShift) {
  ViewerRun run(Document(30), "Right N 5 Enter");
  EXPECT_EQ(run.State().TopLine, 4);
  EXPECT_EQ(run.State().ColumnOffset, 20);
}

// ---------------------------------------------------------------- search

const std::string kSixtyThree = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!";

const std::string kSearchDocument =
    "Search test\n"
    "an Apple here\n"
    "the long one: " + kSixtyThree + ".\n"
    "APPLE pie\n"
    "split ap~~ple\n"
    "reaching over app\n"
    "le the end\n"
    "last: zebra\n";

// Any spelling finds the same lines; each C goes on from the line below the
// top line and wraps around to line 1.
TEST(FindText, AnyMixOfCaseFindsTheSameLines) {
  const int kLinesFound[] = {1, 3, 1};
  for (const char* spelling : {"apple", "APPLE", "aPpLe"}) {
    std::string keys = "F " + Quoted(spelling) + " Enter";
    for (int line : kLinesFound) {
      SCOPED_TRACE(keys);
      ViewerRun run(kSearchDocument, keys);
      EXPECT_EQ(run.State().TopLine, line);
      keys += " C";
    }
  }
}

struct FindCase {
  const char* name;
  std::string keys;
  int top_line;
};

const FindCase kFindCases[] = {
    {"SixtyThreeCharacters", "F " + Quoted(kSixtyThree) + " Enter", 2},
    {"NoMatchOverALineEnd", "F \"apple the\" Enter", 0},
    {"NoMatchAcrossAnEscape", "F \"split apple\" Enter", 0},
    {"EnterOnAnEmptyField", "F Enter", 0},
    {"EscThenContinueFindsNothing", "F \"apple\" Enter F Esc C", 1},
    {"ContinueBeforeAnyFind", "C", 0},
    {"EnterAgainSearchesFromTheView", "F \"apple\" Enter C F Enter", 1},
};

class FindTextKeys : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTextKeys, LandsOnTheExpectedLine) {
  const FindCase& c = GetParam();
  ViewerRun run(kSearchDocument, c.keys);
  EXPECT_EQ(run.State().TopLine, c.top_line);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindTextKeys, ::testing::ValuesIn(kFindCases), CaseName());

TEST(FindText, PromptOnTheStatusRow) {
  ViewerRun run(kSearchDocument, "F");
  EXPECT_EQ(run.Row(24), "Enter string:" + std::string(67, ' '));
  EXPECT_TRUE(run.RowHasAttribute(24, kBar, 0, 14));
  // Columns 15 to 77 are 63 cells, the length of kSixtyThree.
  EXPECT_TRUE(run.RowHasAttribute(24, kEmptyCell, 15, 77));
  EXPECT_TRUE(run.RowHasAttribute(24, kBar, 78, 79));
  EXPECT_EQ(run.Cursor().row, 24);
  EXPECT_EQ(run.Cursor().column, 15);
  EXPECT_EQ(run.Trimmed(1), "Search test");
}

TEST(FindText, NextPromptShowsTheTextInCapitals) {
  ViewerRun run(kSearchDocument, "F \"aPple\" Enter F");
  EXPECT_EQ(run.Row(24).substr(15, 6), "APPLE ");
}

TEST(FindText, HitShowsItsLineFromTheFirstByte) {
  ViewerRun run(kSearchDocument, "Right F \"apple\" Enter");
  EXPECT_EQ(run.State().TopLine, 1);
  EXPECT_EQ(run.State().ColumnOffset, 0);
  // The line has 13 characters, so with the shift of 20 still in force this row would be blank.
  EXPECT_EQ(run.Trimmed(1), "an Apple here");
}

TEST(FindText, HitOnTheLastLineDrawsItAlone) {
  ViewerRun run(kSearchDocument, "F \"zebra\" Enter");
  EXPECT_EQ(run.State().TopLine, 7);
  EXPECT_EQ(run.Trimmed(1), "last: zebra");
  for (int row = 2; row <= 23; ++row) EXPECT_EQ(run.Trimmed(row), "") << row;
  EXPECT_NE(run.Row(24).find("Row=0008"), std::string::npos);
}

}  // namespace
}  // namespace paginex
