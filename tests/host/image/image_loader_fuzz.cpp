// Feeds arbitrary bytes to the image loader. A crash, a read outside the input
// (the address sanitizer reports it) or an accepted image that the viewer
// could not walk safely is a finding.
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/image/image_file.h"

namespace {

// What the viewer relies on in an accepted image: line i runs from its entry
// to the LF just before the next entry, and the last entry ends the text.
bool ViewerCanWalk(const paginex::DocumentImage& document) {
  const uint32_t text_end = paginex::kTextStart + uint32_t{document.TextLength()};
  const uint16_t entries = document.LineEntryCount();
  if (entries < 2 || document.LineStart(0) != paginex::kTextStart) return false;
  for (uint16_t i = 0; i + 1 < entries; ++i) {
    paginex::ByteCursor cursor = document.LineStart(i);
    while (cursor < text_end && document.NextByte(cursor) != paginex::kLF) {
    }
    if (cursor != document.LineStart(static_cast<uint16_t>(i + 1))) return false;
  }
  return document.LineStart(static_cast<uint16_t>(entries - 1)) == text_end &&
         document.TablePosition() == text_end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const paginex::LoadResult result = paginex::LoadImage(std::span(data, size));
  if (!result.image) {
    if (result.error.empty() || result.error.find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }
  if (!result.error.empty() || !ViewerCanWalk(result.image->Document())) __builtin_trap();
  return 0;
}
