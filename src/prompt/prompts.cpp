#include "prompt/prompts.h"

namespace paginex {

// Not built yet: the keys do nothing.
Ending Prompts::FindText() { return Ending::LoopOnly(); }
Ending Prompts::ContinueFind() { return Ending::LoopOnly(); }
Ending Prompts::SearchFrom() { return Ending::DisplayCycle(); }
Ending Prompts::GoToLine() { return Ending::LoopOnly(); }

}  // namespace paginex
