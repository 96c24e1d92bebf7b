// Directives written into the document, driven through the whole viewer.
#include <gtest/gtest.h>

#include <string>

#include "support/viewer_harness.h"
#include "support/case_name.h"

namespace paginex::testing {
namespace {

using ::paginex::testing::PrintTo;  // a failing case shows its name

std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "Line " + std::to_string(i) + "\n";
  return text;
}

TEST(HeaderAndFooter, BracedTextsAppearAtOnce) {
  // The pause holds the drawing after the directives: what shows then was
  // drawn by the directives themselves.
  ViewerRun run("~/H{My own header}~/F{Press F1 for help}~/Wafter\n" + Lines(2, 30), "");
  EXPECT_EQ(run.Trimmed(0), "My own header");
  EXPECT_TRUE(run.RowHasAttribute(0, 0x70));
  EXPECT_EQ(run.Row(24).substr(0, 63), "Press F1 for help" + std::string(46, ' '));
  EXPECT_EQ(run.Row(24).substr(63), "Row=0000,Col=000 ") << "Row and Col are not updated yet";
  EXPECT_EQ(run.Trimmed(2), "") << "the page is not drawn past the pause";
}

TEST(HeaderAndFooter, FooterKeepsRowAndColFields) {
  ViewerRun run("~/F{Footer}text\n" + Lines(2, 40), "PgDn");
  EXPECT_EQ(run.Trimmed(24), "Footer" + std::string(57, ' ') + "Row=0018,Col=001");
}

TEST(HeaderAndFooter, HeaderWithoutBraceBlanksFromTheNextCycleAndHidesTheByte) {
  ViewerRun first("~/HXtitle gone\n" + Lines(2, 40), "");
  EXPECT_NE(first.Row(0).find("Test document"), std::string::npos) << "the stored title is still shown";
  EXPECT_EQ(first.Trimmed(1), "title gone") << "the byte after ~/H is consumed";
  ViewerRun later("~/HXtitle gone\n" + Lines(2, 40), "PgDn");
  EXPECT_EQ(later.Trimmed(0), "");
  EXPECT_TRUE(later.RowHasAttribute(0, 0x70));
}

TEST(HeaderAndFooter, LongTextsAreCutAtTheirFieldsEnd) {
  const std::string long_text(100, 'h');
  ViewerRun run("~/H{" + long_text + "}~/F{" + long_text + "}shown\n", "");
  EXPECT_EQ(run.Row(0), std::string(80, 'h'));
  EXPECT_EQ(run.Row(24).substr(0, 63), std::string(63, 'h'));
  EXPECT_EQ(run.Row(24).substr(63), "Row=0001,Col=001 ");
  EXPECT_EQ(run.Trimmed(1), "shown") << "the rest of the text up to the brace is consumed";
}

TEST(HeaderAndFooter, CharacterAfterTheRedrawGoesToItsOwnCell) {
  ViewerRun run("ab~/H{Top}cd\n", "");
  EXPECT_EQ(run.Trimmed(1), "abcd");
  EXPECT_EQ(run.Trimmed(0), "Top");
}

TEST(Menu, KeyLockLeavesOnlyFunctionKeysAndEsc) {
  const std::string menu = "~/PMenu: F1 goes to the chapter\n" + Lines(2, 30) +
                           "~#1~/RChapter\n" + Lines(32, 80);
  ViewerRun locked(menu, "PgDn Down End N");
  EXPECT_EQ(locked.State().TopLine, 0);
  EXPECT_EQ(locked.State().KeysRestricted, 1);
  EXPECT_EQ(locked.Trimmed(24).substr(0, 8), "Esc=Quit") << "N opened no prompt";

  ViewerRun jumped(menu, "F1");
  EXPECT_EQ(jumped.State().TopLine, 30);
  EXPECT_EQ(jumped.State().KeysRestricted, 0) << "the target page unlocks";
  EXPECT_EQ(jumped.Trimmed(1), "Chapter");

  ViewerRun moved(menu, "F1 Down");
  EXPECT_EQ(moved.State().TopLine, 31);

  ViewerRun quit(menu, "PgDn Esc");
  EXPECT_TRUE(quit.Terminated());
}

TEST(Quit, PageIsDrawnToTheDirectiveStatusUpdatedThenTheViewerEnds) {
  ViewerRun run(Lines(1, 5) + "Last~/Q words\n" + Lines(7, 30), "");
  EXPECT_TRUE(run.Terminated());
  EXPECT_EQ(run.Trimmed(6), "Last words") << "the rest of its line is drawn";
  EXPECT_EQ(run.Trimmed(7), "") << "later lines draw nothing";
  EXPECT_EQ(run.Trimmed(24), "") << "Quit cleared the status row";
  EXPECT_TRUE(run.RowHasAttribute(24, 0x17));
}

TEST(HiddenText, CharactersKeepTheirColumnsWhileOutputIsOff) {
  ViewerRun run("ab~/Ocdef~/Ngh\nstill ~/Ohidden\nand off\n", "");
  EXPECT_EQ(run.Trimmed(1), "ab    gh");
  EXPECT_EQ(run.Trimmed(2), "still");
  EXPECT_EQ(run.Trimmed(3), "") << "output stays off across lines";
  // A key other than Up turns output on again for the next drawing.
  ViewerRun after_key("x\nstill ~/Ohidden\nand on\n" + Lines(4, 40), "PgDn PgUp");
  EXPECT_EQ(after_key.Trimmed(2), "still");
  EXPECT_EQ(after_key.Trimmed(3), "") << "hidden again by its own line";
}

TEST(HiddenText, UpDrawsTheEnteringLineAsTheLastDrawingLeftOutput) {
  const std::string text = Lines(1, 30) + "~/Ohidden\n" + Lines(32, 60);
  ViewerRun up(text, "PgDn Up");
  EXPECT_EQ(up.State().TopLine, 22);
  EXPECT_EQ(up.Trimmed(1), "") << "output is still off from the page below";
  EXPECT_EQ(up.Trimmed(2), "Line 24");
  ViewerRun down(text, "PgDn Down");
  EXPECT_EQ(down.Trimmed(23), "Line 47") << "Down turned output on";
}

TEST(Moves, UpOnTheFirstPageAndDownOnTheLastHaveNoEffect) {
  ViewerRun up("~/Ufirst\n" + Lines(2, 40), "");
  EXPECT_EQ(up.State().TopLine, 0);
  EXPECT_EQ(up.Trimmed(23), "Line 23") << "the page is drawn completely";
  ViewerRun down(Lines(1, 38) + "~/Dlast\n", "End");
  EXPECT_EQ(down.State().TopLine, 16);
  EXPECT_EQ(down.Trimmed(23), "last");
}

TEST(Moves, DownKeepsMovingUntilItsLineLeavesTheTop) {
  ViewerRun run(Lines(1, 2) + "~/Dmover\n" + Lines(4, 60), "");
  EXPECT_EQ(run.State().TopLine, 3);
  EXPECT_EQ(run.Trimmed(1), "Line 4");
  EXPECT_EQ(run.Trimmed(24).substr(63), "Row=0004,Col=001");
}

TEST(Moves, DirectivesBeyondColumnEightyOrPassedOverDoNothing) {
  const std::string far_out = std::string(80, '.') + "~/Q\n";
  ViewerRun beyond(far_out + Lines(2, 30), "");
  EXPECT_FALSE(beyond.Terminated());
  const std::string text = Lines(1, 30) + "~/Q" + std::string(30, '.') + "\n" + Lines(32, 60);
  ViewerRun drawn(text, "N \"31\" Enter");
  EXPECT_TRUE(drawn.Terminated());
  ViewerRun passed(text, "Right N \"31\" Enter");
  EXPECT_FALSE(passed.Terminated()) << "inside the 20 bytes passed over";
}

TEST(Requests, MarkDigitJumpsOnAfterThePageIsDrawn) {
  ViewerRun run("~/3first page\n" + Lines(2, 40) + "~#3target\n" + Lines(42, 80), "");
  EXPECT_EQ(run.State().TopLine, 40);
  EXPECT_EQ(run.Trimmed(1), "target");
  EXPECT_EQ(run.State().PendingMark, 0);
}

TEST(Requests, GoToTopAfterThePage) {
  ViewerRun run(Lines(1, 30) + "~/Zback\n" + Lines(32, 60), "PgDn");
  EXPECT_EQ(run.State().TopLine, 0);
  EXPECT_EQ(run.State().ScrollRequest, 0);
}

TEST(Requests, GoToTopWaitsUntilThePageIsDrawn) {
  // The rest of the page is drawn first, and a pause further down holds it.
  const std::string text = Lines(1, 30) + "~/Zback\n" + Lines(32, 35) + "~/Wpaused\n" + Lines(37, 60);
  ViewerRun paused(text, "PgDn");
  EXPECT_EQ(paused.State().TopLine, 23);
  EXPECT_EQ(paused.Trimmed(8), "back");
  EXPECT_EQ(paused.Trimmed(12), "Line 35");
  EXPECT_EQ(paused.Trimmed(13), "") << "waiting at the pause";
  ViewerRun resumed(text, "PgDn +1 Space");
  EXPECT_EQ(resumed.State().TopLine, 0);
  EXPECT_EQ(resumed.Trimmed(1), "Line 1");
}

TEST(Requests, MarkDigitsZeroAndNineJumpToo) {
  for (const std::string digit : {"0", "9"}) {
    SCOPED_TRACE(digit);
    ViewerRun run("~/" + digit + "first page\n" + Lines(2, 40) + "~#" + digit + "target\n" + Lines(42, 80), "");
    EXPECT_EQ(run.State().TopLine, 40);
  }
}

TEST(Requests, MarkJumpDropsTheScrollAndTopRequestsOfItsPage) {
  for (const std::string request : {"~/S", "~/Z"}) {
    SCOPED_TRACE(request);
    ViewerRun run(request + "~/3first page\n" + Lines(2, 40) + "~#3target\n" + Lines(42, 80), "+40 Esc");
    EXPECT_EQ(run.State().TopLine, 40);
    EXPECT_EQ(run.Trimmed(1), "target");
  }
}

TEST(Requests, TopAtOnceAbandonsThePage) {
  ViewerRun run(Lines(1, 30) + "~/Tback\n" + Lines(32, 60), "PgDn");
  EXPECT_EQ(run.State().TopLine, 0);
  EXPECT_EQ(run.Trimmed(1), "Line 1");
}

TEST(Search, DirectiveFindsItsTextFromTheLineBelow) {
  ViewerRun run("~/{Needle}start\n" + Lines(2, 40) + "a needle here\n" + Lines(42, 60), "");
  EXPECT_EQ(run.State().TopLine, 40);
  EXPECT_EQ(run.State().ColumnOffset, 0);
  EXPECT_EQ(run.Trimmed(1), "a needle here");
  // The field now holds the text in capitals, and C goes on with it.
  ViewerRun again("~/{Needle}start\n" + Lines(2, 40) + "a needle here\n" + Lines(42, 50) +
                      "needle again\n" + Lines(52, 80),
                  "C");
  EXPECT_EQ(again.State().TopLine, 50);
}

TEST(Search, DirectiveTextFillsTheWholeField) {
  // 63 bytes are searched for, not just the 62 that also stand higher up.
  const std::string text = std::string(62, 'a') + "b";
  ViewerRun run("~/{" + text + "}start\n" + Lines(2, 10) + std::string(62, 'a') + "c\n" + Lines(12, 40) +
                    text + "\n" + Lines(42, 60),
                "");
  EXPECT_EQ(run.State().TopLine, 40);
}

TEST(Search, ShorterTextEndsBeforeTheOlderOne) {
  // The hit of the first search holds a second, shorter one.
  ViewerRun run("~/{Needle}start\n" + Lines(2, 40) + "needle ~/{Pin}\n" + Lines(42, 50) + "a pin\n" +
                    Lines(52, 80),
                "");
  EXPECT_EQ(run.State().TopLine, 50);
  EXPECT_EQ(run.Trimmed(1), "a pin");
}

TEST(Search, EmptyTextOnlyMovesTheViewDown) {
  ViewerRun run("~/{}start\n" + Lines(2, 40), "");
  EXPECT_EQ(run.State().TopLine, 1);
}

TEST(Pause, WaitDiscardsKeysTypedBeforeAndEscQuits) {
  ViewerRun discarded("~/Wtext\n" + Lines(2, 40), "PgDn");
  EXPECT_EQ(discarded.State().TopLine, 0) << "PgDn was typed before the pause";
  EXPECT_EQ(discarded.Trimmed(1), "") << "still waiting";
  ViewerRun resumed("~/Wtext\n" + Lines(2, 40), "+1 Space");
  EXPECT_EQ(resumed.Trimmed(1), "text");
  EXPECT_FALSE(resumed.Terminated());
  ViewerRun quit("~/Wtext\n" + Lines(2, 40), "+1 Esc");
  EXPECT_TRUE(quit.Terminated());
}

TEST(Directives, LowerCaseAndUnknownLettersAreConsumedSilently) {
  ViewerRun run("a~/qb~/xc~/!d\n", "");
  EXPECT_EQ(run.Trimmed(1), "abcd");
  EXPECT_FALSE(run.Terminated());
}

TEST(EndlessLoops, EscStillEndsTheViewer) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"top at once on the first page", "~/Tloop\n" + Lines(2, 40)},
      {"top after the first page", "~/Zloop\n" + Lines(2, 40)},
      {"search finding its own line", Lines(1, 3) + "~/{ABC}\n" + Lines(5, 40)},
      // Not on the first line, which a jump from further down never reaches.
      {"two pages jumping to each other", "first\n~#1~/2one\n" + Lines(3, 30) + "~#2~/1two\n" + Lines(32, 60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewerRun run(c.text, "Down Esc");
    EXPECT_TRUE(run.Terminated());
  }
}

