// The scroll that runs by itself: its pace on the clock, the keys that steer
// it, how it ends, and the requests that lines drawn by its steps raise.
//
// The virtual clock moves only while the viewer waits, so a run ends exactly
// at the first key poll after the script is used up: while the scroll runs,
// that is the poll right after a step, and Ticks() then tells when the last
// step was made; once the scroll has ended, the command loop's key wait ends
// the run when the script's last wait is over.
#include <gtest/gtest.h>

#include <ostream>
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
using testing::StatusRowNumber;
using testing::ViewerRun;

const std::string kLong = Document(1000);  // the last page begins at index 977

// Rows 1 to 23 show "Line n" from line `top` on.
void ExpectPage(const ViewerRun& run, int top) {
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(run.Trimmed(row), "Line " + std::to_string(top + row)) << "row " << row;
  }
}

struct ScrollCase {
  const char* name;
  std::string text;
  std::string keys;
  uint32_t start_ticks;
  int top;
  uint32_t ticks;      // the clock when the run ended
  int status_line;     // the line number the status row shows
  uint8_t scroll_request;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

void ExpectRun(const ViewerRun& run, const ScrollCase& c) {
  EXPECT_FALSE(run.Terminated());
  EXPECT_EQ(run.State().TopLine, c.top);
  EXPECT_EQ(run.Ticks(), c.ticks);
  EXPECT_EQ(StatusRowNumber(run.Row(24)), Digits(c.status_line, 4));
  EXPECT_EQ(run.State().ScrollRequest, c.scroll_request);
}

ViewerRun RunCase(const ScrollCase& c) {
  RunOptions options;
  options.start_ticks = c.start_ticks;
  return ViewerRun(c.text, c.keys, options);
}

// Over plain numbered lines: every step really scrolls and draws the line
// that enters, one step on every multiple of the period.
class PaceTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(PaceTest, StepsOnMultiplesOfThePeriod) {
  const ScrollCase& c = GetParam();
  ViewerRun run = RunCase(c);
  ExpectRun(run, c);
  ExpectPage(run, c.top);
}

INSTANTIATE_TEST_SUITE_P(
    Downward, PaceTest,
    ::testing::Values(
        ScrollCase{"OneLineAfterEightTicks", kLong, "Ctrl+S +8", 0, 1, 8, 1, 0},
        ScrollCase{"StatusRowKeepsTheStartLine", kLong, "Ctrl+S +40", 0, 5, 40, 1, 0},
        ScrollCase{"AltS", kLong, "Alt+S +40", 0, 5, 40, 1, 0},
        // From tick 5 the steps come at 8, 16, 24 and 32.
        ScrollCase{"FirstStepAtTheNextMultiple", kLong, "Ctrl+S +20", 5, 4, 32, 1, 0},
        ScrollCase{"KeyEndsItAndTheStatusRowCatchesUp", kLong, "Ctrl+S +40 Enter", 0, 5, 40, 6, 0}),
    CaseName());

// Ins halves the period down to 1, Del doubles it up to 256; the keypad's 0
// and decimal point carry the same scan codes and act alike.
INSTANTIATE_TEST_SUITE_P(
    PaceKeys, PaceTest,
    ::testing::Values(
        ScrollCase{"Ins1Gives4", kLong, "Ctrl+S Ins +64", 0, 16, 64, 1, 0},
        ScrollCase{"Ins2Gives2", kLong, "Ctrl+S " + Repeat("Ins", 2) + "+64", 0, 32, 64, 1, 0},
        ScrollCase{"Ins3Gives1", kLong, "Ctrl+S " + Repeat("Ins", 3) + "+64", 0, 64, 64, 1, 0},
        ScrollCase{"Ins4StaysAt1", kLong, "Ctrl+S " + Repeat("Ins", 4) + "+64", 0, 64, 64, 1, 0},
        ScrollCase{"Del1Gives16", kLong, "Ctrl+S Del +512", 0, 32, 512, 1, 0},
        ScrollCase{"Del2Gives32", kLong, "Ctrl+S " + Repeat("Del", 2) + "+512", 0, 16, 512, 1, 0},
        ScrollCase{"Del3Gives64", kLong, "Ctrl+S " + Repeat("Del", 3) + "+512", 0, 8, 512, 1, 0},
        ScrollCase{"Del4Gives128", kLong, "Ctrl+S " + Repeat("Del", 4) + "+512", 0, 4, 512, 1, 0},
        ScrollCase{"Del5Gives256", kLong, "Ctrl+S " + Repeat("Del", 5) + "+512", 0, 2, 512, 1, 0},
        ScrollCase{"Del6StaysAt256", kLong, "Ctrl+S " + Repeat("Del", 6) + "+512", 0, 2, 512, 1, 0},
        ScrollCase{"InsThenDel", kLong, "Ctrl+S Ins Del +64", 0, 8, 64, 1, 0},
        ScrollCase{"KeypadZeroIsIns", kLong, "Ctrl+S Pad0 +64", 0, 16, 64, 1, 0},
        ScrollCase{"KeypadPointIsDel", kLong, "Ctrl+S PadDot +512", 0, 32, 512, 1, 0},
        // Ins at tick 12 acts after the step at 16; then 20 and 24.
        ScrollCase{"KeyDuringAWaitActsAfterItsStep", kLong, "Ctrl+S +12 Ins +12", 0, 4, 24, 1, 0},
        // At 256 ticks, Ins typed at once still waits for the first step.
        ScrollCase{"LongWaitIsNotCutShort", kLong, "Ctrl+S " + Repeat("Del", 5) + "+10 Ins +10", 0,
                   1, 256, 1, 0}),
    CaseName());

// Every start is at 8 ticks: eight lines at 2 ticks, then Ctrl+S (or U) ends
// the loop and starts it again, and the next two steps are 8 ticks apart.
INSTANTIATE_TEST_SUITE_P(
    Restarts, PaceTest,
    ::testing::Values(
        ScrollCase{"CtrlSStartsAgainAtEight", kLong, "Ctrl+S Ins Ins +16 Ctrl+S +16", 0, 10, 32, 9, 0},
        ScrollCase{"UStartsAgainAtEight", kLong, "End U Ins Ins +16 U +16", 0, 967, 32, 970, 0}),
    CaseName());

// The count's reset to 0 at midnight ends a wait: with 8 ticks by the low
// word's change, and with 256 ticks, where the low word's masked value is 0
// on both sides of the reset, by the high word's change alone.
INSTANTIATE_TEST_SUITE_P(
    Midnight, PaceTest,
    ::testing::Values(
        ScrollCase{"ResetEndsTheWait", kLong, "Ctrl+S +3", kTicksPerDay - 3, 1, 0, 1, 0},
        ScrollCase{"StepsGoOnFromZero", kLong, "Ctrl+S +11", kTicksPerDay - 3, 2, 8, 1, 0},
        ScrollCase{"HighWordChangeEndsTheWait", kLong, "Ctrl+S " + Repeat("Del", 5) + "+171",
                   kTicksPerDay - 171, 1, 0, 1, 0}),
    CaseName());

// The keys between steps, and the pause.
class KeyTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(KeyTest, SteerOrEndTheLoop) {
  const ScrollCase& c = GetParam();
  ExpectRun(RunCase(c), c);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    ::testing::Values(
        // A key already waiting is handled before the first step.
        ScrollCase{"WaitingKeyEndsItBeforeAStep", kLong, "Ctrl+S Enter +20", 0, 0, 20, 1, 0},
        ScrollCase{"WaitingDelSetsTheFirstWait", kLong, "Ctrl+S Del +16", 0, 1, 16, 1, 0},
        ScrollCase{"WaitingSpacePausesAtOnce", kLong, "Ctrl+S Space +20", 0, 0, 20, 1, 0},
        // Space at 20 pauses after the step at 24; Space at 33 resumes and
        // the next step comes at the boundary 40, not 8 ticks after it.
        ScrollCase{"SpaceResumesAtTheNextBoundary", kLong, "Ctrl+S +20 Space +13 Space +6", 0, 4, 40, 1,
                   0},
        ScrollCase{"PauseHoldsTheView", kLong, "Ctrl+S +4 Space +100", 0, 1, 104, 1, 0},
        // Ins or Del end the pause and the loop; the command loop ignores them.
        ScrollCase{"InsInThePauseEndsIt", kLong, "Ctrl+S +20 Space +8 Ins +16", 0, 3, 44, 4, 0},
        ScrollCase{"DelInThePauseEndsIt", kLong, "Ctrl+S +20 Space +8 Del +16", 0, 3, 44, 4, 0},
        ScrollCase{"KeypadZeroInThePauseEndsIt", kLong, "Ctrl+S +20 Space +8 Pad0 +16", 0, 3, 44, 4, 0},
        // The ending key is a command of its own: Down after the step at 16.
        ScrollCase{"EndingKeyIsTheNextCommand", kLong, "Ctrl+S +16 Down +16", 0, 3, 32, 4, 0}),
    CaseName());

TEST(AutoScrollKeys, EscInThePauseQuits) {
  ViewerRun run(kLong, "Ctrl+S +20 Space +20 Esc");
  EXPECT_TRUE(run.Terminated());
  EXPECT_EQ(run.State().TopLine, 3);
}

TEST(AutoScrollKeys, SEndsTheLoopAndThenTogglesTheOutputPath) {
  for (const char* key : {"S", "s"}) {
    ViewerRun run(kLong, std::string("Ctrl+S +16 ") + key + " +16");
    EXPECT_EQ(run.State().TopLine, 2) << key;
    EXPECT_EQ(run.State().DirectVideo, 1) << key;
    EXPECT_EQ(StatusRowNumber(run.Row(24)), "0003") << key;
    EXPECT_EQ(run.Ticks(), 32u) << key;
  }
}

// How the loop ends by itself, or does not.
class EndTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(EndTest, EndsOrGoesOn) {
  const ScrollCase& c = GetParam();
  ExpectRun(RunCase(c), c);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndTest,
    ::testing::Values(
        // From line 70 the last page (from line 78) is reached at tick 64;
        // the steps go on without effect and the status row still shows
        // the start.
        ScrollCase{"DownwardGoesOnAtTheEnd", Document(100), "PgDn PgDn PgDn Ctrl+S +100", 0, 77, 104,
                   70, 0},
        // From line 24 the top is reached at tick 184 and the step due at
        // 192 ends the loop; the viewer then waits for a key.
        ScrollCase{"UpwardEndsAtTheTop", kLong, "PgDn U +200", 0, 0, 200, 1, 0},
        ScrollCase{"UpwardAtTheTopEndsAtItsFirstStep", kLong, "U +20", 0, 0, 20, 1, 0},
        ScrollCase{"OneScreenDownwardNeverMoves", Document(23), "Ctrl+S +43", 0, 0, 48, 1, 0},
        ScrollCase{"OneScreenUpwardEndsAtOnce", Document(23), "U +43", 0, 0, 43, 1, 0}),
    CaseName());

// Lines drawn by the steps raise requests: the request bytes are looked at
// after every step. Line 31 (index 30) enters at the eighth step, tick 64.
INSTANTIATE_TEST_SUITE_P(
    Requests, EndTest,
    ::testing::Values(
        // Upward from line 9 at 72, 80, ... 104.
        ScrollCase{"BackwardTurnsItUpward", Document(1000, {{30, "~/B"}}), "Ctrl+S +100", 0, 3, 104, 9,
                   kScrollUp},
        // The request stays: each pass at the top ends with the next
        // boundary and the command loop starts another, until a key.
        ScrollCase{"UpwardRequestAtTheTopStartsAgain", Document(1000, {{30, "~/B"}}), "Ctrl+S +200", 0,
                   0, 200, 1, kScrollUp},
        ScrollCase{"UpwardRequestAtTheTopEndsByAKey", Document(1000, {{30, "~/B"}}),
                   "Ctrl+S +200 Enter", 0, 0, 200, 1, 0},
        ScrollCase{"TopRequestEndsItAndGoesToTheTop", Document(1000, {{30, "~/Z"}}), "Ctrl+S +100", 0,
                   0, 100, 1, 0},
        ScrollCase{"DownwardRequestChangesNothing", Document(1000, {{30, "~/S"}}), "Ctrl+S +100", 0, 13,
                   104, 1, kScrollDown},
        // Upward from the last page (line 978), line 971 enters at tick 56;
        // downward from 64 on.
        ScrollCase{"DownwardRequestTurnsItDownward", Document(1000, {{970, "~/S"}}), "End U +100", 0,
                   976, 104, 971, kScrollDown},
        // The jump waits for the loop's end and comes before the key is read.
        ScrollCase{"MarkJumpAfterTheLoop", Document(1000, {{30, "~/5"}, {499, "~#5Line 500"}}),
                   "Ctrl+S +100 Enter", 0, 499, 104, 500, 0}),
    CaseName());

// A line that abandons the drawing ends the loop; its follow-up runs as it
// came. A scroll started by a key is then over; one started by a request
// ("~/S" on the first page) starts again at 8 ticks after the follow-up's
// display cycle: lines at 2 ticks until "~/T" at tick 16, then 24, 32, 40.
INSTANTIATE_TEST_SUITE_P(
    Abandoned, EndTest,
    ::testing::Values(
        ScrollCase{"GoTopEndsAKeyStartedScroll", Document(1000, {{30, "~/T"}}), "Ctrl+S +100", 0, 0, 100,
                   1, 0},
        // "~/D" moves the view on until its line has left the top.
        ScrollCase{"LineDownEndsAKeyStartedScroll", Document(1000, {{30, "~/D"}}), "Ctrl+S +100", 0, 31,
                   100, 32, 0},
        ScrollCase{"RequestStartedScrollStartsAgainAtEight",
                   Document(1000, {{0, "~/SLine 1"}, {30, "~/T"}}), "Ins Ins +40", 0, 3, 40, 1,
                   kScrollDown}),
    CaseName());

// "~/P" on the first page locks the command keys, and "~/S" starts the
// scroll: Ins, Del and Space still act in it, PgDn still ends it and is then
// dropped by the command loop. Period 4 from the start: steps at 4 to 16,
// the pause from 16 to 24, then 28 and 32.
TEST(AutoScrollLockedKeys, PaceKeysAndPauseStillAct) {
  const std::string text = Document(1000, {{0, "~/P~/SLine 1"}});
  ViewerRun run(text, "Ins +16 Space +8 Space +8 PgDn");
  EXPECT_EQ(run.State().KeysRestricted, 1);
  EXPECT_EQ(run.State().TopLine, 6);
  EXPECT_EQ(run.State().ScrollRequest, 0);
  EXPECT_EQ(StatusRowNumber(run.Row(24)), "0007");
  EXPECT_EQ(run.Ticks(), 32u);

  ViewerRun slower(text, "Del +32");
  EXPECT_EQ(slower.State().TopLine, 2);
}

// After "~/Q" the steps still move the view but leave their rows blank; the
// viewer quits once the loop has ended.
TEST(AutoScrollQuitRequest, StepsLeaveRowsBlankAndTheViewerQuitsAfterTheLoop) {
  // Line 25 enters at tick 16; the steps at 24, 32 and 40 bring in nothing.
  ViewerRun down(Document(1000, {{24, "Line 25~/Q and the rest"}}), "Ctrl+S +40 Enter");
  EXPECT_TRUE(down.Terminated());
  EXPECT_EQ(down.State().TopLine, 5);
  EXPECT_EQ(down.Trimmed(19), "Line 24");
  EXPECT_EQ(down.Trimmed(20), "Line 25 and the rest");
  for (int row = 21; row <= 23; ++row) EXPECT_EQ(down.Trimmed(row), "") << "row " << row;

  // Upward from the last page (line 38 of 60), line 31 enters at tick 56
  // and the top is reached at 296: every row has entered since. The step
  // due at 304 ends the loop, and with it the viewer.
  ViewerRun up(Document(60, {{30, "~/QLine 31"}}), "End U +400");
  EXPECT_TRUE(up.Terminated());
  EXPECT_EQ(up.State().TopLine, 0);
  EXPECT_EQ(up.Ticks(), 304u);
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(up.Trimmed(row), "") << "row " << row;
}

}  // namespace
}  // namespace paginex
