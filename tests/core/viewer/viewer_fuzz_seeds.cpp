// Writes the seed inputs of the whole-viewer fuzz target: each document
// given, with each key script below, in each video mode and way the file
// services answer. Usage: viewer_fuzz_seeds FOLDER DOCUMENT...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/script/key_script.h"
#include "core/viewer/viewer_fuzz_input.h"

namespace {

// The commands and their prompts, paging, marks, the auto-scroll with its
// pace keys, and the direct-video toggle.
constexpr const char* kScripts[] = {
    "PgDn PgDn Down Up Right Left End Home PgUp",
    "F1 F2 F3 F10 Ctrl+S +20 Ins Ins +40 Space +5 Space Del U +30 Esc",
    "T \"out.txt\" Enter +2 Space T Esc",
    "F \"line\" Enter C C N \"12\" Enter N Backspace Enter",
    "s PgDn Down F \"tab\" Left Left Del Ins x Enter S End Up",
};
// Options bytes: video mode (low two bits), safe mode (bit 2), how the file
// services answer (bits 3 to 5).
constexpr uint8_t kOptions[] = {0x00, 0x01, 0x03, 0x04, 0x18, 0x20, 0x28};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: viewer_fuzz_seeds FOLDER DOCUMENT...\n", stderr);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  int count = 0;
  for (int d = 2; d < argc; ++d) {
    std::ifstream in(argv[d], std::ios::binary);
    const std::vector<uint8_t> text{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    for (const char* script : kScripts) {
      const paginex::ParsedKeyScript parsed = paginex::ParseKeyScript(script);
      if (!parsed.error.empty()) {
        std::fprintf(stderr, "viewer_fuzz_seeds: %s\n", parsed.error.c_str());
        return 1;
      }
      for (const uint8_t options : kOptions) {
        const std::vector<uint8_t> seed =
            paginex::fuzz::EncodeViewerInput(options, parsed.events, text);
        std::ofstream(folder / ("seed-" + std::to_string(++count)), std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()),
                   static_cast<std::streamsize>(seed.size()));
      }
    }
  }
  return 0;
}
