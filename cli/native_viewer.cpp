// The viewer inside a native program: it shows the document image that
// rides at the end of its own executable (see native_program.h) in the
// terminal, as paginex view does.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/terminal/terminal_frontend.h"
#include "host/image/image_file.h"
#include "host/image/native_program.h"
#include "host/output/output_file.h"

namespace {

constexpr char kSelf[] = "/proc/self/exe";

// The program's own name, for its messages.
std::string ProgramName(const char* argv0) {
  const std::string_view path = argv0 != nullptr ? argv0 : "document";
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void PrintHelp(const std::string& name) {
  std::printf(
      "usage: %s [--safe]\n"
      "       %s --extract FILE\n"
      "\n"
      "Shows the document this program carries in the terminal. The keys are listed\n"
      "on the bottom row; Esc quits.\n"
      "\n"
      "  --safe          for documents from untrusted sources: run no command (\"~/X\")\n"
      "                  and write no file (T asks nothing)\n"
      "  --extract FILE  write the document image it carries to FILE (- for standard\n"
      "                  output), to read with paginex or on DOS\n"
      "  --help          show this help\n"
      "  --version       show the version of paginex that built it\n",
      name.c_str(), name.c_str());
}

struct Arguments {
  bool safe = false;
  bool help = false;
  bool version = false;
  const char* extract = nullptr;  // the file to write the image to
};

// Returns an error message, or "" when the arguments are good.
std::string Parse(int argc, char** argv, Arguments& arguments) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--safe") {
      arguments.safe = true;
    } else if (argument == "--help" || argument == "-h") {
      arguments.help = true;
    } else if (argument == "--version") {
      arguments.version = true;
    } else if (argument == "--extract") {
      if (i + 1 == argc) return "option '--extract' needs a file name";
      arguments.extract = argv[++i];
    } else if (argument.starts_with("--extract=")) {
      arguments.extract = argv[i] + std::strlen("--extract=");
    } else {
      return "unknown argument '" + std::string(argument) + "'";
    }
  }
  return "";
}

// The image this program carries, byte for byte; prints why on failure.
std::optional<std::vector<uint8_t>> OwnImage(const std::string& name) {
  const int fd = ::open(kSelf, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "%s: cannot open %s: %s\n", name.c_str(), kSelf, std::strerror(errno));
    return std::nullopt;
  }
  std::optional<paginex::CarriedImage> carried = paginex::ReadCarriedImage(fd);
  ::close(fd);
  if (!carried) {
    std::fprintf(stderr, "%s: carries no document image\n", name.c_str());
    return std::nullopt;
  }
  if (!carried->error.empty()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), carried->error.c_str());
    return std::nullopt;
  }
  return std::move(carried->bytes);
}

int Extract(const std::string& name, const std::vector<uint8_t>& image, const char* file) {
  paginex::OutputFile output;
  std::string error = paginex::PrepareOutput(file, kSelf, output);
  if (error.empty()) error = paginex::WriteOutput(output, image);
  if (error.empty()) return 0;
  std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
  return 1;
}

int Show(const std::string& name, const std::vector<uint8_t>& image, bool safe) {
  const paginex::LoadResult loaded = paginex::LoadImage(image);
  if (!loaded.image) {
    std::fprintf(stderr, "%s: the image it carries: %s\n", name.c_str(), loaded.error.c_str());
    return 1;
  }
  try {
    return paginex::RunInTerminal(*loaded.image, paginex::ViewerOptions{safe});
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = ProgramName(argc > 0 ? argv[0] : nullptr);
  Arguments arguments;
  if (const std::string error = Parse(argc, argv, arguments); !error.empty()) {
    std::fprintf(stderr, "%s: %s (see %s --help)\n", name.c_str(), error.c_str(), name.c_str());
    return 2;
  }
  if (arguments.help) {
    PrintHelp(name);
    return 0;
  }
  if (arguments.version) {
    std::printf("%s: a document shown by paginex " PAGINEX_VERSION "\n", name.c_str());
    return 0;
  }
  const std::optional<std::vector<uint8_t>> image = OwnImage(name);
  if (!image) return 1;
  if (arguments.extract != nullptr) return Extract(name, *image, arguments.extract);
  return Show(name, *image, arguments.safe);
}
