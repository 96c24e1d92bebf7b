#include "host/input/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace paginex {

std::string InputName(const std::string& name) { return name == "-" ? "standard input" : name; }

std::string ReadInput(const std::string& name, std::vector<uint8_t>& bytes) {
  const bool standard_input = name == "-";
  const int fd = standard_input ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  const auto failure = [&](int error) {
    if (!standard_input) ::close(fd);
    return "cannot read '" + InputName(name) + "': " + std::strerror(error);
  };
  if (fd < 0) return "cannot read '" + name + "': " + std::strerror(errno);
  uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failure(errno);
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > kInputLimit) {
      if (!standard_input) ::close(fd);
      return InputName(name) + ": more than 16 MiB, far too large for a document";
    }
  }
  if (!standard_input) ::close(fd);
  return {};
}

}  // namespace paginex
