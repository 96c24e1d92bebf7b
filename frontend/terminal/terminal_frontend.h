// The viewer of a document image, run on the emulated PC in the terminal of
// standard input and output: real keys, the real clock, the host's files.
#pragma once

#include <cstdint>

#include "host/image/image_file.h"
#include "viewer/viewer.h"

namespace paginex {

// Runs the viewer until it quits and returns its exit code. The document
// stays on the terminal afterwards. Throws std::runtime_error (with the
// terminal restored) when there is no usable terminal or it goes away.
uint8_t RunInTerminal(const LoadedImage& image, ViewerOptions options = {});

}  // namespace paginex
