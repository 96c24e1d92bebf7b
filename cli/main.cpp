#include <sys/stat.h>

#include <span>
#include <string>
#include <string_view>

#include "cli/commands.h"

namespace paginex::cli {
namespace {

constexpr std::string_view kTool = "paginex";

struct Subcommand {
  std::string_view name;
  std::string_view summary;  // for the list in the help
  int (*run)(Arguments arguments);
};

int RunHelp(Arguments arguments);

constexpr Subcommand kSubcommands[] = {
    {"build", "turns a text into a document image, or a program for this computer", RunBuild},
    {"check", "lists the escapes and directives of a text, and finds malformed ones", RunCheck},
    {"help", "shows this help, or a subcommand's: paginex help SUBCOMMAND", RunHelp},
    {"shot", "prints the screen of a document after some keys", RunShot},
    {"text", "writes the text stored in a document, as stored or as UTF-8", RunText},
    {"view", "shows a document or a text in the terminal (when no subcommand is named)",
     RunView},
};

const Subcommand* Find(std::string_view name) {
  for (const Subcommand& subcommand : kSubcommands) {
    if (subcommand.name == name) return &subcommand;
  }
  return nullptr;
}

// "build, check, help, shot, text and view"
std::string SubcommandNames() {
  std::string names;
  for (std::size_t i = 0; i < std::size(kSubcommands); ++i) {
    if (i > 0) names += i + 1 == std::size(kSubcommands) ? " and " : ", ";
    names += kSubcommands[i].name;
  }
  return names;
}

std::string Overview() {
  std::string text =
      "usage: paginex [view] [--safe] [IMAGE | TEXT [text options]]\n"
      "       paginex SUBCOMMAND [options]\n"
      "\n"
      "Shows the document image IMAGE in the terminal, or without IMAGE the manual\n"
      "of paginex, and makes and examines such documents.\n"
      "\n";
  for (const Subcommand& subcommand : kSubcommands) {
    text += "  " + std::string(subcommand.name) +
            std::string(9 - subcommand.name.size(), ' ') + std::string(subcommand.summary) + "\n";
  }
  text +=
      "\n"
      "paginex help SUBCOMMAND (or paginex SUBCOMMAND --help) shows its options;\n"
      "man paginex tells the keys, the escapes and the directives.\n";
  return text;
}

// paginex help [SUBCOMMAND]
int RunHelp(Arguments arguments) {
  constexpr std::string_view kCommand = "paginex help";
  Scanned scanned;
  if (std::optional<Failure> failure = ScanArguments(arguments, {}, scanned)) {
    return Report(kCommand, *failure);
  }
  std::optional<std::string> name;
  if (std::optional<Failure> failure = OptionalOperand(scanned, "subcommand", name)) {
    return Report(kCommand, *failure);
  }
  if (!name || scanned.help) return WriteOut(kCommand, Overview());
  const Subcommand* subcommand = Find(*name);
  if (subcommand == nullptr) {
    return Report(kCommand, UsageError("unknown subcommand '" + *name + "': the subcommands are " +
                                       SubcommandNames()));
  }
  char help[] = "--help";
  char* const help_arguments[] = {help};
  return subcommand->run(Arguments(help_arguments));
}

// A first argument that is neither a subcommand nor a file, and looks like a
// word rather than a file name, is taken for a mistyped subcommand.
bool LooksLikeSubcommand(std::string_view argument) {
  if (argument.empty() || argument.starts_with('-')) return false;
  if (argument.find_first_of("./") != std::string_view::npos) return false;
  struct stat info {};
  return ::stat(std::string(argument).c_str(), &info) != 0;
}

}  // namespace
}  // namespace paginex::cli

// paginex SUBCOMMAND ARGUMENTS...; without a subcommand's name, the
// arguments are those of view.
int main(int argc, char** argv) {
  using namespace paginex::cli;
  const Arguments arguments(argv + 1, argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
  if (arguments.empty()) return RunView(arguments);
  const std::string_view first = arguments.front();
  if (const Subcommand* subcommand = Find(first)) return subcommand->run(arguments.subspan(1));
  if (first == "--help" || first == "-h") return WriteOut(kTool, Overview());
  if (LooksLikeSubcommand(first)) {
    return Report(kTool, UsageError("'" + std::string(first) +
                                    "' is neither a subcommand nor a file: the subcommands are " +
                                    SubcommandNames()));
  }
  return RunView(arguments);
}
