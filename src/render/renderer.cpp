#include "render/renderer.h"

namespace paginex {

// Until the escapes are interpreted, a tilde is an ordinary character.
EscapeAnswer Renderer::InterpretEscape(ByteCursor&) { return EscapeAnswer::Show(kTilde); }

}  // namespace paginex
