// Moving the view: one line with a real scroll of the text area, a page,
// the top and the end, sideways by 20 columns, and jumps to marks.
#pragma once

#include <cstdint>

#include "document/document_image.h"
#include "screen/ending.h"
#include "screen/screen.h"
#include "screen/view_state.h"

namespace paginex {

class Navigation {
 public:
  Navigation(const DocumentImage& document, ViewState& state, Screen& screen)
      : document_(document), state_(state), screen_(screen) {}

  // Command handlers.
  Ending ShiftLeft();
  Ending ShiftRight();
  Ending GoTop();
  Ending GoEnd();
  Ending PageUp();
  Ending PageDown();
  Ending LineDown();
  Ending LineUp();
  Ending JumpToMark(uint8_t mark);

  // The one-line scrolls, also used by the auto-scroll and the follow-ups of
  // abandoned drawings; each answers for the line it draws.
  DrawOutcome ScrollLineDown();
  DrawOutcome ScrollLineUp();

 private:
  const DocumentImage& document_;
  ViewState& state_;
  Screen& screen_;
};

}  // namespace paginex
