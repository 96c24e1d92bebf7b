// Keys of the PC keyboard as the BIOS keyboard services report them: the
// scan code names the key, whatever character it carries. The one table of
// scan codes, for the viewer and for the frontends that turn host keys into
// PC keys.
#pragma once

#include <cstdint>

namespace paginex {

// A typing key of the US keyboard and the characters it gives without and
// with the shift key.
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

// The scan code of the typing key that gives the character `c`; 0 when no
// key types it.
constexpr uint8_t TypingScan(char c) {
  for (const KeyCap& cap : kKeyCaps) {
    if (c == cap.plain || c == cap.shifted) return cap.scan;
  }
  return 0;
}

// Typing keys the viewer knows by their scan code.
inline constexpr uint8_t kScanT = TypingScan('t');
inline constexpr uint8_t kScanU = TypingScan('u');
inline constexpr uint8_t kScanS = TypingScan('s');
inline constexpr uint8_t kScanF = TypingScan('f');
inline constexpr uint8_t kScanC = TypingScan('c');
inline constexpr uint8_t kScanN = TypingScan('n');

// The other keys.
inline constexpr uint8_t kScanEsc = 0x01;
inline constexpr uint8_t kScanBackspace = 0x0E;
inline constexpr uint8_t kScanTab = 0x0F;
inline constexpr uint8_t kScanEnter = 0x1C;
inline constexpr uint8_t kScanPadStar = 0x37;
inline constexpr uint8_t kScanF1 = 0x3B;    // F1 to F10 follow one another
inline constexpr uint8_t kScanF10 = 0x44;
inline constexpr uint8_t kScanHome = 0x47;  // also the keypad's 7
inline constexpr uint8_t kScanUp = 0x48;    // also the keypad's 8
inline constexpr uint8_t kScanPgUp = 0x49;  // also the keypad's 9
inline constexpr uint8_t kScanPadMinus = 0x4A;
inline constexpr uint8_t kScanLeft = 0x4B;  // also the keypad's 4
inline constexpr uint8_t kScanPad5 = 0x4C;
inline constexpr uint8_t kScanRight = 0x4D;  // also the keypad's 6
inline constexpr uint8_t kScanPadPlus = 0x4E;
inline constexpr uint8_t kScanEnd = 0x4F;   // also the keypad's 1
inline constexpr uint8_t kScanDown = 0x50;  // also the keypad's 2
inline constexpr uint8_t kScanPgDn = 0x51;  // also the keypad's 3
inline constexpr uint8_t kScanIns = 0x52;   // also the keypad's 0
inline constexpr uint8_t kScanDel = 0x53;   // also the keypad's decimal point
inline constexpr uint8_t kScanAlt1 = 0x78;  // Alt with the top row's 1 to 9, then 0
inline constexpr uint8_t kScanAlt0 = 0x81;

// Characters that some keys are recognised by.
inline constexpr uint8_t kCharBackspace = 0x08;
inline constexpr uint8_t kCharTab = 0x09;
inline constexpr uint8_t kCharEnter = 0x0D;
inline constexpr uint8_t kCharEsc = 0x1B;
inline constexpr uint8_t kCharSpace = 0x20;

}  // namespace paginex
