/*
 * Carries out a directive's letter while its line is being drawn. Some letters only leave a
 * request or a flag in the view state and the drawing goes on; others abandon it and name the
 * follow-up to run instead. Braced texts pass through one copy routine into the header, the footer
 * or the search field, with the cursor left after the closing byte.
 */
#include "render/directives.h"

#include "platform/keys.h"

namespace paginex {
namespace {

constexpr uint8_t kFooterWidth = 63;  // the Row and Col fields follow
constexpr uint8_t kSearchCapacity = 63;

bool EndsBracedText(uint8_t byte) { return byte == kCloseBrace || byte == kCR; }

}  // namespace

EscapeAnswer Directives::ExecuteDirective(uint8_t letter, ByteCursor& cursor) {
  switch (letter) {
    case 'U':
      if (state_.TopLine > 0) return EscapeAnswer::Abandon(FollowUp::kLineUp);
      break;
    case 'D':
      if (host_.CanScrollDown()) return EscapeAnswer::Abandon(FollowUp::kLineDown);
      break;
    case 'T': return EscapeAnswer::Abandon(FollowUp::kGoTop);
    case 'S': state_.ScrollRequest = kScrollDown; break;
    case 'B': state_.ScrollRequest = kScrollUp; break;
    case 'Z': state_.ScrollRequest = kScrollToTop; break;
    case 'Q': state_.QuitRequest = kQuitRequested; break;
    case 'O': state_.OutputOff = kOutputSuppressed; break;
    case 'N': state_.OutputOff = 0; break;
    case 'W': WaitForKey(); break;
    case 'X':
      host_.RunShellCommand(cursor);
      return EscapeAnswer::Abandon(FollowUp::kGoTop);
    case 'H': SetHeader(cursor); break;
    case 'F': SetFooter(cursor); break;
    case 'P': state_.KeysRestricted = 1; break;
    case 'R': state_.KeysRestricted = 0; break;
    case kOpenBrace:
      StoreSearchText(cursor);
      return EscapeAnswer::Abandon(FollowUp::kSearch);
    default:
      // The mark is kept as its character, so "3" is stored as 33h. Other letters have no effect.
      if (letter >= '0' && letter <= '9') state_.PendingMark = letter;
      break;
  }
  return EscapeAnswer::Nothing();
}

// The pause waits for a key pressed from now on: keys typed before it are
// thrown away first.
void Directives::WaitForKey() {
  KeyPress key;
  while (platform_.PeekKey(&key)) platform_.WaitKey();
  if (platform_.WaitKey().character == kCharEsc) host_.QuitViewer();
}

uint16_t Directives::CopyTextToBrace(ByteCursor& cursor, uint8_t* field, uint16_t size) {
  uint16_t copied = 0;
  for (;;) {
    const uint8_t byte = document_.NextByte(cursor);
    if (EndsBracedText(byte)) return copied;
    // A text longer than its field is cut at the field's end.
    if (copied < size) field[copied++] = byte;
  }
}

void Directives::SetHeader(ByteCursor& cursor) {
  // Blanking first keeps a shorter text from leaving the old one's tail behind.
  for (uint8_t& cell : screen_.HeaderLine) cell = kBlank;
  if (document_.NextByte(cursor) != kOpenBrace) return;
  CopyTextToBrace(cursor, screen_.HeaderLine, kScreenColumns);
  screen_.DrawHeader();
}

void Directives::SetFooter(ByteCursor& cursor) {
  for (uint8_t i = 0; i < kFooterWidth; ++i) screen_.StatusLine[i] = kBlank;
  if (document_.NextByte(cursor) != kOpenBrace) return;
  CopyTextToBrace(cursor, screen_.StatusLine, kFooterWidth);
  screen_.DrawStatus();
}

void Directives::StoreSearchText(ByteCursor& cursor) {
  const uint16_t length = CopyTextToBrace(cursor, search_field_.text, kSearchCapacity);
  // At most 63 bytes were copied, so a 70-byte text puts this zero at index 63, the terminator
  // slot.
  search_field_.text[length] = 0;
  *search_field_.capacity = kSearchCapacity;
  ++state_.TopLine;
}

}  // namespace paginex
