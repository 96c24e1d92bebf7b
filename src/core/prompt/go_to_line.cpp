// The N command: a line number read from the status row becomes the top line.
#include "prompt/prompts.h"

namespace paginex {
namespace {

constexpr uint8_t kFieldColumn = 19;
constexpr uint8_t kNumberPositions = 4;

struct LineNumber {
  bool complete;  // false: the entry is ignored
  uint16_t value;
};

bool IsDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

// Reads the field's four positions once each: spaces before the first
// digit, then digits up to a space or a zero byte. Anything else, or no
// digit at all, abandons the reading.
LineNumber ReadLineNumber(const uint8_t* text) {
  uint16_t value = 0;
  bool digits = false;
  for (uint8_t position = 0; position < kNumberPositions; ++position) {
    const uint8_t byte = text[position];
    if (IsDigit(byte)) {
      value = static_cast<uint16_t>(value * 10 + (byte - '0'));
      digits = true;
    } else if (digits && (byte == ' ' || byte == 0)) {
      break;
    } else if (digits || byte != ' ') {
      return {false, 0};
    }
  }
  return {digits, value};
}

}  // namespace

Ending Prompts::GoToLine() {
  if (!Ask("Enter line number:", kFieldColumn, editor_.LineNumberField)) return Ending::DisplayCycle();
  const LineNumber number = ReadLineNumber(editor_.LineNumberField.buffer);
  // Up to LineEntryCount: one past the last line is the end entry, shown
  // as an empty text area.
  if (!number.complete || number.value > document_.LineEntryCount()) return Ending::DisplayCycle();
  // Not brought into the paging range; the column shift stays.
  state_.TopLine = static_cast<int16_t>(number.value == 0 ? 0 : number.value - 1);
  return Ending::DisplayCycle();
}

}  // namespace paginex
