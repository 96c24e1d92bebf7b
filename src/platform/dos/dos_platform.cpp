#include "platform/dos/dos_platform.h"

#include "platform/dos/dos_program.h"

namespace paginex {
namespace {

constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kZeroFlag = 0x0040;

// The registers an interrupt service takes and gives back, with the flags it
// returns.
struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t flags = 0;

  bool Carry() const { return (flags & kCarryFlag) != 0; }
  bool Zero() const { return (flags & kZeroFlag) != 0; }
};

constexpr uint16_t Pair(uint8_t high, uint8_t low) {
  return static_cast<uint16_t>(high << 8 | low);
}
constexpr uint8_t High(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
constexpr uint8_t Low(uint16_t word) { return static_cast<uint8_t>(word); }

// Some BIOSes change BP (and SI or DI) in their video services, so BP is
// kept around every call and the others are given up.
template <uint8_t kVector>
Registers Interrupt(Registers registers) {
  asm volatile(
      "pushl %%ebp\n\t"
      "int %[vector]\n\t"
      "popl %%ebp\n\t"
      "cld\n\t"
      "pushfw\n\t"
      "popw %w[flags]"
      : "+a"(registers.ax), "+b"(registers.bx), "+c"(registers.cx), "+d"(registers.dx),
        [flags] "=S"(registers.flags)
      : [vector] "i"(kVector)
      : "edi", "cc", "memory");
  return registers;
}

Registers Video(Registers registers) { return Interrupt<0x10>(registers); }
Registers Keyboard(Registers registers) { return Interrupt<0x16>(registers); }
Registers Dos(Registers registers) { return Interrupt<0x21>(registers); }

uint16_t Near(const void* pointer) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

uint16_t Corner(uint8_t row, uint8_t column) { return Pair(row, column); }

Registers Scroll(uint8_t function, uint8_t lines, uint8_t fill, Window window) {
  return Video({Pair(function, lines), Pair(fill, 0), Corner(window.top, window.left),
                Corner(window.bottom, window.right)});
}

DosResult Result(Registers result) { return {!result.Carry(), result.ax}; }

// The parameter block of load and execute as DOS reads it: far addresses
// are offset, then segment.
struct [[gnu::packed]] DosExecBlock {
  uint16_t environment_segment;
  uint16_t tail_offset;
  uint16_t tail_segment;
  uint16_t fcb1_offset;
  uint16_t fcb1_segment;
  uint16_t fcb2_offset;
  uint16_t fcb2_segment;
};

}  // namespace

DosPlatform::DosPlatform() {
  uint16_t segment;
  asm("movw %%ds, %w0" : "=r"(segment));
  program_segment_ = segment;
}

// --- BIOS video services ---

uint8_t DosPlatform::ReadVideoMode() { return Low(Video({Pair(0x0F, 0)}).ax); }

void DosPlatform::SetCursorPosition(uint8_t row, uint8_t column) {
  Video({Pair(0x02, 0), 0, 0, Pair(row, column)});
}

CursorPosition DosPlatform::ReadCursorPosition() {
  const Registers result = Video({Pair(0x03, 0)});
  return {High(result.dx), Low(result.dx)};
}

void DosPlatform::ScrollUp(uint8_t lines, uint8_t fill, Window window) {
  Scroll(0x06, lines, fill, window);
}

void DosPlatform::ScrollDown(uint8_t lines, uint8_t fill, Window window) {
  Scroll(0x07, lines, fill, window);
}

void DosPlatform::WriteCharAttribute(uint8_t character, uint8_t attribute, uint16_t count) {
  Video({Pair(0x09, character), attribute, count});
}

void DosPlatform::TeletypeOutput(uint8_t character) { Video({Pair(0x0E, character)}); }

// --- BIOS keyboard services ---

KeyPress DosPlatform::WaitKey() {
  const Registers result = Keyboard({Pair(0x00, 0)});
  return {Low(result.ax), High(result.ax)};
}

bool DosPlatform::PeekKey(KeyPress* key) {
  const Registers result = Keyboard({Pair(0x01, 0)});
  if (result.Zero()) return false;
  *key = {Low(result.ax), High(result.ax)};
  return true;
}

// --- BIOS time of day ---

uint32_t DosPlatform::ReadTickCount() {
  const Registers result = Interrupt<0x1A>({Pair(0x00, 0)});
  return uint32_t{result.cx} << 16 | result.dx;
}

// --- Text video memory and the CRT controller ---

// GS is the one segment register the compiler never uses, so other segments
// are reached through it.
void DosPlatform::StoreVideoWord(uint16_t segment, uint16_t offset, uint16_t word) {
  asm volatile("movw %w0, %%gs\n\tmovw %w2, %%gs:(%1)"
               :
               : "r"(segment), "r"(uint32_t{offset}), "r"(word)
               : "memory");
}

uint8_t DosPlatform::ReadPort(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void DosPlatform::DisableInterrupts() { asm volatile("cli" ::: "memory"); }

void DosPlatform::EnableInterrupts() { asm volatile("sti" ::: "memory"); }

// --- DOS services ---

void DosPlatform::PrintString(const char* text) { Dos({Pair(0x09, 0), 0, 0, Near(text)}); }

DosResult DosPlatform::CreateFile(const char* name, uint16_t attributes) {
  return Result(Dos({Pair(0x3C, 0), 0, attributes, Near(name)}));
}

DosResult DosPlatform::OpenFile(const char* name, uint8_t access) {
  return Result(Dos({Pair(0x3D, access), 0, 0, Near(name)}));
}

DosResult DosPlatform::WriteFile(uint16_t handle, const uint8_t* buffer, uint16_t count) {
  return Result(Dos({Pair(0x40, 0), handle, count, Near(buffer)}));
}

DosResult DosPlatform::CloseFile(uint16_t handle) { return Result(Dos({Pair(0x3E, 0), handle})); }

// ES already holds the program's own segment, whose block is resized.
void DosPlatform::ResizeMemory(uint16_t paragraphs) {
  const uint16_t viewer_end = ViewerEndParagraph();
  Dos({Pair(0x4A, 0), paragraphs > viewer_end ? paragraphs : viewer_end});
}

// Load and execute keeps nothing but CS:IP, so the stack is saved where CS
// reaches it, and DS and ES are set back to the program's segment from the
// stack afterwards.
void DosPlatform::LoadAndExecute(uint16_t path_segment, uint16_t path_offset,
                                 const ExecParameterBlock& block) {
  DosExecBlock dos_block{block.environment_segment,
                         Near(block.command_tail), block.segment,
                         block.fcb1_offset,        block.segment,
                         block.fcb2_offset,        block.segment};
  uint32_t function = 0x4B00;
  uint32_t block_offset = Near(&dos_block);
  uint32_t segment = path_segment;
  uint32_t offset = path_offset;
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%ds\n\t"
      "movl %%esp, %%cs:saved_stack_pointer\n\t"
      "movw %%ss, %%cs:saved_stack_segment\n\t"
      "movw %w2, %%ds\n\t"
      "int $0x21\n\t"
      "movw %%cs:saved_stack_segment, %%ss\n\t"
      "movl %%cs:saved_stack_pointer, %%esp\n\t"
      "popw %%ds\n\t"
      "pushw %%ds\n\t"
      "popw %%es\n\t"
      "popl %%ebp\n\t"
      "cld"
      : "+a"(function), "+b"(block_offset), "+c"(segment), "+d"(offset)
      :
      : "esi", "edi", "cc", "memory");
}

void DosPlatform::Terminate(uint8_t exit_code) {
  Dos({Pair(0x4C, exit_code)});
  __builtin_unreachable();
}

// INT 20h ends the program whose PSP is in CS: it is the first instruction
// of the PSP itself.
void DosPlatform::TerminateProgram() {
  asm volatile("pushw %w0\n\tpushw $0\n\tlretw" : : "r"(program_segment_));
  __builtin_unreachable();
}

// --- The program segment prefix and the environment block ---

uint16_t DosPlatform::ProgramSegment() { return program_segment_; }

uint8_t DosPlatform::ReadFarByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%gs\n\tmovb %%gs:(%2), %0"
               : "=r"(value)
               : "r"(segment), "r"(uint32_t{offset})
               : "memory");
  return value;
}

}  // namespace paginex
