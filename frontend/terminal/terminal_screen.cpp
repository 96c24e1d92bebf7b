#include "frontend/terminal/terminal_screen.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include "frontend/terminal/terminal_fitness.h"
#include "host/cp437/cp437.h"

namespace paginex {
namespace {

constexpr int kRows = EmulatedPc::kRows;
constexpr int kColumns = EmulatedPc::kColumns;
// How long ncurses waits after an Esc for the rest of a key's sequence. Keys
// arrive from a terminal in one piece, so a short wait tells the Esc key
// from a sequence without making Esc feel slow.
constexpr int kEscDelayMilliseconds = 25;

// A window size change wakes the wait through this pipe: the handler writes
// a byte, the wait polls the reading end along with the keyboard.
int g_resize_pipe[2] = {-1, -1};
struct sigaction g_previous_resize_action {};

void NoteResize(int) {
  const int saved_errno = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = ::write(g_resize_pipe[1], &byte, 1);
  errno = saved_errno;
}

void CatchResizes() {
  if (::pipe2(g_resize_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot make a pipe");
  }
  struct sigaction action {};
  action.sa_handler = NoteResize;
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &action, &g_previous_resize_action);
}

void StopCatchingResizes() {
  if (g_resize_pipe[0] < 0) return;
  ::sigaction(SIGWINCH, &g_previous_resize_action, nullptr);
  for (int& end : g_resize_pipe) {
    ::close(end);
    end = -1;
  }
}

// Whether a resize was noted since the last call.
bool TakeResize() {
  char bytes[64];
  bool resized = false;
  while (::read(g_resize_pipe[0], bytes, sizeof bytes) > 0) resized = true;
  return resized;
}

// tigetstr gives null for a capability the terminal lacks and -1 for a name
// that is not a string capability.
bool IsString(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

// tputs with a string as its output, so that padding is dealt with as on
// the terminal itself.
std::string* g_capability_output = nullptr;
int AppendToCapabilityOutput(int c) {
  g_capability_output->push_back(static_cast<char>(c));
  return c;
}
void AppendCapability(std::string& out, const char* capability) {
  if (!IsString(capability)) return;
  g_capability_output = &out;
  tputs(capability, 1, AppendToCapabilityOutput);
  g_capability_output = nullptr;
}

std::string TerminalName() {
  const char* name = std::getenv("TERM");
  return name != nullptr && name[0] != '\0' ? name : "(none: TERM is not set)";
}

attr_t CursesAttributes(const CellStyle& style) {
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.blink) attributes |= A_BLINK;
  if (style.underline) attributes |= A_UNDERLINE;
  if (style.reverse) attributes |= A_REVERSE;
  return attributes;
}

}  // namespace

TerminalScreen::TerminalScreen() {
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    throw std::runtime_error("the viewer needs a terminal: standard input and output must be one");
  }
  if (const std::string unfit = TerminalUnfitness(STDOUT_FILENO, std::getenv("TERM"));
      !unfit.empty()) {
    throw std::runtime_error(unfit);
  }
  // Curses sets the modes of the terminal it writes to.
  if (::tcgetattr(STDOUT_FILENO, &shell_modes_) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot read the terminal's modes");
  }
  std::setlocale(LC_CTYPE, "");  // the glyphs go out in the user's encoding
  // These handlers are in place before curses starts, so that it leaves the
  // signals to them and installs none of its own.
  restore_.emplace(STDOUT_FILENO, shell_modes_);
  CatchResizes();
  try {
    SetUpCurses();
  } catch (...) {
    Leave();
    throw;
  }
}

TerminalScreen::~TerminalScreen() { Leave(); }

void TerminalScreen::SetUpCurses() {
  curses_ = newterm(nullptr, stdout, stdin);
  if (curses_ == nullptr) {
    throw std::runtime_error("cannot use the terminal of type " + TerminalName());
  }
  // Raw input: every key arrives as typed, Ctrl+S and Ctrl+C included (no
  // flow control, no interrupt from the keyboard).
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keys_ = newpad(1, 1);
  keypad(keys_, TRUE);
  nodelay(keys_, TRUE);
  set_escdelay(kEscDelayMilliseconds);
  // The screen is sent whole at each wait, even with keys already waiting.
  typeahead(-1);
  idlok(stdscr, TRUE);  // scrolling the text area scrolls the terminal
  depth_ = DepthFor(has_colors() ? tigetnum("colors") : 0, std::getenv("NO_COLOR"));
  if (depth_ != ColourDepth::kMonochrome) start_color();

  // Curses changes to the terminal's alternate screen as it starts, and back
  // to the normal screen as it ends, which would take the document away
  // when the viewer quits. So change back at once and blank both strings:
  // curses then never changes screens again, at the end or around a child
  // program.
  refresh();  // sends the start-up output, the change of screens with it
  char* enter_alternate = tigetstr("smcup");
  char* leave_alternate = tigetstr("rmcup");
  if (IsString(leave_alternate)) putp(leave_alternate);
  std::fflush(stdout);
  if (IsString(enter_alternate)) enter_alternate[0] = '\0';
  if (IsString(leave_alternate)) leave_alternate[0] = '\0';

  FollowWindowSize();
}

