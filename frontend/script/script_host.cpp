#include "frontend/script/script_host.h"

#include <utility>

namespace paginex {

ScriptHost::ScriptHost(std::vector<ScriptEvent> script, uint32_t start_ticks)
    : script_(std::move(script)), start_ticks_(start_ticks % kTicksPerDay) {}

void ScriptHost::KeyboardIdle(EmulatedPc& pc, bool blocking) {
  DeliverDueKeys(pc);  // at the start, keys due at once are not typed yet
  if (pc.PendingKeys() > 0) return;
  if (UsedUp()) throw ScriptUsedUp{};
  // Nothing waits and something is still to come, at due_ (> now_).
  PassTime(pc, blocking ? due_ : now_ + 1);
}

void ScriptHost::ClockRead(EmulatedPc& pc) { PassTime(pc, now_ + 1); }

void ScriptHost::RunProgram(EmulatedPc&, const std::string& program, const std::string& tail) {
  children_.push_back({program, tail});
}

uint32_t ScriptHost::Ticks() const {
  return static_cast<uint32_t>((start_ticks_ + now_ / kSubTicksPerTick) % kTicksPerDay);
}

// Types every key whose time has come; a wait moves the next key's time on
// from the moment the key before it arrived. Time moves only through
// PassTime, by one sub-tick or straight to the next moment due, so every key
// arrives exactly at its moment and that moment is the base for the next.
void ScriptHost::DeliverDueKeys(EmulatedPc& pc) {
  for (; next_ < script_.size(); ++next_) {
    const ScriptEvent& event = script_[next_];
    if (event.kind == ScriptEvent::Kind::kWait) {
      due_ += uint64_t{event.ticks} * kSubTicksPerTick;
      continue;
    }
    if (now_ < due_) return;
    pc.TypeKey(event.Press());
  }
}

void ScriptHost::PassTime(EmulatedPc& pc, uint64_t until) {
  now_ = until;
  pc.SetTickCount(Ticks());
  DeliverDueKeys(pc);
}

bool ScriptHost::UsedUp() const { return next_ == script_.size() && now_ >= due_; }

}  // namespace paginex
