// Fuzz target for the whole viewer on the emulated PC: an arbitrary document
// text and key sequence, in every video mode and with the T command's file
// services answering in every way they can. A crash, a sanitizer report, a
// file name read past its field, or a run that does not end is a finding.
// The input is laid out as viewer_fuzz_input.h says. Commands from "~/X" are
// not run, and T writes nothing anywhere.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "frontend/script/script_host.h"
#include "core/viewer/viewer_fuzz_input.h"
#include "host/image/image_file.h"
#include "platform/pc/emulated_pc.h"
#include "viewer/viewer.h"

namespace paginex {
namespace {

// Every run ends: after this many calls of the keyboard and clock hooks,
// a viewer still going is stopped.
constexpr uint32_t kHookBudget = 200'000;
// The field holds 64 bytes and two zero bytes follow it.
constexpr size_t kLongestName = 66;

struct BudgetSpent {};

// How the stubbed file services answer, chosen by the options byte.
enum class FileOutcome : uint8_t {
  kWritten, kCannotCreate, kOnlyOpened, kShortWrite, kWriteFails, kCloseFails, kOddError,
};

struct Options {
  uint8_t video_mode;
  bool safe;
  FileOutcome files;
};

Options OptionsOf(uint8_t byte) {
  constexpr uint8_t kModes[] = {3, 7, 2, 1};  // mode 1 is refused
  return {kModes[byte & 0x03], (byte & 0x04) != 0,
          static_cast<FileOutcome>(((byte >> 3) & 0x07) % 7)};
}

// The script host's keys and virtual clock, with a budget; children are not
// run.
class FuzzHost final : public PcHost {
 public:
  explicit FuzzHost(std::vector<ScriptEvent> script) : keys_(std::move(script), 0) {}

  void KeyboardIdle(EmulatedPc& pc, bool blocking) override {
    Spend();
    keys_.KeyboardIdle(pc, blocking);
  }
  void ClockRead(EmulatedPc& pc) override {
    Spend();
    keys_.ClockRead(pc);
  }
  void RunProgram(EmulatedPc&, const std::string&, const std::string&) override {}

  uint32_t StartTicks() const { return keys_.Ticks(); }

 private:
  void Spend() {
    if (++calls_ > kHookBudget) throw BudgetSpent{};
  }

  ScriptHost keys_;
  uint32_t calls_ = 0;
};

// The emulated PC with its DOS file services replaced by answers of the
// chosen kind; everything else goes to the PC.
class StubbedFiles final : public Platform {
 public:
  StubbedFiles(EmulatedPc& pc, FileOutcome outcome) : pc_(pc), outcome_(outcome) {}

  uint8_t ReadVideoMode() override { return pc_.ReadVideoMode(); }
  void SetCursorPosition(uint8_t row, uint8_t column) override { pc_.SetCursorPosition(row, column); }
  CursorPosition ReadCursorPosition() override { return pc_.ReadCursorPosition(); }
  void ScrollUp(uint8_t lines, uint8_t fill, Window window) override { pc_.ScrollUp(lines, fill, window); }
  void ScrollDown(uint8_t lines, uint8_t fill, Window window) override {
    pc_.ScrollDown(lines, fill, window);
  }
  void WriteCharAttribute(uint8_t character, uint8_t attribute, uint16_t count) override {
    pc_.WriteCharAttribute(character, attribute, count);
  }
  void TeletypeOutput(uint8_t character) override { pc_.TeletypeOutput(character); }
  KeyPress WaitKey() override { return pc_.WaitKey(); }
  bool PeekKey(KeyPress* key) override { return pc_.PeekKey(key); }
  uint32_t ReadTickCount() override { return pc_.ReadTickCount(); }
  void StoreVideoWord(uint16_t segment, uint16_t offset, uint16_t word) override {
    pc_.StoreVideoWord(segment, offset, word);
  }
  uint8_t ReadPort(uint16_t port) override { return pc_.ReadPort(port); }
  void DisableInterrupts() override { pc_.DisableInterrupts(); }
  void EnableInterrupts() override { pc_.EnableInterrupts(); }
  void PrintString(const char* text) override { pc_.PrintString(text); }
  void ResizeMemory(uint16_t paragraphs) override { pc_.ResizeMemory(paragraphs); }
  void LoadAndExecute(uint16_t path_segment, uint16_t path_offset,
                      const ExecParameterBlock& block) override {
    pc_.LoadAndExecute(path_segment, path_offset, block);
  }
  [[noreturn]] void Terminate(uint8_t exit_code) override { pc_.Terminate(exit_code); }
  [[noreturn]] void TerminateProgram() override { pc_.TerminateProgram(); }
  uint16_t ProgramSegment() override { return pc_.ProgramSegment(); }
  uint8_t ReadFarByte(uint16_t segment, uint16_t offset) override {
    return pc_.ReadFarByte(segment, offset);
  }

