// Everything the viewer puts on the screen outside the prompts: the two
// output paths for single cells, the header and status rows, the blanking
// and one-line scrolling of the text area, and the drawing of a page and of
// one document line.
#pragma once

#include <cstdint>

#include "document/document_image.h"
#include "platform/platform.h"
#include "screen/draw_outcome.h"
#include "screen/view_state.h"

namespace paginex {

inline constexpr uint8_t kScreenColumns = 80;
inline constexpr uint8_t kHeaderRow = 0;
inline constexpr uint8_t kFirstTextRow = 1;
inline constexpr uint8_t kLastTextRow = 23;
inline constexpr uint8_t kTextRows = 23;
inline constexpr uint8_t kStatusRow = 24;
inline constexpr uint8_t kBarAttribute = 0x70;  // header and status rows

// What the escape interpreter tells DrawLine about one escape.
struct EscapeAnswer {
  enum class Kind : uint8_t { kShow, kNothing, kAbandon };
  Kind kind;
  uint8_t character;   // for kShow
  FollowUp follow_up;  // for kAbandon

  static constexpr EscapeAnswer Show(uint8_t c) { return {Kind::kShow, c, FollowUp::kNone}; }
  static constexpr EscapeAnswer Nothing() { return {Kind::kNothing, 0, FollowUp::kNone}; }
  static constexpr EscapeAnswer Abandon(FollowUp f) { return {Kind::kAbandon, 0, f}; }
};

// DrawLine hands every tilde to this; the renderer above implements it.
class EscapeInterpreter {
 public:
  // `cursor` stands just after the tilde; the interpreter consumes the escape.
  virtual EscapeAnswer InterpretEscape(ByteCursor& cursor) = 0;

 protected:
  ~EscapeInterpreter() = default;
};

class Screen {
 public:
  Screen(Platform& platform, const DocumentImage& document, ViewState& state);

  void SetEscapeInterpreter(EscapeInterpreter* escapes) { escapes_ = escapes; }

  // The selectable output path, chosen anew for every cell by DirectVideo.
  void SetCursor(uint8_t row, uint8_t column);
  void PutCell(uint8_t character, uint8_t attribute);

  void ClearTextArea();
  void DrawHeader();
  void DrawStatus();
  void UpdateStatus();
  void ScrollTextUp();
  void ScrollTextDown();
  DrawOutcome DrawPage();
  // Draws document line `index` on DrawRow as a page row: ColumnOffset bytes
  // passed over raw, then DrawLine (a line shorter than that leaves the row).
  DrawOutcome DrawPageRow(uint16_t index);
  DrawOutcome DrawLine(ByteCursor cursor);

  // Direct-video selection, kept for the direct path.
  void SelectVideoMemory(uint16_t segment, uint16_t port) {
    VideoSegment = segment;
    StatusPort = port;
  }

  uint8_t HeaderLine[kHeaderLineSize];
  uint8_t StatusLine[kScreenColumns];
  uint16_t VideoSegment = kMonoSegment;
  uint16_t StatusPort = kMonoStatusPort;
  uint16_t VideoOffset = 0;

 private:
  void DrawBar(uint8_t row, const uint8_t* cells);

  Platform& platform_;
  const DocumentImage& document_;
  ViewState& state_;
  EscapeInterpreter* escapes_ = nullptr;
};

}  // namespace paginex
