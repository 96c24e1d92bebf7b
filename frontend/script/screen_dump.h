// The emulated screen as text: what `paginex shot` prints and tests compare.
#pragma once

#include <string>

#include "platform/pc/emulated_pc.h"

namespace paginex {

enum class ScreenFormat { kText, kAttributes };

// 25 lines of 80 cells, each line ended by "\n": every cell's code page 437
// glyph in UTF-8 (kText), or its attribute as two upper-case hexadecimal
// digits (kAttributes). In a mode without a text page of its own the colour
// adapter's text memory is shown.
std::string DumpScreen(const EmulatedPc& pc, ScreenFormat format);

}  // namespace paginex
