#include "prompt/field_editor.h"

#include "document/text_bytes.h"
#include "platform/keys.h"

namespace paginex {
namespace {

// Typed characters: 1Ch to FFh. The codes from 80h up are the accented
// letters and symbols of code page 437 (typed on a PC as Alt and a number,
// in a terminal as themselves), which a text to be searched holds as well.
constexpr uint8_t kFirstTyped = 0x1C;

constexpr uint8_t kEmptyCellAttribute = 0x71;  // empty cells and each character as it is typed
constexpr uint8_t kDrawnTextAttribute = 0x70;  // the text as DrawField shows it

bool IsTyped(uint8_t character) { return character >= kFirstTyped; }

}  // namespace

KeyPress FieldEditor::EditField(FieldRef field) {
  Editing edit{field, platform_.ReadCursorPosition(), 0};
  DrawField(field);
  for (;;) {
    const KeyPress key = platform_.WaitKey();
    // Esc, Enter and Backspace go by character, the editing keys by scan
    // code, so the keypad acts the same whatever NumLock says.
    if (key.character == kCharEsc) {
      ClearField(field);
      return key;
    }
    if (key.character == kCharEnter) return key;
    if (key.scan == kScanDel) {
      DeleteAtIndex(edit);
    } else if (key.scan == kScanLeft) {
      MoveLeft(edit);
    } else if (key.scan == kScanRight) {
      MoveRight(edit);
    } else if (key.scan == kScanIns) {
      InsertMode ^= 1;
    } else if (key.scan == kScanHome || key.scan == kScanEnd) {
      Clear(edit);
    } else if (key.character == kCharBackspace) {
      Backspace(edit);
    } else if (edit.index < field.capacity && IsTyped(key.character)) {
      Type(edit, key.character);
    }
  }
}

void FieldEditor::DrawField(FieldRef field) {
  const CursorPosition first = platform_.ReadCursorPosition();
  platform_.WriteCharAttribute(kBlank, kEmptyCellAttribute, field.capacity);
  for (uint8_t k = 0; k < field.capacity; ++k) {
    platform_.SetCursorPosition(first.row, static_cast<uint8_t>(first.column + k));
    const uint8_t byte = field.buffer[k];
    if (byte == 0 || byte == kCR) break;
    platform_.WriteCharAttribute(byte, kDrawnTextAttribute, 1);
  }
  platform_.SetCursorPosition(first.row, first.column);
}

void FieldEditor::ClearField(FieldRef field) {
  for (uint8_t k = 0; k < field.capacity; ++k) field.buffer[k] = 0;
}

void FieldEditor::PlaceCursor(const Editing& edit) {
  platform_.SetCursorPosition(edit.start.row, static_cast<uint8_t>(edit.start.column + edit.index));
}

// Draws the whole field again and puts the cursor back where editing stands.
void FieldEditor::Redraw(const Editing& edit) {
  platform_.SetCursorPosition(edit.start.row, edit.start.column);
  DrawField(edit.field);
  PlaceCursor(edit);
}

// The bytes after the index move one place toward the start; the last text
// byte takes the terminator's zero.
void FieldEditor::DeleteAtIndex(Editing& edit) {
  for (uint8_t k = edit.index; k < edit.field.capacity; ++k) {
    edit.field.buffer[k] = edit.field.buffer[k + 1];
  }
  Redraw(edit);
}

void FieldEditor::MoveLeft(Editing& edit) {
  if (edit.index == 0) return;
  uint8_t* buffer = edit.field.buffer;
  // Just past the end of the text, a trailing space is dropped as the
  // cursor moves back onto it; spaces inside the text stay.
  if (buffer[edit.index] == 0 && buffer[edit.index - 1] == kBlank) buffer[edit.index - 1] = 0;
  --edit.index;
  PlaceCursor(edit);
}

void FieldEditor::MoveRight(Editing& edit) {
  if (edit.index == edit.field.capacity) return;
  // Past the end of the text the field grows by a space; the cell already
  // shows a blank.
  if (edit.field.buffer[edit.index] == 0) edit.field.buffer[edit.index] = kBlank;
  ++edit.index;
  PlaceCursor(edit);
}

// Home and End alike: an empty field, editing again from its first cell.
void FieldEditor::Clear(Editing& edit) {
  ClearField(edit.field);
  edit.index = 0;
  platform_.SetCursorPosition(edit.start.row, edit.start.column);
  DrawField(edit.field);
}

void FieldEditor::Backspace(Editing& edit) {
  if (edit.index == 0) return;
  --edit.index;
  PlaceCursor(edit);
  DeleteAtIndex(edit);
}

void FieldEditor::Type(Editing& edit, uint8_t character) {
  uint8_t* buffer = edit.field.buffer;
  if (InsertMode == 1) {
    // Make room at the index; the last text byte is lost, the terminator
    // slot is not touched.
    for (uint8_t k = static_cast<uint8_t>(edit.field.capacity - 1); k > edit.index; --k) {
      buffer[k] = buffer[k - 1];
    }
    Redraw(edit);
  }
  buffer[edit.index] = character;
  platform_.WriteCharAttribute(character, kEmptyCellAttribute, 1);
  ++edit.index;
  PlaceCursor(edit);
}

}  // namespace paginex
