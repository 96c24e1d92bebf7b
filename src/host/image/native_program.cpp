#include "host/image/native_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/image/image_file.h"

namespace paginex {
namespace {

constexpr int kSizeBytes = 8;

// Reads `buffer.size()` bytes from `offset` on; false on a read error or an
// early end of the file.
bool ReadAt(int fd, off_t offset, std::span<uint8_t> buffer) {
  std::size_t size = 0;
  while (size < buffer.size()) {
    const ssize_t got = ::pread(fd, buffer.data() + size, buffer.size() - size,
                                offset + static_cast<off_t>(size));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    size += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

std::vector<uint8_t> NativeProgram(std::span<const uint8_t> viewer,
                                   std::span<const uint8_t> image) {
  std::vector<uint8_t> program(viewer.begin(), viewer.end());
  program.insert(program.end(), image.begin(), image.end());
  uint64_t size = image.size();
  for (int k = 0; k < kSizeBytes; ++k, size >>= 8) {
    program.push_back(static_cast<uint8_t>(size & 0xFF));
  }
  program.insert(program.end(), std::begin(kNativeTrailerMagic), std::end(kNativeTrailerMagic));
  return program;
}

std::optional<CarriedImage> ReadCarriedImage(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size < static_cast<off_t>(kNativeTrailerSize)) {
    return std::nullopt;
  }
  const off_t trailer_offset = info.st_size - static_cast<off_t>(kNativeTrailerSize);
  uint8_t trailer[kNativeTrailerSize];
  if (!ReadAt(fd, trailer_offset, trailer) ||
      !std::equal(std::begin(kNativeTrailerMagic), std::end(kNativeTrailerMagic),
                  trailer + kSizeBytes)) {
    return std::nullopt;
  }
  uint64_t size = 0;
  for (int k = kSizeBytes - 1; k >= 0; --k) size = size << 8 | trailer[k];
  CarriedImage carried;
  if (size > static_cast<uint64_t>(trailer_offset) || size > kMaxImageFileSize) {
    carried.error = "the trailer names an image of " + std::to_string(size) +
                    " bytes, which cannot be a document image";
    return carried;
  }
  carried.bytes.resize(static_cast<std::size_t>(size));
  if (!ReadAt(fd, trailer_offset - static_cast<off_t>(size), carried.bytes)) {
    carried.bytes.clear();
    carried.error = std::string("cannot read the image it carries: ") + std::strerror(errno);
  }
  return carried;
}

}  // namespace paginex