// The first line jumps to mark "1"; a ring of `length` lines follows, each
// holding a mark "1" and jumping on to the next one, the last round to the
// first (line 0 is left out of the wrap-around). Before the ring, `lead_in`
// lines with "~/D" move the view down one line at a time: that many passes
// without a key, each to a new place, before the ring is entered.
struct RingCase {
  const char* name;
  int lead_in;
  int length;
};

std::string Ring(const RingCase& c) {
  std::string text = "~/1start\n";
  for (int i = 0; i < c.lead_in; ++i) text += "~/Ddown\n";
  for (int i = 1; i <= c.length; ++i) text += "~#1~/1ring " + std::to_string(i) + "\n";
  return text + Lines(1, 30);
}

class EndlessRingTest : public ::testing::TestWithParam<RingCase> {};

TEST_P(EndlessRingTest, EscStillEndsTheViewer) {
  const RingCase& c = GetParam();
  ViewerRun run(Ring(c), "Down Esc");
  EXPECT_TRUE(run.Terminated());
  EXPECT_EQ(run.Trimmed(1).substr(0, 5), "ring ");
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, EndlessRingTest,
    ::testing::Values(RingCase{"OneLine", 0, 1}, RingCase{"TwoLines", 0, 2},
                      RingCase{"ThreeLines", 0, 3}, RingCase{"FiveLines", 0, 5},
                      RingCase{"FortyLines", 0, 40},
                      RingCase{"AfterThreeHundredMoves", 300, 7}),
    CaseName());

