// The self-contained web page for a document: the viewer's module, the
// page's script, the image and the code page 437 glyphs, all inline, so the
// one file shows the document from disk or a web server with no network.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/image/image_file.h"

namespace paginex {

// Whether this paginex carries the web viewer: it needs the WebAssembly
// tools when it is built.
bool HasWebViewer();

// The page for `file`, an image the loader accepted as `image`.
std::string BuildWebPage(std::span<const uint8_t> file, const LoadedImage& image);

}  // namespace paginex
