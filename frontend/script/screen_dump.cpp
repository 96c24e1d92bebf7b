#include "frontend/script/screen_dump.h"

#include "host/cp437/cp437.h"

namespace paginex {
namespace {

void AppendCell(std::string& out, const EmulatedPc& pc, int row, int column, ScreenFormat format) {
  if (format == ScreenFormat::kText) {
    AppendUtf8(out, Cp437ToUnicode(pc.CharacterAt(row, column)));
    return;
  }
  constexpr char kHex[] = "0123456789ABCDEF";
  const uint8_t attribute = pc.AttributeAt(row, column);
  out += kHex[attribute >> 4];
  out += kHex[attribute & 0x0F];
}

}  // namespace

std::string DumpScreen(const EmulatedPc& pc, ScreenFormat format) {
  std::string out;
  for (int row = 0; row < EmulatedPc::kRows; ++row) {
    for (int column = 0; column < EmulatedPc::kColumns; ++column) {
      AppendCell(out, pc, row, column, format);
    }
    out += '\n';
  }
  return out;
}

}  // namespace paginex
