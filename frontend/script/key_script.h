// Key scripts: the keys a scripted run types and the clock ticks between them.
//
// A script is a sequence of whitespace-separated tokens:
//   Esc Enter Backspace Tab Space Up Down Left Right PgUp PgDn Home End Ins Del
//   F1 ... F10  Ctrl+A ... Ctrl+Z  Alt+A ... Alt+Z
//   Pad0 ... Pad9 PadDot  the keypad's digit and decimal point keys with NumLock
//                         on: the characters "0" to "9" and "." with the
//                         scan codes the keypad shares with Ins, End, ... Del
//   x                     one printable character: that key of a US keyboard,
//                         upper case and the upper symbols shifted
//   "some text"           each character typed in turn; \" is a quote and \\ a
//                         backslash inside it
//   +N                    N clock ticks pass before the next key arrives
// Names are not case-sensitive ("pgdn", "CTRL+s"); a single character is
// ("a" and "A" differ by the shift key). "+" alone is the plus key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace paginex {

// One step of a script: a key, or a wait of some clock ticks.
struct ScriptEvent {
  enum class Kind : uint8_t { kKey, kWait };
  Kind kind;
  uint8_t character = 0;  // kKey: the key as the BIOS keyboard buffer holds it
  uint8_t scan = 0;
  uint32_t ticks = 0;  // kWait

  static ScriptEvent Key(uint8_t character, uint8_t scan) {
    return {Kind::kKey, character, scan, 0};
  }
  static ScriptEvent Wait(uint32_t ticks) { return {Kind::kWait, 0, 0, ticks}; }
  KeyPress Press() const { return {character, scan}; }
  bool operator==(const ScriptEvent&) const = default;
};

// A wait of more than a day of ticks is refused as a mistake.
inline constexpr uint32_t kMaxWaitTicks = kTicksPerDay;

struct ParsedKeyScript {
  std::vector<ScriptEvent> events;
  std::string error;  // empty when the whole script parsed; else names the bad token
};

ParsedKeyScript ParseKeyScript(std::string_view script);

}  // namespace paginex
