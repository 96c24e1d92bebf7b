// What the start-up code and the linker script tell the rest of the genuine
// DOS program about where it lies in memory.
#pragma once

#include <cstdint>

extern "C" {
// Just after the routine at 02ECh, in the document's segment: the paragraph,
// counted from the program segment prefix, where the viewer's code begins.
// The image builder stores it.
extern const uint16_t viewer_code_paragraph;
// Symbols whose address is their value.
extern const uint8_t viewer_code_paragraphs[];  // the size of the code
extern const uint8_t program_segment_base[];    // 0: the PSP's first byte
// Where load and execute keeps the stack; in the code's segment, which the
// call leaves in CS.
extern uint32_t saved_stack_pointer;
extern uint16_t saved_stack_segment;
}

namespace paginex {

// The first paragraph after the viewer's code, counted from the program
// segment prefix: the memory a command must leave to the viewer.
inline uint16_t ViewerEndParagraph() {
  return static_cast<uint16_t>(viewer_code_paragraph +
                               reinterpret_cast<uintptr_t>(viewer_code_paragraphs));
}

}  // namespace paginex
