#include "viewer/navigation.h"

#include "document/line_order.h"
#include "render/attribute_pair.h"

namespace paginex {
namespace {

constexpr int16_t kPageLines = kTextRows;
constexpr uint16_t kShiftColumns = 20;
constexpr uint16_t kMaxColumnOffset = 1020;
constexpr uint16_t kMarkLength = 3;  // "~", "#" and the mark character

}  // namespace

bool ScanLineForMark(const DocumentImage& document, ByteCursor& cursor, uint8_t mark) {
  enum class Seen : uint8_t { kPlain, kAfterTilde, kAfterTildeHash };
  Seen seen = Seen::kPlain;
  for (;;) {
    const uint8_t byte = document.NextByte(cursor);
    if (byte == kCR) return false;
    switch (seen) {
      case Seen::kPlain:
        if (byte == kTilde) seen = Seen::kAfterTilde;
        break;
      case Seen::kAfterTilde:
        // A second tilde makes the pair an escaped tilde, which opens nothing.
        seen = byte == kHash ? Seen::kAfterTildeHash : Seen::kPlain;
        break;
      case Seen::kAfterTildeHash:
        if (byte == mark) return true;
        // This tilde may open a mark of its own.
        seen = byte == kTilde ? Seen::kAfterTilde : Seen::kPlain;
        break;
    }
  }
}

int32_t Navigation::LastPageTop() const {
  return static_cast<int32_t>(document_.LineEntryCount()) - (kPageLines + 1);
}

void Navigation::ClampTopLine() {
  if (state_.TopLine < 0) {
    state_.TopLine = 0;
    return;
  }
  if (document_.LineEntryCount() <= kPageLines) {
    state_.TopLine = 0;
  } else if (state_.TopLine > LastPageTop()) {
    state_.TopLine = static_cast<int16_t>(LastPageTop());
  }
}

bool Navigation::CanScrollDown() const {
  return document_.LineEntryCount() > kPageLines && state_.TopLine < LastPageTop();
}

DrawOutcome Navigation::DrawEnteringLine(uint8_t row, uint16_t index) {
  state_.DrawRow = row;
  return screen_.DrawPageRow(index);
}

DrawOutcome Navigation::ScrollLineDown() {
  if (!CanScrollDown()) return DrawOutcome::Completed();
  ++state_.TopLine;
  screen_.ScrollTextUp();
  return DrawEnteringLine(kLastTextRow, static_cast<uint16_t>(state_.TopLine + kPageLines - 1));
}

DrawOutcome Navigation::ScrollLineUp() {
  --state_.TopLine;
  screen_.ScrollTextDown();
  return DrawEnteringLine(kFirstTextRow, static_cast<uint16_t>(state_.TopLine));
}

Ending Navigation::ShiftLeft() {
  state_.ColumnOffset = state_.ColumnOffset < kShiftColumns
                            ? 0
                            : static_cast<uint16_t>(state_.ColumnOffset - kShiftColumns);
  return Ending::DisplayCycle();
}

Ending Navigation::ShiftRight() {
  const uint32_t shifted = static_cast<uint32_t>(state_.ColumnOffset) + kShiftColumns;
  state_.ColumnOffset = shifted >= kMaxColumnOffset ? kMaxColumnOffset : static_cast<uint16_t>(shifted);
  return Ending::DisplayCycle();
}

Ending Navigation::GoTop() {
  state_.ColumnOffset = 0;
  state_.TopLine = 0;
  ApplyInitialAttribute(document_, state_);
  return Ending::DisplayCycle();
}

Ending Navigation::GoEnd() {
  state_.ColumnOffset = 0;
  state_.TopLine = static_cast<int16_t>(LastPageTop());
  ClampTopLine();
  return Ending::DisplayCycle();
}

Ending Navigation::PageUp() {
  if (state_.TopLine == 0) return Ending::LoopOnly();
  state_.TopLine = static_cast<int16_t>(state_.TopLine - kPageLines);
  ClampTopLine();
  return Ending::DisplayCycle();
}

Ending Navigation::PageDown() {
  state_.TopLine = static_cast<int16_t>(state_.TopLine + kPageLines);
  ClampTopLine();
  return Ending::DisplayCycle();
}

Ending Navigation::LineDown() { return Ending::After(ScrollLineDown(), Ending::StatusOnly()); }

Ending Navigation::LineUp() {
  if (state_.TopLine <= 0) return Ending::LoopOnly();
  return Ending::After(ScrollLineUp(), Ending::StatusOnly());
}

Ending Navigation::JumpToMark(uint8_t mark) {
  // The view's own first byte is passed over, so that pressing the key again
  // goes on to the next mark.
  const uint16_t skip = static_cast<uint16_t>(state_.ColumnOffset + 1);
  const LineHit hit = ScanInViewOrder(document_, state_.TopLine, skip, [&](ByteCursor& cursor) {
    return ScanLineForMark(document_, cursor, mark);
  });
  if (hit.found) {
    state_.TopLine = static_cast<int16_t>(hit.line);
    state_.ColumnOffset =
        static_cast<uint16_t>(hit.cursor - kMarkLength - document_.LineStart(hit.line));
  }
  return Ending::DisplayCycle();
}

}  // namespace paginex
