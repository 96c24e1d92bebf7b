// The module's entry points. The page's script places the image in the
// program's segment, starts the viewer, and reads the screen whenever the
// viewer waits.
#include <cstdint>

#include "document/document_image.h"
#include "platform/web/web_pc.h"
#include "viewer/viewer.h"

#define PAGINEX_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

// The program's 64 KB segment: file byte k at offset k + 0C0h, the rest zero.
alignas(16) uint8_t program_segment[0x10000];

// Where the suspended viewer's call stack is kept while it waits for a key
// or a tick.
alignas(16) uint8_t suspension_stack[16384];

// The running PC, so the script can read its screen between waits.
const paginex::WebPc* running = nullptr;

}  // namespace

PAGINEX_EXPORT(program_segment) uint8_t* ProgramSegment() { return program_segment; }

PAGINEX_EXPORT(suspension_stack) uint8_t* SuspensionStack() { return suspension_stack; }
PAGINEX_EXPORT(suspension_stack_size) uint32_t SuspensionStackSize() {
  return sizeof suspension_stack;
}

// The 2000 cells of the shown page, character then attribute.
PAGINEX_EXPORT(screen_cells) const uint16_t* ScreenCells() {
  return running != nullptr ? running->Screen().ShownCells() : nullptr;
}

// The cursor as row * 256 + column.
PAGINEX_EXPORT(screen_cursor) uint32_t ScreenCursor() {
  if (running == nullptr) return 0;
  const paginex::CursorPosition cursor = running->Screen().Cursor();
  return uint32_t{cursor.row} << 8 | cursor.column;
}

// Runs the viewer in video `mode`; it ends only through the terminate
// import. "~/X" runs nothing: a page has no command interpreter.
PAGINEX_EXPORT(run_viewer) void RunViewer(uint32_t mode) {
  paginex::WebPc pc(static_cast<uint8_t>(mode));
  running = &pc;
  const paginex::DocumentImage document(program_segment);
  paginex::Viewer viewer(pc, document, paginex::ViewerOptions{.safe = false, .run_commands = false});
  viewer.StartViewer();
}
