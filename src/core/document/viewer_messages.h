// The viewer's DOS strings, printed with the print-string service, so each
// ends in "$". The builder writes the same strings into every image, where
// the genuine DOS viewer finds them.
#pragma once

namespace paginex {

inline constexpr char kContinueMessage[] = "\r\nPress any key to continue.......$";
inline constexpr char kWrongModeMessage[] = "\aWrong video mode, cannot display text\r\n$";

// The notice of the T command when the text does not reach its file whole,
// one line printed in parts (these are the viewer's alone, not in the
// image): what failed, the reason from the DOS error code, the request for
// a key.
inline constexpr char kNoticeCannotCreate[] = "  The file cannot be created or opened: $";
inline constexpr char kNoticeWriteFailed[] = "  The text could not be written: $";
inline constexpr char kNoticeDiskFull[] = "  The text was not written whole: the disk is full$";
inline constexpr char kNoticeCloseFailed[] = "  The file could not be closed: $";
inline constexpr char kNoticeEnd[] = ". Press any key.$";

inline constexpr char kReasonFileNotFound[] = "file not found$";
inline constexpr char kReasonPathNotFound[] = "path not found$";
inline constexpr char kReasonTooManyOpenFiles[] = "too many open files$";
inline constexpr char kReasonAccessDenied[] = "access denied$";
inline constexpr char kReasonInvalidHandle[] = "invalid handle$";
inline constexpr char kReasonInvalidDrive[] = "invalid drive$";
inline constexpr char kReasonWriteProtected[] = "write-protected$";
inline constexpr char kReasonDriveNotReady[] = "drive not ready$";
inline constexpr char kReasonWriteFault[] = "write fault$";
inline constexpr char kReasonGeneralFailure[] = "general failure$";
inline constexpr char kReasonSharingViolation[] = "sharing violation$";
// Any other code, its four hexadecimal digits filled in from kReasonCodeDigits on.
inline constexpr char kReasonOtherCode[] = "DOS error 0000h$";
inline constexpr int kReasonCodeDigits = 10;

}  // namespace paginex
