// The tilde-slash directives as the renderer sees them: the renderer reads
// the directive letter and hands it on; what the letter does lives above.
#pragma once

#include <cstdint>

#include "document/document_image.h"
#include "screen/screen.h"

namespace paginex {

class DirectiveExecutor {
 public:
  // `letter` has been consumed and `cursor` stands just after it; the
  // directive consumes whatever else it reads and answers for the column.
  virtual EscapeAnswer ExecuteDirective(uint8_t letter, ByteCursor& cursor) = 0;

 protected:
  ~DirectiveExecutor() = default;
};

// Passes every directive over: only its letter is consumed and nothing is
// shown for it.
class IgnoredDirectives final : public DirectiveExecutor {
 public:
  EscapeAnswer ExecuteDirective(uint8_t, ByteCursor&) override { return EscapeAnswer::Nothing(); }
};

}  // namespace paginex
