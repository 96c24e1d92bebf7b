#include "cli/bundled_document.h"

#include <cstddef>
#include <span>
#include <string>

#include "host/image/image_file.h"

extern const uint8_t kManualText[];
extern const std::size_t kManualTextSize;

namespace paginex::cli {

std::vector<uint8_t> BundledImageFile() {
  DocumentSource source;
  source.text = NormaliseLineEnds(std::span(kManualText, kManualTextSize));
  const std::string title = "paginex manual";
  source.title.assign(title.begin(), title.end());
  source.attribute = 0x1F;
  return BuildImage(source).file;
}

}  // namespace paginex::cli
