#include "frontend/terminal/tick_clock.h"

#include <sys/time.h>

#include <ctime>

namespace paginex {
namespace {

// One tick lasts 65536 / 1193182 s: ticks = microseconds * kTimerHz /
// kMicrosecondsPerTickNumerator. A day of microseconds times kTimerHz stays
// far inside 64 bits.
constexpr int64_t kTimerHz = 1193182;
constexpr int64_t kMicrosecondsPerTickNumerator = int64_t{65536} * 1'000'000;

}  // namespace

uint32_t TicksAt(int64_t microseconds) {
  const int64_t ticks = microseconds * kTimerHz / kMicrosecondsPerTickNumerator;
  // The last fraction of a tick before midnight still counts as the day's
  // last tick.
  return static_cast<uint32_t>(ticks < kTicksPerDay ? ticks : kTicksPerDay - 1);
}

int64_t MicrosecondsToNextTick(int64_t microseconds) {
  const int64_t next = microseconds * kTimerHz / kMicrosecondsPerTickNumerator + 1;
  const int64_t boundary = (next * kMicrosecondsPerTickNumerator + kTimerHz - 1) / kTimerHz;
  return boundary - microseconds;
}

int64_t MicrosecondsSinceMidnight() {
  timeval now{};
  ::gettimeofday(&now, nullptr);
  std::tm local{};
  const std::time_t seconds = now.tv_sec;
  ::localtime_r(&seconds, &local);
  const int64_t since_midnight = int64_t{local.tm_hour} * 3600 + local.tm_min * 60 + local.tm_sec;
  return since_midnight * 1'000'000 + now.tv_usec;
}

}  // namespace paginex
