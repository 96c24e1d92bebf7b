#include "viewer/viewer.h"

#include "document/viewer_messages.h"
#include "platform/keys.h"
#include "render/attribute_pair.h"

namespace paginex {
namespace {

constexpr uint8_t kExitAttribute = 0x17;
constexpr uint8_t kCharS = 'S';
constexpr uint8_t kCharSmallS = 's';

bool IsEsc(KeyPress key) { return key.scan == kScanEsc || key.character == kCharEsc; }

// Steps of passes without a key besides the follow-ups of abandoned drawings.
constexpr uint8_t kMarkRequestStep = 0x80;
constexpr uint8_t kTopRequestStep = 0x81;

// Scan codes of the command keys; position p selects CommandTable entry p + 1.
constexpr uint8_t KeyScanTable[15] = {
    kScanLeft, kScanRight, kScanHome, kScanEnd, kScanEsc, kScanPgUp, kScanPgDn, kScanDown, kScanUp,
    kScanT,  // write the text out
    kScanF,  // find
    kScanC,  // continue the search
    kScanN,  // go to a line
    kScanS,  // Ctrl+S, Alt+S: scroll down by itself ("S" itself toggles the output path)
    kScanU,  // scroll up by itself
};

enum Entry : uint8_t {
  kMark = 0, kLeft, kRight, kHome, kEnd, kEsc, kPgUp, kPgDn, kDown, kUp,
  kWrite, kFind, kContinue, kGoToLine, kScrollDownKey, kScrollUpKey,
};

}  // namespace

Viewer::Viewer(Platform& platform, const DocumentImage& document, ViewerOptions options)
    : platform_(platform),
      document_(document),
      options_(options),
      state_{},
      screen_(platform, document, state_),
      renderer_(document, state_),
      navigation_(document, state_, screen_),
      auto_scroll_(platform, state_, navigation_),
      prompts_(platform, document, state_),
      directives_(platform, document, state_, screen_, *this,
                  SearchFieldSlot{&prompts_.Editor().SearchField.capacity,
                                  prompts_.Editor().SearchField.buffer}),
      command_runner_(platform, document, screen_),
      document_export_(platform, document, screen_, prompts_.Editor()) {
  state_.TextAttribute = document.StoredTextAttribute();
  screen_.SetEscapeInterpreter(&renderer_);
  renderer_.SetDirectiveExecutor(&directives_);
}

void Viewer::StartViewer() {
  const uint8_t mode = platform_.ReadVideoMode();
  if (mode != 7) {
    screen_.SelectVideoMemory(kColourSegment, kColourStatusPort);
    if (mode != 2 && mode != 3) {
      platform_.PrintString(kWrongModeMessage);
      EndProgramAtOnce(platform_);
    }
  }
  state_.TopLine = 0;
  ApplyInitialAttribute(document_, state_);
  Finish(Ending::DisplayCycle());
  CommandLoop();
}

void Viewer::CommandLoop() {
  for (;;) Finish(ServeRequestOrCommand());
}

Ending Viewer::ServeRequestOrCommand() {
  if (state_.QuitRequest != 0) Quit();
  if (state_.PendingMark != 0) {
    GuardPass(kMarkRequestStep);
    const uint8_t mark = state_.PendingMark;
    state_.PendingMark = 0;
    state_.ScrollRequest = 0;
    return navigation_.JumpToMark(mark);
  }
  switch (state_.ScrollRequest) {
    // The scroll looks at the keyboard before every step and leaves the key
    // that stops it for the command loop: no loop without keys is made here.
    case kScrollDown:
      loop_guard_.Reset();
      return auto_scroll_.Downward();
    case kScrollUp:
      loop_guard_.Reset();
      return auto_scroll_.Upward();
    case kScrollToTop:
      GuardPass(kTopRequestStep);
      state_.ScrollRequest = 0;
      return navigation_.GoTop();
    default: break;
  }
  for (;;) {
    const Command command = ReadCommandKey();
    loop_guard_.Reset();
    // Every key but Up turns hidden output back on, also one dropped below.
    if (command.entry != kUp) state_.OutputOff = 0;
    if (state_.KeysRestricted != 0 && command.entry != kMark && command.entry != kEsc) continue;
    return RunCommand(command);
  }
}

Command Viewer::ReadCommandKey() {
  for (;;) {
    const KeyPress key = platform_.WaitKey();
    if (key.character == kCharS || key.character == kCharSmallS) {
      state_.DirectVideo ^= 1;
      continue;
    }
    for (uint8_t p = 0; p < sizeof KeyScanTable; ++p) {
      if (KeyScanTable[p] == key.scan) return {static_cast<uint8_t>(p + 1), 0};
    }
    if (key.scan >= kScanF1 && key.scan <= kScanF10) {
      // F1 to F9 give "1" to "9"; F10 gives "0".
      const uint8_t mark = key.scan == kScanF10 ? '0' : static_cast<uint8_t>(key.scan - 0x0A);
      return {kMark, mark};
    }
  }
}

Ending Viewer::RunCommand(Command command) {
  switch (command.entry) {
    case kMark: return navigation_.JumpToMark(command.mark_character);
    case kLeft: return navigation_.ShiftLeft();
    case kRight: return navigation_.ShiftRight();
    case kHome: return navigation_.GoTop();
    case kEnd: return navigation_.GoEnd();
    case kEsc: Quit();
    case kPgUp: return navigation_.PageUp();
    case kPgDn: return navigation_.PageDown();
    case kDown: return navigation_.LineDown();
    case kUp: return navigation_.LineUp();
    case kWrite: return options_.safe ? Ending::LoopOnly() : document_export_.WriteDocument();
    case kFind: return prompts_.FindText();
    case kContinue: return prompts_.ContinueFind();
    case kGoToLine: return prompts_.GoToLine();
    case kScrollDownKey: return auto_scroll_.Downward();
    case kScrollUpKey: return auto_scroll_.Upward();
    default: return Ending::LoopOnly();
  }
}

void Viewer::Finish(Ending ending) {
  for (;;) {
    switch (ending.how) {
      case HandlerEnd::kDisplayCycle: ending = DisplayCycle(); break;
      case HandlerEnd::kStatusOnly: screen_.UpdateStatus(); return;
      case HandlerEnd::kLoopOnly: return;
      case HandlerEnd::kAbandoned:
        GuardPass(static_cast<uint8_t>(ending.follow_up));
        ending = RunFollowUp(ending.follow_up);
        break;
    }
  }
}

Ending Viewer::DisplayCycle() {
  screen_.ClearTextArea();
  const DrawOutcome outcome = screen_.DrawPage();
  if (outcome.abandoned()) return Ending::After(outcome, Ending::LoopOnly());
  screen_.UpdateStatus();
  return Ending::LoopOnly();
}

Ending Viewer::RunFollowUp(FollowUp follow_up) {
  switch (follow_up) {
    case FollowUp::kLineUp: return Ending::After(navigation_.ScrollLineUp(), Ending::DisplayCycle());
    case FollowUp::kLineDown: return Ending::After(navigation_.ScrollLineDown(), Ending::DisplayCycle());
    case FollowUp::kSearch: return prompts_.SearchFrom();
    case FollowUp::kGoTop: return navigation_.GoTop();
    case FollowUp::kNone: break;
  }
  return Ending::LoopOnly();
}

void Viewer::GuardPass(uint8_t step) {
  loop_guard_.Pass(PointOf(state_, step));
  if (!loop_guard_.Looping()) return;
  // The keys cannot be served while the loop goes on: look for Esc among them.
  KeyPress key;
  while (platform_.PeekKey(&key)) {
    platform_.WaitKey();
    if (IsEsc(key)) Quit();
  }
  // Once a tick at most: the page the loop draws can be seen, and the
  // processor is left alone meanwhile.
  const uint32_t now = platform_.ReadTickCount();
  while (platform_.ReadTickCount() == now) {
  }
}

bool Viewer::CanScrollDown() { return navigation_.CanScrollDown(); }

void Viewer::QuitViewer() { Quit(); }

void Viewer::RunShellCommand(ByteCursor& cursor) {
  if (options_.safe || !options_.run_commands) return;
  const KeyPress key = command_runner_.RunShellCommand(cursor);
  // A command that comes back again and again without a command key in
  // between leaves only its continue prompt to take the reader's Esc.
  if (loop_guard_.Looping() && IsEsc(key)) Quit();
}

void Viewer::Quit() {
  platform_.ScrollDown(0, kExitAttribute, Window{kStatusRow, 0, kStatusRow, kScreenColumns - 1});
  screen_.SetCursor(kLastTextRow, 0);
  EndProgram(platform_, 0);
}

}  // namespace paginex
