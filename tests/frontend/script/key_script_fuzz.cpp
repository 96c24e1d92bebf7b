// Fuzz target for the key-script parser: any bytes are either a script of
// sound events or one error, and never a crash or a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frontend/script/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const paginex::ParsedKeyScript parsed = paginex::ParseKeyScript(script);
  constexpr std::string_view kSuffix = " in key script";
  if (!parsed.error.empty()) {
    const bool names_the_script = parsed.error.size() > kSuffix.size() &&
                                  parsed.error.ends_with(kSuffix);
    if (!parsed.events.empty() || !names_the_script) __builtin_trap();
    return 0;
  }
  for (const paginex::ScriptEvent& event : parsed.events) {
    const bool sound = event.kind == paginex::ScriptEvent::Kind::kWait
                           ? event.ticks <= paginex::kMaxWaitTicks
                           : event.scan != 0;
    if (!sound) __builtin_trap();
  }
  return 0;
}
