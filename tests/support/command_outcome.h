// A program run as a user runs it from a shell, away from any terminal: its
// exit code and what it wrote to standard output and standard error.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace paginex::testing {

struct CommandOutcome {
  int exit_code;  // -1 when it did not exit by itself
  std::string out;
  std::string err;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the shell command `command` with its input from /dev/null and its
// output into files in `scratch`.
inline CommandOutcome RunWithoutTerminal(const std::string& command,
                                         const std::filesystem::path& scratch) {
  const std::filesystem::path out = scratch / "command.out", err = scratch / "command.err";
  const std::string redirected =
      "(" + command + ") </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(redirected.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile(out), ReadWholeFile(err)};
}

}  // namespace paginex::testing