TEST(EndlessLoops, GoRoundOnceATickUntilEscArrives) {
  ViewerRun run("~/Tloop\n" + Lines(2, 40), "+10 Esc");
  EXPECT_TRUE(run.Terminated());
  EXPECT_EQ(run.Ticks(), 10u);
}

TEST(EndlessLoops, ScrollingThatComesBackKeepsTheKeyThatStopsIt) {
  // A slide show: the first page starts the scrolling, a later line goes
  // back to the top, round after round. The scroll looks at the keyboard
  // before each step, so a key pressed in any round stops it and is served.
  for (const char* back : {"~/T", "~/Z"}) {
    SCOPED_TRACE(back);
    const std::string text = "~/Sshow\n" + Lines(2, 29) + back + "again\n" + Lines(31, 60);
    for (int ticks : {50, 109, 165}) {
      SCOPED_TRACE(ticks);
      ViewerRun run(text, "+" + std::to_string(ticks) + " N");
      EXPECT_EQ(run.Trimmed(24).substr(0, 18), "Enter line number:");
    }
  }
}

TEST(EndlessLoops, ChainsThatEndKeepTheKeysTypedAhead) {
  // A run of "~/D" directives moves the view many times without a key; the
  // key typed before is then served as usual.
  std::string text = Lines(1, 2);
  for (int i = 0; i < 30; ++i) text += "~/Ddown\n";
  text += Lines(33, 80);
  ViewerRun run(text, "Down");
  EXPECT_EQ(run.State().TopLine, 33);
}

