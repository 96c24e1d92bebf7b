#include "system/document_export.h"

#include "document/viewer_messages.h"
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

// The notice stands two rows below the field, in the text attribute, and
// is one line of at most 79 characters.
constexpr uint8_t kNoticeRow = 7;

struct ErrorText {
  uint16_t code;
  const char* text;
};
constexpr ErrorText kErrorTexts[] = {
    {kDosFileNotFound, kReasonFileNotFound},
    {kDosPathNotFound, kReasonPathNotFound},
    {kDosTooManyOpenFiles, kReasonTooManyOpenFiles},
    {kDosAccessDenied, kReasonAccessDenied},
    {kDosInvalidHandle, kReasonInvalidHandle},
    {kDosInvalidDrive, kReasonInvalidDrive},
    {kDosWriteProtected, kReasonWriteProtected},
    {kDosDriveNotReady, kReasonDriveNotReady},
    {kDosWriteFault, kReasonWriteFault},
    {kDosGeneralFailure, kReasonGeneralFailure},
    {kDosSharingViolation, kReasonSharingViolation},
};

// The characters of a "$"-ended string that are shown.
constexpr int ShownLength(const char* text) {
  int length = 0;
  while (text[length] != '$') ++length;
  return length;
}

constexpr int LongestReason() {
  int longest = ShownLength(kReasonOtherCode);
  for (const ErrorText& entry : kErrorTexts) {
    if (ShownLength(entry.text) > longest) longest = ShownLength(entry.text);
  }
  return longest;
}

// Every notice fits its row without wrapping, as the prompts do.
constexpr int kLongestPromptLine = 79;
static_assert(ShownLength(kNoticeCannotCreate) + LongestReason() + ShownLength(kNoticeEnd) <=
              kLongestPromptLine);
static_assert(ShownLength(kNoticeWriteFailed) + LongestReason() + ShownLength(kNoticeEnd) <=
              kLongestPromptLine);
static_assert(ShownLength(kNoticeCloseFailed) + LongestReason() + ShownLength(kNoticeEnd) <=
              kLongestPromptLine);
static_assert(ShownLength(kNoticeDiskFull) + ShownLength(kNoticeEnd) <= kLongestPromptLine);

const char* StepTextOf(ExportStep step) {
  switch (step) {
    case ExportStep::kCreate: return kNoticeCannotCreate;
    case ExportStep::kWrite: return kNoticeWriteFailed;
    case ExportStep::kDiskFull: return kNoticeDiskFull;
    case ExportStep::kClose: return kNoticeCloseFailed;
    case ExportStep::kNone: break;
  }
  return "$";
}

// The reason for a code without a text of its own: the code itself.
class ErrorCodeText {
 public:
  explicit ErrorCodeText(uint16_t code) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int i = 0; i < static_cast<int>(sizeof text_); ++i) text_[i] = kReasonOtherCode[i];
    for (int i = 0; i < 4; ++i) {
      text_[kReasonCodeDigits + i] = kDigits[(code >> (12 - 4 * i)) & 0x0F];
    }
  }
  const char* Text() const { return text_; }

 private:
  char text_[sizeof kReasonOtherCode];
};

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
  const ExportFailure failure = WriteText(reinterpret_cast<const char*>(field.buffer));
  if (failure.step != ExportStep::kNone) ReportFailure(failure);
  return Ending::DisplayCycle();
}

DosResult DocumentExport::CreateOrOpen(const char* name) {
  const DosResult created = platform_.CreateFile(name, kNormalFile);
  if (created.ok) return created;
  const DosResult opened = platform_.OpenFile(name, kReadWrite);
  return opened.ok ? opened : created;
}

ExportFailure DocumentExport::WriteText(const char* name) {
  const DosResult file = CreateOrOpen(name);
  if (!file.ok) return {ExportStep::kCreate, file.value};
  const uint16_t length = document_.TextLength();
  const DosResult written = platform_.WriteFile(file.value, document_.Text(), length);
  const DosResult closed = platform_.CloseFile(file.value);
  if (!written.ok) return {ExportStep::kWrite, written.value};
  // DOS tells of a full disk only by writing fewer bytes than asked.
  if (written.value < length) return {ExportStep::kDiskFull, 0};
  if (!closed.ok) return {ExportStep::kClose, closed.value};
  return {ExportStep::kNone, 0};
}

void DocumentExport::ReportFailure(ExportFailure failure) {
  platform_.SetCursorPosition(kNoticeRow, 0);
  platform_.PrintString(StepTextOf(failure.step));
  if (failure.step != ExportStep::kDiskFull) {
    const ErrorCodeText code_text(failure.error);
    const char* reason = code_text.Text();
    for (const ErrorText& entry : kErrorTexts) {
      if (entry.code == failure.error) reason = entry.text;
    }
    platform_.PrintString(reason);
  }
  platform_.PrintString(kNoticeEnd);
  platform_.WaitKey();
}

}  // namespace paginex
