// RunShellCommand on the emulated PC: the command tail it builds from the
// document, the screen it leaves, the COMSPEC search, the key wait and the
// memory it keeps; and a real shell command run through the script host.
#include "system/command_runner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/script/script_host.h"
#include "platform/pc/emulated_pc.h"
#include "support/case_name.h"

namespace paginex {
namespace {

using ::paginex::testing::CaseName;
using ::paginex::testing::PrintTo;  // a failing case shows its name

constexpr char kContinue[] = "Press any key to continue.......";

// Records the programs asked for, prints `child_output` as the child would
// (through DOS, at the cursor), and types a key whenever the viewer waits
// for one, so no wait can hang a test.
class FakeHost final : public PcHost {
 public:
  void KeyboardIdle(EmulatedPc& pc, bool blocking) override {
    if (!blocking) return;
    ++key_waits;
    pc.TypeKey({'k', 0x25});
  }
  void ClockRead(EmulatedPc&) override {}
  void RunProgram(EmulatedPc& pc, const std::string& program, const std::string& tail) override {
    runs.push_back({program, tail});
    if (!child_output.empty()) pc.PrintString(child_output.c_str());
    if (type_during_child) pc.TypeKey({' ', 0x39});
  }

  std::vector<ChildProgram> runs;
  std::string child_output;  // "$"-terminated
  bool type_during_child = false;
  int key_waits = 0;
};

// A segment with `text` just after the "X" of a "~/X" at the text start,
// and the sizes a document of that text would store.
class Segment {
 public:
  explicit Segment(std::string_view text, uint16_t text_length = 0, uint16_t entries = 2)
      : bytes_(0x10000) {
    for (size_t i = 0; i < text.size(); ++i) bytes_[kTextStart + i] = static_cast<uint8_t>(text[i]);
    PutWord(kTextLengthSlot, text_length != 0 ? text_length : static_cast<uint16_t>(text.size()));
    PutWord(kLineEntryCountSlot, entries);
  }
  const DocumentImage& Document() const { return document_; }

 private:
  void PutWord(uint16_t offset, uint16_t value) {
    bytes_[offset] = static_cast<uint8_t>(value & 0xFF);
    bytes_[offset + 1u] = static_cast<uint8_t>(value >> 8);
  }
  std::vector<uint8_t> bytes_;
  DocumentImage document_{bytes_.data()};
};

struct Runner {
  explicit Runner(std::string_view text,
                  std::vector<std::string> environment = {"PATH=/usr/bin", "COMSPEC=/bin/sh"})
      : segment(text), pc(host, 3, 0, environment) {}

