// The order in which jumps to marks and searches visit the document: the top
// line from a given byte on, the lines after it up to the last document
// line, then the wrap-around from line 1 (line 0 is left out of it) up to
// the top line, which is then scanned whole.
#pragma once

#include <cstdint>

#include "document/document_image.h"

namespace paginex {

struct LineHit {
  bool found;
  uint16_t line;      // the line whose scan succeeded
  ByteCursor cursor;  // where that scan stopped
};

// `scan(cursor)` reads one line from `cursor` and answers whether it found
// what it looks for, leaving `cursor` where it stopped. With `skip` > 0 the
// top line is scanned first from `skip` bytes into it (nothing of it when a
// CR lies among those bytes); with `skip` 0 the scan begins with the line
// after the top line.
template <typename ScanLine>
LineHit ScanInViewOrder(const DocumentImage& document, int16_t top_line, uint16_t skip,
                        ScanLine scan) {
  const int32_t last = static_cast<int32_t>(document.LineEntryCount()) - 2;
  const int32_t start = top_line;
  auto try_line = [&](int32_t line, uint16_t from) -> LineHit {
    ByteCursor cursor = document.LineStart(static_cast<uint16_t>(line));
    for (uint16_t i = 0; i < from; ++i) {
      if (document.NextByte(cursor) == kCR) return {false, 0, 0};
    }
    const bool found = scan(cursor);
    return {found, static_cast<uint16_t>(line), cursor};
  };
  if (skip > 0 && start >= 0 && start <= last) {
    if (LineHit hit = try_line(start, skip); hit.found) return hit;
  }
  for (int32_t line = start + 1; line <= last; ++line) {
    if (line < 0) continue;
    if (LineHit hit = try_line(line, 0); hit.found) return hit;
  }
  const int32_t wrap_end = start < last ? start : last;
  for (int32_t line = 1; line <= wrap_end; ++line) {
    if (LineHit hit = try_line(line, 0); hit.found) return hit;
  }
  return {false, 0, 0};
}

}  // namespace paginex
