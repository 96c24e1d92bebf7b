// The two-hex-digit colour pair of the colour escapes and of a document's
// leading colour.
#pragma once

#include <cstdint>

#include "document/document_image.h"
#include "screen/view_state.h"

namespace paginex {

// If the two bytes at `cursor` are both hexadecimal digits, consumes them and
// sets `attribute` to their value; otherwise consumes and changes nothing.
void ParseAttributePair(const DocumentImage& document, ByteCursor& cursor, uint8_t& attribute);

bool IsHexDigit(uint8_t byte);

// A document that begins with a tilde and a colour pair starts in that
// colour: used at start-up and whenever the view goes back to the top.
void ApplyInitialAttribute(const DocumentImage& document, ViewState& state);

}  // namespace paginex
