// How a command handler ends, and the command a key selects.
#pragma once

#include <cstdint>

#include "screen/draw_outcome.h"

namespace paginex {

enum class HandlerEnd : uint8_t {
  kDisplayCycle,  // the whole screen is redrawn
  kStatusOnly,    // only the status row is redrawn
  kLoopOnly,      // nothing is drawn
  kAbandoned,     // a drawing was abandoned; its follow-up runs next
};

struct Ending {
  HandlerEnd how;
  FollowUp follow_up = FollowUp::kNone;

  static constexpr Ending DisplayCycle() { return {HandlerEnd::kDisplayCycle}; }
  static constexpr Ending StatusOnly() { return {HandlerEnd::kStatusOnly}; }
  static constexpr Ending LoopOnly() { return {HandlerEnd::kLoopOnly}; }
  // A drawing's outcome: its follow-up if it was abandoned, else `otherwise`.
  static constexpr Ending After(DrawOutcome outcome, Ending otherwise) {
    return outcome.abandoned() ? Ending{HandlerEnd::kAbandoned, outcome.follow_up} : otherwise;
  }
};

}  // namespace paginex
