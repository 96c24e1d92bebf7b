// The host side of a run in the terminal: real keys, the real clock, and the
// screen presented whenever the viewer waits.
//
// The viewer's waits are busy loops over the keyboard and clock services.
// The first call of a kind after anything has happened returns at once; a
// call that repeats the one before it with nothing changed in between (the
// same tick read again, another key poll that finds nothing, the screen as
// it was) is a loop that is only waiting. A repeated tick read sleeps until
// a key arrives or the next tick begins, so steps paced to the tick keep
// their pace; a repeated key poll, with no tick read between, waits for a
// key alone and wakes once a second at most. Waiting costs next to no
// processor time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/terminal/host_terminal.h"
#include "frontend/terminal/tick_clock.h"
#include "platform/pc/emulated_pc.h"

namespace paginex {

class TerminalHost final : public PcHost {
 public:
  // `clock` gives the microseconds since local midnight.
  explicit TerminalHost(HostTerminal& terminal,
                        std::function<int64_t()> clock = MicrosecondsSinceMidnight)
      : terminal_(terminal), clock_(std::move(clock)) {}

  void KeyboardIdle(EmulatedPc& pc, bool blocking) override;
  void ClockRead(EmulatedPc& pc) override;
  void RunProgram(EmulatedPc& pc, const std::string& program, const std::string& tail) override;
  void ConsoleOutput(EmulatedPc& pc, uint8_t character) override;

  // Sends the PC's screen to the terminal if it changed.
  void Present(EmulatedPc& pc);

 private:
  enum class Call : uint8_t { kNone, kKeyPoll, kClockRead };

  // Keys typed while the window is too small wait here, except Esc, which
  // quits at once.
  void TakeKeys(EmulatedPc& pc);
  void ReleaseHeldKeys(EmulatedPc& pc);
  void Sleep(EmulatedPc& pc, std::optional<int64_t> microseconds);
  uint32_t Ticks() const { return TicksAt(clock_()); }
  int64_t UntilNextTick() const { return MicrosecondsToNextTick(clock_()); }

  HostTerminal& terminal_;
  std::function<int64_t()> clock_;
  std::vector<KeyPress> arrived_keys_;  // kept, so that taking keys allocates nothing
  std::vector<KeyPress> held_keys_;
  // The last call, when it found nothing new: no key, or the same tick.
  Call idle_call_ = Call::kNone;
  // A child's output is on the terminal, with the viewer's console output
  // after it, until the viewer takes a key.
  bool showing_child_output_ = false;
};

}  // namespace paginex
