// The argument scanner every command line of the tool shares.
#include "cli/arguments.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"

namespace paginex::cli {
namespace {

using ::paginex::testing::PrintTo;  // a failing case shows its name

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A command line with every kind of option, as a subcommand would declare it.
struct Line {
  std::string output;
  std::string mode;
  bool safe = false;
  Scanned scanned;
  std::optional<Failure> failure;

  explicit Line(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    const Option table[] = {
        Value({"-o", "--output"}, output),
        Value({"--mode"},
              [this](std::string_view value) -> Applied {
                if (value != "fast" && value != "slow") return UsageError("bad mode");
                mode = value;
                return std::nullopt;
              }),
        Flag({"--safe"}, safe),
    };
    failure = ScanArguments(argv, table, scanned);
  }
};

TEST(ArgumentScanner, TakesOptionsBeforeBetweenAndAfterOperands) {
  const Line line({"--safe", "a", "-o", "out", "b", "--mode=fast"});
  ASSERT_FALSE(line.failure) << line.failure->message;
  EXPECT_THAT(line.scanned.operands, ElementsAre("a", "b"));
  EXPECT_EQ(line.output, "out");
  EXPECT_EQ(line.mode, "fast");
  EXPECT_TRUE(line.safe);
  EXPECT_FALSE(line.scanned.help);
}

TEST(ArgumentScanner, LongNamesTakeTheirValueAfterAnEqualsSignOrAsTheNextArgument) {
  EXPECT_EQ(Line({"--output=x=y"}).output, "x=y");
  EXPECT_EQ(Line({"--output", "--safe"}).output, "--safe");  // a value, even one like an option
  EXPECT_EQ(Line({"--output="}).output, "");
  EXPECT_EQ(Line({"-o", "-"}).output, "-");
}

TEST(ArgumentScanner, TwoDashesEndTheOptionsAndALoneDashIsAnOperand) {
  const Line line({"-", "--", "--safe", "-o"});
  ASSERT_FALSE(line.failure);
  EXPECT_THAT(line.scanned.operands, ElementsAre("-", "--safe", "-o"));
  EXPECT_FALSE(line.safe);
}

TEST(ArgumentScanner, HelpIsAskedForWithEitherName) {
  EXPECT_TRUE(Line({"a", "-h"}).scanned.help);
  EXPECT_TRUE(Line({"--help", "a", "b"}).scanned.help);
}

struct RefusalCase {
  const char* name;
  std::vector<std::string> words;
  std::string message;
};

class ArgumentRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ArgumentRefusal, IsAUsageErrorSayingWhy) {
  const Line line(GetParam().words);
  ASSERT_TRUE(line.failure);
  EXPECT_EQ(line.failure->code, ExitCode::kUsageError);
  EXPECT_EQ(line.failure->message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentRefusal,
    ::testing::Values(
        RefusalCase{"UnknownLongOption", {"a", "--colour"}, "unknown option '--colour'"},
        RefusalCase{"UnknownShortOption", {"-x"}, "unknown option '-x'"},
        RefusalCase{"ShortNameWithEquals", {"-o=out"}, "unknown option '-o=out'"},
        RefusalCase{"ValueMissing", {"a", "--output"}, "option '--output' needs a value"},
        RefusalCase{"FlagWithValue", {"--safe=yes"}, "option '--safe' takes no value"},
        RefusalCase{"ValueRefused", {"--mode", "warp"}, "bad mode"}),
    testing::CaseName());

TEST(Operands, OneIsRequiredAndNoMore) {
  std::string operand;
  EXPECT_EQ(OneOperand(Line({}).scanned, "image", operand)->message, "no image given");
  EXPECT_EQ(OneOperand(Line({"a", "b"}).scanned, "image", operand)->message,
            "more than one image given ('b')");
  EXPECT_FALSE(OneOperand(Line({"a"}).scanned, "image", operand));
  EXPECT_EQ(operand, "a");
}

TEST(Operands, AnOptionalOneMayBeLeftOut) {
  std::optional<std::string> operand;
  EXPECT_FALSE(OptionalOperand(Line({}).scanned, "image", operand));
  EXPECT_FALSE(operand);
  EXPECT_EQ(OptionalOperand(Line({"a", "b"}).scanned, "image", operand)->code,
            ExitCode::kUsageError);
  EXPECT_THAT(Line({}).scanned.operands, IsEmpty());
}

}  // namespace
}  // namespace paginex::cli
