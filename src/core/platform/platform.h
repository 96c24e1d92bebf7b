// The BIOS and DOS services the viewer stands on, one function per service.
//
// The viewer core reaches the outside world only through this interface. The
// emulated PC implements it for the host frontends; the genuine DOS build
// implements it with the real interrupts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace paginex {

// A key as the BIOS keyboard buffer holds it.
struct KeyPress {
  uint8_t character;
  uint8_t scan;
};

struct CursorPosition {
  uint8_t row;
  uint8_t column;
};

// A window of the text screen, corners included.
struct Window {
  uint8_t top;
  uint8_t left;
  uint8_t bottom;
  uint8_t right;
};

// What a DOS file service answers: the carry flag clear and AX holding its
// result (a handle, a count of bytes written), or the carry flag set and AX
// holding a DOS error code.
struct DosResult {
  bool ok;
  uint16_t value;
};

// DOS error codes (AX with the carry flag set).
inline constexpr uint16_t kDosFileNotFound = 0x02;
inline constexpr uint16_t kDosPathNotFound = 0x03;
inline constexpr uint16_t kDosTooManyOpenFiles = 0x04;
inline constexpr uint16_t kDosAccessDenied = 0x05;
inline constexpr uint16_t kDosInvalidHandle = 0x06;
inline constexpr uint16_t kDosInvalidDrive = 0x0F;
inline constexpr uint16_t kDosWriteProtected = 0x13;
inline constexpr uint16_t kDosDriveNotReady = 0x15;
inline constexpr uint16_t kDosWriteFault = 0x1D;
inline constexpr uint16_t kDosGeneralFailure = 0x1F;
inline constexpr uint16_t kDosSharingViolation = 0x20;

// The parameter block of the load-and-execute service. The command tail is
// a buffer of the viewer's own (a near address in the program's segment on
// DOS); the two file control blocks are offsets into the program segment
// prefix, and `segment` is the program's segment for all three.
struct ExecParameterBlock {
  uint16_t environment_segment;  // 0: the child gets a copy of ours
  const uint8_t* command_tail;   // count byte, text, CR
  uint16_t fcb1_offset;
  uint16_t fcb2_offset;
  uint16_t segment;
};

// Fixed values of the PC's text hardware.
inline constexpr uint16_t kColourSegment = 0xB800;
inline constexpr uint16_t kMonoSegment = 0xB000;
inline constexpr uint16_t kColourStatusPort = 0x3DA;
inline constexpr uint16_t kMonoStatusPort = 0x3BA;
inline constexpr uint8_t kRetraceBit = 0x01;
inline constexpr uint16_t kEnvironmentSegmentSlot = 0x2C;  // in the PSP

// The control characters the teletype service acts on; it shows every other
// byte as a glyph.
inline constexpr uint8_t kTeletypeBell = 0x07;
inline constexpr uint8_t kTeletypeBackspace = 0x08;
inline constexpr uint8_t kTeletypeLineFeed = 0x0A;
inline constexpr uint8_t kTeletypeCarriageReturn = 0x0D;

// The time-of-day tick count (about 18.2 ticks a second, from midnight) goes
// back to 0 when it reaches a day's worth.
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

class Platform {
 public:
  // --- BIOS video services, display page 0 ---
  virtual uint8_t ReadVideoMode() = 0;                                 // INT 10h, function 0Fh
  virtual void SetCursorPosition(uint8_t row, uint8_t column) = 0;     // INT 10h, function 02h
  virtual CursorPosition ReadCursorPosition() = 0;                     // INT 10h, function 03h
  virtual void ScrollUp(uint8_t lines, uint8_t fill, Window window) = 0;    // INT 10h, function 06h
  virtual void ScrollDown(uint8_t lines, uint8_t fill, Window window) = 0;  // INT 10h, function 07h
  virtual void WriteCharAttribute(uint8_t character, uint8_t attribute,
                                  uint16_t count) = 0;                 // INT 10h, function 09h
  virtual void TeletypeOutput(uint8_t character) = 0;                  // INT 10h, function 0Eh

  // --- BIOS keyboard services ---
  virtual KeyPress WaitKey() = 0;             // INT 16h, function 00h
  virtual bool PeekKey(KeyPress* key) = 0;    // INT 16h, function 01h (ZF clear: a key waits)

  // --- BIOS time of day ---
  virtual uint32_t ReadTickCount() = 0;       // INT 1Ah, function 00h

  // --- Text video memory and the CRT controller ---
  virtual void StoreVideoWord(uint16_t segment, uint16_t offset, uint16_t word) = 0;  // mov es:[di], ax
  virtual uint8_t ReadPort(uint16_t port) = 0;   // in al, dx
  virtual void DisableInterrupts() = 0;          // cli
  virtual void EnableInterrupts() = 0;           // sti

  // --- DOS services ---
  virtual void PrintString(const char* text) = 0;                    // INT 21h, function 09h ("$" ends it)
  virtual DosResult CreateFile(const char* name, uint16_t attributes) = 0;  // INT 21h, function 3Ch
  virtual DosResult OpenFile(const char* name, uint8_t access) = 0;  // INT 21h, function 3Dh
  // A full disk is no error: fewer bytes than asked are written.
  virtual DosResult WriteFile(uint16_t handle, const uint8_t* buffer,
                              uint16_t count) = 0;                   // INT 21h, function 40h
  virtual DosResult CloseFile(uint16_t handle) = 0;                  // INT 21h, function 3Eh
  virtual void ResizeMemory(uint16_t paragraphs) = 0;                // INT 21h, function 4Ah
  // The program's path is the NUL-terminated text at path_segment:path_offset.
  virtual void LoadAndExecute(uint16_t path_segment, uint16_t path_offset,
                              const ExecParameterBlock& block) = 0;  // INT 21h, function 4Bh, mode 0
  [[noreturn]] virtual void Terminate(uint8_t exit_code) = 0;        // INT 21h, function 4Ch
  [[noreturn]] virtual void TerminateProgram() = 0;                  // INT 20h

  // --- The program segment prefix and the environment block ---
  virtual uint16_t ProgramSegment() = 0;                              // CS at start-up: the PSP
  virtual uint8_t ReadFarByte(uint16_t segment, uint16_t offset) = 0;  // mov al, es:[bx]

 protected:
  ~Platform() = default;
};

// The terminate services do not return. A call through the interface does
// not tell the compiler so; these say it where the core ends the program.
[[noreturn]] inline void EndProgram(Platform& platform, uint8_t exit_code) {
  platform.Terminate(exit_code);
  __builtin_unreachable();
}
[[noreturn]] inline void EndProgramAtOnce(Platform& platform) {
  platform.TerminateProgram();
  __builtin_unreachable();
}

}  // namespace paginex
