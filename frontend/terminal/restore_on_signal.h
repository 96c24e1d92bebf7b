// Puts the terminal back as the shell had it when a signal ends the process:
// every signal whose default action is to end it, whether sent from outside
// (interrupt, hang-up, termination, an alarm, a user signal), raised by a
// limit (processor time, file size) or by a crash. The handler does only
// what is safe in a signal handler: it ends a command from the document that
// is running, with all it started; it writes bytes prepared beforehand (from
// terminfo: attributes off, cursor shown, keypad back in its normal mode,
// cursor to the bottom line, ...) and sets the saved terminal modes. Then the
// signal takes the course it would have taken without the handler. A stop
// from outside (SIGTSTP) gives the terminal back the same way before the
// process stops; its owner takes the terminal again when it continues.
#pragma once

#include <termios.h>

#include <string_view>

namespace paginex {

// Only one exists at a time. Signals that were ignored when it was made (a
// hang-up under nohup) stay ignored.
class RestoreOnSignal {
 public:
  RestoreOnSignal(int terminal, const termios& shell_modes);
  // Puts the earlier handlers back.
  ~RestoreOnSignal();
  RestoreOnSignal(const RestoreOnSignal&) = delete;
  RestoreOnSignal& operator=(const RestoreOnSignal&) = delete;

  // The bytes the handler writes before it sets the modes; at most
  // kMaxOutput of them are kept.
  void SetOutput(std::string_view bytes);

  static constexpr std::size_t kMaxOutput = 256;
};

}  // namespace paginex
