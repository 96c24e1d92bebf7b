#include "platform/pc/emulated_pc.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>

#include "platform/pc/host_printer.h"

namespace paginex {
namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kBlankAttribute = 0x07;
constexpr uint8_t kMonoMode = 7;
constexpr uint32_t kVideoBytes = EmulatedPc::kRows * EmulatedPc::kColumns * 2;
constexpr Window kWholeScreen{0, 0, EmulatedPc::kRows - 1, EmulatedPc::kColumns - 1};

constexpr uint16_t kFirstFileHandle = 5;  // 0 to 4 are the standard devices
constexpr size_t kEnvironmentLimit = 32 * 1024;
// A command tail holds 127 bytes behind its count byte, the closing CR included.
constexpr size_t kLongestTailText = 126;

uint16_t MakeCell(uint8_t character, uint8_t attribute) {
  return static_cast<uint16_t>(attribute << 8 | character);
}

// To the processor video memory is bytes: an odd offset writes half of a cell.
void StoreVideoByte(std::array<uint16_t, kVideoBytes / 2>& memory, uint32_t offset, uint8_t value) {
  if (offset >= kVideoBytes) return;
  uint16_t& cell = memory[offset / 2];
  cell = offset % 2 == 0 ? static_cast<uint16_t>((cell & 0xFF00) | value)
                         : static_cast<uint16_t>((cell & 0x00FF) | value << 8);
}

}  // namespace

EmulatedPc::EmulatedPc(PcHost& host, uint8_t mode, uint32_t ticks,
                       const std::vector<std::string>& environment)
    : host_(host), mode_(mode), ticks_(ticks) {
  colour_memory_.fill(MakeCell(kBlank, kBlankAttribute));
  mono_memory_.fill(MakeCell(kBlank, kBlankAttribute));
  program_segment_prefix_[kEnvironmentSegmentSlot] = kEnvironmentSegment & 0xFF;
  program_segment_prefix_[kEnvironmentSegmentSlot + 1] = kEnvironmentSegment >> 8;
  BuildEnvironmentBlock(environment);
}

EmulatedPc::~EmulatedPc() {
  while (!open_files_.empty()) CloseFile(open_files_.begin()->first);
}

// --- BIOS video services ---

uint8_t EmulatedPc::ReadVideoMode() { return mode_; }

void EmulatedPc::SetCursorPosition(uint8_t row, uint8_t column) { MoveCursor(row, column); }

CursorPosition EmulatedPc::ReadCursorPosition() { return cursor_; }

void EmulatedPc::ScrollUp(uint8_t lines, uint8_t fill, Window window) {
  ScrollWindow(lines, fill, window, ScrollDirection::kUp);
}

void EmulatedPc::ScrollDown(uint8_t lines, uint8_t fill, Window window) {
  ScrollWindow(lines, fill, window, ScrollDirection::kDown);
}

void EmulatedPc::WriteCharAttribute(uint8_t character, uint8_t attribute, uint16_t count) {
  VideoMemory& memory = ShownMemory();
  const size_t start = CursorIndex();
  const size_t end = std::min(start + count, memory.size());
  for (size_t i = start; i < end; ++i) memory[i] = MakeCell(character, attribute);
  if (start < end) screen_changed_ = true;
}

void EmulatedPc::TeletypeOutput(uint8_t character) {
  switch (character) {
    case kTeletypeBell:
      ++bell_count_;
      return;
    case kTeletypeBackspace:
      if (cursor_.column > 0) MoveCursor(cursor_.row, cursor_.column - 1);
      return;
    case kTeletypeCarriageReturn:
      MoveCursor(cursor_.row, 0);
      return;
    case kTeletypeLineFeed:
      LineFeed();
      return;
    default:
      break;
  }
  VideoMemory& memory = ShownMemory();
  const size_t index = CursorIndex();
  if (index < memory.size()) {
    memory[index] = MakeCell(character, static_cast<uint8_t>(memory[index] >> 8));
    screen_changed_ = true;
  }
  if (cursor_.column + 1 < kColumns) {
    MoveCursor(cursor_.row, cursor_.column + 1);
  } else {
    MoveCursor(cursor_.row, 0);
    LineFeed();
  }
}

// --- BIOS keyboard services ---

