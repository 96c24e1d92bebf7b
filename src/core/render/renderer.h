// The tilde escapes met while a line is drawn.
#pragma once

#include <cstdint>

#include "document/document_image.h"
#include "render/directive_executor.h"
#include "screen/screen.h"
#include "screen/view_state.h"

namespace paginex {

class Renderer final : public EscapeInterpreter {
 public:
  Renderer(const DocumentImage& document, ViewState& state) : document_(document), state_(state) {}
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Decides the escape by the byte after the tilde: a literal tilde, a
  // dropped tilde before "{", a directive, a mark, a colour pair, a dropped
  // tilde before a lone hex digit, or a tilde shown as it stands.
  EscapeAnswer InterpretEscape(ByteCursor& cursor) override;

  // Where "~/" and its letter go; until one is set, directives are passed over.
  void SetDirectiveExecutor(DirectiveExecutor* directives) { directives_ = directives; }

 private:
  const DocumentImage& document_;
  ViewState& state_;
  IgnoredDirectives ignored_;
  DirectiveExecutor* directives_ = &ignored_;
};

}  // namespace paginex
