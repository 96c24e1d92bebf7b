#include "system/command_runner.h"

#include "document/viewer_messages.h"

namespace paginex {
namespace {

constexpr uint8_t kCommandScreenAttribute = 0x1F;  // bright white on blue
constexpr Window kWholeScreen{kHeaderRow, 0, kStatusRow, kScreenColumns - 1};
constexpr uint8_t kRunSwitch[] = {'/', 'C', ' '};  // the interpreter runs one command and ends
constexpr uint16_t kFirstFcb = 0x5C;   // the default file control blocks of the PSP
constexpr uint16_t kSecondFcb = 0x6C;
constexpr uint8_t kComspecName[] = {'C', 'O', 'M', 'S', 'P', 'E', 'C'};
constexpr uint16_t kComspecSearchEnd = 255;  // the "=" lies in the block's first 255 bytes
constexpr uint8_t kEquals = '=';
constexpr uint32_t kParagraphBytes = 16;

}  // namespace

KeyPress CommandRunner::RunShellCommand(ByteCursor& cursor) {
  platform_.ResizeMemory(KeptParagraphs());
  if (document_.NextByte(cursor) != kOpenBrace) return KeyPress{0, 0};
  BuildCommandTail(cursor);
  BlankScreen();
  screen_.SetCursor(0, 0);
  exec_parameters_ = {0, CommandTail, kFirstFcb, kSecondFcb, platform_.ProgramSegment()};
  const uint16_t environment = EnvironmentSegment();
  const uint16_t interpreter = FindComspec(environment);
  // Without COMSPEC nothing can be run: the screen then shows what it shows
  // when the interpreter cannot be loaded, the blue background and the
  // message.
  if (interpreter != 0) platform_.LoadAndExecute(environment, interpreter, exec_parameters_);
  platform_.PrintString(kContinueMessage);
  return platform_.WaitKey();
}

uint16_t CommandRunner::KeptParagraphs() const {
  // Counted in 32 bits: a document that fills the segment ends at 10000h.
  const uint32_t end =
      uint32_t{kTextStart} + document_.TextLength() + 2u * document_.LineEntryCount();
  return static_cast<uint16_t>((end + kParagraphBytes - 1) / kParagraphBytes);
}

// The bytes after the "{" up to "}" or CR, raw: tildes and LFs are copied
// like any other byte. After the longest command the reading stops, and the
// rest of the text up to the "}" stays unread.
void CommandRunner::BuildCommandTail(ByteCursor& cursor) {
  uint8_t length = 0;
  for (const uint8_t byte : kRunSwitch) CommandTail[1 + length++] = byte;
  while (length < sizeof kRunSwitch + kLongestCommand) {
    const uint8_t byte = document_.NextByte(cursor);
    if (byte == kCloseBrace || byte == kCR) break;
    CommandTail[1 + length++] = byte;
  }
  CommandTail[0] = length;
  CommandTail[1 + length] = kCR;
}

// Through the BIOS in either video mode, so the command's output, which
// goes through the BIOS, lands on the blue background.
void CommandRunner::BlankScreen() { platform_.ScrollDown(0, kCommandScreenAttribute, kWholeScreen); }

uint16_t CommandRunner::EnvironmentSegment() const {
  const uint16_t psp = platform_.ProgramSegment();
  return static_cast<uint16_t>(platform_.ReadFarByte(psp, kEnvironmentSegmentSlot) |
                               platform_.ReadFarByte(psp, kEnvironmentSegmentSlot + 1) << 8);
}

// Each "=" in turn, wherever it stands, until one has the seven bytes
// "COMSPEC" in front of it, so a name that merely ends in COMSPEC matches
// too. An "=" among the block's first seven bytes has no seven bytes of the
// block in front of it and never matches.
uint16_t CommandRunner::FindComspec(uint16_t environment) const {
  for (uint16_t at = sizeof kComspecName; at < kComspecSearchEnd; ++at) {
    if (platform_.ReadFarByte(environment, at) != kEquals) continue;
    bool named = true;
    for (uint16_t k = 0; k < sizeof kComspecName && named; ++k) {
      const uint16_t offset = static_cast<uint16_t>(at - sizeof kComspecName + k);
      named = platform_.ReadFarByte(environment, offset) == kComspecName[k];
    }
    if (named) return static_cast<uint16_t>(at + 1);
  }
  return 0;
}

}  // namespace paginex
