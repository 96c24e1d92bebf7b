// The search itself, run straight on a document with the search text placed
// in SearchField as the search directive places it: which line a search
// lands on from a given view, and how the text is matched. A hit shows as
// ColumnOffset 0 on the hit's line; every case starts with a nonzero
// ColumnOffset where that tells a hit on the top line from no hit.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/image/image_file.h"
#include "platform/pc/emulated_pc.h"
#include "prompt/prompts.h"
#include "support/case_name.h"

namespace paginex {
namespace {

using ::paginex::testing::CaseName;
using ::paginex::testing::PrintTo;  // a failing case shows its name

// Calls SearchFrom and ContinueFind directly, without key scripts or a drawn screen. SearchBench
// builds a loaded document from a list of lines, and a test places the text, sets the view, runs
// the search and reads the view back. SearchFrom measures the text itself, whereas ContinueFind
// depends on the length left by an earlier SearchFrom. The host has no keys to offer and throws if
// the keyboard is waited on, so a search that asks for input fails its test.
class NoKeys final : public PcHost {
 public:
  void KeyboardIdle(EmulatedPc&, bool) override { throw std::logic_error("the search read a key"); }
  void ClockRead(EmulatedPc&) override {}
  void RunProgram(EmulatedPc&, const std::string&, const std::string&) override {}
};

// Goes through BuildImage and LoadImage so that the search runs on a document in its loaded form.
// Every entry gets its own line end, so an entry's index in the list is its line number in the
// cases.
std::unique_ptr<LoadedImage> ImageOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  DocumentSource source;
  source.text = NormaliseLineEnds(std::vector<uint8_t>(text.begin(), text.end()));
  source.title = {'T'};
  const std::vector<uint8_t> file = BuildImage(source).file;
  LoadResult loaded = LoadImage(file);
  // EXPECT is used because the ASSERT forms cannot stand in a function that returns a value.
  EXPECT_EQ(loaded.error, "");
  return std::move(loaded.image);
}

class SearchBench {
 public:
  explicit SearchBench(const std::vector<std::string>& lines)
      : image_(ImageOf(lines)), document_(image_->Document()) {}

  void SetView(int16_t top, uint16_t offset) {
    state_.TopLine = top;
    state_.ColumnOffset = offset;
  }
  // Clearing the whole buffer first keeps the tail of a longer, earlier text from following a
  // shorter one, and leaves the zero byte at which FieldText stops. SearchLength is not touched
  // here.
  void PlaceText(const std::string& text) {
    auto& field = prompts_.Editor().SearchField;
    for (uint8_t& byte : field.buffer) byte = 0;
    for (size_t k = 0; k < text.size(); ++k) field.buffer[k] = static_cast<uint8_t>(text[k]);
  }
  std::string FieldText() const {
    return reinterpret_cast<const char*>(prompts_.Editor().SearchField.buffer);
  }

  Prompts& prompts() { return prompts_; }
  const ViewState& state() const { return state_; }

