// The viewer's global state: the view position, the running text attribute
// and the request and mode bytes that directives set and the command loop
// serves.
#pragma once

#include <cstdint>

namespace paginex {

// Values of the request bytes.
inline constexpr uint8_t kQuitRequested = 0xFF;
inline constexpr uint8_t kScrollDown = 0x01;
inline constexpr uint8_t kScrollUp = 0xFF;
inline constexpr uint8_t kScrollToTop = 0xFE;
inline constexpr uint8_t kOutputSuppressed = 0xFF;

struct ViewState {
  int16_t TopLine = 0;         // document line on screen row 1; may stand past the paging range
  uint16_t ColumnOffset = 0;   // bytes passed over at the start of every drawn line
  uint16_t DrawRow = 0;        // screen row DrawLine draws on
  uint8_t TextAttribute = 0;   // attribute of document text: one running value
  uint8_t QuitRequest = 0;     // kQuitRequested: quit after the current cycle
  uint8_t PendingMark = 0;     // a mark character "0" to "9" to jump to after the cycle
  uint8_t ScrollRequest = 0;   // kScrollDown, kScrollUp or kScrollToTop
  uint8_t OutputOff = 0;       // kOutputSuppressed: characters take columns but are not written
  uint8_t KeysRestricted = 0;  // 1: only F1 to F10 and Esc are obeyed
  uint8_t DirectVideo = 0;     // 1: cells go straight into video memory
};

}  // namespace paginex
