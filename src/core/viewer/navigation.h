// Moving the view: one line with a real scroll of the text area, a page,
// the top and the end, sideways by 20 columns, and jumps to marks.
#pragma once

#include <cstdint>

#include "document/document_image.h"
#include "screen/ending.h"
#include "screen/screen.h"
#include "screen/view_state.h"

namespace paginex {

// Reads one line from `cursor` for the mark "~#" `mark`, taking "~~" as an
// escaped tilde and nothing else as an escape; only a CR ends the line. On
// success `cursor` stands just after the mark character, so the mark's tilde
// lies three bytes before it.
bool ScanLineForMark(const DocumentImage& document, ByteCursor& cursor, uint8_t mark);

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
  // Makes the next mark `mark` after the view's first byte the top line,
  // with the view beginning at the mark's tilde.
  Ending JumpToMark(uint8_t mark);

  // Brings TopLine into the paging range.
  void ClampTopLine();
  // Whether ScrollLineDown would move: the last page is not yet reached.
  bool CanScrollDown() const;
  // The one-line scrolls, also used by the auto-scroll and the follow-ups of
  // abandoned drawings; each answers for the line it draws. ScrollLineUp's
  // callers make sure TopLine is above 0.
  DrawOutcome ScrollLineDown();
  DrawOutcome ScrollLineUp();

 private:
  // The greatest TopLine of the paging range: the last 23 lines fill the
  // text area. Negative when the document fits one screen.
  int32_t LastPageTop() const;
  // Draws document line `index` on `row` as a page row.
  DrawOutcome DrawEnteringLine(uint8_t row, uint16_t index);

  const DocumentImage& document_;
  ViewState& state_;
  Screen& screen_;
};

}  // namespace paginex
