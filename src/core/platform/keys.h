// Keys of the PC keyboard as the BIOS keyboard services report them: the
// scan code names the key, whatever character it carries.
#pragma once

#include <cstdint>

namespace paginex {

// Scan codes.
inline constexpr uint8_t kScanEsc = 0x01;
inline constexpr uint8_t kScanT = 0x14;
inline constexpr uint8_t kScanU = 0x16;
inline constexpr uint8_t kScanS = 0x1F;
inline constexpr uint8_t kScanF = 0x21;
inline constexpr uint8_t kScanC = 0x2E;
inline constexpr uint8_t kScanN = 0x31;
inline constexpr uint8_t kScanF1 = 0x3B;
inline constexpr uint8_t kScanF10 = 0x44;
inline constexpr uint8_t kScanHome = 0x47;  // also the keypad's 7
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanPgUp = 0x49;
inline constexpr uint8_t kScanLeft = 0x4B;  // also the keypad's 4
inline constexpr uint8_t kScanRight = 0x4D;
inline constexpr uint8_t kScanEnd = 0x4F;
inline constexpr uint8_t kScanDown = 0x50;
inline constexpr uint8_t kScanPgDn = 0x51;
inline constexpr uint8_t kScanIns = 0x52;  // also the keypad's 0
inline constexpr uint8_t kScanDel = 0x53;  // also the keypad's decimal point

// Characters that some keys are recognised by.
inline constexpr uint8_t kCharBackspace = 0x08;
inline constexpr uint8_t kCharEnter = 0x0D;
inline constexpr uint8_t kCharEsc = 0x1B;
inline constexpr uint8_t kCharSpace = 0x20;

}  // namespace paginex
