// The viewer executable that every native program begins with, carried
// inside paginex itself so that paginex build --native needs no other file.
#pragma once

#include <cstdint>
#include <span>

namespace paginex::cli {

std::span<const uint8_t> NativeViewerExecutable();

}  // namespace paginex::cli
