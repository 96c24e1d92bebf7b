#include "cli/native_viewer_executable.h"

// The assembler copies the executable's bytes in as they are; the build
// names its path in PAGINEX_NATIVE_VIEWER and rebuilds this file when it
// changes.
asm(".pushsection paginex_embedded, \"a\"\n"
    ".balign 16\n"
    "paginex_native_viewer_start:\n"
    ".incbin \"" PAGINEX_NATIVE_VIEWER "\"\n"
    "paginex_native_viewer_end:\n"
    ".popsection\n");

extern "C" const uint8_t paginex_native_viewer_start[];
extern "C" const uint8_t paginex_native_viewer_end[];

namespace paginex::cli {

std::span<const uint8_t> NativeViewerExecutable() {
  return {paginex_native_viewer_start, paginex_native_viewer_end};
}

}  // namespace paginex::cli
