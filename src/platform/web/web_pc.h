// The PC the viewer sees in a browser: the text screen lives here, in the
// module's memory, where the page's script reads it to draw; keys, the clock
// and files come from the script. There is no command interpreter, so
// nothing is ever run.
#pragma once

#include <cstdint>

#include "platform/freestanding/text_screen_platform.h"
#include "platform/platform.h"

namespace paginex {

// The video services are the TextScreen's.
class WebPc final : public TextScreenPlatform {
 public:
  explicit WebPc(uint8_t mode) : TextScreenPlatform(mode) {}

  KeyPress WaitKey() override;
  bool PeekKey(KeyPress* key) override;
  uint32_t ReadTickCount() override;
  void DisableInterrupts() override;
  void EnableInterrupts() override;
  void PrintString(const char* text) override;
  DosResult CreateFile(const char* name, uint16_t attributes) override;
  DosResult OpenFile(const char* name, uint8_t access) override;
  DosResult WriteFile(uint16_t handle, const uint8_t* buffer, uint16_t count) override;
  DosResult CloseFile(uint16_t handle) override;
  void ResizeMemory(uint16_t paragraphs) override;
  void LoadAndExecute(uint16_t path_segment, uint16_t path_offset,
                      const ExecParameterBlock& block) override;
  [[noreturn]] void Terminate(uint8_t exit_code) override;
  [[noreturn]] void TerminateProgram() override;
  uint16_t ProgramSegment() override;
  uint8_t ReadFarByte(uint16_t segment, uint16_t offset) override;

};

}  // namespace paginex
