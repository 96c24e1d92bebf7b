// The text scrolling by itself, one line per period of clock ticks, until a
// key stops it. Ins makes it faster, Del slower, Space pauses and resumes it.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "screen/ending.h"
#include "screen/view_state.h"
#include "viewer/navigation.h"

namespace paginex {

class AutoScroll {
 public:
  AutoScroll(Platform& platform, ViewState& state, Navigation& navigation)
      : platform_(platform), state_(state), navigation_(navigation) {}

  // The two entries, in place of a command handler or for a scroll request.
  // Each runs the loop until a key, a changed request, the top (upward) or
  // an abandoned drawing ends it, and answers how the command loop goes on.
  Ending Downward();
  Ending Upward();

 private:
  enum : uint8_t { kDownward = 0, kUpward = 1 };

  Ending Run(uint8_t direction);
  // The keys waiting before a step: pace changes, the pause. False when a
  // key ends the loop; that key stays in the keyboard buffer.
  bool TestKeys();
  // Waits for Space, which resumes; any other key ends the loop (false).
  bool Pause();
  // Until the tick count reaches the next multiple of the period.
  void WaitForPaceBoundary();
  // Whether ScrollRequest, as the step's line may have changed it, lets the
  // loop go on in its direction.
  bool RequestKeepsDirection() const;

  Platform& platform_;
  ViewState& state_;
  Navigation& navigation_;
  uint8_t ScrollDirection = kDownward;
  uint16_t ScrollPeriod = 8;  // ticks from one step to the next: 1, 2, 4, ... 256
};

}  // namespace paginex
