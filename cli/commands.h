// The subcommands of the paginex tool. Each takes the arguments after its
// name and returns the process exit code.
#pragma once

namespace paginex::cli {

int RunBuild(int argc, char** argv);  // paginex build TEXT -o IMAGE ...
int RunShot(int argc, char** argv);   // paginex shot IMAGE ...
int RunView(int argc, char** argv);   // paginex view IMAGE, paginex IMAGE, paginex

}  // namespace paginex::cli
