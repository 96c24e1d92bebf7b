#include "viewer/auto_scroll.h"

namespace paginex {

// Not built yet: the keys do nothing.
Ending AutoScroll::Downward() { return Ending::LoopOnly(); }
Ending AutoScroll::Upward() { return Ending::LoopOnly(); }

}  // namespace paginex
