/*
 * Each call is forwarded to the one TextScreen, which holds all the state, so these methods keep
 * none.
 */
#include "platform/freestanding/text_screen_platform.h"

namespace paginex {

// --- BIOS video services ---

uint8_t TextScreenPlatform::ReadVideoMode() { return screen_.Mode(); }

CursorPosition TextScreenPlatform::ReadCursorPosition() { return screen_.Cursor(); }

void TextScreenPlatform::ScrollUp(uint8_t lines, uint8_t fill, Window window) {
  screen_.ScrollUp(lines, fill, window);
}

void TextScreenPlatform::ScrollDown(uint8_t lines, uint8_t fill, Window window) {
  screen_.ScrollDown(lines, fill, window);
}

void TextScreenPlatform::TeletypeOutput(uint8_t character) { screen_.TeletypeOutput(character); }

// --- Text video memory and the CRT controller ---

void TextScreenPlatform::StoreVideoWord(uint16_t segment, uint16_t offset, uint16_t word) {
  // At offset 3999 the low byte becomes the last cell's attribute and the high byte is dropped.
  screen_.StoreVideoWord(segment, offset, word);
}

// Reading a status port changes state: the retrace bit flips.
uint8_t TextScreenPlatform::ReadPort(uint16_t port) { return screen_.ReadPort(port); }

}  // namespace paginex