 private:
  // Declaration order is construction order and matters: host_ before pc_, image_ before
  // document_, and prompts_ after the three members it is built from. SetView changes state_
  // later, and the search sees it.
  NoKeys host_;
  EmulatedPc pc_{host_, 3, 0, {}};
  std::unique_ptr<LoadedImage> image_;
  DocumentImage document_;
  ViewState state_;
  Prompts prompts_{pc_, document_, state_};
};

struct View {
  int16_t top;
  uint16_t offset;
};

struct SearchCase {
  const char* name;
  std::vector<std::string> lines;
  std::string text;
  View from;
  View expected;  // {line, 0} for a hit; `from` when nothing is found
};

// Ten digits, 52 letters and "!" make 63. One case below changes only the last character, so a
// match that stopped after 62 would show.
const std::string kSixtyThree = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!";

const std::vector<std::string> kApples = {"apple first", "plain", "an apple", "plain", "Apple end"};

const SearchCase kSearchCases[] = {
    // The order of the lines visited.
    {"NextLineWithTheText", kApples, "apple", {1, 3}, {2, 0}},
    {"TopLineAfterColumnOffset", kApples, "apple", {2, 2}, {2, 0}},
    {"TopLineBeforeColumnOffsetPlusOne", kApples, "apple", {2, 3}, {4, 0}},
    {"WrapsToLineOne", kApples, "apple", {4, 1}, {2, 0}},
    {"FirstLinePassedOverAtItsFirstByte", kApples, "apple", {0, 0}, {2, 0}},
    {"LineZeroNotInTheWrapAround", kApples, "first", {1, 3}, {1, 3}},
    {"EndEntryAsTopLineScansLinesOneToLast", kApples, "plain", {5, 4}, {1, 0}},
    {"TopLineBeyondTheEnd", kApples, "end", {40, 4}, {4, 0}},
    {"TopLineFirstByteFoundLast", {"zero", "target x", "plain", "plain"}, "target", {1, 4}, {1, 0}},
    {"TopLineTooShortForOffset", {"zero", "short tgt", "tgt"}, "tgt", {1, 20}, {2, 0}},
    {"TopLineHitAtOffsetPlusOne", {"zero", "short tgt", "tgt"}, "tgt", {1, 5}, {1, 0}},
    {"TopLineHitAtOffsetPassedOver", {"zero", "short tgt", "tgt"}, "tgt", {1, 6}, {2, 0}},
    // How a line is matched.
    {"RestartsAfterAFailedFirstByteHit", {"zero", "aaab"}, "AAB", {0, 3}, {1, 0}},
    {"NoMatchOverTheLineEnd", {"zero", "ends with ap", "ple next"}, "APPLE", {0, 3}, {0, 3}},
    {"AnEscapeSplitsAWord", {"zero", "ap~~ple"}, "APPLE", {0, 3}, {0, 3}},
    {"EscapesComparedAsRawBytes", {"zero", "ap~~ple"}, "AP~~PLE", {0, 3}, {1, 0}},
    {"SmallLettersInTheDocumentFold", {"zero", "x", "MiXeD case"}, "MIXED", {0, 3}, {2, 0}},
    {"SmallLettersInTheTextFold", {"zero", "x", "MIXED CASE"}, "mixed", {0, 3}, {2, 0}},
    {"OnlyAToZFold", {"zero", "x{y", "x`y"}, "[", {0, 3}, {0, 3}},
    {"SymbolsFindThemselves", {"zero", "x{y", "x`y"}, "`", {0, 3}, {2, 0}},
    {"HighByteFindsOnlyItself", {"zero", "caf\x82", "CAF\x90", "caf\x90"}, "caf\x90", {0, 3}, {2, 0}},
    {"HighBytesDoNotFold", {"zero", "\xE1 sharp s"}, "\xC1", {0, 3}, {0, 3}},
    {"SixtyThreeCharacters", {"zero", "xx" + kSixtyThree + "yy"}, kSixtyThree, {0, 3}, {1, 0}},
    {"SixtyThreeCharactersDifferingInTheLast", {"zero", "xx" + kSixtyThree.substr(0, 62) + "?"},
     kSixtyThree, {0, 3}, {0, 3}},
};

class SearchFromTheView : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchFromTheView, LandsOnTheExpectedLine) {
  const SearchCase& c = GetParam();
  SearchBench bench(c.lines);
  bench.PlaceText(c.text);
  bench.SetView(c.from.top, c.from.offset);
  // The result is the same with or without a hit, so only the view tells them apart.
  EXPECT_EQ(bench.prompts().SearchFrom().how, HandlerEnd::kDisplayCycle);
  EXPECT_EQ(bench.state().TopLine, c.expected.top);
  EXPECT_EQ(bench.state().ColumnOffset, c.expected.offset);
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchFromTheView, ::testing::ValuesIn(kSearchCases), CaseName());

