#include "host/image/web_page_image.h"

#include <algorithm>
#include <optional>

namespace paginex {
namespace {

constexpr std::string_view kBase64Digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::optional<uint32_t> Base64Value(char digit) {
  const std::size_t at = kBase64Digits.find(digit);
  if (at == std::string_view::npos) return std::nullopt;
  return static_cast<uint32_t>(at);
}

bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Blanks between the digits are allowed; "=" pads only the end.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  std::size_t padding = 0;
  for (const char c : text) {
    if (IsBlank(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const std::optional<uint32_t> value = Base64Value(c);
    if (!value || padding > 0) return std::nullopt;
    bits = bits << 6 | *value;
    if (++count == 4) {
      bytes.insert(bytes.end(), {static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8),
                                 static_cast<uint8_t>(bits)});
      bits = 0;
      count = 0;
    }
  }
  if (count == 1 || padding > 2 || (padding > 0 && count + padding != 4)) return std::nullopt;
  if (count == 2) bytes.push_back(static_cast<uint8_t>(bits >> 4));
  if (count == 3) {
    bytes.push_back(static_cast<uint8_t>(bits >> 10));
    bytes.push_back(static_cast<uint8_t>(bits >> 2));
  }
  return bytes;
}

}  // namespace

bool IsWebPage(std::span<const uint8_t> file) {
  return file.size() >= kWebPageStart.size() &&
         std::equal(kWebPageStart.begin(), kWebPageStart.end(), file.begin());
}

std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = std::min<std::size_t>(3, bytes.size() - i);
    uint32_t bits = uint32_t{bytes[i]} << 16;
    if (left > 1) bits |= uint32_t{bytes[i + 1]} << 8;
    if (left > 2) bits |= bytes[i + 2];
    for (std::size_t k = 0; k < 4; ++k) {
      text += k <= left ? kBase64Digits[(bits >> (18 - 6 * k)) & 0x3F] : '=';
    }
  }
  return text;
}

PageImage ImageInWebPage(std::span<const uint8_t> page) {
  const std::string_view text(reinterpret_cast<const char*>(page.data()), page.size());
  const std::size_t opening = text.find(kImageElementStart);
  if (opening == std::string_view::npos) return {{}, "web page carries no document image"};
  const std::size_t start = opening + kImageElementStart.size();
  const std::size_t end = text.find(kImageElementEnd, start);
  if (end == std::string_view::npos) return {{}, "web page: the document image is cut short"};
  std::optional<std::vector<uint8_t>> image = Base64Decode(text.substr(start, end - start));
  if (!image) return {{}, "web page: the document image is not valid base64"};
  return {std::move(*image), {}};
}

}  // namespace paginex
