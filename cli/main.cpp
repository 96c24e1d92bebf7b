#include <span>
#include <string_view>

#include "cli/commands.h"

namespace {

struct Subcommand {
  std::string_view name;
  int (*run)(paginex::cli::Arguments arguments);
};

constexpr Subcommand kSubcommands[] = {
    {"build", paginex::cli::RunBuild},
    {"shot", paginex::cli::RunShot},
    {"view", paginex::cli::RunView},
};

}  // namespace

// paginex SUBCOMMAND ARGUMENTS...; without a subcommand's name, the
// arguments are those of view.
int main(int argc, char** argv) {
  const std::span<char* const> arguments(argv + 1, argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
  if (!arguments.empty()) {
    for (const Subcommand& subcommand : kSubcommands) {
      if (subcommand.name == arguments.front()) return subcommand.run(arguments.subspan(1));
    }
  }
  return paginex::cli::RunView(arguments);
}