// The ten bytes include 0x82, the braces and the hyphen, which stay as they are while the letters
// become capitals. The second search shows that the length is measured anew each time.
TEST(Search, MeasuresAndUpperCasesTheTextInPlace) {
  SearchBench bench({"zero"});
  bench.PlaceText("caf\x82 {a-z}");
  bench.prompts().SearchFrom();
  EXPECT_EQ(bench.FieldText(), "CAF\x82 {A-Z}");
  EXPECT_EQ(bench.prompts().SearchLength, 10);

  bench.PlaceText(kSixtyThree);
  bench.prompts().SearchFrom();
  EXPECT_EQ(bench.prompts().SearchLength, 63);
}

TEST(Search, EmptyTextSearchesNothing) {
  SearchBench bench({"zero", "", "x"});
  bench.SetView(0, 3);
  EXPECT_EQ(bench.prompts().SearchFrom().how, HandlerEnd::kDisplayCycle);
  EXPECT_EQ(bench.state().TopLine, 0);
  EXPECT_EQ(bench.state().ColumnOffset, 3);
  EXPECT_EQ(bench.prompts().SearchLength, 0);
}

struct ContinueCase {
  const char* name;
  std::vector<std::string> lines;
  View from;
  View expected;
};

const ContinueCase kContinueCases[] = {
    {"FromTheLineBelow", kApples, {2, 3}, {4, 0}},
    {"WrapsAroundToLineOne", kApples, {4, 3}, {2, 0}},
    {"LineZeroOnTopGoesOnWithLineOne", {"zero", "apple apple", "plain"}, {0, 3}, {1, 0}},
    {"BackToTheOnlyLine", {"zero", "apple apple", "plain"}, {1, 3}, {1, 0}},
    {"NeverLineZero", {"apple", "plain"}, {1, 3}, {1, 3}},
    {"LastLineOnTopScansOneToLast", {"zero", "plain", "apple"}, {2, 3}, {2, 0}},
};

class ContinueFindFromTheView : public ::testing::TestWithParam<ContinueCase> {};

TEST_P(ContinueFindFromTheView, GoesOnWithTheStoredText) {
  const ContinueCase& c = GetParam();
  SearchBench bench(c.lines);
  bench.PlaceText("apple");
  bench.SetView(40, 0);
  bench.prompts().SearchFrom();  // measures and upper-cases "apple"
  // Must follow SearchFrom, since a hit there moves the view. Only the measured length and the
  // capitals carry over into ContinueFind.
  bench.SetView(c.from.top, c.from.offset);
  EXPECT_EQ(bench.prompts().ContinueFind().how, HandlerEnd::kDisplayCycle);
  EXPECT_EQ(bench.state().TopLine, c.expected.top);
  EXPECT_EQ(bench.state().ColumnOffset, c.expected.offset);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContinueFindFromTheView, ::testing::ValuesIn(kContinueCases), CaseName());

// ContinueFind takes the length measured by the last search, not the text
// now in the field.
TEST(ContinueFind, UsesTheMeasuredLength) {
  SearchBench bench({"zero", "apricot", "apple"});
  bench.PlaceText("ap");
  bench.prompts().SearchFrom();
  bench.PlaceText("APPLE");
  bench.SetView(0, 3);
  bench.prompts().ContinueFind();
  EXPECT_EQ(bench.state().TopLine, 1);
}

// Here ContinueFind runs with no search before it, so nothing has been measured or placed in the
// field.
TEST(ContinueFind, EmptyFieldFindsNothing) {
  SearchBench bench({"zero", "", "x"});
  bench.SetView(0, 3);
  EXPECT_EQ(bench.prompts().ContinueFind().how, HandlerEnd::kDisplayCycle);
  EXPECT_EQ(bench.state().TopLine, 0);
  EXPECT_EQ(bench.state().ColumnOffset, 3);
}

}  // namespace
}  // namespace paginex
