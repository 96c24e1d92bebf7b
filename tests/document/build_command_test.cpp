// paginex build, run as the real tool: what it writes and what it refuses.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/image/image_file.h"

namespace paginex {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Names parameterised cases after their `name` field.
struct CaseName {
  // Works for any parameter type with a `name` member. GoogleTest requires these names to be
  // unique within a suite and made of letters, digits or underscores, so case names hold no blanks
  // or hyphens.
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
    return param.param.name;
  }
};

struct ToolRun {
  int exit_code;
  std::string out;
  std::string err;
};

// Binary mode keeps CR LF pairs as they are. A file that cannot be opened reads as an empty
// string, so an empty result does not prove that the file exists.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// tool is started. Existing content is replaced.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Gives each test a new folder, removed afterwards, so that a listing of work/ shows only what the
// test and the tool put there.
class BuildCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the string must be writable; afterwards
    // it holds the real folder name.
    std::string pattern = (fs::path(::testing::TempDir()) / "build_command_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directory(dir_ / "work");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Inputs and outputs live in work/; the tool's streams go beside it.
  fs::path Path(const std::string& name) const { return dir_ / "work" / name; }

  // Starts the tool as a child process with both output streams sent to files, waits for it to
  // end, then reads the files back. The checks inside are EXPECT because ASSERT cannot be used in
  // a function that returns a value.
  ToolRun Build(const std::vector<std::string>& args) const {
    std::vector<std::string> argv_text = {PAGINEX_TOOL, "build"};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of argv_text, which must therefore be complete by now
    // and outlive the spawn call. The list has to end with a null pointer.
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const std::string out = (dir_ / "stdout").string();
    const std::string err = (dir_ / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncating matters when a test calls Build more than once: output left from a longer earlier
    // run would otherwise remain behind the new text.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawn returns an error number directly, with 0 for success. The child inherits this
    // process's environment.
    const int spawned = posix_spawn(&pid, PAGINEX_TOOL, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    int status = 0;
    // Only after the child has ended are its output files complete, so the wait must come before
    // they are read.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return {WEXITSTATUS(status), ReadFile(out), ReadFile(err)};
  }

  // Names only, without looking into subfolders. A changed file under the same name goes unnoticed
  // here, so its content needs a check of its own.
  std::set<std::string> WorkFiles() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "work")) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  LoadResult Load(const std::string& name) const { return LoadImageFile(Path(name).string()); }

  fs::path dir_;
};

// The length is given explicitly because the row is padded with zero bytes, at which a plain C
// string would stop.
std::string HeaderText(const DocumentImage& document) {
  return {reinterpret_cast<const char*>(document.StoredHeaderLine()), 80};
}

std::string Text(const DocumentImage& document) {
  return {reinterpret_cast<const char*>(document.Text()), document.TextLength()};
}

TEST_F(BuildCommand, WritesAnImageOfTheTextTitledWithItsFileName) {
  WriteFile(Path("notes.txt"), "Line one\nLine two\r\nno line end");
  const ToolRun run = Build({Path("notes.txt"), "-o", Path("notes.exe")});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  const LoadResult loaded = Load("notes.exe");
  ASSERT_TRUE(loaded.image) << loaded.error;
  const DocumentImage document = loaded.image->Document();
  // The three line ends of the input come out alike: the lone LF gains a CR, the existing CR LF is
  // not doubled, and the last line gets the end it lacked.
  EXPECT_EQ(Text(document), "Line one\r\nLine two\r\nno line end\r\n");
  EXPECT_EQ(document.StoredTextAttribute(), 0x1F);
  // Nine characters leave 71 cells: 35 zero bytes before the name and the odd one more, 36, after
  // it.
  EXPECT_EQ(HeaderText(document), std::string(35, '\0') + "notes.txt" + std::string(36, '\0'));
  EXPECT_EQ(WorkFiles(), (std::set<std::string>{"notes.txt", "notes.exe"}));
}

// Covers "--option value" and "--option=value", options before and after the text, and a
// lower-case hexadecimal digit. Repeated notices add up in the order given, each on its own line.
// The title has 11 characters, so 34 zero bytes come before it and 35 after.
TEST_F(BuildCommand, TakesTitleAttributeAndNoticeInEitherSpelling) {
  WriteFile(Path("in.txt"), "text\n");
  const ToolRun run = Build({"--title=My Document", Path("in.txt"), "--attribute", "4e", "--output",
                             Path("out.exe"), "--notice", "First notice line.", "--notice=Second."});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const LoadResult loaded = Load("out.exe");
  ASSERT_TRUE(loaded.image) << loaded.error;
  EXPECT_EQ(loaded.image->Document().StoredTextAttribute(), 0x4E);
  EXPECT_EQ(HeaderText(loaded.image->Document()),
            std::string(34, '\0') + "My Document" + std::string(35, '\0'));
  // Searched for in the raw bytes of the file, since the notice is not part of the document text.
  EXPECT_THAT(ReadFile(Path("out.exe")), HasSubstr("\r\nFirst notice line.\r\nSecond.\r\n\nenter"));
}

TEST_F(BuildCommand, ReplacesAnExistingImage) {
  WriteFile(Path("in.txt"), "new\n");
  WriteFile(Path("out.exe"), "previous");
  EXPECT_EQ(Build({Path("in.txt"), "-o", Path("out.exe")}).exit_code, 0);
  const LoadResult loaded = Load("out.exe");
  ASSERT_TRUE(loaded.image) << loaded.error;
  EXPECT_EQ(Text(loaded.image->Document()), "new\r\n");
}

