// The subcommands of the paginex tool. Each takes the arguments after its
// name and returns the process exit code (cli/failure.h).
#pragma once

#include "cli/arguments.h"

namespace paginex::cli {

int RunBuild(Arguments arguments);  // paginex build TEXT -o IMAGE ...
int RunShot(Arguments arguments);   // paginex shot IMAGE ...
int RunText(Arguments arguments);   // paginex text IMAGE ...
int RunCheck(Arguments arguments);  // paginex check TEXT...
int RunView(Arguments arguments);   // paginex view IMAGE, paginex IMAGE, paginex

}  // namespace paginex::cli
