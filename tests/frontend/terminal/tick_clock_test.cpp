#include "frontend/terminal/tick_clock.h"

#include <gtest/gtest.h>

namespace paginex {
namespace {

constexpr int64_t kSecond = 1'000'000;

TEST(TickClock, CountsAbout18Point2TicksASecondFromMidnight) {
  EXPECT_EQ(TicksAt(0), 0u);
  EXPECT_EQ(TicksAt(54'924), 0u);  // a tick lasts 54925.4 microseconds
  EXPECT_EQ(TicksAt(54'926), 1u);
  EXPECT_EQ(TicksAt(10 * kSecond), 182u);
  EXPECT_EQ(TicksAt(3600 * kSecond), 65543u);  // 18.2065 * 3600 = 65543.4
  EXPECT_EQ(TicksAt(86'399 * kSecond), kTicksPerDay - 16);
  // The last moments of the day stay below the count at which the BIOS wraps.
  EXPECT_EQ(TicksAt(86'400 * kSecond - 1), kTicksPerDay - 1);
}

TEST(TickClock, TheNextTickBeginsWhenTheWaitEnds) {
  for (const int64_t now : {int64_t{0}, int64_t{54'925}, int64_t{1'234'567}, 3600 * kSecond + 17}) {
    const int64_t wait = MicrosecondsToNextTick(now);
    EXPECT_GT(wait, 0) << now;
    EXPECT_LE(wait, 54'926) << now;
    EXPECT_EQ(TicksAt(now + wait), TicksAt(now) + 1) << now;
    EXPECT_EQ(TicksAt(now + wait - 1), TicksAt(now)) << now;
  }
}

TEST(TickClock, RealTimeLiesWithinTheDay) {
  const int64_t now = MicrosecondsSinceMidnight();
  EXPECT_GE(now, 0);
  EXPECT_LT(now, 86'401 * kSecond);  // a leap second may add one
}

}  // namespace
}  // namespace paginex
