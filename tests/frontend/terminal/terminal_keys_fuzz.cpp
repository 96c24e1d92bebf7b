// Fuzz target for the terminal key decoder: any bytes, read in any pieces,
// give only sound PC keys, never more than the bytes that came.
#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "frontend/terminal/terminal_keys.h"

// Last: its capability macros (lines, columns, ...) would otherwise rewrite
// names in the headers after it.
#include <term.h>

namespace {

// Only a character at or above 80h (typed as a code page 437 byte) comes
// without a scan code.
bool Sound(const paginex::KeyPress& key) { return key.scan != 0 || key.character >= 0x80; }

std::vector<paginex::TerminalKey> XtermKeys() {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  int error = 0;
  if (setupterm("xterm-256color", -1, &error) != 0) return {};
  std::vector<paginex::TerminalKey> keys = paginex::TerminalKeysFromTerminfo();
  del_curterm(cur_term);
  return keys;
}

}  // namespace

// Each piece is a length byte (bits 0 to 3: how many bytes follow; bit 7:
// the input ends after them) and that many bytes, read at once.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<paginex::TerminalKey> terminal_keys = XtermKeys();
  paginex::KeyDecoder decoder(terminal_keys);
  std::vector<paginex::KeyPress> keys;
  size_t fed = 0;
  for (size_t at = 0; at < size;) {
    const uint8_t header = data[at++];
    const size_t length = std::min<size_t>(header & 0x0F, size - at);
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + at), length), keys);
    at += length;
    fed += length;
    if ((header & 0x80) != 0) decoder.EndOfInput(keys);
    if (keys.size() > fed) __builtin_trap();
  }
  decoder.EndOfInput(keys);
  if (keys.size() > fed) __builtin_trap();
  for (const paginex::KeyPress& key : keys) {
    if (!Sound(key)) __builtin_trap();
  }
  return 0;
}
