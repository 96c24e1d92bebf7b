// The host side of a scripted run: it types a key script into the emulated
// PC and keeps a virtual clock that moves only while the viewer waits.
//
// Every key whose time has come is typed at once (the PC queues keys in front
// of its 15-key buffer, so none is lost). Each tick read and each key poll
// that finds nothing lets 1/64 of a tick pass, so busy loops end and pacing
// stays exact to the tick; a key wait with nothing there lets time run on to
// the moment the next key is due. A wait "+N" makes the next key due N ticks
// after the previous one arrived (or after the start). The tick count wraps
// at midnight like the BIOS count.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/script/key_script.h"
#include "platform/pc/emulated_pc.h"

namespace paginex {

// Thrown from the keyboard hook when the script is used up (every key
// delivered, every wait over) and the viewer waits for or polls a key that
// is not there: the run is over.
struct ScriptUsedUp {};

// A child program the viewer asked DOS to run.
struct ChildProgram {
  std::string program;
  std::string tail;
  bool operator==(const ChildProgram&) const = default;
};

class ScriptHost final : public PcHost {
 public:
  static constexpr uint32_t kSubTicksPerTick = 64;
  static constexpr std::chrono::milliseconds kChildTimeLimit{10'000};

  ScriptHost(std::vector<ScriptEvent> script, uint32_t start_ticks);

  void KeyboardIdle(EmulatedPc& pc, bool blocking) override;
  void ClockRead(EmulatedPc& pc) override;
  // Records the child and runs it as a host process (see host_process.h):
  // it reads nothing, what it prints appears on the screen as DOS console
  // output would, from the cursor on, and it is killed after
  // kChildTimeLimit. The virtual clock does not move meanwhile.
  void RunProgram(EmulatedPc& pc, const std::string& program, const std::string& tail) override;

  // The tick count the virtual clock shows now.
  uint32_t Ticks() const;
  const std::vector<ChildProgram>& ChildPrograms() const { return children_; }

 private:
  void DeliverDueKeys(EmulatedPc& pc);
  void PassTime(EmulatedPc& pc, uint64_t until);
  bool UsedUp() const;

  std::vector<ScriptEvent> script_;
  size_t next_ = 0;       // the first event not yet acted on
  uint64_t now_ = 0;      // sub-ticks since the start
  uint64_t due_ = 0;      // when the next key is due, or the last wait ends
  uint32_t start_ticks_;
  std::vector<ChildProgram> children_;
};

}  // namespace paginex
