// A PC whose BIOS video services, text video memory and CRT status port are
// those of its TextScreen. The platforms with no real BIOS (the emulated PC,
// the browser) derive from it and add the keyboard, the clock and DOS.
// Freestanding, like the screen itself.
#pragma once

#include <cstdint>

#include "platform/freestanding/text_screen.h"
#include "platform/platform.h"

namespace paginex {

class TextScreenPlatform : public Platform {
 public:
  TextScreenPlatform(const TextScreenPlatform&) = delete;
  TextScreenPlatform& operator=(const TextScreenPlatform&) = delete;

  const TextScreen& Screen() const { return screen_; }

  // --- BIOS video services, display page 0 ---
  uint8_t ReadVideoMode() override;                                 // INT 10h, function 0Fh
  void SetCursorPosition(uint8_t row, uint8_t column) override {    // INT 10h, function 02h
    screen_.SetCursor(row, column);
  }
  CursorPosition ReadCursorPosition() override;                     // INT 10h, function 03h
  void ScrollUp(uint8_t lines, uint8_t fill, Window window) override;    // INT 10h, function 06h
  void ScrollDown(uint8_t lines, uint8_t fill, Window window) override;  // INT 10h, function 07h
  void WriteCharAttribute(uint8_t character, uint8_t attribute,
                          uint16_t count) override {                // INT 10h, function 09h
    screen_.WriteCharAttribute(character, attribute, count);
  }
  void TeletypeOutput(uint8_t character) override;                  // INT 10h, function 0Eh

  // --- Text video memory and the CRT controller ---
  void StoreVideoWord(uint16_t segment, uint16_t offset, uint16_t word) override;  // mov es:[di], ax
  uint8_t ReadPort(uint16_t port) override;  // in al, dx

 protected:
  // Starts in video mode `mode` with a blank screen in attribute 07h and the
  // cursor at the top left.
  explicit TextScreenPlatform(uint8_t mode) : screen_(mode) {}
  ~TextScreenPlatform() = default;

  TextScreen screen_;
};

}  // namespace paginex
