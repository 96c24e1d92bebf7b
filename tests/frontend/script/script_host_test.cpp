// The virtual clock and key delivery, driven by small hand-written viewer
// loops straight on the emulated PC.
#include "frontend/script/script_host.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/case_name.h"

namespace paginex {
namespace {

using ::paginex::testing::PrintTo;  // a failing case shows its name

std::vector<ScriptEvent> Parsed(std::string_view script) {
  ParsedKeyScript parsed = ParseKeyScript(script);
  EXPECT_EQ(parsed.error, "");
  return parsed.events;
}

struct ScriptedPc {
  explicit ScriptedPc(std::string_view script, uint32_t start_ticks = 0)
      : host(Parsed(script), start_ticks), pc(host, 3, start_ticks, {}) {}
  ScriptHost host;
  EmulatedPc pc;
};

// How the little viewer below waits for a key.
enum class Waiting { kKeyWait, kPolling };

void PrintTo(Waiting waiting, std::ostream* out) {
  *out << (waiting == Waiting::kKeyWait ? "the key wait" : "polling");
}

// Waits for the next key as a viewer does: with the blocking key wait, or by
// polling the keyboard and reading the clock in a busy loop. Returns the key
// and the tick count the viewer sees when it has it.
struct Arrival {
  uint8_t character;
  uint32_t tick;
};

Arrival NextKey(EmulatedPc& pc, Waiting waiting) {
  if (waiting == Waiting::kPolling) {
    while (!pc.PeekKey(nullptr)) pc.ReadTickCount();
  }
  const KeyPress key = pc.WaitKey();
  return {key.character, pc.ReadTickCount()};
}

class ScriptClock : public ::testing::TestWithParam<Waiting> {};

TEST_P(ScriptClock, AWaitDelaysTheNextKeyFromThePreviousOne) {
  ScriptedPc run("a b +5 c +3 +2 d");
  const Arrival expected[] = {{'a', 0}, {'b', 0}, {'c', 5}, {'d', 10}};
  for (const Arrival& key : expected) {
    const Arrival arrival = NextKey(run.pc, GetParam());
    EXPECT_EQ(arrival.character, key.character);
    EXPECT_EQ(arrival.tick, key.tick) << key.character;
  }
}

TEST_P(ScriptClock, TheRunEndsWhenTheScriptIsUsedUpAndTheViewerWaits) {
  ScriptedPc run("a +3");
  EXPECT_EQ(NextKey(run.pc, GetParam()).character, 'a');
  EXPECT_THROW(NextKey(run.pc, GetParam()), ScriptUsedUp);
  EXPECT_EQ(run.pc.TickCount(), 3u);  // the last wait was let run out first
}

INSTANTIATE_TEST_SUITE_P(BothWaits, ScriptClock,
                         ::testing::Values(Waiting::kKeyWait, Waiting::kPolling),
                         [](const ::testing::TestParamInfo<Waiting>& waiting) {
                           return waiting.param == Waiting::kKeyWait ? "KeyWait" : "Polling";
                         });

TEST(ScriptClock, EachPollOrTickReadLetsOneSixtyFourthOfATickPass) {
  for (const bool polling : {true, false}) {
    ScriptedPc run("+1 x");
    const auto wait = [&] {
      if (polling) return run.pc.PeekKey(nullptr);
      run.pc.ReadTickCount();
      return run.pc.PendingKeys() > 0;
    };
    for (int i = 1; i < 64; ++i) {
      ASSERT_FALSE(wait()) << i;
      ASSERT_EQ(run.pc.TickCount(), 0u) << i;
    }
    EXPECT_TRUE(wait());  // the 64th completes the tick, and the key is due
    EXPECT_EQ(run.pc.TickCount(), 1u);
  }
}

TEST(ScriptClock, OnlyWaitingForAKeyThatIsNotThereEndsTheRun) {
  ScriptedPc run("a b");
  KeyPress key{};
  EXPECT_TRUE(run.pc.PeekKey(&key));  // the script is used up, but keys wait
  EXPECT_EQ(run.pc.WaitKey().character, 'a');
  EXPECT_EQ(run.pc.WaitKey().character, 'b');
  for (int i = 0; i < 640; ++i) run.pc.ReadTickCount();  // reading the clock never ends it
  EXPECT_EQ(run.pc.TickCount(), 10u);
  EXPECT_THROW(run.pc.PeekKey(&key), ScriptUsedUp);
}

TEST(ScriptClock, AnEmptyScriptEndsAtTheFirstKeyWait) {
  ScriptedPc run("");
  EXPECT_THROW(run.pc.WaitKey(), ScriptUsedUp);
  EXPECT_EQ(run.pc.TickCount(), 0u);
}

TEST(ScriptClock, StartsAtTheGivenCountAndWrapsAtMidnight) {
  ScriptedPc run("+2 x +1 y", kTicksPerDay - 1);
  EXPECT_EQ(run.pc.ReadTickCount(), kTicksPerDay - 1);
  EXPECT_EQ(NextKey(run.pc, Waiting::kKeyWait).tick, 1u);
  EXPECT_EQ(NextKey(run.pc, Waiting::kKeyWait).tick, 2u);
  EXPECT_EQ(run.host.Ticks(), 2u);
}

TEST(ScriptKeys, NoneIsLostBeyondTheFifteenKeyBuffer) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  ScriptedPc run("\"" + text + "\"");
  run.pc.ReadTickCount();  // all forty are due at once
  EXPECT_EQ(run.pc.PendingKeys(), text.size());
  std::string received;
  for (size_t i = 0; i < text.size(); ++i) received += static_cast<char>(run.pc.WaitKey().character);
  EXPECT_EQ(received, text);
}

TEST(ScriptKeys, AFlushDiscardsTheKeysTypedAndKeepsThoseToCome) {
  ScriptedPc run("a b c +2 d");
  KeyPress key{};
  ASSERT_TRUE(run.pc.PeekKey(&key));
  while (run.pc.PeekKey(&key)) run.pc.WaitKey();  // the flush's last poll finds nothing
  const Arrival next = NextKey(run.pc, Waiting::kKeyWait);
  EXPECT_EQ(next.character, 'd');
  EXPECT_EQ(next.tick, 2u);
}

TEST(ScriptHost, RecordsTheChildProgramsAskedFor) {
  ScriptedPc run("");
  run.host.RunProgram(run.pc, "C:\\COMMAND.COM", " /C dir");
  run.host.RunProgram(run.pc, "C:\\COMMAND.COM", " /C ver");
  EXPECT_EQ(run.host.ChildPrograms(),
            (std::vector<ChildProgram>{{"C:\\COMMAND.COM", " /C dir"}, {"C:\\COMMAND.COM", " /C ver"}}));
}

}  // namespace
}  // namespace paginex
