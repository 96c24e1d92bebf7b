// How the loader and the builder write numbers into their one-line messages:
// offsets and header words in hexadecimal with a trailing h, sizes in bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace paginex {

inline std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04Xh", static_cast<unsigned>(value));
  return text;
}

// "1 line", "2 lines".
inline std::string Counted(std::size_t count, const std::string& unit) {
  return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

inline std::string Bytes(std::size_t count) { return Counted(count, "byte"); }

}  // namespace paginex