TEST(EndlessLoops, ChainAlongOneLineKeepsTheKeyTypedAhead) {
  // Each jump goes on to the next mark of the same line: the view keeps its
  // line and changes only its column, which is never a loop.
  std::string marks;
  for (const char* text : {"a ", "b ", "c ", "d "}) marks += std::string("~#1~/1") + text;
  ViewerRun run("~/1start\n" + Lines(2, 30) + marks + "~#1end\n" + Lines(32, 60), "Down");
  EXPECT_EQ(run.State().TopLine, 31);
}

RunOptions WithShell(bool safe = false) {
  RunOptions options;
  options.environment = {"COMSPEC=/bin/sh"};
  options.safe = safe;
  return options;
}

const std::string kCommandOnPageTwo = Lines(1, 30) + "~/X{echo hello}\n" + Lines(32, 60);

TEST(Commands, RunThroughTheInterpreterThenShowTheContinueMessage) {
  ViewerRun waiting(kCommandOnPageTwo, "PgDn", WithShell());
  ASSERT_EQ(waiting.ChildPrograms().size(), 1u);
  EXPECT_EQ(waiting.ChildPrograms()[0].program, "/bin/sh");
  EXPECT_EQ(waiting.ChildPrograms()[0].tail, "/C echo hello");
  EXPECT_EQ(waiting.Trimmed(0), "hello");
  EXPECT_EQ(waiting.Trimmed(2), "Press any key to continue.......");
  EXPECT_TRUE(waiting.RowHasAttribute(12, 0x1F));

  ViewerRun back(kCommandOnPageTwo, "PgDn +1 Space", WithShell());
  EXPECT_EQ(back.State().TopLine, 0) << "the view returns to the top";
  EXPECT_EQ(back.Trimmed(1), "Line 1");
  EXPECT_EQ(back.ChildPrograms().size(), 1u);
}

