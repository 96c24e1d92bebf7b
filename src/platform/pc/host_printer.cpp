#include "platform/pc/host_printer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "host/process/host_process.h"

namespace paginex {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The executable `command` in one of the folders of PATH, or "".
std::string FindOnPath(std::string_view command) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return "";
  std::string_view folders = path;
  for (;;) {
    const size_t end = folders.find(':');
    const std::string_view folder = folders.substr(0, end);
    // An empty entry of PATH stands for the working folder.
    std::string candidate = folder.empty() ? "." : std::string(folder);
    candidate += '/';
    candidate += command;
    struct stat status {};
    if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (end == std::string_view::npos) return "";
    folders.remove_prefix(end + 1);
  }
}

}  // namespace

bool IsPrinterName(const char* name) {
  const std::string_view text = name;
  if (text.size() < 4 || Upper(text[0]) != 'L' || Upper(text[1]) != 'P' || Upper(text[2]) != 'T' ||
      (text[3] != '1' && text[3] != '2')) {
    return false;
  }
  std::string_view rest = text.substr(4);
  if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
  return rest.find_first_not_of(' ') == std::string_view::npos;
}

std::string PrinterPortName(const char* name) {
  return std::string("LPT") + name[3];
}

std::string FindPrintSpooler() {
  for (const std::string_view command : {"lp", "lpr"}) {
    std::string found = FindOnPath(command);
    if (!found.empty()) return found;
  }
  return "";
}

bool SendToSpooler(const std::string& spooler, int job) {
  // A port opened and closed without a byte written prints nothing.
  const off_t length = ::lseek(job, 0, SEEK_END);
  if (length == 0) return true;
  if (length < 0 || ::lseek(job, 0, SEEK_SET) != 0) return false;
  const ChildResult result = RunHostProgramOnInput(spooler, job);
  return result.started && result.exit_status == 0;
}

}  // namespace paginex
