// The bytes paginex view writes during a paging session, replayed through a
// terminal emulator (libvterm): after every key, every cell's glyph and
// colours are those paginex shot gives for the same keys, and after Esc the
// last screen stands on the terminal's normal screen.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/cp437/cp437.h"
#include "support/tmux_pane.h"
#include "support/case_name.h"

namespace paginex {
namespace {

using ::paginex::testing::PrintTo;  // a failing case shows its name

namespace fs = std::filesystem;
using testing::CommandOutput;
using testing::ShellQuoted;

constexpr int kColumns = 80;
constexpr int kRows = 25;
// The PC's colour order against the terminal's.
constexpr int kTerminalColourOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

std::string PagingDocument() {
  std::string text =
      "~1EWelcome~1F to ~4Ecolour~1F \xC9\xCD\xCD\xBB \x01 caf\x82 ~9Fblink~1F ~70grey~1F\n"
      "~0Ablack on green~1F and ~CEyellow on red~1F, ~07plain~1F text\n";
  for (int line = 3; line <= 120; ++line) {
    text += "Line " + std::to_string(line) + ": ";
    if (line == 70) text += "a needle here, ";
    if (line % 7 == 0) text += "~2Egreen stretch~1F ";
    const size_t length = 10 + (line * 37) % 110;
    while (text.size() - text.rfind('\n') < length) text += "words and more ";
    text += "end\n";
  }
  return text;
}

struct Cell {
  std::string glyph;
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
};

// paginex view on a pseudo-terminal, its output fed to libvterm.
class ReplayedViewer {
 public:
  ReplayedViewer(const std::string& image, const std::string& term) {
    vterm_ = vterm_new(kRows, kColumns);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    pid_ = ::forkpty(&terminal_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      ::setenv("TERM", term.c_str(), 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::unsetenv("NO_COLOR");
      ::execl(PAGINEX_BINARY, "paginex", "view", image.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~ReplayedViewer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(terminal_);
    vterm_free(vterm_);
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(::write(terminal_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Replays what comes until the viewer has been quiet for a while.
  void Settle() {
    char buffer[4096];
    for (;;) {
      pollfd watched{terminal_, POLLIN, 0};
      if (::poll(&watched, 1, 200) <= 0) return;
      const ssize_t got = ::read(terminal_, buffer, sizeof buffer);
      if (got <= 0) return;
      vterm_input_write(vterm_, buffer, static_cast<size_t>(got));
    }
  }

  Cell At(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    Cell result;
    AppendUtf8(result.glyph, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
    if (VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) {
      result.foreground = cell.fg.indexed.idx;
    }
    if (VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
      result.background = cell.bg.indexed.idx;
    }
    result.bold = cell.attrs.bold != 0;
    result.blink = cell.attrs.blink != 0;
    return result;
  }

 private:
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  pid_t pid_ = -1;
  int terminal_ = -1;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The UTF-8 glyphs of one line of shot's text output.
std::vector<std::string> Glyphs(const std::string& line) {
  std::vector<std::string> glyphs;
  for (size_t at = 0; at < line.size();) {
    size_t length = 1;
    const auto lead = static_cast<unsigned char>(line[at]);
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    glyphs.push_back(line.substr(at, length));
    at += length;
  }
  return glyphs;
}

struct Step {
  const char* bytes;   // what the terminal sends
  const char* script;  // the same keys for paginex shot
};

struct Depth {
  const char* term;
  bool sixteen_colours;  // else 8, the bright ones in bold
};

void PrintTo(const Depth& depth, std::ostream* out) { *out << depth.term; }

class VtermReplay : public ::testing::TestWithParam<Depth> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "paginex_vterm_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ / "doc.txt", std::ios::binary) << PagingDocument();
    image_ = (dir_ / "doc.exe").string();
    ASSERT_EQ(std::system((ShellQuoted(PAGINEX_BINARY) + " build " +
                           ShellQuoted((dir_ / "doc.txt").string()) + " -o " + ShellQuoted(image_) +
                           " --encoding cp437")
                              .c_str()),
              0);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Shot(const std::string& keys, const std::string& format) {
    return CommandOutput(ShellQuoted(PAGINEX_BINARY) + " shot " + ShellQuoted(image_) +
                         " --keys " + ShellQuoted(keys) + " --format " + format);
  }

  // Every cell against shot's; a blank shows only its background.
  void ExpectScreen(const ReplayedViewer& viewer, const std::string& keys) {
    const std::vector<std::string> text = Lines(Shot(keys, "text"));
    const std::vector<std::string> attributes = Lines(Shot(keys, "attrs"));
    ASSERT_EQ(text.size(), size_t{kRows});
    int differences = 0;
    for (int row = 0; row < kRows; ++row) {
      const std::vector<std::string> glyphs = Glyphs(text[row]);
      for (int column = 0; column < kColumns; ++column) {
        const int attribute = std::stoi(attributes[row].substr(column * 2, 2), nullptr, 16);
        const Cell cell = viewer.At(row, column);
        Cell expected;
        expected.glyph = glyphs[column];
        const int foreground = attribute & (GetParam().sixteen_colours ? 0x0F : 0x07);
        expected.foreground = kTerminalColourOfPc[foreground];
        expected.background = kTerminalColourOfPc[(attribute >> 4) & 0x07];
        expected.bold = !GetParam().sixteen_colours && (attribute & 0x08) != 0;
        expected.blink = (attribute & 0x80) != 0;
        const bool blank = expected.glyph == " ";
        const bool same = cell.glyph == expected.glyph && cell.background == expected.background &&
                          (blank || (cell.foreground == expected.foreground &&
                                     cell.bold == expected.bold && cell.blink == expected.blink));
        if (!same && ++differences <= 5) {
          ADD_FAILURE() << "after \"" << keys << "\" row " << row << " column " << column
                        << ": \"" << cell.glyph << "\" " << cell.foreground << "/"
                        << cell.background << " bold " << cell.bold << " blink " << cell.blink
                        << ", expected \"" << expected.glyph << "\" " << expected.foreground
                        << "/" << expected.background << " bold " << expected.bold << " blink "
                        << expected.blink;
        }
      }
    }
    EXPECT_EQ(differences, 0) << "after \"" << keys << "\"";
  }

  fs::path dir_;
  std::string image_;
};

TEST_P(VtermReplay, EveryCellAndColourIsShotsAfterEveryKey) {
  const Step steps[] = {
      {"", ""},           {"\x1b[6~", "PgDn"},    {"\x1b[6~", "PgDn"},
      {"\x1bOB", "Down"}, {"\x1bOB", "Down"},     {"\x1bOA", "Up"},
      {"\x1b[5~", "PgUp"}, {"\x1bOC", "Right"},  {"\x1bOD", "Left"},
      {"\x1bOF", "End"},  {"\x1bOA", "Up"},       {"\x1bOH", "Home"},
      {"fneedle\r", "f \"needle\" Enter"},        {"\x1bOB", "Down"},
      {"\x1b", "Esc"},
  };
  ReplayedViewer viewer(image_, GetParam().term);
  std::string keys;
  for (const Step& step : steps) {
    viewer.Type(step.bytes);
    viewer.Settle();
    if (step.script[0] != '\0') keys += std::string(keys.empty() ? "" : " ") + step.script;
    ExpectScreen(viewer, keys);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, VtermReplay,
                         ::testing::Values(Depth{"xterm-256color", true}, Depth{"xterm", false}),
                         [](const ::testing::TestParamInfo<Depth>& terminal) {
                           return terminal.param.sixteen_colours ? "SixteenColours" : "EightColours";
                         });

}  // namespace
}  // namespace paginex
