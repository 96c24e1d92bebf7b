// paginex view FILE, paginex FILE, paginex: shows a document image in the
// terminal; without a file, the manual that comes with paginex.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "cli/bundled_document.h"
#include "cli/commands.h"
#include "host/image/image_file.h"
#include "frontend/terminal/terminal_frontend.h"

namespace paginex::cli {
namespace {

constexpr char kUsage[] =
    "usage: paginex [view] [--safe] [IMAGE]\n"
    "       paginex build TEXT -o IMAGE [options]\n"
    "       paginex shot IMAGE [options]\n";

constexpr char kHelp[] =
    "Shows the document image IMAGE in the terminal, or without IMAGE the manual\n"
    "of paginex. The keys are listed on the bottom row; Esc quits.\n"
    "\n"
    "  build    turns a text into a document image (paginex build --help)\n"
    "  shot     prints the screen of a document after some keys (paginex shot --help)\n"
    "\n"
    "  --safe     for documents from untrusted sources: run no command (\"~/X\")\n"
    "             and write no file (T asks nothing)\n"
    "  --help     show this help\n"
    "  --version  show the version of paginex\n";

struct ViewArguments {
  std::optional<std::string> image;  // none: the bundled manual
  bool help = false;
  bool version = false;
  bool safe = false;
};

struct ParsedArguments {
  ViewArguments arguments;
  std::string error;  // a usage error
};

// "--" ends the options, so that a file named like one can be shown.
ParsedArguments ParseArguments(int argc, char** argv) {
  ParsedArguments parsed;
  bool options_done = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!options_done && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--") {
        options_done = true;
      } else if (argument == "--help" || argument == "-h") {
        parsed.arguments.help = true;
      } else if (argument == "--version") {
        parsed.arguments.version = true;
      } else if (argument == "--safe") {
        parsed.arguments.safe = true;
      } else {
        parsed.error = "unknown option " + std::string(argument);
        return parsed;
      }
      continue;
    }
    if (parsed.arguments.image) {
      parsed.error = "more than one image given";
      return parsed;
    }
    parsed.arguments.image = argument;
  }
  return parsed;
}

LoadResult LoadDocument(const ViewArguments& arguments) {
  if (arguments.image) return LoadImageFile(*arguments.image);
  return LoadImage(BundledImageFile());
}

}  // namespace

int RunView(int argc, char** argv) {
  const ParsedArguments parsed = ParseArguments(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "paginex: %s\n%s", parsed.error.c_str(), kUsage);
    return 2;
  }
  const ViewArguments& arguments = parsed.arguments;
  if (arguments.help) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (arguments.version) {
    std::puts("paginex " PAGINEX_VERSION);
    return 0;
  }

  const LoadResult loaded = LoadDocument(arguments);
  if (!loaded.image) {
    const std::string name = arguments.image.value_or("the bundled manual");
    std::fprintf(stderr, "paginex: %s: %s\n", name.c_str(), loaded.error.c_str());
    return 1;
  }
  try {
    return RunInTerminal(*loaded.image, ViewerOptions{arguments.safe});
  } catch (const std::exception& error) {
    std::fprintf(stderr, "paginex: %s\n", error.what());
    return 1;
  }
}

}  // namespace paginex::cli
