#include "system/document_export.h"

#include "platform/keys.h"

namespace paginex {
namespace {

// Three lines, the second ended by CR LF LF so an empty row stands before
// the third, which leaves the cursor just after "ENTER: ".
constexpr char kWritePrompt[] =
    "  If you want to write to a file enter the file name.\r\n"
    "  If you want to print the file enter LPT1 or LPT2\r\n\n"
    "  ENTER: $";
constexpr uint8_t kPromptRow = 2;
constexpr uint16_t kNormalFile = 0;   // no read-only, hidden or system attribute
constexpr uint8_t kReadWrite = 2;

}  // namespace

Ending DocumentExport::WriteDocument() {
  screen_.ClearTextArea();
  // The prompt and its field always go through the BIOS, whatever the
  // output path of the page.
  platform_.SetCursorPosition(kPromptRow, 0);
  platform_.PrintString(kWritePrompt);
  auto& field = editor_.FileNameField;
  if (editor_.EditField(field).character != kCharEnter) return Ending::DisplayCycle();
  // The name goes to DOS exactly as the field holds it, blanks included.
  const DosHandle file = CreateOrOpen(reinterpret_cast<const char*>(field.buffer));
  if (!file.ok) return Ending::DisplayCycle();
  platform_.WriteFile(file.handle, document_.Text(), document_.TextLength());
  platform_.CloseFile(file.handle);
  return Ending::DisplayCycle();
}

DosHandle DocumentExport::CreateOrOpen(const char* name) {
  const DosHandle created = platform_.CreateFile(name, kNormalFile);
  if (created.ok) return created;
  return platform_.OpenFile(name, kReadWrite);
}

}  // namespace paginex
