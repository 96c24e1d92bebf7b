#include "render/renderer.h"

#include "render/attribute_pair.h"

namespace paginex {

EscapeAnswer Renderer::InterpretEscape(ByteCursor& cursor) {
  const uint8_t next = document_.ByteAt(cursor);
  if (next == kTilde) {
    document_.NextByte(cursor);
    return EscapeAnswer::Show(kTilde);
  }
  // The brace is left for DrawLine to read as an ordinary character.
  if (next == kOpenBrace) return EscapeAnswer::Nothing();
  if (next == kSlash) {
    document_.NextByte(cursor);
    const uint8_t letter = document_.NextByte(cursor);
    return directives_->ExecuteDirective(letter, cursor);
  }
  // A mark: the "#" and the mark character, whatever it is, even a CR.
  if (next == kHash) {
    document_.NextByte(cursor);
    document_.NextByte(cursor);
    return EscapeAnswer::Nothing();
  }
  // A colour pair, or a lone digit that is then read as an ordinary
  // character: the tilde is dropped either way.
  if (IsHexDigit(next)) {
    ParseAttributePair(document_, cursor, state_.TextAttribute);
    return EscapeAnswer::Nothing();
  }
  return EscapeAnswer::Show(kTilde);
}

}  // namespace paginex
