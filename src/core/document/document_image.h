// The document as the viewer reads it: the program's own 64 KB segment, with
// the stored values at their fixed offsets, the text at 1768h and the line
// index after it. Nothing here ever changes the image.
#pragma once

#include <cstdint>

#include "document/text_bytes.h"

namespace paginex {

// A position in the program's segment; scanners and the renderer walk the
// text with one of these through NextByte.
using ByteCursor = uint16_t;

// Offsets within the program's segment.
inline constexpr uint16_t kEntryCode = 0x0100;
inline constexpr uint16_t kBanner = 0x010E;
inline constexpr uint16_t kTextAttributeSlot = 0x100D;
inline constexpr uint16_t kHeaderLineSlot = 0x1095;
inline constexpr uint16_t kHeaderLineSize = 81;  // 80 cells and a spare byte
inline constexpr uint16_t kTextLengthSlot = 0x11D7;
inline constexpr uint16_t kLineEntryCountSlot = 0x11D9;
inline constexpr uint16_t kTablePositionSlot = 0x11DB;
inline constexpr uint16_t kStackTop = 0x15DB;
inline constexpr uint16_t kCommandRunner = 0x1674;
inline constexpr uint16_t kTextStart = 0x1768;
// A byte at segment offset X lies at file offset X - 0C0h.
inline constexpr uint16_t kFileOffsetBias = 0x00C0;

class DocumentImage {
 public:
  // `segment` holds all 65536 bytes of the program's segment.
  explicit DocumentImage(const uint8_t* segment) : segment_(segment) {}

  // Reads the byte under the cursor and moves the cursor on by one.
  uint8_t NextByte(ByteCursor& cursor) const { return segment_[cursor++]; }

  uint8_t ByteAt(uint16_t offset) const { return segment_[offset]; }
  uint16_t WordAt(uint16_t offset) const {
    return static_cast<uint16_t>(segment_[offset] |
                                 segment_[static_cast<uint16_t>(offset + 1)] << 8);
  }

  uint16_t TextLength() const { return WordAt(kTextLengthSlot); }
  uint16_t LineEntryCount() const { return WordAt(kLineEntryCountSlot); }
  uint16_t TablePosition() const { return WordAt(kTablePositionSlot); }

  // Entry `index` of LineStarts: the offset of that line's first byte.
  uint16_t LineStart(uint16_t index) const {
    return WordAt(static_cast<uint16_t>(TablePosition() + 2 * index));
  }

  // The text block, for writing the whole text out.
  const uint8_t* Text() const { return segment_ + kTextStart; }
  uint8_t FirstTextByte() const { return segment_[kTextStart]; }

  uint8_t StoredTextAttribute() const { return segment_[kTextAttributeSlot]; }
  const uint8_t* StoredHeaderLine() const { return segment_ + kHeaderLineSlot; }

 private:
  const uint8_t* segment_;
};

}  // namespace paginex
