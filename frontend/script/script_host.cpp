#include "frontend/script/script_host.h"

#include <string_view>
#include <utility>

#include "host/process/host_process.h"

namespace paginex {
namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kTabWidth = 8;

// As the DOS console writes a program's output: LF as CR LF (host programs
// end their lines with a bare LF), a tab as blanks up to the next multiple
// of eight columns, every other byte through the BIOS teletype.
void WriteConsoleOutput(EmulatedPc& pc, std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte == kTeletypeLineFeed) {
      pc.TeletypeOutput(kTeletypeCarriageReturn);
      pc.TeletypeOutput(kTeletypeLineFeed);
    } else if (byte == kTab) {
      do {
        pc.TeletypeOutput(' ');
      } while (pc.Cursor().column % kTabWidth != 0);
    } else {
      pc.TeletypeOutput(byte);
    }
  }
}

}  // namespace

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

void ScriptHost::RunProgram(EmulatedPc& pc, const std::string& program, const std::string& tail) {
  children_.push_back({program, tail});
  RunHostCommandCaptured(program, tail, kChildTimeLimit,
                         [&pc](std::string_view output) { WriteConsoleOutput(pc, output); });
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
