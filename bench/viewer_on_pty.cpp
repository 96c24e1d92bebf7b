/*
 * Runs the viewer as a child process on an 80x25 pseudo-terminal and measures the processor time
 * it uses over a stretch of wall time. A numbered text is first built into an image file, which
 * has to exist when the viewer starts. Construction returns once the first screen has been drawn
 * and drained, so later measurements leave the start-up out. After that, keys and output share one
 * descriptor, and the child's pid serves both to read its clock and to end it.
 */
#include "viewer_on_pty.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "host/image/image_file.h"

namespace paginex::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for the child to end within `limit`; says whether it did.
bool Reaped(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    // True also means the child has been reaped, so the caller must not signal or wait for that
    // pid again.
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

DocumentOnDisk::DocumentOnDisk(int lines) {
  std::string text;
  for (int line = 1; line <= lines; ++line) {
    text += "Line " + std::to_string(line) + " of the text\n";
  }
  DocumentSource source;
  source.text = NormaliseLineEnds({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  const std::vector<uint8_t> image = BuildImage(source).file;
  // The process id keeps benchmarks that run at once apart; within one process the path is the
  // same each time, so only one document may be alive at a time.
  path_ = (std::filesystem::temp_directory_path() /
           ("paginex_bench_" + std::to_string(::getpid()) + ".exe"))
              .string();
  std::ofstream(path_, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
}

DocumentOnDisk::~DocumentOnDisk() { std::filesystem::remove(path_); }

ViewerOnPty::ViewerOnPty(const std::string& image) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  pid_ = ::forkpty(&terminal_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("cannot make a pseudo-terminal");
  if (pid_ == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("NO_COLOR");
    ::execl(PAGINEX_BINARY, "paginex", "view", image.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  WatchFor("Row=0001");
  Watch(std::chrono::milliseconds(200));  // the rest of the first screen
}

ViewerOnPty::~ViewerOnPty() {
  // Escape quits the viewer; SIGTERM follows only if it is still running after two seconds.
  Type("\x1b");
  if (!Reaped(pid_, std::chrono::seconds(2))) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(terminal_);
}

void ViewerOnPty::Type(std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t written = ::write(terminal_, bytes.data() + done, bytes.size() - done);
    // An error ends the typing quietly, so the destructor can type at a viewer that has already
    // gone.
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

ViewerOnPty::Watched ViewerOnPty::Watch(std::chrono::milliseconds duration) {
  const auto cpu_before = CpuTime();
  const auto deadline = Clock::now() + duration;
  std::string output;
  char buffer[4096];
  for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    pollfd watched{terminal_, POLLIN, 0};
    // The time left is cut to whole milliseconds: with 0.4 ms to go it is 0, and without the added
    // 1 the loop would spin until the deadline.
    if (::poll(&watched, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
    const ssize_t got = ::read(terminal_, buffer, sizeof buffer);
    if (got <= 0) break;  // the viewer has gone
    output.append(buffer, static_cast<size_t>(got));
  }
  return {std::move(output), CpuTime() - cpu_before};
}

void ViewerOnPty::WatchFor(std::string_view text) {
  std::string seen;
  char buffer[4096];
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  // The search covers everything read so far, so a text split between two reads is still found.
  while (seen.find(text) == std::string::npos) {
    if (Clock::now() > deadline) throw std::runtime_error("the viewer showed nothing");
    pollfd watched{terminal_, POLLIN, 0};
    if (::poll(&watched, 1, 100) <= 0) continue;
    const ssize_t got = ::read(terminal_, buffer, sizeof buffer);
    if (got <= 0) throw std::runtime_error("the viewer ended at once");
    seen.append(buffer, static_cast<size_t>(got));
  }
}

std::chrono::nanoseconds ViewerOnPty::CpuTime() const {
  clockid_t clock{};
  timespec time{};
  if (::clock_getcpuclockid(pid_, &clock) != 0 || ::clock_gettime(clock, &time) != 0) {
    throw std::runtime_error("cannot read the viewer's processor time");
  }
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

}  // namespace paginex::bench