  DosResult CreateFile(const char* name, uint16_t) override {
    CheckName(name);
    if (outcome_ == FileOutcome::kCannotCreate || outcome_ == FileOutcome::kOnlyOpened) {
      return {false, kDosAccessDenied};
    }
    return {true, kHandle};
  }
  DosResult OpenFile(const char* name, uint8_t) override {
    CheckName(name);
    if (outcome_ == FileOutcome::kCannotCreate) return {false, kDosPathNotFound};
    return {true, kHandle};
  }
  DosResult WriteFile(uint16_t handle, const uint8_t* buffer, uint16_t count) override {
    if (handle != kHandle) __builtin_trap();
    // The whole text is readable: the sanitizer checks each byte.
    uint8_t sum = 0;
    for (uint16_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + buffer[i]);
    written_sum_ = sum;
    if (outcome_ == FileOutcome::kWriteFails) return {false, kDosInvalidHandle};
    if (outcome_ == FileOutcome::kShortWrite) return {true, static_cast<uint16_t>(count / 2)};
    return {true, count};
  }
  DosResult CloseFile(uint16_t handle) override {
    if (handle != kHandle) __builtin_trap();
    if (outcome_ == FileOutcome::kCloseFails) return {false, kDosWriteFault};
    if (outcome_ == FileOutcome::kOddError) return {false, 0x53};
    return {true, 0};
  }

 private:
  static constexpr uint16_t kHandle = 5;

  static void CheckName(const char* name) {
    if (std::memchr(name, 0, kLongestName + 1) == nullptr) __builtin_trap();
  }

  EmulatedPc& pc_;
  FileOutcome outcome_;
  volatile uint8_t written_sum_ = 0;
};

// The document as paginex build would store it, or nothing when it would
// refuse the text (too large for the segment).
std::unique_ptr<LoadedImage> ImageOf(std::span<const uint8_t> text) {
  DocumentSource source;
  source.text = NormaliseLineEnds(text);
  source.title = {'F', 'u', 'z', 'z'};
  const BuildResult built = BuildImage(source);
  if (built.file.empty()) return nullptr;
  LoadResult loaded = LoadImage(built.file);
  if (!loaded.image) __builtin_trap();  // the builder's own image refused
  return std::move(loaded.image);
}

void Run(const Options& options, const LoadedImage& image, std::vector<ScriptEvent> keys) {
  FuzzHost host(std::move(keys));
  EmulatedPc pc(host, options.video_mode, host.StartTicks(), {"COMSPEC=/bin/sh"});
  StubbedFiles platform(pc, options.files);
  const DocumentImage document = image.Document();
  Viewer viewer(platform, document, ViewerOptions{options.safe});
  try {
    viewer.StartViewer();
  } catch (const ProgramTerminated&) {
  } catch (const ScriptUsedUp&) {
  } catch (const BudgetSpent&) {
  }
}

}  // namespace
}  // namespace paginex

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  paginex::fuzz::ViewerInput input = paginex::fuzz::DecodeViewerInput(std::span(data, size));
  const std::unique_ptr<paginex::LoadedImage> image = paginex::ImageOf(input.text);
  if (image) paginex::Run(paginex::OptionsOf(input.options), *image, std::move(input.keys));
  return 0;
}
