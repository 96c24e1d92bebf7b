// InterpretEscape on its own: the byte after the tilde picks the form, and
// each form consumes exactly its own bytes.
#include <gtest/gtest.h>

#include <string>

#include "render/renderer.h"
#include "support/hand_made_segment.h"
#include "support/case_name.h"

namespace paginex {
namespace {

using ::paginex::testing::CaseName;
using ::paginex::testing::PrintTo;  // a failing case shows its name

using testing::HandMadeSegment;

// Names a parameterised test after its case.
using Kind = EscapeAnswer::Kind;

constexpr uint8_t kStartAttribute = 0x07;

struct EscapeCase {
  const char* name;
  const char* after_tilde;  // the bytes that follow the tilde
  Kind kind;
  uint8_t shown;        // for Kind::kShow
  int consumed;         // bytes taken after the tilde
  uint8_t attribute;    // TextAttribute afterwards
};

class InterpretEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(InterpretEscapeTest, AnswersAndConsumes) {
  const EscapeCase& c = GetParam();
  HandMadeSegment segment(c.after_tilde);
  ViewState state;
  state.TextAttribute = kStartAttribute;
  Renderer renderer(segment.Document(), state);

  ByteCursor cursor = HandMadeSegment::Start();
  const EscapeAnswer answer = renderer.InterpretEscape(cursor);

  EXPECT_EQ(answer.kind, c.kind);
  if (c.kind == Kind::kShow) {
    EXPECT_EQ(answer.character, c.shown);
  }
  EXPECT_EQ(HandMadeSegment::Consumed(cursor), c.consumed);
  EXPECT_EQ(state.TextAttribute, c.attribute);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, InterpretEscapeTest,
    ::testing::Values(
        EscapeCase{"LiteralTilde", "~x", Kind::kShow, '~', 1, kStartAttribute},
        // The second tilde of a pair never starts an escape of its own.
        EscapeCase{"LiteralTildeBeforePair", "~4E", Kind::kShow, '~', 1, kStartAttribute},
        EscapeCase{"BraceLeftForTheLine", "{x", Kind::kNothing, 0, 0, kStartAttribute},
        EscapeCase{"DirectiveLetterConsumed", "/Qx", Kind::kNothing, 0, 2, kStartAttribute},
        EscapeCase{"DirectiveLetterMayBeCR", "/\r\n", Kind::kNothing, 0, 2, kStartAttribute},
        EscapeCase{"Mark", "#5x", Kind::kNothing, 0, 2, kStartAttribute},
        EscapeCase{"MarkTakesCR", "#\r\n", Kind::kNothing, 0, 2, kStartAttribute},
        EscapeCase{"ColourPair", "4Ex", Kind::kNothing, 0, 2, 0x4E},
        EscapeCase{"ColourPairLowerCase", "a1x", Kind::kNothing, 0, 2, 0xA1},
        EscapeCase{"ColourPairDigitThenHash", "9#", Kind::kNothing, 0, 0, kStartAttribute},
        EscapeCase{"LoneDigitLeftForTheLine", "4x", Kind::kNothing, 0, 0, kStartAttribute},
        EscapeCase{"LoneHexLetterBeforeCR", "F\r", Kind::kNothing, 0, 0, kStartAttribute},
        EscapeCase{"LetterAfterF", "Gx", Kind::kShow, '~', 0, kStartAttribute},
        EscapeCase{"SmallLetterAfterF", "gx", Kind::kShow, '~', 0, kStartAttribute},
        EscapeCase{"BeforeCR", "\r\n", Kind::kShow, '~', 0, kStartAttribute},
        EscapeCase{"BeforeLF", "\n", Kind::kShow, '~', 0, kStartAttribute},
        EscapeCase{"BeforeBlank", " x", Kind::kShow, '~', 0, kStartAttribute}),
    CaseName());

// Stands in for the directives: records what it is handed, reads one more
// byte and abandons the drawing.
class RecordingDirectives final : public DirectiveExecutor {
 public:
  EscapeAnswer ExecuteDirective(uint8_t letter, ByteCursor& cursor) override {
    seen_letter = letter;
    seen_cursor = cursor;
    ++cursor;
    return EscapeAnswer::Abandon(FollowUp::kLineDown);
  }
  uint8_t seen_letter = 0;
  ByteCursor seen_cursor = 0;
};

TEST(InterpretEscapeDirectiveTest, HandsTheLetterOnAndPassesTheAnswerBack) {
  HandMadeSegment segment("/Dxy");
  ViewState state;
  Renderer renderer(segment.Document(), state);
  RecordingDirectives directives;
  renderer.SetDirectiveExecutor(&directives);

  ByteCursor cursor = HandMadeSegment::Start();
  const EscapeAnswer answer = renderer.InterpretEscape(cursor);

  EXPECT_EQ(directives.seen_letter, 'D');
  EXPECT_EQ(HandMadeSegment::Consumed(directives.seen_cursor), 2);
  EXPECT_EQ(HandMadeSegment::Consumed(cursor), 3);  // the directive's own byte too
  EXPECT_EQ(answer.kind, Kind::kAbandon);
  EXPECT_EQ(answer.follow_up, FollowUp::kLineDown);
}

}  // namespace
}  // namespace paginex
