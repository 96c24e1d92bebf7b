// The commands that ask for a text on the status row: find, continue the
// search, and go to a line. They own the input fields and the editor that
// every prompt of the viewer uses.
#pragma once

#include <cstdint>

#include "document/document_image.h"
#include "platform/platform.h"
#include "prompt/field_editor.h"
#include "screen/ending.h"
#include "screen/view_state.h"

namespace paginex {

class Prompts {
 public:
  Prompts(Platform& platform, const DocumentImage& document, ViewState& state)
      : platform_(platform), document_(document), state_(state), editor_(platform) {}

  // Command handlers; each ends in a display cycle.
  Ending FindText();
  Ending ContinueFind();
  Ending GoToLine();
  // Measures and upper-cases the text in SearchField, then searches from
  // the top line, ColumnOffset + 1 bytes into it. Also the follow-up of a
  // search directive, which has filled SearchField first.
  Ending SearchFrom();

  // The fields and the editor, for the other prompts and the search directive.
  FieldEditor& Editor() { return editor_; }
  const FieldEditor& Editor() const { return editor_; }

  uint16_t SearchLength = 0;  // bytes of the current search text

 private:
  // Writes a prompt on the status row by teletype: CR, the words, blanks up
  // to the 79th visible character, so the row never wraps and the screen
  // never scrolls.
  void WritePrompt(const char* words);
  // Writes the prompt, edits `field` from `field_column` of the status row
  // on, and answers whether it was confirmed with Enter holding a text.
  bool Ask(const char* words, uint8_t field_column, FieldRef field);
  Ending FindFrom(uint16_t skip);
  bool ScanLineForText(ByteCursor cursor, uint8_t first) const;

  Platform& platform_;
  const DocumentImage& document_;
  ViewState& state_;
  FieldEditor editor_;
};

}  // namespace paginex
