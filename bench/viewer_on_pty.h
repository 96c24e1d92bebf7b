// paginex view running on a pseudo-terminal of its own, for benchmarks that
// measure what the viewer costs while the user reads: its processor time,
// read from the process's CPU clock.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

namespace paginex::bench {

// A document of numbered lines, "Line 1 of the text" and on, written as an
// image file for the viewer and removed again at the end.
class DocumentOnDisk {
 public:
  explicit DocumentOnDisk(int lines);
  ~DocumentOnDisk();
  DocumentOnDisk(const DocumentOnDisk&) = delete;
  DocumentOnDisk& operator=(const DocumentOnDisk&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class ViewerOnPty {
 public:
  // Starts `paginex view image` on an 80x25 terminal of type xterm-256color
  // and returns once its first screen has been drawn.
  explicit ViewerOnPty(const std::string& image);
  // Quits the viewer (Esc; SIGTERM if it does not go) and waits for it.
  ~ViewerOnPty();
  ViewerOnPty(const ViewerOnPty&) = delete;
  ViewerOnPty& operator=(const ViewerOnPty&) = delete;

  // What the viewer did while it was watched.
  struct Watched {
    std::string output;                 // what it drew
    std::chrono::nanoseconds cpu_time;  // its processor time, user and system
  };

  // Types `bytes` as the terminal would send them.
  void Type(std::string_view bytes);
  // Reads what the viewer draws for `duration`, as a terminal would.
  Watched Watch(std::chrono::milliseconds duration);

 private:
  // Reads output until `text` has appeared in it.
  void WatchFor(std::string_view text);
  // The viewer's processor time so far.
  std::chrono::nanoseconds CpuTime() const;

  pid_t pid_ = -1;
  int terminal_ = -1;  // the pseudo-terminal's controlling side
};

}  // namespace paginex::bench