KeyPress EmulatedPc::WaitKey() {
  while (keyboard_buffer_.empty()) host_.KeyboardIdle(*this, true);
  const KeyPress key = keyboard_buffer_.front();
  keyboard_buffer_.pop_front();
  RefillKeyboardBuffer();
  return key;
}

bool EmulatedPc::PeekKey(KeyPress* key) {
  if (keyboard_buffer_.empty()) host_.KeyboardIdle(*this, false);
  if (keyboard_buffer_.empty()) return false;
  if (key != nullptr) *key = keyboard_buffer_.front();
  return true;
}

// --- BIOS time of day ---

uint32_t EmulatedPc::ReadTickCount() {
  host_.ClockRead(*this);
  return ticks_;
}

// --- Text video memory and the CRT controller ---

void EmulatedPc::StoreVideoWord(uint16_t segment, uint16_t offset, uint16_t word) {
  VideoMemory* memory = MemoryOfSegment(segment);
  if (memory == nullptr || offset >= kVideoBytes) return;
  StoreVideoByte(*memory, offset, static_cast<uint8_t>(word & 0xFF));
  StoreVideoByte(*memory, offset + 1u, static_cast<uint8_t>(word >> 8));
  screen_changed_ = true;
}

uint8_t EmulatedPc::ReadPort(uint16_t port) {
  if (port != kColourStatusPort && port != kMonoStatusPort) return 0xFF;
  // There is no beam to follow: the retrace bit flips at every read, so a
  // wait for either edge of a retrace ends at the next read.
  in_retrace_ = !in_retrace_;
  return in_retrace_ ? kRetraceBit : 0;
}

void EmulatedPc::DisableInterrupts() { interrupts_enabled_ = false; }

void EmulatedPc::EnableInterrupts() { interrupts_enabled_ = true; }

// --- DOS services ---

void EmulatedPc::PrintString(const char* text) {
  // A NUL ends the text as well: it is host memory, and nothing may be read
  // past its end when the "$" is missing.
  for (const char* p = text; *p != '$' && *p != '\0'; ++p) {
    TeletypeOutput(static_cast<uint8_t>(*p));
    host_.ConsoleOutput(*this, static_cast<uint8_t>(*p));
  }
}

namespace {

// DOS ignores the blanks that end a file name (names are padded with blanks
// to their eight and three characters); a host file keeps them, so they go.
// A printer port reached without a spooler is a file of the port's name.
std::string HostFileName(const char* name) {
  if (IsPrinterName(name)) return PrinterPortName(name);
  std::string host = name;
  host.erase(host.find_last_not_of(' ') + 1);
  return host;
}

}  // namespace

DosResult EmulatedPc::CreateFile(const char* name, uint16_t /*attributes*/) {
  if (const std::optional<DosResult> printer = OpenPrinter(name)) return *printer;
  // The DOS attributes (read-only, hidden, system) have no use here: the
  // viewer creates plain files.
  uint16_t error = 0;
  std::optional<HostFile> file = HostFile::Create(HostFileName(name), error);
  if (!file) return {false, error};
  return AddFileHandle(std::move(*file));
}

DosResult EmulatedPc::OpenFile(const char* name, uint8_t access) {
  // Bits 0 to 2 choose the access; the sharing bits above them mean nothing
  // to a single program.
  constexpr int kAccessFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
  constexpr uint16_t kInvalidAccess = 0x0C;
  const uint8_t mode = access & 0x07;
  if (mode >= std::size(kAccessFlags)) return {false, kInvalidAccess};
  if (const std::optional<DosResult> printer = OpenPrinter(name)) return *printer;
  uint16_t error = 0;
  std::optional<HostFile> file = HostFile::Open(HostFileName(name), kAccessFlags[mode], error);
  if (!file) return {false, error};
  return AddFileHandle(std::move(*file));
}

DosResult EmulatedPc::WriteFile(uint16_t handle, const uint8_t* buffer, uint16_t count) {
  const auto file = open_files_.find(handle);
  if (file == open_files_.end()) return {false, kDosInvalidHandle};
  return file->second.file.Write(buffer, count);
}

