// The bytes that mean something in a document's text: the line end, the
// tilde that starts an escape with what may follow it, and the blank.
#pragma once

#include <cstdint>

namespace paginex {

// Every line ends in CR LF; the line index points past each LF.
inline constexpr uint8_t kCR = 0x0D;
inline constexpr uint8_t kLF = 0x0A;

// "~~" shows a tilde, "~#" and a character is a mark, "~/" and a letter a
// directive; a directive's text stands in braces and ends at "}" or CR.
inline constexpr uint8_t kTilde = '~';
inline constexpr uint8_t kHash = '#';
inline constexpr uint8_t kSlash = '/';
inline constexpr uint8_t kOpenBrace = '{';
inline constexpr uint8_t kCloseBrace = '}';

inline constexpr uint8_t kBlank = ' ';

}  // namespace paginex
