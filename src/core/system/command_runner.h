// Runs a command from the document through the command interpreter that the
// environment's COMSPEC names, on a screen blanked in white on blue, and
// waits for a key when it has ended.
#pragma once

#include <cstdint>

#include "document/document_image.h"
#include "platform/platform.h"
#include "screen/screen.h"

namespace paginex {

// A DOS command tail holds 127 bytes behind its count byte, the CR included:
// "/C ", at most this many command bytes, and the CR.
inline constexpr uint8_t kLongestCommand = 123;

class CommandRunner {
 public:
  CommandRunner(Platform& platform, const DocumentImage& document, Screen& screen)
      : platform_(platform), document_(document), screen_(screen) {}
  CommandRunner(const CommandRunner&) = delete;
  CommandRunner& operator=(const CommandRunner&) = delete;

  // `cursor` stands just after the "X" of "~/X". Reads "{", the command up
  // to "}" or CR, runs it, shows ContinueMessage and waits for a key.
  // Without the "{" nothing is run or shown. Changes no view state.
  // Answers the key that ended the wait ({0, 0} when nothing ran).
  KeyPress RunShellCommand(ByteCursor& cursor);

  // The memory kept while a command runs, in paragraphs: the segment from
  // its program segment prefix to the end of LineStarts.
  uint16_t KeptParagraphs() const;

  // Count byte, "/C ", the command, CR.
  uint8_t CommandTail[1 + 3 + kLongestCommand + 1] = {};

 private:
  void BuildCommandTail(ByteCursor& cursor);
  void BlankScreen();
  // The offset of the interpreter's path in the environment block, or 0
  // when no COMSPEC stands in the block's first 255 bytes (a path found
  // has at least "COMSPEC=" in front of it).
  uint16_t FindComspec(uint16_t environment) const;
  uint16_t EnvironmentSegment() const;

  Platform& platform_;
  const DocumentImage& document_;
  Screen& screen_;
  // The genuine DOS program also keeps SavedStack here: load and execute
  // may leave the stack and segment registers changed, so they are saved
  // before the call and set back after it. A host platform returns from
  // LoadAndExecute like any other function and needs neither.
  ExecParameterBlock exec_parameters_{};
};

}  // namespace paginex