DosResult EmulatedPc::CloseFile(uint16_t handle) {
  const auto file = open_files_.find(handle);
  if (file == open_files_.end()) return {false, kDosInvalidHandle};
  // A print job that the spooler does not take is a printer that failed.
  const bool printed = file->second.spooler.empty() ||
                       SendToSpooler(file->second.spooler, file->second.file.Descriptor());
  const DosResult closed = file->second.file.Close();
  open_files_.erase(file);
  if (!printed) return {false, kDosWriteFault};
  return closed;
}

void EmulatedPc::ResizeMemory(uint16_t paragraphs) { resized_paragraphs_ = paragraphs; }

void EmulatedPc::LoadAndExecute(uint16_t path_segment, uint16_t path_offset,
                                const ExecParameterBlock& block) {
  std::string tail;
  if (block.command_tail != nullptr) {
    const size_t count = std::min<size_t>(block.command_tail[0], kLongestTailText);
    tail.assign(reinterpret_cast<const char*>(block.command_tail + 1), count);
  }
  host_.RunProgram(*this, ReadFarString(path_segment, path_offset), tail);
}

void EmulatedPc::Terminate(uint8_t exit_code) { throw ProgramTerminated{exit_code}; }

void EmulatedPc::TerminateProgram() { Terminate(0); }

// --- The program segment prefix and the environment block ---

uint16_t EmulatedPc::ProgramSegment() { return kProgramSegment; }

uint8_t EmulatedPc::ReadFarByte(uint16_t segment, uint16_t offset) {
  if (segment == kProgramSegment && offset < program_segment_prefix_.size()) {
    return program_segment_prefix_[offset];
  }
  if (segment == kEnvironmentSegment && offset < environment_block_.size()) {
    return environment_block_[offset];
  }
  return 0;
}

// --- For frontends and tests ---

void EmulatedPc::TypeKey(KeyPress key) {
  typed_ahead_.push_back(key);
  RefillKeyboardBuffer();
}

size_t EmulatedPc::PendingKeys() const { return keyboard_buffer_.size() + typed_ahead_.size(); }

void EmulatedPc::SetTickCount(uint32_t ticks) { ticks_ = ticks; }

uint32_t EmulatedPc::TickCount() const { return ticks_; }

void EmulatedPc::SetVideoMode(uint8_t mode) {
  mode_ = mode;
  screen_changed_ = true;
}

uint16_t EmulatedPc::Cell(int row, int column) const {
  return ShownMemory().at(static_cast<size_t>(row * kColumns + column));
}

uint8_t EmulatedPc::CharacterAt(int row, int column) const {
  return static_cast<uint8_t>(Cell(row, column) & 0xFF);
}

uint8_t EmulatedPc::AttributeAt(int row, int column) const {
  return static_cast<uint8_t>(Cell(row, column) >> 8);
}

CursorPosition EmulatedPc::Cursor() const { return cursor_; }

bool EmulatedPc::ScreenChanged() const { return screen_changed_; }

void EmulatedPc::ClearScreenChanged() { screen_changed_ = false; }

uint16_t EmulatedPc::ResizedParagraphs() const { return resized_paragraphs_; }

bool EmulatedPc::InterruptsEnabled() const { return interrupts_enabled_; }

uint32_t EmulatedPc::BellCount() const { return bell_count_; }

// --- Implementation ---

// Mode 7 is the monochrome adapter's; every other mode keeps to the colour
// adapter's memory, which is enough to show text in the modes the viewer
// refuses.
EmulatedPc::VideoMemory& EmulatedPc::ShownMemory() {
  return mode_ == kMonoMode ? mono_memory_ : colour_memory_;
}

const EmulatedPc::VideoMemory& EmulatedPc::ShownMemory() const {
  return mode_ == kMonoMode ? mono_memory_ : colour_memory_;
}

EmulatedPc::VideoMemory* EmulatedPc::MemoryOfSegment(uint16_t segment) {
  if (segment == kColourSegment) return &colour_memory_;
  if (segment == kMonoSegment) return &mono_memory_;
  return nullptr;
}

// The cell under the cursor; past the last cell when the cursor is off the
// screen (the BIOS keeps whatever position it is given).
size_t EmulatedPc::CursorIndex() const {
  return static_cast<size_t>(cursor_.row) * kColumns + cursor_.column;
}

void EmulatedPc::MoveCursor(int row, int column) {
  cursor_ = {static_cast<uint8_t>(row), static_cast<uint8_t>(column)};
  screen_changed_ = true;
}

