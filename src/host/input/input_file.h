// Reading a text the user names, or standard input for "-".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace paginex {

// Far more than any document holds (a 64 KB segment): reading stops there.
inline constexpr std::size_t kInputLimit = std::size_t{16} << 20;

// Reads `name` whole into `bytes`. Returns one line on failure, naming the
// file and the reason, or "".
std::string ReadInput(const std::string& name, std::vector<uint8_t>& bytes);

// How messages name the input: the file name, or "standard input".
std::string InputName(const std::string& name);

}  // namespace paginex
