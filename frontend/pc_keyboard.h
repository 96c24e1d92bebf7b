// The keys of a US PC keyboard as BIOS function 00h reports them: the
// character and the scan code of the key. Shared by the frontends that turn
// keys of the host into keys of the emulated PC.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace paginex::pc_keyboard {

// A typing key and the characters it gives without and with the shift key.
struct KeyCap {
  uint8_t scan;
  char plain;
  char shifted;
};

inline constexpr KeyCap kKeyCaps[] = {
    {0x02, '1', '!'},  {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'},  {0x06, '5', '%'},
    {0x07, '6', '^'},  {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('},  {0x0B, '0', ')'},
    {0x0C, '-', '_'},  {0x0D, '=', '+'}, {0x10, 'q', 'Q'}, {0x11, 'w', 'W'},  {0x12, 'e', 'E'},
    {0x13, 'r', 'R'},  {0x14, 't', 'T'}, {0x15, 'y', 'Y'}, {0x16, 'u', 'U'},  {0x17, 'i', 'I'},
    {0x18, 'o', 'O'},  {0x19, 'p', 'P'}, {0x1A, '[', '{'}, {0x1B, ']', '}'},  {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'},  {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'},  {0x23, 'h', 'H'},
    {0x24, 'j', 'J'},  {0x25, 'k', 'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'},  {0x28, '\'', '"'},
    {0x29, '`', '~'},  {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},  {0x30, 'b', 'B'}, {0x31, 'n', 'N'}, {0x32, 'm', 'M'},  {0x33, ',', '<'},
    {0x34, '.', '>'},  {0x35, '/', '?'}, {0x39, ' ', ' '},
};

// The key that types the printable character `c`, with `c` as its character.
constexpr std::optional<KeyPress> TypingKey(char c) {
  for (const KeyCap& cap : kKeyCaps) {
    if (c == cap.plain || c == cap.shifted) return KeyPress{static_cast<uint8_t>(c), cap.scan};
  }
  return std::nullopt;
}

constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Ctrl+letter gives the control code 01h to 1Ah, Alt+letter character 00h;
// both keep the letter's scan code. `letter` must be a letter.
constexpr KeyPress CtrlLetter(char letter) {
  const uint8_t code = static_cast<uint8_t>((letter | 0x20) - 'a' + 1);
  return {code, TypingKey(letter)->scan};
}
constexpr KeyPress AltLetter(char letter) { return {0x00, TypingKey(letter)->scan}; }

// Alt with a digit of the top row: character 00h, scan codes 78h ("1") to
// 81h ("0").
constexpr KeyPress AltDigit(char digit) {
  return {0x00, static_cast<uint8_t>(digit == '0' ? 0x81 : 0x78 + (digit - '1'))};
}

inline constexpr KeyPress kEsc{0x1B, 0x01};
inline constexpr KeyPress kEnter{0x0D, 0x1C};
inline constexpr KeyPress kBackspace{0x08, 0x0E};
inline constexpr KeyPress kTab{0x09, 0x0F};
inline constexpr KeyPress kShiftTab{0x00, 0x0F};
inline constexpr KeyPress kCtrlEnter{0x0A, 0x1C};
inline constexpr KeyPress kUp{0x00, 0x48};
inline constexpr KeyPress kDown{0x00, 0x50};
inline constexpr KeyPress kLeft{0x00, 0x4B};
inline constexpr KeyPress kRight{0x00, 0x4D};
inline constexpr KeyPress kPgUp{0x00, 0x49};
inline constexpr KeyPress kPgDn{0x00, 0x51};
inline constexpr KeyPress kHome{0x00, 0x47};
inline constexpr KeyPress kEnd{0x00, 0x4F};
inline constexpr KeyPress kIns{0x00, 0x52};
inline constexpr KeyPress kDel{0x00, 0x53};

// F1 to F10: character 00h, scan codes 3Bh to 44h.
constexpr KeyPress FunctionKey(int number) {
  return {0x00, static_cast<uint8_t>(0x3B + number - 1)};
}

// The keypad's keys with NumLock on: the digit or symbol, with the scan code
// the key shares with a cursor key (7 with Home, 0 with Ins, ...).
inline constexpr KeyPress kPadDigits[] = {
    {'0', 0x52}, {'1', 0x4F}, {'2', 0x50}, {'3', 0x51}, {'4', 0x4B},
    {'5', 0x4C}, {'6', 0x4D}, {'7', 0x47}, {'8', 0x48}, {'9', 0x49},
};
inline constexpr KeyPress kPadDot{'.', 0x53};
inline constexpr KeyPress kPadPlus{'+', 0x4E};
inline constexpr KeyPress kPadMinus{'-', 0x4A};
inline constexpr KeyPress kPadStar{'*', 0x37};
inline constexpr KeyPress kPadSlash{'/', 0x35};

}  // namespace paginex::pc_keyboard
