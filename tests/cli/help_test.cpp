// paginex help, paginex help SUBCOMMAND and a mistyped subcommand, as a user
// runs them; and every subcommand's unknown option said the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "support/case_name.h"
#include "support/command_outcome.h"

namespace paginex {
namespace {

using ::paginex::testing::CaseName;
using ::paginex::testing::PrintTo;  // a failing case shows its name

namespace fs = std::filesystem;

// Runs the paginex binary through a shell and checks its exit code, standard output and standard
// error against the expected text. The fixture gives each test a fresh temporary folder, which is
// also the working directory of the run, so a relative file name exists only if the test wrote it.
// Usage errors are expected to exit with 2, and a file that can't be opened or shown with 1. The
// parameterized tests reuse the same fixture with a table of command lines.
const char* const kSubcommands[] = {"build", "help", "shot", "view"};

using testing::CommandOutcome;
using Outcome = CommandOutcome;

class HelpCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six trailing X's in place, so the pattern has to be a writable string
    // that ends in them.
    std::string pattern = (fs::temp_directory_path() / "paginex_help_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs paginex in the test's folder, with no terminal.
  Outcome Paginex(const std::string& arguments) const {
    // The arguments are appended unquoted, so the shell splits them into words; "&&" keeps paginex
    // from running in another folder if cd fails.
    return testing::RunWithoutTerminal(
        "cd '" + dir_.string() + "' && '" PAGINEX_BINARY "' " + arguments, dir_);
  }

  fs::path dir_;
};

TEST_F(HelpCommand, ListsEverySubcommand) {
  const Outcome help = Paginex("help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.err, "");
  for (const char* name : kSubcommands) {
    // The newline, indent and trailing space make this match a whole name at the start of a
    // listing line, not the same word inside a description.
    EXPECT_NE(help.out.find("\n  " + std::string(name) + " "), std::string::npos) << name;
  }
  EXPECT_EQ(Paginex("--help").out, help.out);
  EXPECT_EQ(Paginex("help --help").out, help.out);
}

TEST_F(HelpCommand, OfASubcommandIsItsOwnHelp) {
  for (const char* name : {"build", "check", "shot", "text", "view"}) {
    const Outcome help = Paginex("help " + std::string(name));
    EXPECT_EQ(help.exit_code, 0) << name;
    EXPECT_EQ(help.out, Paginex(std::string(name) + " --help").out) << name;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(help.out.rfind("usage: paginex ", 0), 0u) << help.out;
  }
}

TEST_F(HelpCommand, UnknownSubcommandNamesTheKnownOnes) {
  const Outcome unknown = Paginex("help bulid");
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_EQ(unknown.err,
            "paginex help: unknown subcommand 'bulid': the subcommands are build, check, help, "
            "shot, text and view (see paginex help --help)\n");
  // No file called "bulid" exists in the fresh folder, and the name has no extension, so the
  // subcommand message is expected.
  const Outcome mistyped = Paginex("bulid notes.txt");
  EXPECT_EQ(mistyped.exit_code, 2);
  EXPECT_EQ(mistyped.err,
            "paginex: 'bulid' is neither a subcommand nor a file: the subcommands are build, "
            "check, help, shot, text and view (see paginex --help)\n");
}

// A name that could be a file is one: it is opened, or said to be missing.
TEST_F(HelpCommand, FileNamesAreNotTakenForSubcommands) {
  const Outcome missing = Paginex("notes.exe");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "paginex: notes.exe: cannot open: No such file or directory\n");
  // The explicit length 15 keeps the NUL after the 14 visible characters. The temporary stream
  // closes at the end of the statement, so the content is on disk before paginex runs.
  std::ofstream(dir_ / "notes") << std::string("not a document\0", 15);
  const Outcome present = Paginex("notes");
  EXPECT_EQ(present.exit_code, 1);
  EXPECT_EQ(present.err.rfind("paginex: notes: ", 0), 0u) << present.err;
}

struct UnknownOptionCase {
  const char* name;
  const char* arguments;
  const char* error;
};

void PrintTo(const UnknownOptionCase& c, std::ostream* out) { *out << c.arguments; }

// WithParamInterface adds only the parameter, because HelpCommand already derives from
// ::testing::Test.
class UnknownOption : public HelpCommand,
                      public ::testing::WithParamInterface<UnknownOptionCase> {};

TEST_P(UnknownOption, IsQuotedTheSameWayByEverySubcommand) {
  const Outcome outcome = Paginex(GetParam().arguments);
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_EQ(outcome.err, GetParam().error);
}

// x.txt and x.exe are never created, so these cases also require the option to be reported ahead
// of the missing file.
INSTANTIATE_TEST_SUITE_P(
    Subcommands, UnknownOption,
    ::testing::Values(
        UnknownOptionCase{"View", "--colour",
                          "paginex: unknown option '--colour' (see paginex --help)\n"},
        UnknownOptionCase{"Build", "build --colour x.txt",
                          "paginex build: unknown option '--colour' (see paginex build --help)\n"},
        UnknownOptionCase{"Shot", "shot --colour x.exe",
                          "paginex shot: unknown option '--colour' (see paginex shot --help)\n"},
        UnknownOptionCase{"Help", "help --colour",
                          "paginex help: unknown option '--colour' (see paginex help --help)\n"}),
    CaseName());

}  // namespace
}  // namespace paginex
