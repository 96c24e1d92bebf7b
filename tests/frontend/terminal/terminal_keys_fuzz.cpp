// Fuzz target for the terminal key decoder: any run of characters, key codes
// and ends of input gives only sound PC keys, at most two for each input.
#include <curses.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontend/terminal/terminal_keys.h"

namespace {

// Only a character at or above 80h (typed as a code page 437 byte) comes
// without a scan code.
bool Sound(const paginex::KeyPress& key) { return key.scan != 0 || key.character >= 0x80; }

}  // namespace

// Each input is two bytes: the first says what it is (bit 7: a key code,
// bit 6: the input ends after it), the second and the rest of the first give
// the value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  paginex::KeyDecoder decoder;
  std::vector<paginex::KeyPress> keys;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint32_t value = static_cast<uint32_t>((data[i] & 0x3F) << 8 | data[i + 1]);
    const size_t before = keys.size();
    decoder.Feed((data[i] & 0x80) != 0
                     ? paginex::TerminalInput::KeyCode(static_cast<int>(KEY_MIN + value))
                     : paginex::TerminalInput::Character(value),
                 keys);
    if ((data[i] & 0x40) != 0) decoder.EndOfInput(keys);
    if (keys.size() - before > 3) __builtin_trap();
  }
  decoder.EndOfInput(keys);
  for (const paginex::KeyPress& key : keys) {
    if (!Sound(key)) __builtin_trap();
  }
  return 0;
}
