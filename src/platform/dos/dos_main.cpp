// The genuine DOS program: the viewer over the real BIOS and DOS, its
// document read in place from the program's own segment, which begins at the
// program segment prefix (DS = ES = SS there).
#include "document/document_image.h"
#include "platform/dos/dos_platform.h"
#include "platform/dos/dos_program.h"
#include "viewer/viewer.h"

// Called by the start-up code once the zeroed data is cleared. The objects
// are static so that the stack below 15DBh holds only the calls.
extern "C" [[noreturn]] void DosMain() {
  using namespace paginex;
  static DosPlatform platform;
  static const DocumentImage document(program_segment_base);
  static Viewer viewer(platform, document);
  viewer.StartViewer();
}
