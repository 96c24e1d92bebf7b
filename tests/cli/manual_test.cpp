// The bundled manual as its reader meets it: the contents page's function
// keys, and every escape and directive the manual shows at work, each run as
// `paginex shot` runs it (the emulated PC, a key script, a virtual clock).
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/bundled_document.h"
#include "frontend/script/script_frontend.h"
#include "support/case_name.h"

namespace paginex {
namespace {

using ::paginex::testing::CaseName;
using ::paginex::testing::PrintTo;  // a failing case shows its name

constexpr int kStatusRow = 24;

// One scripted run of the bundled manual.
class ManualRun {
 public:
  explicit ManualRun(const std::string& keys) {
    const LoadResult loaded = LoadImage(cli::BundledImageFile());
    if (!loaded.image) throw std::runtime_error("the bundled manual is refused: " + loaded.error);
    ScriptOptions options;
    options.environment = {"COMSPEC=/bin/sh"};
    run_ = std::make_unique<ScriptRun>(*loaded.image, keys, options);
    run_->Run();
  }

  std::string Row(int row) const {
    std::string text;
    for (int column = 0; column < 80; ++column) {
      const uint8_t c = static_cast<uint8_t>(run_->Pc().Cell(row, column) & 0xFF);
      text += c == 0 ? ' ' : static_cast<char>(c);
    }
    return text;
  }
  // The text of `row` from `column` on, trailing blanks removed.
  std::string Text(int row, int column = 0) const {
    const std::string text = Row(row).substr(static_cast<std::size_t>(column));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  uint8_t Attr(int row, int column) const { return run_->Pc().AttributeAt(row, column); }
  // The row of the text area whose text starts with `start` after its
  // indentation, or -1.
  int RowStarting(const std::string& start) const {
    for (int row = 1; row < kStatusRow; ++row) {
      const std::string text = Row(row);
      const std::size_t first = text.find_first_not_of(' ');
      if (first != std::string::npos && text.compare(first, start.size(), start) == 0) return row;
    }
    return -1;
  }
  std::string Screen() const {
    std::string screen;
    for (int row = 0; row <= kStatusRow; ++row) screen += Row(row) + "\n";
    return screen;
  }
  const ScriptRun& Run() const { return *run_; }

 private:
  std::unique_ptr<ScriptRun> run_;
};

// ---------------------------------------------------------------- the contents

TEST(ManualContents, IsTheFirstPageWithItsOwnHeaderAndFooter) {
  const ManualRun manual("");
  EXPECT_TRUE(manual.Text(0).starts_with(" paginex manual     "));
  EXPECT_TRUE(manual.Text(0).ends_with("     contents"));
  EXPECT_TRUE(manual.Text(kStatusRow).starts_with(" F1 to F10 choose a section"));
  EXPECT_EQ(manual.Text(3), "                        paginex: self-displaying documents");
  EXPECT_EQ(manual.Attr(3, 24), 0x1E);  // the title in yellow
  EXPECT_EQ(manual.Attr(5, 2), 0x1F);
}

// "~/P": on the contents only F1 to F10 and Esc act.
TEST(ManualContents, LocksEveryKeyButTheFunctionKeysAndEsc) {
  const std::string contents = ManualRun("").Screen();
  for (const char* keys :
       {"PgDn", "End", "Down", "Ctrl+S +40", "N \"30\" Enter", "F \"F1\" Enter"}) {
    SCOPED_TRACE(keys);
    EXPECT_EQ(ManualRun(keys).Screen(), contents);
  }
}

TEST(ManualContents, EscLeaves) { EXPECT_TRUE(ManualRun("Esc").Run().Terminated()); }

struct SectionCase {
  const char* name;
  const char* key;
  const char* header;   // the section's own header, at the right of row 0
  const char* heading;  // row 1
};

void PrintTo(const SectionCase& section, std::ostream* out) { *out << section.key; }

class ManualSection : public ::testing::TestWithParam<SectionCase> {};

// A function key on the contents shows its section from its first line, with
// the section's header, the keys unlocked ("~/R") and Home going back.
TEST_P(ManualSection, OpensFromTheContentsAndLeadsBack) {
  const SectionCase& section = GetParam();
  const ManualRun opened(section.key);
  EXPECT_TRUE(opened.Text(0).ends_with(section.header)) << opened.Text(0);
  EXPECT_EQ(opened.Text(1), std::string("  ") + section.heading);
  EXPECT_EQ(opened.Attr(1, 2), 0x1E);
  EXPECT_TRUE(opened.Text(kStatusRow).starts_with(" PgDn PgUp Up Down  Home contents"));

  const ManualRun read_on(std::string(section.key) + " Down");
  EXPECT_EQ(read_on.Row(1), opened.Row(2)) << "Down did not move: the keys are still locked";
  EXPECT_EQ(ManualRun(std::string(section.key) + " Home").Screen(), ManualRun("").Screen());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ManualSection,
    ::testing::Values(SectionCase{"F1", "F1", "1  reading a document", "Reading a document"},
                      SectionCase{"F2", "F2", "2  the prompts", "The prompts: F, N and T"},
                      SectionCase{"F3", "F3", "3  making a document", "Making a document"},
                      SectionCase{"F4", "F4", "4  escapes", "Escapes: colours, marks and tildes"},
                      SectionCase{"F5", "F5", "5  directives", "Directives"},
                      SectionCase{"F7", "F7", "7  paginex on Linux", "paginex on Linux"}),
    CaseName());

// ---------------------------------------------------------------- the escapes

struct EscapeCase {
  const char* name;
  const char* written;  // what the left column shows: the escape written with "~~"
  const char* shown;    // what the right column shows: the escape at work
  uint8_t attribute;    // of the first shown cell
};

void PrintTo(const EscapeCase& escape, std::ostream* out) { *out << escape.written; }

class ManualEscape : public ::testing::TestWithParam<EscapeCase> {};

// The escapes table on F4: each row shows the escape literally and beside it
// the escape at work.
TEST_P(ManualEscape, IsShownLiterallyAndAtWork) {
  const EscapeCase& escape = GetParam();
  const ManualRun manual("F4");
  const int row = manual.RowStarting(escape.written);
  ASSERT_GT(row, 0) << manual.Screen();
  EXPECT_EQ(manual.Text(row, 6).substr(0, std::string(escape.written).size()), escape.written);
  EXPECT_EQ(manual.Row(row).substr(26, std::string(escape.shown).size()), escape.shown);
  EXPECT_EQ(manual.Row(row)[26 + std::string(escape.shown).size()], ' ');
  EXPECT_EQ(manual.Attr(row, 26), escape.attribute);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ManualEscape,
    ::testing::Values(EscapeCase{"LiteralTilde", "~~ ", "~", 0x1F},
                      EscapeCase{"ColourPair", "~4Ered~1F", "red", 0x4E},
                      EscapeCase{"ColourRunsOn", "~1Eyellow~1F", "yellow", 0x1E},
                      EscapeCase{"Mark", "~#xhere", "here", 0x1F},
                      EscapeCase{"Brace", "~{braces}", "{braces}", 0x1F},
                      EscapeCase{"DigitAlone", "~4u", "4u", 0x1F},
                      EscapeCase{"LoneTilde", "~q", "~q", 0x1F}),
    CaseName());

// ---------------------------------------------------------------- the directives

TEST(ManualDirectives, HideTextWithOutputOffAndOn) {
  const ManualRun manual("F5");
  const int row = manual.RowStarting("[~/Osecret~/N] shows");
  ASSERT_GT(row, 0);
  EXPECT_TRUE(manual.Text(row).ends_with("[~/Osecret~/N] shows [      ]"));
}

TEST(ManualDirectives, SearchFindsItsTextAndKeepsItInCapitals) {
  const ManualRun found("F6");
  EXPECT_EQ(found.Text(1), "  A search: ~/{lighthouse}");
  const ManualRun prompt("F6 F");
  EXPECT_EQ(prompt.Text(kStatusRow, 15).substr(0, 10), "LIGHTHOUSE");
}

TEST(ManualDirectives, JumpLeadsOnToTheNextMark) {
  EXPECT_EQ(ManualRun("F6 F6").Text(1), "  A jump: ~/0 to ~/9");
}

TEST(ManualDirectives, WallKeepsTheViewFromMovingOn) {
  const ManualRun wall("F6 F6 F6");
  EXPECT_EQ(wall.Text(1), "  A wall: ~/U");
  EXPECT_EQ(ManualRun("F6 F6 F6 Down").Screen(), wall.Screen());
  EXPECT_EQ(ManualRun("F6 F6 F6 PgDn").Screen(), wall.Screen());
}

// "~/S" starts the scrolling as soon as its page is drawn, and "~/B" a few
// lines below turns it round before the view goes further.
TEST(ManualDirectives, ScrollPageScrollsDownThenBackUp) {
  const ManualRun start("F6 F6 F6 F6");
  EXPECT_EQ(start.Text(1), "  Scrolling by itself: ~/S and ~/B");
  // One step every 8 ticks: after 36 ticks, four or five steps.
  const ManualRun later("F6 F6 F6 F6 +36 x");
  const std::string top = later.Row(1);
  EXPECT_TRUE(top == start.Row(5) || top == start.Row(6)) << later.Screen();
  bool reached_bottom = false;
  bool back_at_top = false;
  for (int ticks = 4; ticks <= 200 && !back_at_top; ticks += 8) {
    const ManualRun run("F6 F6 F6 F6 +" + std::to_string(ticks) + " x");
    if (run.RowStarting("This line holds ~/B") == 23) reached_bottom = true;
    if (reached_bottom && run.Row(1) == start.Row(1)) back_at_top = true;
  }
  EXPECT_TRUE(reached_bottom) << "the scrolling never brought in the line with ~/B";
  EXPECT_TRUE(back_at_top) << "the scrolling did not turn back up to ~/S";
}

TEST(ManualDirectives, PauseWaitsForAKeyThenGoesToTheTop) {
  const ManualRun paused("F6 F6 F6 F6 Left +20 F6 +20");
  EXPECT_EQ(paused.Text(1), "  A pause: ~/W and ~/Z");
  EXPECT_EQ(paused.RowStarting("You pressed a key"), -1);
  EXPECT_EQ(ManualRun("F6 F6 F6 F6 Left +20 F6 +20 a").Screen(), ManualRun("").Screen());
}

TEST(ManualDirectives, BackAtOnceDrawsNothingAfterIt) {
  const ManualRun paused("F8 +1");
  EXPECT_TRUE(paused.Text(0).ends_with("8  back at once: ~/T"));
  EXPECT_EQ(paused.RowStarting("This line is never shown."), -1);
  EXPECT_EQ(ManualRun("F8 +1 a").Screen(), ManualRun("").Screen());
}

TEST(ManualDirectives, CommandRunsThroughTheInterpreter) {
  const ManualRun ran("F9 +1 a");
  ASSERT_EQ(ran.Run().ChildPrograms().size(), 1u);
  EXPECT_EQ(ran.Run().ChildPrograms()[0].program, "/bin/sh");
  EXPECT_EQ(ran.Text(0), "Hello from the command");
  EXPECT_EQ(ran.Text(2), "Press any key to continue.......");
  EXPECT_EQ(ManualRun("F9 +1 a +1 b").Screen(), ManualRun("").Screen());
}

TEST(ManualDirectives, QuitEndsTheViewerOnceThePageIsDrawn) {
  EXPECT_FALSE(ManualRun("F10 +1").Run().Terminated());
  const ManualRun left("F10 +1 a");
  EXPECT_TRUE(left.Run().Terminated());
  EXPECT_GT(left.RowStarting("Goodbye."), 0);
}

// The last page, which End shows, has a "~/D" line above it.
TEST(ManualDirectives, LastPageCannotBeLeftUpward) {
  const ManualRun last("F1 End");
  EXPECT_EQ(last.Text(1), "  The last page");
  EXPECT_EQ(ManualRun("F1 End PgUp").Screen(), last.Screen());
  EXPECT_EQ(ManualRun("F1 End Up").Screen(), last.Screen());
}

}  // namespace
}  // namespace paginex
