// The tilde-slash directives: orders from the document's author that take
// effect each time the line holding them is drawn.
#pragma once

#include <cstdint>

#include "document/document_image.h"
#include "platform/platform.h"
#include "render/directive_executor.h"
#include "screen/screen.h"
#include "screen/view_state.h"

namespace paginex {

// What the directives need from the viewer above the renderer.
class DirectiveHost {
 public:
  // Whether the view can move one line down (the test of the one-line scroll).
  virtual bool CanScrollDown() = 0;
  // Ends the viewer; does not return.
  virtual void QuitViewer() = 0;
  // Runs the command written after "~/X" (the cursor stands on its "{").
  virtual void RunShellCommand(ByteCursor& cursor) = 0;

 protected:
  ~DirectiveHost() = default;
};

// Where "~/{" puts its search text: the search field's capacity byte and
// its 63 text bytes followed by the terminator slot.
struct SearchFieldSlot {
  uint8_t* capacity;
  uint8_t* text;
};

class Directives final : public DirectiveExecutor {
 public:
  Directives(Platform& platform, const DocumentImage& document, ViewState& state, Screen& screen,
             DirectiveHost& host, SearchFieldSlot search_field)
      : platform_(platform), document_(document), state_(state), screen_(screen), host_(host),
        search_field_(search_field) {}

  EscapeAnswer ExecuteDirective(uint8_t letter, ByteCursor& cursor) override;

 private:
  void WaitForKey();
  void SetHeader(ByteCursor& cursor);
  void SetFooter(ByteCursor& cursor);
  // Copies the text up to a "}" or CR (consumed, not copied) into `field`,
  // at most `size` bytes of it; the rest is read past. Answers the bytes
  // copied.
  uint16_t CopyTextToBrace(ByteCursor& cursor, uint8_t* field, uint16_t size);
  void StoreSearchText(ByteCursor& cursor);

  Platform& platform_;
  const DocumentImage& document_;
  ViewState& state_;
  Screen& screen_;
  DirectiveHost& host_;
  SearchFieldSlot search_field_;
};

}  // namespace paginex
