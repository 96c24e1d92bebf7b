// Tilde escapes as the reader sees them: what a drawn line shows, and the
// colour a pair leaves behind for later lines, scrolls and display cycles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/viewer_harness.h"
#include "support/test_documents.h"
#include "support/case_name.h"

namespace paginex {
namespace {

using ::paginex::testing::CaseName;
using ::paginex::testing::PrintTo;  // a failing case shows its name

using testing::Document;
using testing::RunOptions;
using testing::ViewerRun;

constexpr uint8_t kStored = 0x07;  // the documents' stored attribute

RunOptions Stored() {
  RunOptions options;
  options.attribute = kStored;
  return options;
}

struct CellAttribute {
  int row;
  int column;
  uint8_t attribute;
};

struct LineCase {
  const char* name;
  std::string line;   // the document's first line
  std::string shown;  // row 1, trailing blanks removed
  std::vector<CellAttribute> cells;
};

class EscapeInLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(EscapeInLineTest, ShowsTheLineAsWritten) {
  const LineCase& c = GetParam();
  ViewerRun run(c.line + "\nsecond\n", "", Stored());
  EXPECT_EQ(run.Trimmed(1), c.shown);
  for (const CellAttribute& cell : c.cells) {
    EXPECT_EQ(run.Attr(cell.row, cell.column), cell.attribute)
        << "row " << cell.row << " column " << cell.column;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, EscapeInLineTest,
    ::testing::Values(
        LineCase{"TildePair", "a~~b", "a~b", {}},
        LineCase{"TildePairThenColourPair", "a~~~1Fb", "a~b", {{1, 1, kStored}, {1, 2, 0x1F}}},
        LineCase{"ColourPairBeforeWord", "x ~4Eword", "x word",
                 {{1, 0, kStored}, {1, 2, 0x4E}, {1, 5, 0x4E}, {1, 6, kStored}}},
        LineCase{"DigitBeforeNonHex", "~4xyz", "4xyz", {{1, 0, kStored}}},
        LineCase{"DigitThenTildeStartsAnEscape", "~4~1F!", "4!", {{1, 0, kStored}, {1, 1, 0x1F}}},
        LineCase{"PairWithNine", "~19nine", "nine", {{1, 0, 0x19}}},
        LineCase{"PairWithZeroAndA", "~0Azero", "zero", {{1, 0, 0x0A}}},
        LineCase{"PairWithSmallLetters", "~1fsmall ~afletters", "small letters",
                 {{1, 0, 0x1F}, {1, 6, 0xAF}}},
        LineCase{"LettersAfterF", "~G~g~z", "~G~g~z", {}},
        LineCase{"NeighboursOfTheDigits", "~:~@~`", "~:~@~`", {}},
        LineCase{"MarkLeavesNoGap", "Head~#5ing", "Heading", {}},
        LineCase{"Brace", "a~{b}", "a{b}", {}},
        LineCase{"TildeBeforeLineEnd", "end~", "end~", {}},
        LineCase{"UnknownDirectivePassedOver", "a~/xb", "ab", {}},
        // Escapes take no column: the 80th column still shows a character.
        LineCase{"EscapesTakeNoColumn", std::string(79, 'a') + "~#1~4Ebc",
                 std::string(79, 'a') + "b", {{1, 78, kStored}, {1, 79, 0x4E}}},
        // Past the 80th column nothing is interpreted, not even a pair.
        LineCase{"PairPastTheRowIgnored", std::string(80, 'a') + "~4Eb", std::string(80, 'a'),
                 {{2, 0, kStored}}}),
    CaseName());

// The colour a pair sets is one running value: it colours the rest of the
// page, and the next display cycle blanks and draws in it.
TEST(RunningAttributeTest, ColoursLaterLinesAndTheNextCyclesBlanking) {
  const std::string text = "plain\n~4Ecolour\nafter\n";

  ViewerRun first(text, "", Stored());
  EXPECT_EQ(first.Attr(1, 0), kStored);
  EXPECT_EQ(first.Attr(2, 0), 0x4E);
  EXPECT_EQ(first.Attr(3, 0), 0x4E);
  EXPECT_TRUE(first.RowHasAttribute(10, kStored));  // blanked before the pair was met

  ViewerRun redrawn(text, "Left", Stored());
  EXPECT_TRUE(redrawn.RowHasAttribute(1, 0x4E));
  EXPECT_TRUE(redrawn.RowHasAttribute(3, 0x4E));
  EXPECT_TRUE(redrawn.RowHasAttribute(10, 0x4E));
}

TEST(RunningAttributeTest, LineEnteringByScrollTakesTheColourLastLeftBehind) {
  const std::string text = Document(60, {{30, "~4ELine 31"}});
  ViewerRun run(text, "PgDn Up", Stored());
  EXPECT_EQ(run.State().TopLine, 22);
  EXPECT_EQ(run.Trimmed(1), "Line 23");
  EXPECT_EQ(run.Attr(1, 0), 0x4E);  // line 46, drawn last, left the pair's colour
  EXPECT_EQ(run.Attr(2, 0), kStored);  // rows kept from the page keep their colours
  EXPECT_EQ(run.Attr(9, 0), 0x4E);
}

// A one-line scroll blanks the row it brings in in the running colour, so
// the entering row shows it past the end of its text too.
TEST(RunningAttributeTest, BlanksTheRowAScrollBringsIn) {
  const std::string text = Document(60, {{5, "~4ELine 6"}});
  ViewerRun down(text, "Down", Stored());
  EXPECT_EQ(down.Trimmed(23), "Line 24");
  EXPECT_TRUE(down.RowHasAttribute(23, 0x4E));
  ViewerRun up(text, "PgDn Up", Stored());
  EXPECT_EQ(up.Trimmed(1), "Line 23");
  EXPECT_TRUE(up.RowHasAttribute(1, 0x4E));
}

// A pair among the bytes passed over for the column offset is raw text.
struct OffsetCase {
  const char* name;
  std::string line;
  uint8_t attribute;
};

class PairBeforeColumnOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(PairBeforeColumnOffsetTest, TakesEffectOnlyWhenDrawn) {
  const OffsetCase& c = GetParam();
  // F1 makes the mark's line the top line, the view beginning at its tilde.
  ViewerRun run(Document(40, {{30, c.line}}), "F1", Stored());
  ASSERT_EQ(run.State().TopLine, 30);
  EXPECT_EQ(run.Trimmed(1), "tail");
  EXPECT_EQ(run.Attr(1, 0), c.attribute);
}

INSTANTIATE_TEST_SUITE_P(Offsets, PairBeforeColumnOffsetTest,
                         ::testing::Values(OffsetCase{"PassedOver", "~4E~#1tail", kStored},
                                           OffsetCase{"Drawn", "~#1~4Etail", 0x4E}),
                         CaseName());

// Home applies a leading pair again; without one, the text area is cleared
// in whatever the last drawing left.
struct HomeCase {
  const char* name;
  std::string text;
  std::string keys;
  uint8_t blank_rows;
};

class HomeAttributeTest : public ::testing::TestWithParam<HomeCase> {};

TEST_P(HomeAttributeTest, ClearsTheTextAreaIn) {
  const HomeCase& c = GetParam();
  ViewerRun run(c.text, c.keys, Stored());
  EXPECT_TRUE(run.RowHasAttribute(10, c.blank_rows));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HomeAttributeTest,
    ::testing::Values(HomeCase{"LeadingPairAtStart", "~4Efirst\nsecond\n~1Fthird\n", "", 0x4E},
                      HomeCase{"LeadingPairAfterHome", "~4Efirst\nsecond\n~1Fthird\n", "Home", 0x4E},
                      HomeCase{"NoLeadingPairAtStart", "first\nsecond\n~1Fthird\n", "", kStored},
                      HomeCase{"NoLeadingPairAfterHome", "first\nsecond\n~1Fthird\n", "Home", 0x1F},
                      HomeCase{"LeadingTildeWithoutPair", "~Gfirst\n~1Fthird\n", "Home", 0x1F}),
    CaseName());

}  // namespace
}  // namespace paginex
