// Notices when directives keep bringing the viewer back to where it was
// without a key ever being read ("~/T" on the first page, a search that
// finds its own line, two pages that jump to each other), so that Esc can
// still end the viewer. A document that merely leads from page to page is
// never affected: only a state that recurs exactly counts.
#pragma once

#include <cstdint>

#include "screen/view_state.h"

namespace paginex {

// Everything that decides what a pass without a key does next.
struct LoopPoint {
  int16_t top_line;
  uint16_t column_offset;
  uint8_t step;  // the follow-up or request that is about to run
  uint8_t pending_mark;
  uint8_t scroll_request;
  uint8_t output_off;
  uint8_t keys_restricted;

  bool operator==(const LoopPoint&) const = default;
};

inline LoopPoint PointOf(const ViewState& state, uint8_t step) {
  return {state.TopLine,      state.ColumnOffset, step, state.PendingMark, state.ScrollRequest,
          state.OutputOff,    state.KeysRestricted};
}

// Cycle detection over the passes since the last command key, in constant
// space: the point is compared with one saved point, which is moved on to
// the current one after 1, 2, 4, 8, ... passes. Any cycle is caught within
// about twice its length plus the passes before it.
class LoopGuard {
 public:
  // A command key was read: whatever follows is the reader's doing.
  void Reset() {
    looping_ = false;
    saved_valid_ = false;
    steps_ = 0;
    span_ = 1;
  }

  // Records a pass made without reading a command key.
  void Pass(const LoopPoint& point) {
    if (looping_) return;
    if (saved_valid_ && point == saved_) {
      looping_ = true;
      return;
    }
    if (++steps_ == span_) {
      saved_ = point;
      saved_valid_ = true;
      steps_ = 0;
      span_ *= 2;
    }
  }

  bool Looping() const { return looping_; }

 private:
  LoopPoint saved_{};
  bool saved_valid_ = false;
  bool looping_ = false;
  uint32_t steps_ = 0;
  uint32_t span_ = 1;
};

}  // namespace paginex
