// paginex view FILE, paginex FILE, paginex: shows a document image in the
// terminal; without a file, the manual that comes with paginex.
#include <optional>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "cli/bundled_document.h"
#include "cli/commands.h"
#include "host/image/image_file.h"
#include "frontend/terminal/terminal_frontend.h"

namespace paginex::cli {
namespace {

constexpr char kUsage[] = "usage: paginex [view] [--safe] [IMAGE]\n";

constexpr char kHelp[] =
    "\n"
    "Shows the document image IMAGE in the terminal, or without IMAGE the manual\n"
    "of paginex. The keys are listed on the bottom row; Esc quits.\n"
    "\n"
    "  --safe     for documents from untrusted sources: run no command (\"~/X\")\n"
    "             and write no file (T asks nothing)\n"
    "  --help     show this help\n"
    "  --version  show the version of paginex\n"
    "\n"
    "paginex help lists the other subcommands.\n";

struct ViewArguments {
  std::optional<std::string> image;  // none: the bundled manual
  bool help = false;
  bool version = false;
  bool safe = false;
};

std::optional<Failure> ParseArguments(Arguments arguments, ViewArguments& view) {
  const Option table[] = {
      Flag({"--version"}, view.version),
      Flag({"--safe"}, view.safe),
  };
  Scanned scanned;
  if (std::optional<Failure> failure = ScanArguments(arguments, table, scanned)) return failure;
  view.help = scanned.help;
  return OptionalOperand(scanned, "image", view.image);
}

LoadResult LoadDocument(const ViewArguments& arguments) {
  if (arguments.image) return LoadImageFile(*arguments.image);
  return LoadImage(BundledImageFile());
}

}  // namespace

int RunView(Arguments arguments) {
  constexpr std::string_view kCommand = "paginex";
  ViewArguments view;
  if (std::optional<Failure> failure = ParseArguments(arguments, view)) {
    return Report(kCommand, *failure);
  }
  if (view.help) return WriteOut(kCommand, std::string(kUsage) + kHelp);
  if (view.version) return WriteOut(kCommand, "paginex " PAGINEX_VERSION "\n");

  const LoadResult loaded = LoadDocument(view);
  if (!loaded.image) {
    const std::string name = view.image.value_or("the bundled manual");
    return Report(kCommand, Failed(name + ": " + loaded.error));
  }
  const TerminalRun run = RunInTerminal(*loaded.image, ViewerOptions{view.safe});
  if (!run.error.empty()) return Report(kCommand, Failed(run.error));
  return run.exit_code;
}

}  // namespace paginex::cli
