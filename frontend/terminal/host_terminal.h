// What the terminal host needs of the terminal: TerminalScreen is the real
// one, tests put a scripted one in its place.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pc/emulated_pc.h"

namespace paginex {

class HostTerminal {
 public:
  // The window is too small to show the PC's screen.
  virtual bool TooSmall() const = 0;
  // Whether the terminal shows the PC's screen as last presented.
  virtual bool UpToDate() const = 0;
  // Brings the terminal up to date with the PC's screen and cursor.
  virtual void Present(const EmulatedPc& pc) = 0;
  // Appends the keys that have arrived, without waiting for any.
  virtual void ReadKeys(std::vector<KeyPress>& keys) = 0;
  // Sleeps until input arrives, the window changes or `microseconds` pass
  // (never, without them).
  virtual void WaitForInput(std::optional<int64_t> microseconds) = 0;
  // Around a child program: the terminal in the shell's modes, then back.
  virtual void LeaveForChild() = 0;
  virtual void ReturnFromChild() = 0;
  // After a child: writes a character of the DOS console below what the
  // child left on the terminal, outside the PC's screen.
  virtual void WriteConsole(uint8_t character) = 0;
  // The terminal no longer shows the PC's screen: the next Present draws
  // all of it.
  virtual void ForgetScreen() = 0;

 protected:
  ~HostTerminal() = default;
};

}  // namespace paginex
