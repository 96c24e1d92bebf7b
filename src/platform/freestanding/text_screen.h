// The PC's 80x25 text screen as the BIOS video services and the processor
// see it: both adapters' video memory, the cursor, the video mode and the
// CRT status port. Freestanding, so every platform that has no real BIOS
// (the emulated PC, the browser) keeps the same semantics in one place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace paginex {

class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kCells = kRows * kColumns;
  static constexpr uint8_t kMonoMode = 7;

  // A blank screen in attribute 07h with the cursor at the top left.
  explicit TextScreen(uint8_t mode);

  uint8_t Mode() const { return mode_; }
  void SetMode(uint8_t mode);
  CursorPosition Cursor() const { return cursor_; }
  // Inline, as the viewer places the cursor and writes a cell for every
  // character it shows.
  void SetCursor(uint8_t row, uint8_t column) { MoveCursor(row, column); }

  // INT 10h functions 06h and 07h: 0 lines, or as many as the window has,
  // blank it all.
  void ScrollUp(uint8_t lines, uint8_t fill, Window window);
  void ScrollDown(uint8_t lines, uint8_t fill, Window window);
  // INT 10h function 09h: the cursor does not move.
  void WriteCharAttribute(uint8_t character, uint8_t attribute, uint16_t count) {
    const size_t start = CursorIndex();
    const size_t end = start + count < size_t{kCells} ? start + count : size_t{kCells};
    if (start >= end) return;
    uint16_t* memory = ShownMemory();
    const uint16_t cell = MakeCell(character, attribute);
    memory[start] = cell;  // the viewer writes one cell at a time
    for (size_t i = start + 1; i < end; ++i) memory[i] = cell;
    changed_ = true;
  }
  // INT 10h function 0Eh; a bell (07h) only counts.
  void TeletypeOutput(uint8_t character);
  // A word stored into B800h or B000h by the processor; other segments are
  // not video memory.
  void StoreVideoWord(uint16_t segment, uint16_t offset, uint16_t word);
  // The CRT status port; every other port reads FFh.
  uint8_t ReadPort(uint16_t port);

  // The cells of the page the current mode shows: character in the low
  // byte, attribute in the high byte, row after row. Mode 7 is the
  // monochrome adapter's; every other mode keeps to the colour adapter's
  // memory, which is enough to show text in the modes the viewer refuses.
  const uint16_t* ShownCells() const { return mode_ == kMonoMode ? mono_ : colour_; }
  uint16_t Cell(int row, int column) const { return ShownCells()[row * kColumns + column]; }

  // Raised whenever video memory, the mode or the cursor changes; whoever
  // presents the screen clears it.
  bool Changed() const { return changed_; }
  void ClearChanged() { changed_ = false; }
  uint32_t BellCount() const { return bell_count_; }

 private:
  enum class Direction { kUp, kDown };

  static uint16_t MakeCell(uint8_t character, uint8_t attribute) {
    return static_cast<uint16_t>(attribute << 8 | character);
  }

  uint16_t* ShownMemory() { return mode_ == kMonoMode ? mono_ : colour_; }
  // The cell under the cursor; past the last cell when the cursor is off the
  // screen (the BIOS keeps whatever position it is given).
  size_t CursorIndex() const { return static_cast<size_t>(cursor_.row) * kColumns + cursor_.column; }
  void MoveCursor(int row, int column) {
    cursor_ = {static_cast<uint8_t>(row), static_cast<uint8_t>(column)};
    changed_ = true;
  }
  void LineFeed();
  void ScrollWindow(uint8_t lines, uint8_t fill, Window window, Direction direction);

  uint8_t mode_;
  uint16_t colour_[kCells];
  uint16_t mono_[kCells];
  CursorPosition cursor_{0, 0};
  bool changed_ = true;  // nothing has been presented yet
  bool in_retrace_ = false;
  uint32_t bell_count_ = 0;
};

}  // namespace paginex
