#include "viewer/navigation.h"

namespace paginex {

// The moves are not built yet: their keys do nothing.
Ending Navigation::ShiftLeft() { return Ending::LoopOnly(); }
Ending Navigation::ShiftRight() { return Ending::LoopOnly(); }
Ending Navigation::GoTop() { return Ending::LoopOnly(); }
Ending Navigation::GoEnd() { return Ending::LoopOnly(); }
Ending Navigation::PageUp() { return Ending::LoopOnly(); }
Ending Navigation::PageDown() { return Ending::LoopOnly(); }
Ending Navigation::LineDown() { return Ending::LoopOnly(); }
Ending Navigation::LineUp() { return Ending::LoopOnly(); }
Ending Navigation::JumpToMark(uint8_t) { return Ending::LoopOnly(); }
DrawOutcome Navigation::ScrollLineDown() { return DrawOutcome::Completed(); }
DrawOutcome Navigation::ScrollLineUp() { return DrawOutcome::Completed(); }

}  // namespace paginex
