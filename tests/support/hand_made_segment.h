// A program segment holding only a few text bytes at the text's usual place,
// for tests of the routines that read the text through a byte cursor.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "document/document_image.h"

namespace paginex::testing {

class HandMadeSegment {
 public:
  explicit HandMadeSegment(std::string_view text) : bytes_(0x10000) {
    for (size_t i = 0; i < text.size(); ++i) bytes_[kTextStart + i] = static_cast<uint8_t>(text[i]);
  }

  const DocumentImage& Document() const { return document_; }
  // The cursor on the first text byte.
  static constexpr ByteCursor Start() { return kTextStart; }
  // How far `cursor` has moved from the first text byte.
  static int Consumed(ByteCursor cursor) { return cursor - kTextStart; }

 private:
  std::vector<uint8_t> bytes_;
  DocumentImage document_{bytes_.data()};
};

}  // namespace paginex::testing
