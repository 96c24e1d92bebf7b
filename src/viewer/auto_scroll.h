// The text scrolling by itself, one line per period of clock ticks.
#pragma once

#include "platform/platform.h"
#include "screen/ending.h"
#include "screen/screen.h"
#include "screen/view_state.h"
#include "viewer/navigation.h"

namespace paginex {

class AutoScroll {
 public:
  AutoScroll(Platform& platform, ViewState& state, Screen& screen, Navigation& navigation)
      : platform_(platform), state_(state), screen_(screen), navigation_(navigation) {}

  Ending Downward();
  Ending Upward();

 private:
  Platform& platform_;
  ViewState& state_;
  Screen& screen_;
  Navigation& navigation_;
};

}  // namespace paginex
