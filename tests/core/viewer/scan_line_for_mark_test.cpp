// ScanLineForMark on its own: the three states over raw bytes.
#include <gtest/gtest.h>

#include <string>

#include "support/hand_made_segment.h"
#include "viewer/navigation.h"
#include "support/case_name.h"

namespace paginex {
namespace {

using ::paginex::testing::CaseName;
using ::paginex::testing::PrintTo;  // a failing case shows its name

using testing::HandMadeSegment;

// Names a parameterised test after its case.

constexpr int kNotFound = -1;

struct MarkScanCase {
  const char* name;
  const char* line;
  // The character expected right after "~#"; the same line may hold other marks that must not
  // count.
  uint8_t mark;
  int stops_after;  // bytes read up to and including the mark character, or kNotFound
};

class ScanLineForMarkTest : public ::testing::TestWithParam<MarkScanCase> {};

TEST_P(ScanLineForMarkTest, FindsOnlyRealMarks) {
  const MarkScanCase& c = GetParam();
  HandMadeSegment segment(c.line);
  // A fresh cursor at the first byte of the line makes the count read back below equal to
  // stops_after.
  ByteCursor cursor = HandMadeSegment::Start();

  const bool found = ScanLineForMark(segment.Document(), cursor, c.mark);

  EXPECT_EQ(found, c.stops_after != kNotFound);
  // The cursor's place is checked only on success, so these cases fix no resting place for a
  // failed scan.
  if (found) {
    EXPECT_EQ(HandMadeSegment::Consumed(cursor), c.stops_after);
  }
}

// A tilde pair is used up as a unit: in "~~#1" the # follows plain text and opens nothing, while
// in "~~~#1" the third tilde is free and the mark ends at byte 5. In "~#~#1" the tilde that spoils
// the first mark must itself open the next one. CR ends the line, so "text\r\n~#1" is not found,
// but LF alone is counted like other bytes: a, LF, ~, #, 1 gives 5.
INSTANTIATE_TEST_SUITE_P(
    States, ScanLineForMarkTest,
    ::testing::Values(
        MarkScanCase{"AtTheStart", "~#1 text\r\n", '1', 3},
        MarkScanCase{"InTheMiddle", "ab ~#1 text\r\n", '1', 6},
        MarkScanCase{"OtherMarkFirst", "~#2 ~#1\r\n", '1', 7},
        MarkScanCase{"OnlyOtherMarks", "~#2 ~#3\r\n", '1', kNotFound},
        MarkScanCase{"EscapedTildeOpensNothing", "~~#1\r\n", '1', kNotFound},
        MarkScanCase{"TildeAfterPairOpensMark", "~~~#1\r\n", '1', 5},
        MarkScanCase{"TildeAfterHashOpensMark", "~#~#1\r\n", '1', 5},
        MarkScanCase{"CRAfterHash", "~#\r1\r\n", '1', kNotFound},
        MarkScanCase{"BlankAfterHash", "~# 1\r\n", '1', kNotFound},
        MarkScanCase{"CRAfterTilde", "~\r#1\r\n", '1', kNotFound},
        MarkScanCase{"StopsAtCR", "text\r\n~#1\r\n", '1', kNotFound},
        MarkScanCase{"LFIsAnOrdinaryByte", "a\n~#1\r\n", '1', 5},
        MarkScanCase{"ColourPairIsPlainBytes", "~4E~#0\r\n", '0', 6},
        MarkScanCase{"DirectiveIsPlainBytes", "~/#~#9\r\n", '9', 6}),
    CaseName());

}  // namespace
}  // namespace paginex
