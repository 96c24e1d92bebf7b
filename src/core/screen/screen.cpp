#include "screen/screen.h"

namespace paginex {
namespace {

constexpr Window kTextArea{kFirstTextRow, 0, kLastTextRow, kScreenColumns - 1};

// The stored status row: key help, the four arrow glyphs, Row and Col.
constexpr char kInitialStatus[kScreenColumns + 1] =
    "Esc=Quit,T=Write,F=Find,C=Cont,Keys=\x18,\x19,\x1A,\x1B,"
    "PgUp,PgDn,Home,End,Row=0000,Col=000 ";
constexpr uint8_t kRowDigitsEnd = 70;  // units digit of Row
constexpr uint8_t kColDigitsEnd = 78;  // units digit of Col

// Writes the last `digits` decimal digits of `value`, ending at `last`.
void PutDigits(uint8_t* line, uint8_t last, uint8_t digits, uint16_t value) {
  for (uint8_t i = 0; i < digits; ++i) {
    line[last - i] = static_cast<uint8_t>('0' + value % 10);
    value /= 10;
  }
}

bool EndsLine(uint8_t byte) { return byte == kCR || byte == kLF; }

}  // namespace

Screen::Screen(Platform& platform, const DocumentImage& document, ViewState& state)
    : platform_(platform), document_(document), state_(state) {
  const uint8_t* stored = document.StoredHeaderLine();
  for (uint16_t i = 0; i < kHeaderLineSize; ++i) HeaderLine[i] = stored[i];
  for (uint8_t i = 0; i < kScreenColumns; ++i) StatusLine[i] = static_cast<uint8_t>(kInitialStatus[i]);
}

void Screen::SetCursor(uint8_t row, uint8_t column) {
  if (state_.DirectVideo == 0) {
    platform_.SetCursorPosition(row, column);
  } else {
    VideoOffset = static_cast<uint16_t>((row * kScreenColumns + column) * 2);
  }
}

void Screen::PutCell(uint8_t character, uint8_t attribute) {
  if (state_.DirectVideo == 0) {
    platform_.WriteCharAttribute(character, attribute, 1);
    return;
  }
  // Store only once a retrace has begun, so the adapter shows no snow.
  while (platform_.ReadPort(StatusPort) & kRetraceBit) {
  }
  platform_.DisableInterrupts();
  while (!(platform_.ReadPort(StatusPort) & kRetraceBit)) {
  }
  platform_.StoreVideoWord(VideoSegment, VideoOffset,
                           static_cast<uint16_t>(attribute << 8 | character));
  platform_.EnableInterrupts();
}

void Screen::ClearTextArea() {
  platform_.ScrollDown(0, state_.TextAttribute, kTextArea);
  DrawHeader();
}

void Screen::DrawBar(uint8_t row, const uint8_t* cells) {
  for (uint8_t column = 0; column < kScreenColumns; ++column) {
    SetCursor(row, column);
    PutCell(cells[column], kBarAttribute);
  }
}

void Screen::DrawHeader() { DrawBar(kHeaderRow, HeaderLine); }

void Screen::DrawStatus() {
  platform_.SetCursorPosition(kLastTextRow, 0);
  DrawBar(kStatusRow, StatusLine);
}

void Screen::UpdateStatus() {
  PutDigits(StatusLine, kRowDigitsEnd, 4, static_cast<uint16_t>(state_.TopLine + 1));
  PutDigits(StatusLine, kColDigitsEnd, 3, static_cast<uint16_t>(state_.ColumnOffset + 1));
  DrawStatus();
}

void Screen::ScrollTextUp() { platform_.ScrollUp(1, state_.TextAttribute, kTextArea); }

void Screen::ScrollTextDown() { platform_.ScrollDown(1, state_.TextAttribute, kTextArea); }

DrawOutcome Screen::DrawPage() {
  state_.DrawRow = kFirstTextRow;
  uint16_t index = static_cast<uint16_t>(state_.TopLine);
  for (uint8_t rows = 0; rows < kTextRows; ++rows) {
    if (static_cast<uint16_t>(index + 1) >= document_.LineEntryCount()) break;
    DrawOutcome outcome = DrawPageRow(index);
    if (outcome.abandoned()) return outcome;
    ++index;
    ++state_.DrawRow;
  }
  return DrawOutcome::Completed();
}

DrawOutcome Screen::DrawPageRow(uint16_t index) {
  ByteCursor cursor = document_.LineStart(index);
  for (uint16_t passed = 0; passed < state_.ColumnOffset; ++passed) {
    if (EndsLine(document_.NextByte(cursor))) return DrawOutcome::Completed();
  }
  return DrawLine(cursor);
}

DrawOutcome Screen::DrawLine(ByteCursor cursor) {
  if (state_.QuitRequest != 0) return DrawOutcome::Completed();
  const uint8_t row = static_cast<uint8_t>(state_.DrawRow);
  for (uint8_t column = 0; column < kScreenColumns; ++column) {
    SetCursor(row, column);
    bool escaped = false;
    uint8_t character;
    for (;;) {
      const uint8_t byte = document_.NextByte(cursor);
      if (EndsLine(byte)) return DrawOutcome::Completed();
      if (byte != kTilde) {
        character = byte;
        break;
      }
      const EscapeAnswer answer = escapes_->InterpretEscape(cursor);
      if (answer.kind == EscapeAnswer::Kind::kAbandon) return DrawOutcome::Abandoned(answer.follow_up);
      escaped = true;
      if (answer.kind == EscapeAnswer::Kind::kShow) {
        character = answer.character;
        break;
      }
    }
    if (state_.OutputOff != 0) continue;
    // A directive may have redrawn the header or status row meanwhile.
    if (escaped) SetCursor(row, column);
    PutCell(character, state_.TextAttribute);
  }
  return DrawOutcome::Completed();
}

}  // namespace paginex
