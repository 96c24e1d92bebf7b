// The viewer's DOS strings, printed with the print-string service, so each
// ends in "$". The builder writes the same strings into every image, where
// the genuine DOS viewer finds them.
#pragma once

namespace paginex {

inline constexpr char kContinueMessage[] = "\r\nPress any key to continue.......$";
inline constexpr char kWrongModeMessage[] = "\aWrong video mode, cannot display text\r\n$";

}  // namespace paginex