TEST(Commands, SafeModeRunsNothingAndWritesNothing) {
  ViewerRun command(kCommandOnPageTwo, "PgDn", WithShell(true));
  EXPECT_TRUE(command.ChildPrograms().empty());
  EXPECT_EQ(command.State().TopLine, 0) << "the directive still goes to the top";
  EXPECT_EQ(command.Trimmed(1), "Line 1");

  ViewerRun plain(Lines(1, 40), "", WithShell(true));
  ViewerRun write(Lines(1, 40), "T", WithShell(true));
  for (int row = 0; row < 25; ++row) EXPECT_EQ(write.Row(row), plain.Row(row)) << "row " << row;
}

TEST(EndlessLoops, EscAtTheContinuePromptEndsACommandThatKeepsComingBack) {
  const std::string text = "~/X{true}\n" + Lines(2, 40);
  ViewerRun looping(text, "+1 Space +1 Space +1 Esc", WithShell());
  EXPECT_TRUE(looping.Terminated());
  // Before the loop shows, Esc only continues, as it always does.
  ViewerRun first(text, "+1 Esc", WithShell());
  EXPECT_FALSE(first.Terminated());
  EXPECT_EQ(first.ChildPrograms().size(), 2u);
}

}  // namespace
}  // namespace paginex::testing
