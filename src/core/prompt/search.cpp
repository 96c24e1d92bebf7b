// Finding a text without regard to the case of "a" to "z": the F and C
// commands and the search a directive starts.
#include "document/line_order.h"
#include "prompt/prompts.h"

namespace paginex {
namespace {

constexpr uint8_t kFieldColumn = 15;

// Only "a" to "z" fold; bytes from 80h up are compared as they are.
uint8_t FoldCase(uint8_t byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - 0x20) : byte;
}

enum class RestOfText : uint8_t { kMatches, kDiffers, kLineEnds };

// Compares the document from `cursor` with the text after its first byte.
RestOfText CompareRest(const DocumentImage& document, ByteCursor cursor, const uint8_t* text,
                       uint16_t length) {
  for (uint16_t k = 1; k < length; ++k) {
    const uint8_t byte = document.NextByte(cursor);
    if (byte == kCR) return RestOfText::kLineEnds;
    if (FoldCase(byte) != text[k]) return RestOfText::kDiffers;
  }
  return RestOfText::kMatches;
}

}  // namespace

Ending Prompts::FindText() {
  if (!Ask("Enter string:", kFieldColumn, editor_.SearchField)) return Ending::DisplayCycle();
  return SearchFrom();
}

Ending Prompts::SearchFrom() {
  auto& field = editor_.SearchField;
  // The terminator slot ends a text that fills the field.
  SearchLength = 0;
  while (SearchLength < field.capacity && field.buffer[SearchLength] != 0) ++SearchLength;
  if (SearchLength == 0) return Ending::DisplayCycle();
  for (uint16_t k = 0; k < SearchLength; ++k) field.buffer[k] = FoldCase(field.buffer[k]);
  return FindFrom(static_cast<uint16_t>(state_.ColumnOffset + 1));
}

Ending Prompts::ContinueFind() {
  if (editor_.SearchField.buffer[0] == 0) return Ending::DisplayCycle();
  return FindFrom(0);
}

// Scans in view order, the top line from `skip` bytes into it (0: from the
// line after it); a hit becomes the top line, shown from its first byte.
Ending Prompts::FindFrom(uint16_t skip) {
  const uint8_t first = editor_.SearchField.buffer[0];
  const LineHit hit = ScanInViewOrder(document_, state_.TopLine, skip, [&](ByteCursor cursor) {
    return ScanLineForText(cursor, first);
  });
  if (hit.found) {
    state_.TopLine = static_cast<int16_t>(hit.line);
    state_.ColumnOffset = 0;
  }
  return Ending::DisplayCycle();
}

// Tries every position of the line: after a first-byte hit that fails, the
// scan reads on from the byte after that hit. A match never reaches over
// the line's CR.
bool Prompts::ScanLineForText(ByteCursor cursor, uint8_t first) const {
  const uint8_t* text = editor_.SearchField.buffer;
  for (;;) {
    const uint8_t byte = document_.NextByte(cursor);
    if (byte == kCR) return false;
    if (FoldCase(byte) != first) continue;
    switch (CompareRest(document_, cursor, text, SearchLength)) {
      case RestOfText::kMatches: return true;
      case RestOfText::kLineEnds: return false;
      case RestOfText::kDiffers: break;
    }
  }
}

}  // namespace paginex
