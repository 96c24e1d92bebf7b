// The manual that comes with paginex, shown when it is run without a file.
#pragma once

#include <cstdint>
#include <vector>

namespace paginex::cli {

// The manual as a complete image file, built from its text at run time.
std::vector<uint8_t> BundledImageFile();

}  // namespace paginex::cli