// Help that was asked for is a success: it goes to stdout with exit code 0, whereas a refusal
// writes only to stderr.
TEST_F(BuildCommand, HelpShowsTheUsage) {
  const ToolRun run = Build({"--help"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.out, StartsWith("usage: paginex build TEXT -o IMAGE"));
  EXPECT_EQ(run.err, "");
}

struct RefusalCase {
  const char* name;
  // Arguments; IN is a small text, BIG one that does not fit the segment,
  // OUT an existing image, and a leading "@" names a path in the work folder.
  std::vector<std::string> args;
  // 2 when the command line itself is at fault, including a title or notice that is too long; 1
  // when a file cannot be read or written or the document does not fit.
  int exit_code;
  // A part of the message is enough. The full text may hold the test's folder, whose name differs
  // from run to run.
  std::string message;
};

// The fixture itself takes no parameter, so the interface that supplies one is added beside it.
class BuildRefusal : public BuildCommand, public ::testing::WithParamInterface<RefusalCase> {};

// A refusal is one line on stderr, and the work folder is as it was: the
// existing image untouched and no partial or temporary file left.
TEST_P(BuildRefusal, SaysWhyAndLeavesEverythingAsItWas) {
  WriteFile(Path("IN"), "a small text\n");
  WriteFile(Path("BIG"), std::string(60000, 'x'));
  WriteFile(Path("OUT"), "previous");
  fs::create_directory(Path("DIR"));
  // Taken after the inputs are in place, so that any difference later is the tool's doing.
  const std::set<std::string> before = WorkFiles();

  std::vector<std::string> args;
  for (const std::string& arg : GetParam().args) {
    // Arguments without "@" pass through unchanged, which lets a case give an empty string or a
    // bare option.
    args.push_back(arg.starts_with('@') ? Path(arg.substr(1)).string() : arg);
  }
  const ToolRun run = Build(args);
  EXPECT_EQ(run.exit_code, GetParam().exit_code);
  EXPECT_THAT(run.err, StartsWith("paginex build: "));
  EXPECT_THAT(run.err, HasSubstr(GetParam().message));
  // The first line feed must also be the last character, which allows exactly one line. Empty
  // output would pass this comparison, as both sides wrap to the same value, but the StartsWith
  // check above catches it.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(WorkFiles(), before);
  // The listing shows only that OUT still exists; this shows that it was not rewritten.
  EXPECT_EQ(ReadFile(Path("OUT")), "previous");
}

// One character over the limit. No file of this name is created, yet the case expects the title
// message and exit code 2, so the title must be checked before the text is opened.
const std::string kLongName(81, 'n');

// Limits are tried just past their edge where possible: titles of 81 characters against 80,
// attributes of one and three digits against two. The 300-character notice counts as 302 because
// its CR LF is included. Messages that name a file are matched from the file name on, leaving out
// the folder before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildRefusal,
    ::testing::Values(
        RefusalCase{"NoArguments", {}, 2, "no TEXT file given"},
        RefusalCase{"NoOutput", {"@IN"}, 2, "no image file given"},
        RefusalCase{"OutputWithoutValue", {"@IN", "-o"}, 2, "option '-o' needs a value"},
        RefusalCase{"EmptyOutput", {"@IN", "-o", ""}, 2, "the image file name is empty"},
        RefusalCase{"UnknownOption", {"@IN", "-o", "@OUT", "--colour"}, 2, "unknown option '--colour'"},
        RefusalCase{"UnknownShortOption", {"-x", "@IN", "-o", "@OUT"}, 2, "unknown option '-x'"},
        RefusalCase{"TwoTexts", {"@IN", "@BIG", "-o", "@OUT"}, 2, "more than one TEXT file given"},
        RefusalCase{"AttributeOneDigit", {"@IN", "-o", "@OUT", "--attribute", "F"}, 2,
                    "attribute 'F' is not two hexadecimal digits"},
        RefusalCase{"AttributeThreeDigits", {"@IN", "-o", "@OUT", "--attribute=1F0"}, 2,
                    "attribute '1F0' is not two hexadecimal digits"},
        RefusalCase{"AttributeNotHex", {"@IN", "-o", "@OUT", "--attribute", "G1"}, 2,
                    "attribute 'G1' is not two hexadecimal digits"},
        RefusalCase{"AttributeWithPrefix", {"@IN", "-o", "@OUT", "--attribute", "0x1F"}, 2,
                    "attribute '0x1F' is not"},
        RefusalCase{"TitleOver80", {"@IN", "-o", "@OUT", "--title", std::string(81, 't')}, 2,
                    "title is 81 characters, more than the 80 of the header row"},
        RefusalCase{"FileNameOver80", {"@" + kLongName, "-o", "@OUT"}, 2,
                    "title is 81 characters, more than the 80 of the header row (the file name of TEXT): give a --title"},
        RefusalCase{"NoticeTooLong", {"@IN", "-o", "@OUT", "--notice", std::string(300, 'n')}, 2,
                    "notice takes 302 bytes with its line ends"},
        RefusalCase{"MissingText", {"@missing.txt", "-o", "@OUT"}, 1,
                    "missing.txt': No such file or directory"},
        RefusalCase{"TextIsAFolder", {"@DIR", "-o", "@OUT"}, 1, "DIR': Is a directory"},
        // 1768h + 60002 bytes of text + 2 entries: 65998 bytes, 478 past FFF0h.
        RefusalCase{"TextTooLarge", {"@BIG", "-o", "@OUT"}, 1,
                    "BIG: document is 478 bytes too large for the 64 KB segment"},
        RefusalCase{"OutputFolderMissing", {"@IN", "-o", "@nowhere/out.exe"}, 1,
                    "cannot create '"},
        RefusalCase{"OutputIsAFolder", {"@IN", "-o", "@DIR"}, 1, "cannot write '"}),
    CaseName());

}  // namespace
}  // namespace paginex
