// Documents and key scripts for the viewer tests, and the status row's
// Row and Col fields.
#pragma once

#include <map>
#include <string>

namespace paginex::testing {

// "Line 1" to "Line n", one a line; entries of `replaced` (by line index)
// stand in for the numbered text of their lines.
inline std::string Document(int lines, const std::map<int, std::string>& replaced = {}) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const auto found = replaced.find(i);
    text += (found != replaced.end() ? found->second : "Line " + std::to_string(i + 1)) + "\n";
  }
  return text;
}

// `key` `times` times over, as a key script.
inline std::string Repeat(const std::string& key, int times) {
  std::string script;
  for (int i = 0; i < times; ++i) script += key + " ";
  return script;
}

// The four Row digits and the three Col digits of the status row's text.
inline std::string StatusRowNumber(const std::string& status_row) { return status_row.substr(67, 4); }
inline std::string StatusColNumber(const std::string& status_row) { return status_row.substr(76, 3); }

// `value` as `width` decimal digits with leading zeros.
inline std::string Digits(int value, int width) {
  std::string digits = std::to_string(value);
  return std::string(width - digits.size(), '0') + digits;
}

}  // namespace paginex::testing
