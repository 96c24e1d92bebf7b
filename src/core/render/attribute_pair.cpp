#include "render/attribute_pair.h"

namespace paginex {
namespace {

// A digit's value is its low four bits once letters are moved down next to
// the digits: "A" (41h) - 7 = 3Ah, "a" (61h) - 7 = 5Ah.
uint8_t HexValue(uint8_t digit) {
  if (digit > '9') digit = static_cast<uint8_t>(digit - 7);
  return digit & 0x0F;
}

}  // namespace

bool IsHexDigit(uint8_t byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'F') || (byte >= 'a' && byte <= 'f');
}

void ParseAttributePair(const DocumentImage& document, ByteCursor& cursor, uint8_t& attribute) {
  const uint8_t high = document.ByteAt(cursor);
  const uint8_t low = document.ByteAt(static_cast<uint16_t>(cursor + 1));
  if (!IsHexDigit(high) || !IsHexDigit(low)) return;
  attribute = static_cast<uint8_t>(HexValue(high) << 4 | HexValue(low));
  cursor = static_cast<ByteCursor>(cursor + 2);
}

void ApplyInitialAttribute(const DocumentImage& document, ViewState& state) {
  if (document.FirstTextByte() != '~') return;
  ByteCursor cursor = kTextStart + 1;
  ParseAttributePair(document, cursor, state.TextAttribute);
}

}  // namespace paginex
