// The BIOS tick count from the host's clock: the timer's 1193182 Hz divided
// by 65536, about 18.2065 ticks a second, counted from local midnight.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace paginex {

// The tick count `microseconds` after midnight.
uint32_t TicksAt(int64_t microseconds);
// How long from `microseconds` after midnight until the count next changes;
// rounded up, so that a sleep this long ends on the new tick.
int64_t MicrosecondsToNextTick(int64_t microseconds);

// Microseconds since the last local midnight by the real clock.
int64_t MicrosecondsSinceMidnight();

}  // namespace paginex
