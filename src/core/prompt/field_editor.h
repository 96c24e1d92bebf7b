// The one-line editor every prompt reads its answer with, and the fields it
// edits. Each prompt has a field of its own whose text survives from one use
// to the next; Esc empties it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace paginex {

// The editor's view of an InputField: its capacity and its buffer, the
// terminator slot included (the delete shift draws that zero in).
struct FieldRef {
  uint8_t capacity;
  uint8_t* buffer;
};

// A capacity byte, then the buffer: `Capacity` text bytes followed by a
// terminator slot of `TerminatorBytes` zero bytes that the editor never
// writes, so even a full text stays zero-terminated.
template <uint8_t Capacity, uint8_t TerminatorBytes = 1>
struct InputField {
  // The editor compares the capacity with the cursor index as a signed byte.
  static_assert(Capacity < 128);

  uint8_t capacity = Capacity;
  uint8_t buffer[Capacity + TerminatorBytes] = {};

  operator FieldRef() { return {capacity, buffer}; }
};

class FieldEditor {
 public:
  explicit FieldEditor(Platform& platform) : platform_(platform) {}

  // Edits `field` in place on the screen from the cell the BIOS cursor
  // stands on, and returns the key that ended the editing: character 0Dh
  // for Enter, 1Bh for Esc (after which the buffer is all zero).
  KeyPress EditField(FieldRef field);
  // Draws the field at the cursor and leaves the cursor on its first cell.
  void DrawField(FieldRef field);
  // Zeroes the text bytes; the terminator slot and the screen stay.
  static void ClearField(FieldRef field);

  InputField<63> SearchField;
  InputField<4> LineNumberField;
  // Two zero bytes after it: the name goes to DOS as a zero-terminated text.
  InputField<64, 2> FileNameField;
  uint8_t InsertMode = 0;  // 0 overwrite, 1 insert; shared by all fields

 private:
  // One call of EditField: the field's first cell and the buffer position
  // under the cursor.
  struct Editing {
    FieldRef field;
    CursorPosition start;
    uint8_t index;
  };

  void PlaceCursor(const Editing& edit);
  void Redraw(const Editing& edit);
  void DeleteAtIndex(Editing& edit);
  void MoveLeft(Editing& edit);
  void MoveRight(Editing& edit);
  void Clear(Editing& edit);
  void Backspace(Editing& edit);
  void Type(Editing& edit, uint8_t character);

  Platform& platform_;
};

}  // namespace paginex
