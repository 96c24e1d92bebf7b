// paginex view running on a pseudo-terminal of its own, for benchmarks that
// measure what the viewer costs while the user reads: its processor time,
// read from the process's CPU clock.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

namespace paginex::bench {

class ViewerOnPty {
 public:
  // Starts `paginex view image` on an 80x25 terminal of type xterm-256color
  // and returns once its first screen has been drawn.
  explicit ViewerOnPty(const std::string& image);
  // Quits the viewer (Esc; SIGTERM if it does not go) and waits for it.
  ~ViewerOnPty();
  ViewerOnPty(const ViewerOnPty&) = delete;
  ViewerOnPty& operator=(const ViewerOnPty&) = delete;

  // Types `bytes` as the terminal would send them.
  void Type(std::string_view bytes);
  // Reads what the viewer draws for `duration`, as a terminal would.
  void Watch(std::chrono::milliseconds duration);
  // The viewer's processor time so far, user and system.
  std::chrono::nanoseconds CpuTime() const;

 private:
  // Reads output until `text` has appeared in it.
  void WatchFor(std::string_view text);

  pid_t pid_ = -1;
  int terminal_ = -1;  // the pseudo-terminal's controlling side
};

}  // namespace paginex::bench
