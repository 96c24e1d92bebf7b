#include "platform/freestanding/text_screen.h"

namespace paginex {
namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kBlankAttribute = 0x07;
constexpr uint32_t kVideoBytes = TextScreen::kCells * 2;
constexpr Window kWholeScreen{0, 0, TextScreen::kRows - 1, TextScreen::kColumns - 1};

uint8_t AttributeOf(uint16_t cell) { return static_cast<uint8_t>(cell >> 8); }

int Smaller(int a, int b) { return a < b ? a : b; }

// To the processor video memory is bytes: an odd offset writes half of a cell.
void StoreVideoByte(uint16_t* memory, uint32_t offset, uint8_t value) {
  if (offset >= kVideoBytes) return;
  uint16_t& cell = memory[offset / 2];
  cell = offset % 2 == 0 ? static_cast<uint16_t>((cell & 0xFF00) | value)
                         : static_cast<uint16_t>((cell & 0x00FF) | value << 8);
}

}  // namespace

TextScreen::TextScreen(uint8_t mode) : mode_(mode) {
  for (int i = 0; i < kCells; ++i) colour_[i] = mono_[i] = MakeCell(kBlank, kBlankAttribute);
}

void TextScreen::SetMode(uint8_t mode) {
  mode_ = mode;
  changed_ = true;
}

void TextScreen::ScrollUp(uint8_t lines, uint8_t fill, Window window) {
  ScrollWindow(lines, fill, window, Direction::kUp);
}

void TextScreen::ScrollDown(uint8_t lines, uint8_t fill, Window window) {
  ScrollWindow(lines, fill, window, Direction::kDown);
}

void TextScreen::TeletypeOutput(uint8_t character) {
  switch (character) {
    case kTeletypeBell:
      ++bell_count_;
      return;
    case kTeletypeBackspace:
      if (cursor_.column > 0) MoveCursor(cursor_.row, cursor_.column - 1);
      return;
    case kTeletypeCarriageReturn:
      MoveCursor(cursor_.row, 0);
      return;
    case kTeletypeLineFeed:
      LineFeed();
      return;
    default:
      break;
  }
  uint16_t* memory = ShownMemory();
  const size_t index = CursorIndex();
  if (index < size_t{kCells}) {
    memory[index] = MakeCell(character, AttributeOf(memory[index]));
    changed_ = true;
  }
  if (cursor_.column + 1 < kColumns) {
    MoveCursor(cursor_.row, cursor_.column + 1);
  } else {
    MoveCursor(cursor_.row, 0);
    LineFeed();
  }
}

void TextScreen::StoreVideoWord(uint16_t segment, uint16_t offset, uint16_t word) {
  uint16_t* memory = segment == kColourSegment ? colour_ : segment == kMonoSegment ? mono_ : nullptr;
  if (memory == nullptr || offset >= kVideoBytes) return;
  StoreVideoByte(memory, offset, static_cast<uint8_t>(word & 0xFF));
  StoreVideoByte(memory, offset + 1u, static_cast<uint8_t>(word >> 8));
  changed_ = true;
}

uint8_t TextScreen::ReadPort(uint16_t port) {
  if (port != kColourStatusPort && port != kMonoStatusPort) return 0xFF;
  // There is no beam to follow: the retrace bit flips at every read, so a
  // wait for either edge of a retrace ends at the next read.
  in_retrace_ = !in_retrace_;
  return in_retrace_ ? kRetraceBit : 0;
}

// On the last row the whole screen scrolls up; like the BIOS, the new row
// takes the attribute of the cell under the cursor.
void TextScreen::LineFeed() {
  if (cursor_.row + 1 < kRows) {
    MoveCursor(cursor_.row + 1, cursor_.column);
    return;
  }
  MoveCursor(kRows - 1, cursor_.column);
  const size_t index = CursorIndex();
  const uint8_t fill = index < size_t{kCells} ? AttributeOf(ShownMemory()[index]) : kBlankAttribute;
  ScrollWindow(1, fill, kWholeScreen, Direction::kUp);
}

// Moves the window's rows by `lines`, blanking the rows that are freed in the
// `fill` attribute.
void TextScreen::ScrollWindow(uint8_t lines, uint8_t fill, Window window, Direction direction) {
  const int top = window.top;
  const int bottom = Smaller(window.bottom, kRows - 1);
  const int left = window.left;
  const int right = Smaller(window.right, kColumns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  const int shift = lines == 0 || lines >= height ? height : lines;
  const bool up = direction == Direction::kUp;
  const int width = right - left + 1;
  uint16_t* memory = ShownMemory() + left;
  // Rows are filled starting from the edge the text moves towards, so each
  // source row is read before it is overwritten. A row's part in the window
  // is copied or blanked as one run: a scroll moves most of the screen.
  for (int i = 0; i < height; ++i) {
    const int row = up ? top + i : bottom - i;
    uint16_t* to = memory + row * kColumns;
    if (i < height - shift) {
      const uint16_t* from = memory + (up ? row + shift : row - shift) * kColumns;
      // Two different rows: the runs never overlap.
      __builtin_memcpy(to, from, static_cast<size_t>(width) * sizeof *to);
    } else {
      for (int column = 0; column < width; ++column) to[column] = MakeCell(kBlank, fill);
    }
  }
  changed_ = true;
}

}  // namespace paginex