  // Runs the command at the text start; returns how many bytes it read.
  int Run() {
    ByteCursor cursor = kTextStart;
    runner.RunShellCommand(cursor);
    return cursor - kTextStart;
  }
  std::string Tail() const {
    const uint8_t count = runner.CommandTail[0];
    return {reinterpret_cast<const char*>(runner.CommandTail + 1), count};
  }
  std::string Row(int row) const {
    std::string text;
    for (int column = 0; column < EmulatedPc::kColumns; ++column) {
      text.push_back(static_cast<char>(pc.CharacterAt(row, column)));
    }
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  bool WholeScreenIn(uint8_t attribute) const {
    for (int row = 0; row < EmulatedPc::kRows; ++row) {
      for (int column = 0; column < EmulatedPc::kColumns; ++column) {
        if (pc.AttributeAt(row, column) != attribute) return false;
      }
    }
    return true;
  }
  void FillScreen() {
    for (uint8_t row = 0; row < EmulatedPc::kRows; ++row) {
      pc.SetCursorPosition(row, 0);
      pc.WriteCharAttribute('#', 0x4E, EmulatedPc::kColumns);
    }
  }

  Segment segment;
  FakeHost host;
  EmulatedPc pc;
  ViewState state;
  Screen screen{pc, segment.Document(), state};
  CommandRunner runner{pc, segment.Document(), screen};
};

// --- The command tail ---

struct TailCase {
  const char* name;
  std::string text;     // after "~/X"
  std::string tail;     // behind the count byte, up to the CR
  int consumed;         // document bytes read
};

class CommandTailTest : public ::testing::TestWithParam<TailCase> {};

TEST_P(CommandTailTest, HoldsTheCommandRawWithItsCountAndCr) {
  const TailCase& c = GetParam();
  Runner run(c.text);
  EXPECT_EQ(run.Run(), c.consumed);
  EXPECT_EQ(run.runner.CommandTail[0], c.tail.size());
  EXPECT_EQ(run.Tail(), c.tail);
  EXPECT_EQ(run.runner.CommandTail[1 + c.tail.size()], 0x0D);
  ASSERT_EQ(run.host.runs.size(), 1u);
  EXPECT_EQ(run.host.runs[0], (ChildProgram{"/bin/sh", c.tail}));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTailTest,
    ::testing::Values(
        TailCase{"ThreeLetters", "{abc}rest", "/C abc", 5},
        TailCase{"Empty", "{}", "/C ", 2},
        TailCase{"MissingBraceEndsAtTheCr", "{dir\r\nnext}", "/C dir", 5},
        // Tildes are not escapes here, and an LF is a byte like any other.
        TailCase{"RawBytes", "{a~1F~/Q\nb~~}", "/C a~1F~/Q\nb~~", 13},
        // Cut after 123 bytes; the rest up to the "}" is not read.
        TailCase{"LongCommandCut", "{" + std::string(130, 'x') + "}", "/C " + std::string(123, 'x'),
                 124},
        TailCase{"LongestCommandWhole", "{" + std::string(123, 'y') + "}",
                 "/C " + std::string(123, 'y'), 124}),
    CaseName());

TEST(CommandRunner, WithoutABraceNothingIsRunOrShown) {
  Runner run("abc}");
  run.FillScreen();
  run.pc.SetCursorPosition(23, 0);
  run.pc.TypeKey({'q', 0x10});
  EXPECT_EQ(run.Run(), 1);
  EXPECT_TRUE(run.host.runs.empty());
  EXPECT_TRUE(run.WholeScreenIn(0x4E));
  EXPECT_EQ(run.pc.PendingKeys(), 1u);  // no key wait
  EXPECT_EQ(run.pc.ResizedParagraphs(), run.runner.KeptParagraphs());  // the resize comes first
}

// --- The screen and the key wait ---

TEST(CommandRunner, BlanksTheScreenInWhiteOnBlueAndWaitsAfterTheMessage) {
  Runner run("{dir}");
  run.FillScreen();
  run.host.child_output = "listing\r\n$";
  run.Run();
  EXPECT_TRUE(run.WholeScreenIn(0x1F));
  EXPECT_EQ(run.Row(0), "listing");
  EXPECT_EQ(run.Row(1), "");  // the message's CR LF
  EXPECT_EQ(run.Row(2), kContinue);
  for (int row = 3; row < EmulatedPc::kRows; ++row) EXPECT_EQ(run.Row(row), "") << row;
  EXPECT_EQ(run.pc.Cursor().row, 2);
  EXPECT_EQ(run.pc.Cursor().column, 32);
  EXPECT_EQ(run.host.key_waits, 1);
  EXPECT_EQ(run.pc.PendingKeys(), 0u);  // the key is taken
}

TEST(CommandRunner, AKeyTypedDuringTheCommandEndsTheWaitAtOnce) {
  Runner run("{edit}");
  run.host.type_during_child = true;
  run.Run();
  EXPECT_EQ(run.host.key_waits, 0);
  EXPECT_EQ(run.pc.PendingKeys(), 0u);
  EXPECT_EQ(run.Row(1), kContinue);
}

// With direct video the write position moves to the top left, but the
// hardware cursor stays where the last BIOS placement left it.
TEST(CommandRunner, OutputStartsAtTheHardwareCursor) {
  struct Case {
    uint8_t direct_video;
    int output_row;
  };
  for (const Case c : {Case{0, 0}, Case{1, 23}}) {
    Runner run("{dir}");
    run.state.DirectVideo = c.direct_video;
    run.screen.VideoOffset = 1234;
    run.pc.SetCursorPosition(23, 0);
    run.host.child_output = "out$";
    run.Run();
    EXPECT_EQ(run.Row(c.output_row), "out") << int{c.direct_video};
    EXPECT_EQ(run.Row(c.output_row + 1), kContinue) << int{c.direct_video};
    if (c.direct_video != 0) {
      EXPECT_EQ(run.screen.VideoOffset, 0);
    }
  }
}

// --- The command interpreter from the environment ---

struct ComspecCase {
  const char* name;
  std::vector<std::string> environment;
  std::optional<std::string> program;  // none: nothing is run
};

class ComspecTest : public ::testing::TestWithParam<ComspecCase> {};

TEST_P(ComspecTest, TheFirstEqualsAfterComspecInTheFirst255BytesNamesTheInterpreter) {
  const ComspecCase& c = GetParam();
  Runner run("{ver}", c.environment);
  run.Run();
  if (c.program) {
    ASSERT_EQ(run.host.runs.size(), 1u);
    EXPECT_EQ(run.host.runs[0].program, *c.program);
    EXPECT_EQ(run.host.runs[0].tail, "/C ver");
  } else {
    EXPECT_TRUE(run.host.runs.empty());
  }
  // Run or not, the message and the key wait follow.
  EXPECT_EQ(run.Row(1), kContinue);
  EXPECT_EQ(run.pc.PendingKeys(), 0u);
  EXPECT_TRUE(run.WholeScreenIn(0x1F));
}

// "P=" and n filler bytes take n + 3 bytes with the NUL, so the "=" after
// the following "COMSPEC" stands at offset n + 10.
std::vector<std::string> ComspecEqualsAt(size_t offset) {
  return {"P=" + std::string(offset - 10, 'x'), "COMSPEC=/bin/sh"};
}

INSTANTIATE_TEST_SUITE_P(
    Environments, ComspecTest,
    ::testing::Values(
        ComspecCase{"First", {"COMSPEC=/bin/sh", "PATH=/bin"}, "/bin/sh"},
        ComspecCase{"AfterOthers", {"PATH=/bin", "COMSPEC=/bin/bash"}, "/bin/bash"},
        // Only the seven bytes before the "=" are compared.
        ComspecCase{"NameEndingInComspec", {"XCOMSPEC=/opt/x", "COMSPEC=/bin/sh"}, "/opt/x"},
        ComspecCase{"InAValue", {"A=COMSPEC=/opt/y"}, "/opt/y"},
        ComspecCase{"LowerCaseName", {"comspec=/bin/sh"}, std::nullopt},
        ComspecCase{"Missing", {"PATH=/bin", "HOME=/root"}, std::nullopt},
        ComspecCase{"EmptyEnvironment", {}, std::nullopt},
        ComspecCase{"EqualsAtOffset254", ComspecEqualsAt(254), "/bin/sh"},
        ComspecCase{"EqualsAtOffset255", ComspecEqualsAt(255), std::nullopt}),
    CaseName());

// --- The memory kept while the command runs ---

TEST(CommandRunner, KeepsTheSegmentUpToTheEndOfLineStarts) {
  struct Case {
    uint16_t text_length;
    uint16_t entries;
    uint16_t paragraphs;
  };
  const Case cases[] = {
      {0x1A6B, 0x8A, 0x32F},
      {0x0002, 0x02, 0x177},  // 1768h + 2 + 4 = 176Eh, rounded up
      {0xE894, 0x02, 0x1000},  // the line index ends exactly at the segment's end
  };
  for (const Case& c : cases) {
    const Segment segment("{}", c.text_length, c.entries);
    FakeHost host;
    EmulatedPc pc(host, 3, 0, {});
    ViewState state;
    Screen screen(pc, segment.Document(), state);
    CommandRunner runner(pc, segment.Document(), screen);
    ByteCursor cursor = kTextStart;
    runner.RunShellCommand(cursor);
    EXPECT_EQ(pc.ResizedParagraphs(), c.paragraphs) << std::hex << c.text_length;
  }
}

// --- A real command through the script host ---

TEST(CommandRunner, AShellCommandsOutputAppearsAtTheCursorAsOnTheDosConsole) {
  ParsedKeyScript keys = ParseKeyScript("x");
  ScriptHost host(keys.events, 0);
  EmulatedPc pc(host, 3, 0, {"COMSPEC=/bin/sh"});
  const Segment segment("{printf 'one\\ttwo\\nthree\\n'; echo err >&2; printf '\\a'}");
  ViewState state;
  Screen screen(pc, segment.Document(), state);
  CommandRunner runner(pc, segment.Document(), screen);
  ByteCursor cursor = kTextStart;
  runner.RunShellCommand(cursor);

  const auto row = [&pc](int r) {
    std::string text;
    for (int column = 0; column < EmulatedPc::kColumns; ++column) {
      text.push_back(static_cast<char>(pc.CharacterAt(r, column)));
    }
    return text.erase(text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row(0), "one     two");  // a tab reaches the next multiple of 8 columns
  EXPECT_EQ(row(1), "three");        // LF as CR LF
  EXPECT_EQ(row(2), "err");          // standard error goes to the console too
  EXPECT_EQ(row(3), "");
  EXPECT_EQ(row(4), kContinue);
  EXPECT_EQ(pc.BellCount(), 1u);
  EXPECT_EQ(pc.PendingKeys(), 0u);
  ASSERT_EQ(host.ChildPrograms().size(), 1u);
  EXPECT_EQ(host.ChildPrograms()[0].program, "/bin/sh");
}

}  // namespace
}  // namespace paginex
