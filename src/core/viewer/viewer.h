// The viewer: start-up, the display cycle, the command loop and its key
// map. One Viewer object holds all of the viewer's state, so a host can run
// several viewers side by side.
#pragma once

#include <cstdint>

#include "document/document_image.h"
#include "platform/platform.h"
#include "prompt/prompts.h"
#include "render/directives.h"
#include "render/renderer.h"
#include "screen/ending.h"
#include "screen/screen.h"
#include "screen/view_state.h"
#include "system/command_runner.h"
#include "system/document_export.h"
#include "viewer/auto_scroll.h"
#include "viewer/loop_guard.h"
#include "viewer/navigation.h"

namespace paginex {

// A CommandTable entry as ReadCommandKey returns it.
struct Command {
  uint8_t entry;           // 0 to 15
  uint8_t mark_character;  // for entry 0: "1" to "9", or "0" for F10
};

struct ViewerOptions {
  // For documents from untrusted sources: "~/X" runs no command and T
  // writes no file.
  bool safe = false;
  // Off where there is no command interpreter (a web page): "~/X" then runs
  // nothing, as in safe mode, while T still writes.
  bool run_commands = true;
};

class Viewer final : private DirectiveHost {
 public:
  Viewer(Platform& platform, const DocumentImage& document, ViewerOptions options = {});
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  // Runs the viewer; it ends only through the platform's terminate service.
  [[noreturn]] void StartViewer();

  const ViewState& State() const { return state_; }

 private:
  friend class ViewerTestAccess;

  [[noreturn]] void CommandLoop();
  Ending ServeRequestOrCommand();
  Command ReadCommandKey();
  Ending RunCommand(Command command);
  // Runs a handler's ending through to the command loop: display cycles,
  // status updates and the follow-ups of abandoned drawings.
  void Finish(Ending ending);
  Ending DisplayCycle();
  Ending RunFollowUp(FollowUp follow_up);
  [[noreturn]] void Quit();
  // A pass made without reading a command key; once such passes go round in
  // a circle, Esc typed meanwhile ends the viewer.
  void GuardPass(uint8_t step);

  // DirectiveHost
  bool CanScrollDown() override;
  void QuitViewer() override;
  void RunShellCommand(ByteCursor& cursor) override;

  Platform& platform_;
  const DocumentImage& document_;
  const ViewerOptions options_;
  ViewState state_;
  Screen screen_;
  Renderer renderer_;
  Navigation navigation_;
  AutoScroll auto_scroll_;
  Prompts prompts_;
  Directives directives_;
  CommandRunner command_runner_;
  DocumentExport document_export_;
  LoopGuard loop_guard_;
};

}  // namespace paginex
