#include "viewer/auto_scroll.h"

#include "platform/keys.h"

namespace paginex {
namespace {

constexpr uint16_t kStartPeriod = 8;
constexpr uint16_t kFastestPeriod = 1;
constexpr uint16_t kSlowestPeriod = 256;

constexpr uint16_t HighWord(uint32_t ticks) { return static_cast<uint16_t>(ticks >> 16); }
constexpr uint16_t LowWord(uint32_t ticks) { return static_cast<uint16_t>(ticks); }

}  // namespace

Ending AutoScroll::Downward() { return Run(kDownward); }
Ending AutoScroll::Upward() { return Run(kUpward); }

// ScrollRequest is left as the caller had it: a loop started by a request
// runs with the request still set, and the command loop starts it again
// whenever it ends other than by a key.
Ending AutoScroll::Run(uint8_t direction) {
  ScrollDirection = direction;
  ScrollPeriod = kStartPeriod;
  for (;;) {
    if (!TestKeys()) {
      state_.ScrollRequest = 0;
      return Ending::StatusOnly();
    }
    WaitForPaceBoundary();
    DrawOutcome outcome;
    if (ScrollDirection == kDownward) {
      // At the end of the document the step moves nothing, yet counts.
      outcome = navigation_.ScrollLineDown();
    } else {
      if (state_.TopLine <= 0) return Ending::StatusOnly();
      outcome = navigation_.ScrollLineUp();
    }
    if (outcome.abandoned() || !RequestKeepsDirection()) {
      return Ending::After(outcome, Ending::StatusOnly());
    }
  }
}

bool AutoScroll::TestKeys() {
  KeyPress key;
  while (platform_.PeekKey(&key)) {
    if (key.scan == kScanIns) {
      platform_.WaitKey();
      if (ScrollPeriod > kFastestPeriod) ScrollPeriod /= 2;
    } else if (key.scan == kScanDel) {
      platform_.WaitKey();
      if (ScrollPeriod < kSlowestPeriod) ScrollPeriod *= 2;
    } else if (key.character == kCharSpace) {
      platform_.WaitKey();
      return Pause();
    } else {
      return false;
    }
  }
  return true;
}

// Only the keyboard is polled meanwhile: the clock is not read, so the
// next step comes at the first pace boundary after the resume.
bool AutoScroll::Pause() {
  KeyPress key;
  while (!platform_.PeekKey(&key)) {
  }
  if (key.character != kCharSpace) return false;
  platform_.WaitKey();
  return true;
}

// The period is applied as the mask 10000h - ScrollPeriod on the low word.
// Every period divides 65536, so a change of the high word is a boundary
// too; so is the count's reset at midnight. A key pressed meanwhile is
// looked at only after the step.
void AutoScroll::WaitForPaceBoundary() {
  const uint16_t mask = static_cast<uint16_t>(0x10000 - ScrollPeriod);
  const uint32_t start = platform_.ReadTickCount();
  const uint16_t high = HighWord(start);
  const uint16_t boundary = LowWord(start) & mask;
  for (;;) {
    const uint32_t now = platform_.ReadTickCount();
    if (HighWord(now) != high || (LowWord(now) & mask) != boundary) return;
  }
}

// Downward goes on while the request is 0 or 1, upward while it is 0 or
// FFh: a line may have asked for the other direction (or the top), which
// the command loop then serves.
bool AutoScroll::RequestKeepsDirection() const {
  const uint8_t own = ScrollDirection == kDownward ? kScrollDown : kScrollUp;
  return state_.ScrollRequest == 0 || state_.ScrollRequest == own;
}

}  // namespace paginex
