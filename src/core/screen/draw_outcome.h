// How a drawing ended: completed, or abandoned by a directive that acts at
// once, with the follow-up the command loop runs before it reads a key.
#pragma once

#include <cstdint>

namespace paginex {

enum class FollowUp : uint8_t {
  kNone,         // the drawing completed
  kLineUp,       // one line up, then a display cycle
  kLineDown,     // one line down, then a display cycle
  kSearch,       // a search from the top line, then a display cycle
  kGoTop,        // the top of the document (a display cycle of its own)
};

struct DrawOutcome {
  FollowUp follow_up = FollowUp::kNone;

  static constexpr DrawOutcome Completed() { return {}; }
  static constexpr DrawOutcome Abandoned(FollowUp follow) { return {follow}; }
  constexpr bool abandoned() const { return follow_up != FollowUp::kNone; }
};

}  // namespace paginex
