// The genuine DOS program's platform: every service is the real BIOS or DOS
// call, made from 16-bit real mode with DS = ES = SS = the program segment
// prefix, which is also the document's segment.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace paginex {

class DosPlatform final : public Platform {
 public:
  DosPlatform();

  uint8_t ReadVideoMode() override;
  void SetCursorPosition(uint8_t row, uint8_t column) override;
  CursorPosition ReadCursorPosition() override;
  void ScrollUp(uint8_t lines, uint8_t fill, Window window) override;
  void ScrollDown(uint8_t lines, uint8_t fill, Window window) override;
  void WriteCharAttribute(uint8_t character, uint8_t attribute, uint16_t count) override;
  void TeletypeOutput(uint8_t character) override;
  KeyPress WaitKey() override;
  bool PeekKey(KeyPress* key) override;
  uint32_t ReadTickCount() override;
  void StoreVideoWord(uint16_t segment, uint16_t offset, uint16_t word) override;
  uint8_t ReadPort(uint16_t port) override;
  void DisableInterrupts() override;
  void EnableInterrupts() override;
  void PrintString(const char* text) override;
  DosResult CreateFile(const char* name, uint16_t attributes) override;
  DosResult OpenFile(const char* name, uint8_t access) override;
  DosResult WriteFile(uint16_t handle, const uint8_t* buffer, uint16_t count) override;
  DosResult CloseFile(uint16_t handle) override;
  // Keeps at least the viewer's code, which follows the document.
  void ResizeMemory(uint16_t paragraphs) override;
  void LoadAndExecute(uint16_t path_segment, uint16_t path_offset,
                      const ExecParameterBlock& block) override;
  [[noreturn]] void Terminate(uint8_t exit_code) override;
  [[noreturn]] void TerminateProgram() override;
  uint16_t ProgramSegment() override;
  uint8_t ReadFarByte(uint16_t segment, uint16_t offset) override;

 private:
  uint16_t program_segment_;
};

}  // namespace paginex
