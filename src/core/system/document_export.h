// The T command: asks for a file or device name on the cleared text area and
// writes the whole document text to it in one piece.
#pragma once

#include "document/document_image.h"
#include "platform/platform.h"
#include "prompt/field_editor.h"
#include "screen/ending.h"
#include "screen/screen.h"

namespace paginex {

class DocumentExport {
 public:
  // `editor` holds FileNameField, whose text persists from one T to the next.
  DocumentExport(Platform& platform, const DocumentImage& document, Screen& screen,
                 FieldEditor& editor)
      : platform_(platform), document_(document), screen_(screen), editor_(editor) {}
  DocumentExport(const DocumentExport&) = delete;
  DocumentExport& operator=(const DocumentExport&) = delete;

  // Writes the TextLength bytes of the text, exactly as stored, to the name
  // entered; every path, Esc and failures included, ends in a display cycle
  // showing the page that was shown before.
  Ending WriteDocument();

 private:
  // Creates the file, emptying one that exists; a name that cannot be
  // created is opened for reading and writing instead, keeping its bytes.
  DosHandle CreateOrOpen(const char* name);

  Platform& platform_;
  const DocumentImage& document_;
  Screen& screen_;
  FieldEditor& editor_;
};

}  // namespace paginex
