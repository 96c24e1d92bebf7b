// A native program: an executable of this host that carries a document
// image. The image rides unchanged after the executable's own bytes and is
// found from the end of the file, through a trailer that gives its size:
//
//   [executable] [image, byte for byte as paginex build writes it]
//   [image size: 8 bytes, little-endian] [kNativeTrailerMagic: 16 bytes]
//
// The executable's loader never reads past its own segments, so the appended
// bytes change nothing about how it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace paginex {

inline constexpr uint8_t kNativeTrailerMagic[16] = {'P', 'A', 'G', 'I', 'N', 'E', 'X', ' ',
                                                    'I', 'M', 'A', 'G', 'E', ' ', 'v', '1'};
inline constexpr std::size_t kNativeTrailerSize = 8 + sizeof kNativeTrailerMagic;

// The viewer executable followed by the image and the trailer.
std::vector<uint8_t> NativeProgram(std::span<const uint8_t> viewer, std::span<const uint8_t> image);

// The image a native program carries, read from the open file `fd`: none
// when the file does not end in a trailer; otherwise the image's bytes, or
// one line saying why they cannot be read.
struct CarriedImage {
  std::vector<uint8_t> bytes;
  std::string error;
};
std::optional<CarriedImage> ReadCarriedImage(int fd);

}  // namespace paginex
