// paginex build TEXT -o IMAGE: turns a text file into a document image. The
// arguments are all checked before any file is touched, and the image is
// written beside its final name and renamed into place, so a failed build
// never leaves a partial image (nor replaces an existing one).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/native_viewer_executable.h"
#include "host/image/image_file.h"
#include "host/image/native_program.h"

namespace paginex::cli {
namespace {

constexpr std::string_view kUsage =
    "usage: paginex build TEXT -o IMAGE [--title TEXT] [--attribute HH] [--notice LINE]...\n"
    "                                   [--native]\n"
    "\n"
    "Turns TEXT (code page 437, LF, CR LF or CR line ends) into a document image\n"
    "that shows itself.\n"
    "\n"
    "  -o, --output IMAGE  the image to write; replaced only when the build succeeds\n"
    "  --title TEXT        the title centred on the header row, at most 80 characters\n"
    "                      (default: the file name of TEXT)\n"
    "  --attribute HH      the text attribute, two hexadecimal digits (default 1F:\n"
    "                      bright white on blue)\n"
    "  --notice LINE       a line of the banner that TYPE lists; once for each line\n"
    "                      (default: a line saying how to read the document)\n"
    "  --native            write a program for this computer that shows the\n"
    "                      document in the terminal, carrying the image unchanged\n"
    "  -h, --help          show this help\n";

// Anything larger cannot come near fitting the segment; reading stops there.
constexpr std::size_t kInputLimit = std::size_t{16} << 20;

struct Options {
  std::string input;
  std::string output;
  std::optional<std::string> title;
  uint8_t attribute = 0x1F;
  std::optional<std::vector<std::string>> notice;
  bool help = false;
  bool native = false;  // a program for this host instead of the image
};

std::optional<uint8_t> ParseAttribute(std::string_view text) {
  uint8_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
  if (text.size() != 2 || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Options may come before or after TEXT.
std::optional<Failure> ParseArguments(Arguments arguments, Options& options) {
  const Option table[] = {
      Value({"-o", "--output"},
            [&](std::string_view value) -> Applied {
              if (value.empty()) return UsageError("the image file name is empty");
              options.output = value;
              return std::nullopt;
            }),
      Value({"--title"},
            [&](std::string_view value) {
              options.title = value;
              return Applied{};
            }),
      Value({"--attribute"},
            [&](std::string_view value) -> Applied {
              const std::optional<uint8_t> attribute = ParseAttribute(value);
              if (!attribute) {
                return UsageError("attribute '" + std::string(value) +
                                  "' is not two hexadecimal digits, such as 1F");
              }
              options.attribute = *attribute;
              return std::nullopt;
            }),
      Value({"--notice"},
            [&](std::string_view value) {
              if (!options.notice) options.notice.emplace();
              options.notice->emplace_back(value);
              return Applied{};
            }),
      Flag({"--native"}, options.native),
  };
  Scanned scanned;
  if (std::optional<Failure> failure = ScanArguments(arguments, table, scanned)) return failure;
  options.help = scanned.help;
  if (options.help) return std::nullopt;
  if (std::optional<Failure> failure = OneOperand(scanned, "TEXT file", options.input)) {
    return failure;
  }
  if (options.output.empty()) return UsageError("no image file given: name it with -o IMAGE");
  return std::nullopt;
}

std::vector<uint8_t> AsBytes(std::string_view text) { return {text.begin(), text.end()}; }

// The document's values from the options; only the text is still missing.
std::optional<Failure> PrepareSource(const Options& options, DocumentSource& source) {
  const std::string title =
      options.title.value_or(std::filesystem::path(options.input).filename().string());
  source.title = AsBytes(title);
  if (std::string problem = TitleProblem(source.title); !problem.empty()) {
    return UsageError(options.title ? problem
                                     : problem + " (the file name of TEXT): give a --title");
  }
  if (options.notice) source.notice = *options.notice;
  if (std::string problem = NoticeProblem(source.notice); !problem.empty()) {
    return UsageError(problem);
  }
  source.attribute = options.attribute;
  return std::nullopt;
}

std::optional<Failure> ReadInput(const std::string& path, std::vector<uint8_t>& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileFailure("cannot read", path, errno);
  uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      return FileFailure("cannot read", path, error);
    }
    if (got == 0) break;
    text.insert(text.end(), chunk, chunk + got);
    if (text.size() > kInputLimit) {
      ::close(fd);
      return Failed(path + ": more than 16 MiB, far too large for the 64 KB segment");
    }
  }
  ::close(fd);
  return std::nullopt;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// A fresh file beside `path`, so that the rename stays on one file system.
int CreateTemporary(const std::string& path, mode_t mode, std::string& temporary) {
  for (int attempt = 0;; ++attempt) {
    temporary = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST || attempt == 99) return fd;
  }
}

// `mode` is the new file's permissions before the umask.
std::optional<Failure> WriteAtomically(const std::string& path, std::span<const uint8_t> bytes,
                                       mode_t mode) {
  std::string temporary;
  const int fd = CreateTemporary(path, mode, temporary);
  if (fd < 0) return FileFailure("cannot create", path, errno);
  bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && ::rename(temporary.c_str(), path.c_str()) == 0) return std::nullopt;
  if (written) error = errno;
  ::unlink(temporary.c_str());
  return FileFailure("cannot write", path, error);
}

std::optional<Failure> Build(const Options& options) {
  DocumentSource source;
  if (std::optional<Failure> failure = PrepareSource(options, source)) return failure;
  std::vector<uint8_t> raw;
  if (std::optional<Failure> failure = ReadInput(options.input, raw)) return failure;
  source.text = NormaliseLineEnds(raw);
  // The title and the notice have passed; what is left to refuse is the text.
  const BuildResult built = BuildImage(source);
  if (!built.error.empty()) return Failed(options.input + ": " + built.error);
  if (!options.native) return WriteAtomically(options.output, built.file, 0666);
  const std::vector<uint8_t> program = NativeProgram(NativeViewerExecutable(), built.file);
  if (std::optional<Failure> failure = WriteAtomically(options.output, program, 0777)) {
    return failure;
  }
  std::cerr << options.output << ": a program for this computer, " << program.size()
            << " bytes (the document image in it: " << built.file.size() << " bytes)\n";
  return std::nullopt;
}

}  // namespace

int RunBuild(Arguments arguments) {
  constexpr std::string_view kCommand = "paginex build";
  Options options;
  std::optional<Failure> failure = ParseArguments(arguments, options);
  if (!failure && options.help) return WriteOut(kCommand, kUsage);
  if (!failure) failure = Build(options);
  if (failure) return Report(kCommand, *failure);
  return static_cast<int>(ExitCode::kSuccess);
}

}  // namespace paginex::cli