// On the last row the whole screen scrolls up; like the BIOS, the new row
// takes the attribute of the cell under the cursor.
void EmulatedPc::LineFeed() {
  if (cursor_.row + 1 < kRows) {
    MoveCursor(cursor_.row + 1, cursor_.column);
    return;
  }
  MoveCursor(kRows - 1, cursor_.column);
  const size_t index = CursorIndex();
  const VideoMemory& memory = ShownMemory();
  const uint8_t fill =
      index < memory.size() ? static_cast<uint8_t>(memory[index] >> 8) : kBlankAttribute;
  ScrollWindow(1, fill, kWholeScreen, ScrollDirection::kUp);
}

// Moves the window's rows by `lines`, blanking the rows that are freed in the
// `fill` attribute; 0 lines, or as many as the window has, blank it all.
void EmulatedPc::ScrollWindow(uint8_t lines, uint8_t fill, Window window,
                              ScrollDirection direction) {
  const int top = window.top;
  const int bottom = std::min<int>(window.bottom, kRows - 1);
  const int left = window.left;
  const int right = std::min<int>(window.right, kColumns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  const int shift = lines == 0 || lines >= height ? height : lines;
  const bool up = direction == ScrollDirection::kUp;
  VideoMemory& memory = ShownMemory();
  // Rows are filled starting from the edge the text moves towards, so each
  // source row is read before it is overwritten.
  for (int i = 0; i < height; ++i) {
    const int row = up ? top + i : bottom - i;
    const int source = up ? row + shift : row - shift;
    const bool kept = i < height - shift;
    for (int column = left; column <= right; ++column) {
      memory[static_cast<size_t>(row * kColumns + column)] =
          kept ? memory[static_cast<size_t>(source * kColumns + column)]
               : MakeCell(kBlank, fill);
    }
  }
  screen_changed_ = true;
}

void EmulatedPc::RefillKeyboardBuffer() {
  while (keyboard_buffer_.size() < kKeyboardBufferSize && !typed_ahead_.empty()) {
    keyboard_buffer_.push_back(typed_ahead_.front());
    typed_ahead_.pop_front();
  }
}

// Gives an opened host file the lowest free DOS handle, as DOS does.
DosResult EmulatedPc::AddFileHandle(HostFile file, std::string spooler) {
  uint16_t handle = kFirstFileHandle;
  for (const auto& entry : open_files_) {
    if (entry.first != handle) break;
    ++handle;
  }
  open_files_.emplace(handle, DosFile{std::move(file), std::move(spooler)});
  return {true, handle};
}

// The bytes written to the printer gather in an anonymous memory file, so
// the spooler gets them as one job however many writes there were.
std::optional<DosResult> EmulatedPc::OpenPrinter(const char* name) {
  if (!IsPrinterName(name)) return std::nullopt;
  std::string spooler = FindPrintSpooler();
  if (spooler.empty()) return std::nullopt;
  const int job = ::memfd_create("paginex print job", MFD_CLOEXEC);
  if (job < 0) return DosResult{false, kDosTooManyOpenFiles};
  return AddFileHandle(HostFile(job), std::move(spooler));
}

// The block is the "NAME=value" strings, each ended by a NUL, and one more
// NUL after the last. Strings that would take it past 32 KB are dropped.
void EmulatedPc::BuildEnvironmentBlock(const std::vector<std::string>& environment) {
  for (const std::string& entry : environment) {
    if (entry.empty()) continue;  // an empty string would end the block early
    if (environment_block_.size() + entry.size() + 2 > kEnvironmentLimit) break;
    environment_block_.insert(environment_block_.end(), entry.begin(), entry.end());
    environment_block_.push_back(0);
  }
  environment_block_.push_back(0);
}

// The NUL-terminated text at segment:offset, up to the end of the segment.
std::string EmulatedPc::ReadFarString(uint16_t segment, uint16_t offset) {
  std::string text;
  for (uint32_t at = offset; at <= 0xFFFF; ++at) {
    const uint8_t byte = ReadFarByte(segment, static_cast<uint16_t>(at));
    if (byte == 0) break;
    text.push_back(static_cast<char>(byte));
  }
  return text;
}

}  // namespace paginex
