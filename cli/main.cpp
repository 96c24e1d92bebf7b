#include <cstring>

#include "cli/commands.h"

int main(int argc, char** argv) {
  using namespace paginex::cli;
  if (argc >= 2 && std::strcmp(argv[1], "build") == 0) return RunBuild(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "shot") == 0) return RunShot(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "view") == 0) return RunView(argc - 2, argv + 2);
  return RunView(argc - 1, argv + 1);
}
