// The commands that ask for a text on the status row: find, continue the
// search, and go to a line.
#pragma once

#include "document/document_image.h"
#include "platform/platform.h"
#include "screen/ending.h"
#include "screen/view_state.h"

namespace paginex {

class Prompts {
 public:
  Prompts(Platform& platform, const DocumentImage& document, ViewState& state)
      : platform_(platform), document_(document), state_(state) {}

  Ending FindText();
  Ending ContinueFind();
  Ending SearchFrom();
  Ending GoToLine();

 private:
  Platform& platform_;
  const DocumentImage& document_;
  ViewState& state_;
};

}  // namespace paginex
