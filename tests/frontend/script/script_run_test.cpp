// Scripted runs of the real viewer: how a run ends, its options, and the
// screen it leaves.
#include "frontend/script/script_frontend.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "frontend/script/screen_dump.h"

namespace paginex {
namespace {

const char kFirstStatusRow[] =
    "Esc=Quit,T=Write,F=Find,C=Cont,Keys=↑,↓,→,←,PgUp,PgDn,Home,End,Row=0001,Col=001 ";

LoadedImage Image(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += "Line " + std::to_string(i) + "\n";
  DocumentSource source;
  source.text = NormaliseLineEnds({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  source.title = {'R', 'u', 'n'};
  LoadResult loaded = LoadImage(BuildImage(source).file);
  EXPECT_EQ(loaded.error, "");
  return std::move(*loaded.image);
}

std::string Row(const ScriptRun& run, int row, ScreenFormat format = ScreenFormat::kText) {
  const std::string dump = DumpScreen(run.Pc(), format);
  size_t start = 0;
  for (int i = 0; i < row; ++i) start = dump.find('\n', start) + 1;
  return dump.substr(start, dump.find('\n', start) - start);
}

std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

class ScriptRunTest : public ::testing::Test {
 protected:
  LoadedImage image_ = Image(40);
};

TEST_F(ScriptRunTest, WithoutKeysTheRunEndsAtTheFirstKeyWait) {
  ScriptRun run(image_, "");
  run.Run();
  EXPECT_FALSE(run.Terminated());
  EXPECT_EQ(run.Ticks(), 0u);
  EXPECT_EQ(Row(run, 1), Padded("Line 1"));
  EXPECT_EQ(Row(run, 23), Padded("Line 23"));
  EXPECT_EQ(Row(run, 24), kFirstStatusRow);
}

TEST_F(ScriptRunTest, EscEndsTheRunThroughTheViewersQuit) {
  ScriptRun run(image_, "Esc S");
  run.Run();
  EXPECT_TRUE(run.Terminated());
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_EQ(run.GetViewer().State().DirectVideo, 0);  // the S after Esc was never read
  EXPECT_EQ(Row(run, 1), Padded("Line 1"));
  EXPECT_EQ(Row(run, 24), std::string(80, ' '));
  std::string quit_attributes;
  for (int i = 0; i < 80; ++i) quit_attributes += "17";
  EXPECT_EQ(Row(run, 24, ScreenFormat::kAttributes), quit_attributes);
}

TEST_F(ScriptRunTest, EveryKeyReachesTheViewerInOrder) {
  ScriptRun run(image_, "S +3 s Enter \"Ss\" +2 S");
  run.Run();
  EXPECT_FALSE(run.Terminated());
  EXPECT_EQ(run.GetViewer().State().DirectVideo, 1);  // five toggles
  EXPECT_EQ(run.Ticks(), 5u);
}

TEST_F(ScriptRunTest, TheClockStartsAtTheGivenCount) {
  ScriptOptions options;
  options.start_ticks = 1000;
  ScriptRun run(image_, "+5", options);
  run.Run();
  EXPECT_EQ(run.Ticks(), 1005u);
}

TEST_F(ScriptRunTest, AnotherVideoModeShowsWhatTheScreenHolds) {
  ScriptOptions options;
  options.video_mode = 0x13;
  ScriptRun wrong(image_, "", options);
  wrong.Run();
  EXPECT_TRUE(wrong.Terminated());
  EXPECT_EQ(Row(wrong, 0), Padded("Wrong video mode, cannot display text"));

  options.video_mode = 7;
  ScriptRun mono(image_, "", options);
  mono.Run();
  EXPECT_FALSE(mono.Terminated());
  EXPECT_EQ(Row(mono, 1), Padded("Line 1"));
}

TEST_F(ScriptRunTest, ABadScriptIsRefusedBeforeAnythingRuns) {
  try {
    ScriptRun run(image_, "Down Foo");
    FAIL() << "the script was taken";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "unknown key \"Foo\" in key script");
  }
}

}  // namespace
}  // namespace paginex
