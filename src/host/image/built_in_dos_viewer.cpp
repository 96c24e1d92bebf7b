// The DOS viewer embedded at build time (see cmake/DosViewer.cmake).
#include "host/image/image_file.h"

extern const uint8_t kDosViewerCode[];
extern const std::size_t kDosViewerCodeSize;
extern const uint8_t kDosViewerBody[];
extern const std::size_t kDosViewerBodySize;

namespace paginex {

DosViewer BuiltInDosViewer() {
  return {std::span(kDosViewerBody, kDosViewerBodySize),
          std::span(kDosViewerCode, kDosViewerCodeSize)};
}

}  // namespace paginex
