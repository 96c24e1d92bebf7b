// The escapes of a line as the viewer reads them, what they mean, and which
// of them an author is told about.
#include "host/converter/escapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"

namespace paginex::converter {
namespace {

using ::paginex::testing::CaseName;
using ::paginex::testing::PrintTo;  // a failing case shows its name

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

struct ScanCase {
  std::string name;
  std::string line;
  EscapeKind kind;
  std::size_t offset;
  std::size_t length;
  std::string meaning;
  std::string problem;  // "" for a well-formed escape
};

class ScanEscapesTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanEscapesTest, FindsTheEscapeTheViewerReads) {
  const ScanCase& c = GetParam();
  const std::vector<uint8_t> line = Bytes(c.line);
  const std::vector<Escape> escapes = ScanEscapes(line);
  ASSERT_EQ(escapes.size(), 1u);
  const Escape& escape = escapes[0];
  EXPECT_EQ(escape.kind, c.kind);
  EXPECT_EQ(escape.offset, c.offset);
  EXPECT_EQ(escape.length, c.length);
  EXPECT_EQ(EscapeMeaning(line, escape), c.meaning);
  EXPECT_EQ(EscapeProblem(escape), c.problem);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ScanEscapesTest,
    ::testing::Values(
        ScanCase{"LiteralTilde", "a~~b", EscapeKind::kLiteralTilde, 1, 2, "a tilde", ""},
        ScanCase{"BraceDropsTheTilde", "~{x", EscapeKind::kDroppedTilde, 0, 1,
                 "the tilde is dropped; \"{\" is shown", ""},
        ScanCase{"ColourPair", "say ~4Eit", EscapeKind::kColour, 4, 3,
                 "colour 4Eh: yellow on red", ""},
        ScanCase{"BlinkingBackground", "~9f", EscapeKind::kColour, 0, 3,
                 "colour 9Fh: white on blue, blinking", ""},
        ScanCase{"LoneDigitDropsTheTilde", "~4u", EscapeKind::kDroppedTilde, 0, 1,
                 "the tilde is dropped; \"4\" is shown", ""},
        ScanCase{"Mark", "x~#5y", EscapeKind::kMark, 1, 3, "mark \"5\"", ""},
        ScanCase{"MarkAtLineEnd", "x~#", EscapeKind::kMark, 1, 2, "mark \"\"",
                 "a mark needs a character after \"~#\""},
        ScanCase{"Quit", "~/Quarantine", EscapeKind::kDirective, 0, 3, "quits the viewer", ""},
        ScanCase{"Header", "~/H{Title}rest", EscapeKind::kDirective, 0, 10,
                 "sets the header to \"Title\"", ""},
        ScanCase{"HeaderWithoutBraceEatsAByte", "~/Hx", EscapeKind::kDirective, 0, 4,
                 "blanks the header", ""},
        ScanCase{"HeaderNotClosed", "~/H{Title", EscapeKind::kDirective, 0, 9,
                 "sets the header to \"Title\"", "no closing brace before the line end"},
        ScanCase{"Command", "~/X{dir /w}", EscapeKind::kDirective, 0, 11,
                 "runs the command \"dir /w\", then goes to the top", ""},
        ScanCase{"CommandWithoutBraces", "~/Xdir", EscapeKind::kDirective, 0, 4,
                 "runs no command, then goes to the top", "\"~/X\" needs its command in braces"},
        ScanCase{"Search", "~/{needle}", EscapeKind::kDirective, 0, 10,
                 "searches for \"needle\"", ""},
        ScanCase{"MarkJump", "~/7", EscapeKind::kDirective, 0, 3, "jumps to mark 7", ""},
        ScanCase{"LowerCaseIsUnknown", "~/docs", EscapeKind::kDirective, 0, 3, "does nothing",
                 "unknown directive letter: the viewer swallows it"},
        ScanCase{"SlashAtLineEnd", "ab~/", EscapeKind::kDirective, 2, 2, "does nothing",
                 "a directive needs a letter after \"~/\""}),
    CaseName());

TEST(ScanEscapes, LeavesTildesThatAreShownAlone) {
  EXPECT_TRUE(ScanEscapes(Bytes("~z ~ ~G x~")).empty());
}

TEST(ScanEscapes, ReadsOnAfterEachEscape) {
  // "~~" then "~1F": a tilde, then a colour; the second tilde of the pair
  // opens nothing.
  const std::vector<Escape> escapes = ScanEscapes(Bytes("~~~1F~~/Q"));
  ASSERT_EQ(escapes.size(), 3u);
  EXPECT_EQ(escapes[0].kind, EscapeKind::kLiteralTilde);
  EXPECT_EQ(escapes[1].kind, EscapeKind::kColour);
  EXPECT_EQ(escapes[1].value, 0x1F);
  EXPECT_EQ(escapes[2].kind, EscapeKind::kLiteralTilde);
}

TEST(ScanEscapes, OnlyDirectivesThatActOnTheReaderAreFlagged) {
  const std::string acting = "UDTSBZQWXP0{";
  const std::string presenting = "HFONRd";
  for (const char letter : acting + presenting) {
    const std::vector<uint8_t> line = Bytes(std::string("~/") + letter + "{x}");
    const std::vector<Escape> escapes = ScanEscapes(line);
    ASSERT_FALSE(escapes.empty()) << letter;
    EXPECT_EQ(ChangesWhatReaderCanDo(escapes[0]), acting.find(letter) != std::string::npos)
        << letter;
  }
  EXPECT_FALSE(ChangesWhatReaderCanDo(ScanEscapes(Bytes("~4E"))[0]));
}

TEST(ShownWidths, EscapesTakeNoColumnAndAPairOfTildesOne) {
  const std::vector<uint8_t> line = Bytes("a~~b~4Ec~/H{t}d");
  const std::vector<uint8_t> expected = {1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(ShownWidths(line, ScanEscapes(line)), expected);
}

}  // namespace
}  // namespace paginex::converter