void TerminalScreen::FollowWindowSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  too_small_ = LINES < kRows || COLS < kColumns;
  // The terminal may have moved or wrapped what it showed: start from a
  // cleared screen.
  erase();
  clearok(stdscr, TRUE);
  shown_valid_ = false;
  if (too_small_) ShowNotice();
  PrepareSignalRestore();
}

void TerminalScreen::ShowNotice() {
  const std::string notice =
      "The document needs a window of 80 columns and 25 rows; this one has " +
      std::to_string(COLS) + " columns and " + std::to_string(LINES) +
      " rows.\n\nEnlarge the window to see the document, or press Esc to quit.";
  attrset(A_NORMAL);
  mvaddstr(0, 0, notice.c_str());
  refresh();
}

// What a signal handler writes before it restores the modes: what endwin
// would send.
void TerminalScreen::PrepareSignalRestore() {
  std::string out;
  AppendCapability(out, tigetstr("sgr0"));
  AppendCapability(out, tigetstr("op"));
  AppendCapability(out, tigetstr("cnorm"));
  AppendCapability(out, tigetstr("rmkx"));
  const char* region = tigetstr("csr");
  if (IsString(region)) AppendCapability(out, tiparm(region, 0, LINES - 1));
  const char* address = tigetstr("cup");
  if (IsString(address)) AppendCapability(out, tiparm(address, LINES - 1, 0));
  restore_->SetOutput(out);
}

void TerminalScreen::Present(const EmulatedPc& pc) {
  if (too_small_) return;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const uint16_t cell = pc.Cell(row, column);
      uint16_t& shown = shown_[static_cast<size_t>(row * kColumns + column)];
      if (shown_valid_ && shown == cell) continue;
      DrawCell(row, column, cell);
      shown = cell;
    }
  }
  shown_valid_ = true;
  // The BIOS keeps any position it is given; off the screen no cursor shows.
  const CursorPosition cursor = pc.Cursor();
  const bool visible = cursor.row < kRows && cursor.column < kColumns;
  curs_set(visible ? 1 : 0);
  if (visible) move(cursor.row, cursor.column);
  shown_cursor_ = visible ? std::optional<CursorPosition>(cursor) : std::nullopt;
  refresh();
}

void TerminalScreen::DrawCell(int row, int column, uint16_t cell) {
  const CellStyle style = StyleForAttribute(static_cast<uint8_t>(cell >> 8), depth_);
  const char32_t glyph = style.invisible ? U' ' : Cp437ToUnicode(static_cast<uint8_t>(cell & 0xFF));
  const wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
  int pair = 0;
  if (depth_ != ColourDepth::kMonochrome) {
    pair = alloc_pair(style.foreground, style.background);
    if (pair < 0) pair = 0;  // no pair left: the terminal's own colours
  }
  cchar_t shown{};
  setcchar(&shown, text, CursesAttributes(style), 0, &pair);
  mvadd_wch(row, column, &shown);
}

void TerminalScreen::ReadKeys(std::vector<KeyPress>& keys) {
  wint_t value = 0;
  for (;;) {
    const int result = wget_wch(keys_, &value);
    if (result == ERR) break;
    decoder_.Feed(result == KEY_CODE_YES ? TerminalInput::KeyCode(static_cast<int>(value))
                                         : TerminalInput::Character(static_cast<char32_t>(value)),
                  keys);
  }
  decoder_.EndOfInput(keys);
}

void TerminalScreen::WaitForInput(std::optional<int64_t> microseconds) {
  pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {g_resize_pipe[0], POLLIN, 0}};
  timespec timeout{};
  if (microseconds) {
    timeout.tv_sec = static_cast<time_t>(*microseconds / 1'000'000);
    timeout.tv_nsec = static_cast<long>(*microseconds % 1'000'000 * 1000);
  }
  if (::ppoll(watched, 2, microseconds ? &timeout : nullptr, nullptr) < 0) {
    if (errno == EINTR) return;
    throw std::system_error(errno, std::generic_category(), "cannot wait for the terminal");
  }
  if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    throw std::runtime_error("the terminal has gone");
  }
  if (TakeResize()) FollowWindowSize();
}

// Curses leaves the cursor on the bottom line; the child starts where the
// PC's cursor is, as it would on the PC.
void TerminalScreen::LeaveForChild() {
  def_prog_mode();
  endwin();
  const char* move_cursor = tigetstr("cup");
  if (shown_cursor_ && move_cursor != nullptr && move_cursor != reinterpret_cast<char*>(-1)) {
    putp(tiparm(move_cursor, shown_cursor_->row, shown_cursor_->column));
    std::fflush(stdout);
  }
}

void TerminalScreen::ReturnFromChild() {
  reset_prog_mode();
  TakeResize();  // the size is read anew in any case
  FollowWindowSize();
}

void TerminalScreen::WriteConsole(uint8_t character) {
  std::string text;
  if (character == '\r' || character == '\n' || character == '\a') {
    text += static_cast<char>(character);
  } else {
    AppendUtf8(text, Cp437ToUnicode(character));
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void TerminalScreen::ForgetScreen() {
  shown_valid_ = false;
  clearok(curscr, TRUE);
}

void TerminalScreen::Leave() {
  if (curses_ != nullptr) {
    delwin(keys_);
    keys_ = nullptr;
    endwin();
    delscreen(curses_);
    curses_ = nullptr;
  }
  StopCatchingResizes();
  restore_.reset();
}

}  // namespace paginex
