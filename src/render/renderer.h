// The tilde escapes met while a line is drawn.
#pragma once

#include "document/document_image.h"
#include "screen/screen.h"
#include "screen/view_state.h"

namespace paginex {

class Renderer final : public EscapeInterpreter {
 public:
  Renderer(const DocumentImage& document, ViewState& state) : document_(document), state_(state) {}

  EscapeAnswer InterpretEscape(ByteCursor& cursor) override;

 private:
  const DocumentImage& document_;
  ViewState& state_;
};

}  // namespace paginex
