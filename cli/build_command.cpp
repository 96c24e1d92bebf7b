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

#include "cli/commands.h"
#include "cli/native_viewer_executable.h"
#include "host/image/image_file.h"
#include "host/image/native_program.h"

namespace paginex::cli {
namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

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

// Why the build stopped: the exit code and the line for stderr.
struct Failure {
  int code;
  std::string message;
};

Failure Usage(const std::string& message) {
  return {kUsageError, message + " (see paginex build --help)"};
}

Failure SystemFailure(const std::string& what, const std::string& path, int error) {
  return {kFailed, what + " '" + path + "': " + std::strerror(error)};
}

std::optional<uint8_t> ParseAttribute(std::string_view text) {
  uint8_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
  if (text.size() != 2 || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

bool TakesValue(std::string_view name) {
  return name == "-o" || name == "--output" || name == "--title" || name == "--attribute" ||
         name == "--notice";
}

std::optional<Failure> ApplyOption(std::string_view name, std::string_view value,
                                   Options& options) {
  if (name == "-o" || name == "--output") {
    if (value.empty()) return Usage("option " + std::string(name) + " needs a file name");
    options.output = value;
  } else if (name == "--title") {
    options.title = value;
  } else if (name == "--attribute") {
    const std::optional<uint8_t> attribute = ParseAttribute(value);
    if (!attribute) {
      return Usage("attribute '" + std::string(value) +
                   "' is not two hexadecimal digits, such as 1F");
    }
    options.attribute = *attribute;
  } else {
    if (!options.notice) options.notice.emplace();
    options.notice->emplace_back(value);
  }
  return std::nullopt;
}

// Options may come before or after TEXT; "--name=value" and "--name value"
// are the same, and "--" ends the options.
std::optional<Failure> ParseArguments(std::span<char* const> args, Options& options) {
  std::vector<std::string> operands;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (options_ended || arg == "-" || !arg.starts_with('-')) {
      operands.emplace_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--native") {
      options.native = true;
    } else {
      const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
      const std::string_view name = arg.substr(0, equals);
      if (!TakesValue(name)) return Usage("unknown option '" + std::string(arg) + "'");
      std::string_view value;
      if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return Usage("option " + std::string(name) + " needs a value");
      }
      if (std::optional<Failure> failure = ApplyOption(name, value, options)) return failure;
    }
  }
  if (options.help) return std::nullopt;
  if (operands.empty()) return Usage("no TEXT file given");
  if (operands.size() > 1) return Usage("more than one TEXT file given ('" + operands[1] + "')");
  if (options.output.empty()) return Usage("no image file given: name it with -o IMAGE");
  options.input = operands[0];
  return std::nullopt;
}

std::vector<uint8_t> AsBytes(std::string_view text) { return {text.begin(), text.end()}; }

// The document's values from the options; only the text is still missing.
std::optional<Failure> PrepareSource(const Options& options, DocumentSource& source) {
  const std::string title =
      options.title.value_or(std::filesystem::path(options.input).filename().string());
  source.title = AsBytes(title);
  if (std::string problem = TitleProblem(source.title); !problem.empty()) {
    return Usage(options.title ? problem : problem + " (the file name of TEXT): give a --title");
  }
  if (options.notice) source.notice = *options.notice;
  if (std::string problem = NoticeProblem(source.notice); !problem.empty()) return Usage(problem);
  source.attribute = options.attribute;
  return std::nullopt;
}

std::optional<Failure> ReadInput(const std::string& path, std::vector<uint8_t>& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SystemFailure("cannot read", path, errno);
  uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      return SystemFailure("cannot read", path, error);
    }
    if (got == 0) break;
    text.insert(text.end(), chunk, chunk + got);
    if (text.size() > kInputLimit) {
      ::close(fd);
      return Failure{kFailed, path + ": more than 16 MiB, far too large for the 64 KB segment"};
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
  if (fd < 0) return SystemFailure("cannot create", path, errno);
  bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && ::rename(temporary.c_str(), path.c_str()) == 0) return std::nullopt;
  if (written) error = errno;
  ::unlink(temporary.c_str());
  return SystemFailure("cannot write", path, error);
}

std::optional<Failure> Build(const Options& options) {
  DocumentSource source;
  if (std::optional<Failure> failure = PrepareSource(options, source)) return failure;
  std::vector<uint8_t> raw;
  if (std::optional<Failure> failure = ReadInput(options.input, raw)) return failure;
  source.text = NormaliseLineEnds(raw);
  if (std::string problem = TextProblem(source.text); !problem.empty()) {
    return Failure{kFailed, options.input + ": " + problem};
  }
  const std::vector<uint8_t> image = BuildImage(source);
  if (!options.native) return WriteAtomically(options.output, image, 0666);
  const std::vector<uint8_t> program = NativeProgram(NativeViewerExecutable(), image);
  if (std::optional<Failure> failure = WriteAtomically(options.output, program, 0777)) {
    return failure;
  }
  std::cerr << options.output << ": a program for this computer, " << program.size()
            << " bytes (the document image in it: " << image.size() << " bytes)\n";
  return std::nullopt;
}

}  // namespace

int RunBuild(int argc, char** argv) {
  Options options;
  std::optional<Failure> failure =
      ParseArguments(std::span(argv, static_cast<std::size_t>(argc)), options);
  if (!failure && options.help) {
    std::cout << kUsage;
    return 0;
  }
  if (!failure) failure = Build(options);
  if (!failure) return 0;
  std::cerr << "paginex build: " << failure->message << '\n';
  return failure->code;
}

}  // namespace paginex::cli
