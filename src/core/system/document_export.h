// The T command: asks for a file or device name on the cleared text area and
// writes the whole document text to it in one piece. When the text does not
// reach the file whole, a one-line notice on the prompt screen says what
// failed, and a key ends it.
#pragma once

#include "document/document_image.h"
#include "platform/platform.h"
#include "prompt/field_editor.h"
#include "screen/ending.h"
#include "screen/screen.h"

namespace paginex {

// The step of writing the text that failed, if any.
enum class ExportStep : uint8_t {
  kNone,
  kCreate,     // the name can be neither created nor opened
  kWrite,      // the write service failed
  kDiskFull,   // it wrote fewer bytes than the text has
  kClose,      // the close service failed
};

struct ExportFailure {
  ExportStep step;
  uint16_t error;  // the DOS error code; none for kDiskFull
};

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
  // When both fail, the answer carries the creation's error.
  DosResult CreateOrOpen(const char* name);
  // Writes the text to `name` and closes the file; the handle is closed
  // whatever the write did.
  ExportFailure WriteText(const char* name);
  // The notice below the prompt, then a wait for a key.
  void ReportFailure(ExportFailure failure);

  Platform& platform_;
  const DocumentImage& document_;
  Screen& screen_;
  FieldEditor& editor_;
};

}  // namespace paginex
