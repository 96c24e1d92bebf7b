// The input of the whole-viewer fuzz target: one options byte, a count of
// keys, the keys in pairs (character, scan code), then the document text,
// any bytes. A pair whose scan code is FFh waits as many clock ticks as its
// first byte says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "frontend/script/key_script.h"

namespace paginex::fuzz {

inline constexpr uint8_t kWaitScan = 0xFF;
inline constexpr size_t kMostKeys = 255;

struct ViewerInput {
  uint8_t options = 0;
  std::vector<ScriptEvent> keys;
  std::span<const uint8_t> text;
};

inline ViewerInput DecodeViewerInput(std::span<const uint8_t> bytes) {
  ViewerInput input;
  if (bytes.size() < 2) return input;
  input.options = bytes[0];
  const size_t pairs = bytes[1];
  size_t at = 2;
  for (size_t i = 0; i < pairs && at + 1 < bytes.size(); ++i, at += 2) {
    input.keys.push_back(bytes[at + 1] == kWaitScan ? ScriptEvent::Wait(bytes[at])
                                                    : ScriptEvent::Key(bytes[at], bytes[at + 1]));
  }
  input.text = bytes.subspan(std::min(at, bytes.size()));
  return input;
}

// Waits longer than a pair can hold become several pairs; keys past the
// most a count can say are dropped.
inline std::vector<uint8_t> EncodeViewerInput(uint8_t options, const std::vector<ScriptEvent>& keys,
                                              std::span<const uint8_t> text) {
  std::vector<uint8_t> pairs;
  for (const ScriptEvent& event : keys) {
    if (event.kind == ScriptEvent::Kind::kKey) {
      pairs.insert(pairs.end(), {event.character, event.scan});
      continue;
    }
    for (uint32_t left = event.ticks; left > 0; left -= std::min<uint32_t>(left, 0xFF)) {
      pairs.insert(pairs.end(), {static_cast<uint8_t>(std::min<uint32_t>(left, 0xFF)), kWaitScan});
    }
  }
  pairs.resize(std::min(pairs.size(), 2 * kMostKeys));
  std::vector<uint8_t> bytes{options, static_cast<uint8_t>(pairs.size() / 2)};
  bytes.insert(bytes.end(), pairs.begin(), pairs.end());
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

}  // namespace paginex::fuzz
