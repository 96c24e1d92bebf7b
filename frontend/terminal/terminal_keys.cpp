#include "frontend/terminal/terminal_keys.h"

#include <curses.h>

#include "host/cp437/cp437.h"
#include "frontend/pc_keyboard.h"

namespace paginex {
namespace {

namespace pc = pc_keyboard;

constexpr char32_t kEscChar = 0x1B;
constexpr char32_t kDelete = 0x7F;  // what most terminals send for Backspace

struct KeyCodeKey {
  int code;
  KeyPress key;
};

// The keys ncurses names. The keypad's corner and centre keys (ka1 ... kc3)
// are the keypad with NumLock on: the digit, on the cursor key's scan code.
constexpr KeyCodeKey kKeyCodeKeys[] = {
    {KEY_UP, pc::kUp},
    {KEY_DOWN, pc::kDown},
    {KEY_LEFT, pc::kLeft},
    {KEY_RIGHT, pc::kRight},
    {KEY_PPAGE, pc::kPgUp},
    {KEY_NPAGE, pc::kPgDn},
    {KEY_HOME, pc::kHome},
    {KEY_END, pc::kEnd},
    {KEY_IC, pc::kIns},
    {KEY_DC, pc::kDel},
    {KEY_BACKSPACE, pc::kBackspace},
    {KEY_ENTER, pc::kEnter},
    {KEY_BTAB, pc::kShiftTab},
    {KEY_A1, pc::kPadDigits[7]},
    {KEY_A3, pc::kPadDigits[9]},
    {KEY_B2, pc::kPadDigits[5]},
    {KEY_C1, pc::kPadDigits[1]},
    {KEY_C3, pc::kPadDigits[3]},
    {KEY_F(1), pc::FunctionKey(1)},
    {KEY_F(2), pc::FunctionKey(2)},
    {KEY_F(3), pc::FunctionKey(3)},
    {KEY_F(4), pc::FunctionKey(4)},
    {KEY_F(5), pc::FunctionKey(5)},
    {KEY_F(6), pc::FunctionKey(6)},
    {KEY_F(7), pc::FunctionKey(7)},
    {KEY_F(8), pc::FunctionKey(8)},
    {KEY_F(9), pc::FunctionKey(9)},
    {KEY_F(10), pc::FunctionKey(10)},
};

struct FinalKey {
  char final;
  KeyPress key;
};

// Esc O and a final byte: the keypad in application mode, and the cursor and
// first function keys of terminals that send them so without terminfo
// saying it.
constexpr FinalKey kSingleShiftKeys[] = {
    {'p', pc::kPadDigits[0]}, {'q', pc::kPadDigits[1]}, {'r', pc::kPadDigits[2]},
    {'s', pc::kPadDigits[3]}, {'t', pc::kPadDigits[4]}, {'u', pc::kPadDigits[5]},
    {'v', pc::kPadDigits[6]}, {'w', pc::kPadDigits[7]}, {'x', pc::kPadDigits[8]},
    {'y', pc::kPadDigits[9]}, {'n', pc::kPadDot},       {'k', pc::kPadPlus},
    {'m', pc::kPadMinus},     {'j', pc::kPadStar},      {'o', pc::kPadSlash},
    {'M', pc::kEnter},        {'A', pc::kUp},           {'B', pc::kDown},
    {'C', pc::kRight},        {'D', pc::kLeft},         {'H', pc::kHome},
    {'F', pc::kEnd},          {'P', pc::FunctionKey(1)}, {'Q', pc::FunctionKey(2)},
    {'R', pc::FunctionKey(3)}, {'S', pc::FunctionKey(4)},
};

// The control codes that are not Ctrl with a letter, and the keys that give
// them (Ctrl+@ is Ctrl+2, Ctrl+^ is Ctrl+6, Ctrl+_ is Ctrl+-).
constexpr KeyPress kControlKeys[] = {
    {0x00, TypingScan('2')}, {0x1C, TypingScan('\\')}, {0x1D, TypingScan(']')},
    {0x1E, TypingScan('6')}, {0x1F, TypingScan('-')},
};

std::optional<KeyPress> KeyForCode(uint32_t code) {
  for (const KeyCodeKey& entry : kKeyCodeKeys) {
    if (static_cast<uint32_t>(entry.code) == code) return entry.key;
  }
  return std::nullopt;
}

// A character beyond ASCII is typed as its code page 437 byte with scan code
// 00h, as the PC gives a character entered as Alt and its number.
std::optional<KeyPress> KeyForGlyph(char32_t c) {
  const std::optional<uint8_t> byte = UnicodeToCp437(c);
  if (!byte || *byte < 0x80) return std::nullopt;
  return KeyPress{*byte, 0x00};
}

// Terminals cannot tell Ctrl+H from Backspace, Ctrl+I from Tab or Ctrl+M
// from Enter; those codes are taken as the named keys.
std::optional<KeyPress> KeyForCharacter(char32_t c) {
  if (c == '\b' || c == kDelete) return pc::kBackspace;
  if (c == '\t') return pc::kTab;
  if (c == '\r') return pc::kEnter;
  if (c == kEscChar) return pc::kEsc;
  if (c >= 0x01 && c <= 0x1A) return pc::CtrlLetter(static_cast<char>('a' + c - 1));
  for (const KeyPress& key : kControlKeys) {
    if (key.character == c) return key;
  }
  if (c < kDelete) return pc::TypingKey(static_cast<char>(c));
  return KeyForGlyph(c);
}

std::optional<KeyPress> AltKeyFor(char32_t c) {
  if (c > 0x7F) return std::nullopt;
  const char ascii = static_cast<char>(c);
  if (pc::IsLetter(ascii)) return pc::AltLetter(ascii);
  if (ascii >= '0' && ascii <= '9') return pc::AltDigit(ascii);
  return std::nullopt;
}

std::optional<KeyPress> SingleShiftKeyFor(char32_t final) {
  for (const FinalKey& entry : kSingleShiftKeys) {
    if (static_cast<char32_t>(entry.final) == final) return entry.key;
  }
  return std::nullopt;
}

bool IsCharacter(TerminalInput input, char32_t c) {
  return input.kind == TerminalInput::Kind::kCharacter && input.value == c;
}

// The bytes of a control sequence: parameters and intermediates (20h to 3Fh)
// and the final byte that ends it (40h to 7Eh).
bool IsSequenceByte(TerminalInput input) {
  return input.kind == TerminalInput::Kind::kCharacter && input.value >= 0x20 &&
         input.value <= 0x7E;
}
bool IsFinalByte(TerminalInput input) { return IsSequenceByte(input) && input.value >= 0x40; }

void Append(std::optional<KeyPress> key, std::vector<KeyPress>& keys) {
  if (key) keys.push_back(*key);
}

}  // namespace

std::optional<KeyPress> PcKeyFor(TerminalInput input) {
  if (input.kind == TerminalInput::Kind::kKeyCode) return KeyForCode(input.value);
  return KeyForCharacter(input.value);
}

void KeyDecoder::Feed(TerminalInput input, std::vector<KeyPress>& keys) {
  switch (state_) {
    case State::kGround:
      if (IsCharacter(input, kEscChar)) {
        state_ = State::kEscape;
      } else {
        Append(PcKeyFor(input), keys);
      }
      return;
    case State::kEscape:
      return AfterEscape(input, keys);
    case State::kControl:
      return InControlSequence(input, keys);
    case State::kSingleShift:
      return AfterSingleShift(input, keys);
  }
}

void KeyDecoder::EndOfInput(std::vector<KeyPress>& keys) {
  if (state_ == State::kEscape) keys.push_back(pc::kEsc);
  if (state_ == State::kSingleShift) keys.push_back(pc::AltLetter('O'));
  state_ = State::kGround;  // an unfinished Esc [ is dropped
}

void KeyDecoder::AfterEscape(TerminalInput input, std::vector<KeyPress>& keys) {
  state_ = State::kGround;
  if (IsCharacter(input, '[')) {
    state_ = State::kControl;
    return;
  }
  if (IsCharacter(input, 'O')) {
    state_ = State::kSingleShift;
    return;
  }
  if (input.kind == TerminalInput::Kind::kCharacter) {
    if (const std::optional<KeyPress> alt = AltKeyFor(input.value)) {
      keys.push_back(*alt);
      return;
    }
  }
  // Two keys typed one after the other: the Esc key, then this one.
  keys.push_back(pc::kEsc);
  Feed(input, keys);
}

void KeyDecoder::InControlSequence(TerminalInput input, std::vector<KeyPress>& keys) {
  if (IsSequenceByte(input)) {
    if (IsFinalByte(input)) state_ = State::kGround;
    return;
  }
  // Not part of a sequence after all: the broken sequence is dropped.
  state_ = State::kGround;
  Feed(input, keys);
}

void KeyDecoder::AfterSingleShift(TerminalInput input, std::vector<KeyPress>& keys) {
  state_ = State::kGround;
  if (IsFinalByte(input)) {
    Append(SingleShiftKeyFor(input.value), keys);
    return;
  }
  keys.push_back(pc::AltLetter('O'));
  Feed(input, keys);
}

}  // namespace paginex
