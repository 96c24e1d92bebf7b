// A drawing abandoned by a directive: its follow-up runs before the viewer
// waits for the next key, from a display cycle and from the entering line of
// a one-line scroll alike. The directive here is a stand-in that abandons
// with a chosen follow-up.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "host/image/image_file.h"
#include "frontend/script/key_script.h"
#include "frontend/script/script_host.h"
#include "platform/pc/emulated_pc.h"
#include "render/directive_executor.h"
#include "support/test_documents.h"
#include "viewer/viewer.h"
#include "support/case_name.h"

namespace paginex {

// Reaches into the viewer to put the stand-in directives in place.
class ViewerTestAccess {
 public:
  static void SetDirectiveExecutor(Viewer& viewer, DirectiveExecutor* directives) {
    viewer.renderer_.SetDirectiveExecutor(directives);
  }
};

namespace {

using ::paginex::testing::CaseName;
using ::paginex::testing::PrintTo;  // a failing case shows its name

using testing::Digits;
using testing::Document;
using testing::StatusRowNumber;

constexpr int kEveryTime = -1;

// "~/A" abandons the drawing with `follow_up`, the first `times` times it is
// drawn (or every time); any other directive is passed over.
class AbandoningDirectives final : public DirectiveExecutor {
 public:
  AbandoningDirectives(FollowUp follow_up, int times) : follow_up_(follow_up), left_(times) {}

  EscapeAnswer ExecuteDirective(uint8_t letter, ByteCursor&) override {
    if (letter != 'A' || left_ == 0) return EscapeAnswer::Nothing();
    if (left_ > 0) --left_;
    return EscapeAnswer::Abandon(follow_up_);
  }

 private:
  FollowUp follow_up_;
  int left_;
};

// The viewer on the emulated PC with the stand-in directives, run until the
// key script is used up and it waits for a key.
class AbandoningRun {
 public:
  AbandoningRun(const std::string& text, const std::string& keys, DirectiveExecutor& directives) {
    DocumentSource source;
    source.text = NormaliseLineEnds({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    source.title = {'A', 'b', 'a', 'n', 'd', 'o', 'n'};
    LoadResult loaded = LoadImage(BuildImage(source).file);
    if (!loaded.image) throw std::runtime_error(loaded.error);
    image_ = std::move(loaded.image);
    ParsedKeyScript script = ParseKeyScript(keys);
    if (!script.error.empty()) throw std::invalid_argument(script.error);
    host_ = std::make_unique<ScriptHost>(std::move(script.events), 0);
    pc_ = std::make_unique<EmulatedPc>(*host_, 3, 0, std::vector<std::string>{});
    document_ = std::make_unique<DocumentImage>(image_->segment.data());
    viewer_ = std::make_unique<Viewer>(*pc_, *document_);
    ViewerTestAccess::SetDirectiveExecutor(*viewer_, &directives);
    try {
      viewer_->StartViewer();
    } catch (const ScriptUsedUp&) {
      // The viewer waits for a key: its screen is the result.
    }
  }

  const ViewState& State() const { return viewer_->State(); }
  std::string Row(int row) const {
    std::string text;
    for (int column = 0; column < EmulatedPc::kColumns; ++column) {
      text += static_cast<char>(pc_->CharacterAt(row, column));
    }
    return text;
  }

 private:
  std::unique_ptr<LoadedImage> image_;
  std::unique_ptr<ScriptHost> host_;
  std::unique_ptr<EmulatedPc> pc_;
  std::unique_ptr<DocumentImage> document_;
  std::unique_ptr<Viewer> viewer_;
};

struct AbandonCase {
  const char* name;
  int directive_line;  // index of the line that holds "~/A"
  std::string keys;
  FollowUp follow_up;
  int times;
  int top;
};

class AbandonedDrawingTest : public ::testing::TestWithParam<AbandonCase> {};

TEST_P(AbandonedDrawingTest, FollowUpRunsBeforeTheNextKey) {
  const AbandonCase& c = GetParam();
  // The directive stands past column 20, so it is drawn with the view shifted.
  const std::string line = "Line " + std::to_string(c.directive_line + 1) + std::string(20, ' ') + "~/A";
  // Line 32 holds a mark for F1 to jump to.
  const std::string text = Document(60, {{c.directive_line, line}, {31, "~#1Line 32"}});
  AbandoningDirectives directives(c.follow_up, c.times);

  AbandoningRun run(text, c.keys, directives);

  EXPECT_EQ(run.State().TopLine, c.top);
  // The follow-up ended in a complete display cycle of its own.
  EXPECT_EQ(run.Row(1).substr(0, 7), ("Line " + std::to_string(c.top + 1) + " ").substr(0, 7));
  EXPECT_EQ(run.Row(23).substr(0, 7), ("Line " + std::to_string(c.top + 23) + " ").substr(0, 7));
  EXPECT_EQ(StatusRowNumber(run.Row(24)), Digits(c.top + 1, 4));
}

INSTANTIATE_TEST_SUITE_P(
    FromTheDisplayCycle, AbandonedDrawingTest,
    ::testing::Values(
        AbandonCase{"LineDownAtStart", 5, "", FollowUp::kLineDown, 1, 1},
        // Abandoning every time, the view moves on until the line has left
        // the top of the text area.
        AbandonCase{"LineDownUntilTheLineLeaves", 5, "", FollowUp::kLineDown, kEveryTime, 6},
        AbandonCase{"LineUpAfterPgDn", 30, "PgDn", FollowUp::kLineUp, 1, 22},
        AbandonCase{"LineUpUntilTheLineLeaves", 30, "PgDn", FollowUp::kLineUp, kEveryTime, 7},
        AbandonCase{"GoTopAfterPgDn", 30, "PgDn", FollowUp::kGoTop, 1, 0}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    FromAnEnteringLine, AbandonedDrawingTest,
    ::testing::Values(
        AbandonCase{"DownThenGoTop", 23, "Down", FollowUp::kGoTop, 1, 0},
        AbandonCase{"DownThenLineDown", 23, "Down", FollowUp::kLineDown, 1, 2},
        // F1 jumps to line 31 (index); Up brings line 30 in on row 1.
        AbandonCase{"UpThenLineUp", 30, "F1 Up", FollowUp::kLineUp, 1, 29}),
    CaseName());

TEST(AbandonedDrawingGoTopTest, ResetsTheColumnOffset) {
  const std::string text = Document(60, {{30, "Line 31" + std::string(20, ' ') + "~/A"}});
  AbandoningDirectives directives(FollowUp::kGoTop, 1);
  AbandoningRun run(text, "Right PgDn", directives);
  EXPECT_EQ(run.State().TopLine, 0);
  EXPECT_EQ(run.State().ColumnOffset, 0);
  EXPECT_EQ(run.Row(1).substr(0, 7), "Line 1 ");
}

}  // namespace
}  // namespace paginex
