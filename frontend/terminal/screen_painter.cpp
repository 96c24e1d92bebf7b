#include "frontend/terminal/screen_painter.h"

#include <langinfo.h>

#include <cstdlib>
#include <cstring>
#include <climits>
#include <cwchar>
#include <string_view>
#include <utility>

#include "host/cp437/cp437.h"

namespace paginex {
namespace {

constexpr int kTopTextRow = 1;
constexpr int kBottomTextRow = 23;
constexpr int kTextRows = kBottomTextRow - kTopTextRow + 1;
constexpr uint8_t kBlank = ' ';
// Longer runs of single-step moves are never the shortest.
constexpr int kMaxSteps = 4;
// A changed cell is reached by writing the unchanged cells before it again
// when they are at most this many.
constexpr int kMaxRewrite = 6;

// The SGR sequences of most terminals have the ECMA-48 form ESC [ n;...;n m,
// and two of them in a row say the same as one with both lists. Says whether
// one starts at `at` and where it ends.
bool SgrAt(std::string_view s, size_t at, size_t* end) {
  if (at + 2 >= s.size() || s[at] != '\x1b' || s[at + 1] != '[') return false;
  size_t i = at + 2;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
  if (i >= s.size() || s[i] != 'm') return false;
  *end = i + 1;
  return true;
}

std::string MergedSgr(std::string_view s) {
  std::string out;
  size_t at = 0;
  while (at < s.size()) {
    size_t end = 0;
    size_t next_end = 0;
    if (!SgrAt(s, at, &end) || !SgrAt(s, end, &next_end)) {
      out += s[at++];
      continue;
    }
    out += "\x1b[";
    for (bool first = true; SgrAt(s, at, &end); at = end, first = false) {
      const std::string_view parameters = s.substr(at + 2, end - at - 3);
      if (!first) out += ';';
      out += parameters.empty() ? std::string_view("0") : parameters;
    }
    out += 'm';
  }
  return out;
}

CellStyle DefaultStyle() { return CellStyle{}; }

}  // namespace

std::array<std::string, 256> GlyphsForLocale() {
  std::array<std::string, 256> glyphs;
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  for (int c = 0; c < 256; ++c) {
    const char32_t code_point = Cp437ToUnicode(static_cast<uint8_t>(c));
    if (code_point < 0x80 || utf8) {
      AppendUtf8(glyphs[c], code_point);
      continue;
    }
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(code_point), &state);
    glyphs[c] = length == static_cast<size_t>(-1) ? "?" : std::string(bytes, length);
  }
  return glyphs;
}

ScreenPainter::ScreenPainter(TerminalStrings strings, ColourDepth depth,
                             const std::array<std::string, 256>& glyphs)
    : strings_(std::move(strings)), depth_(depth), glyphs_(glyphs) {
  for (int attribute = 0; attribute < 256; ++attribute) {
    styles_[attribute] = StyleForAttribute(static_cast<uint8_t>(attribute), depth_);
  }
}

void ScreenPainter::SetWindow(int rows, int columns) {
  if (rows == window_rows_ && columns == window_columns_) return;
  window_rows_ = rows;
  window_columns_ = columns;
  text_region_ = false;  // a terminal may reset its margins as it resizes
  Forget();
}

void ScreenPainter::Enter(std::string& out) {
  if (!strings_.enter_screen.empty()) {
    out += Padded(strings_.enter_screen);
    entered_screen_ = true;
  }
  out += Padded(strings_.keypad_on);
  Forget();
}

void ScreenPainter::Forget() {
  shown_valid_ = false;
  cursor_known_ = false;
  pen_known_ = false;
}

ScreenPainter::Look ScreenPainter::LookOf(uint16_t cell) const {
  Look look;
  look.character = static_cast<uint8_t>(cell & 0xFF);
  look.style = styles_[cell >> 8];
  if (look.style.invisible) look = Look{kBlank, DefaultStyle()};
  if (look.character == 0) look.character = kBlank;  // 00h shows blank
  if (look.character == kBlank && !look.style.reverse) {
    // Only the background shows on a blank, and an underline.
    look.style.foreground = -1;
    look.style.bold = false;
    look.style.blink = false;
  }
  return look;
}

bool ScreenPainter::IsBlank(const Look& look) const { return look.character == kBlank; }

ScreenPainter::Look ScreenPainter::ErasedLook() const {
  CellStyle style;
  if (strings_.erase_in_colour && pen_known_) style.background = pen_.background;
  return {kBlank, style};
}

void ScreenPainter::Paint(const Cells& cells, std::optional<CursorPosition> cursor,
                          std::string& out) {
  Looks wanted;
  for (size_t i = 0; i < cells.size(); ++i) wanted[i] = LookOf(cells[i]);
  if (!shown_valid_) ClearAll(wanted, out);
  ScrollTextArea(wanted, out);
  for (int row = 0; row < kRows; ++row) PaintRow(row, wanted, out);
  if (cursor && cursor->row < kRows && cursor->column < kColumns) {
    MoveTo(cursor->row, cursor->column, out);
    ShowCursor(true, out);
  } else {
    ShowCursor(false, out);
  }
}

// Clears in the background most blanks have (the text colour, as a rule),
// so that the blank cells need nothing more.
void ScreenPainter::ClearAll(const Looks& wanted, std::string& out) {
  UseTextRegion(true, out);
  CellStyle fill = DefaultStyle();
  const bool exact = window_rows_ == kRows && window_columns_ == kColumns;
  if (strings_.erase_in_colour && exact) {
    int counts[17] = {};
    for (const Look& look : wanted) {
      if (IsBlank(look) && !look.style.reverse && !look.style.underline) {
        ++counts[look.style.background + 1];
      }
    }
    int most = 0;
    for (int background = 1; background < 17; ++background) {
      if (counts[background] > counts[most]) most = background;
    }
    fill.background = most - 1;
  }
  const Look unknown{0, DefaultStyle()};
  shown_.fill(unknown);
  if (!strings_.clear_all.empty()) {
    SetPen(fill, out);
    out += Padded(strings_.clear_all);
    shown_.fill(ErasedLook());
    row_ = 0;
    column_ = 0;
    cursor_known_ = true;
  }
  shown_valid_ = true;
}

// When most of the text area shows again some rows higher or lower, it is
// scrolled there in the region of rows 1 to 23, and only the rows that enter
// are drawn.
void ScreenPainter::ScrollTextArea(const Looks& wanted, std::string& out) {
  if (strings_.region.empty() || window_columns_ != kColumns) return;
  const auto same_row = [&](int wanted_row, int shown_row) {
    for (int column = 0; column < kColumns; ++column) {
      if (!(wanted[wanted_row * kColumns + column] == shown_[shown_row * kColumns + column])) {
        return false;
      }
    }
    return true;
  };
  const auto differing = [&](int wanted_row, int shown_row) {
    int count = 0;
    for (int column = 0; column < kColumns; ++column) {
      count += wanted[wanted_row * kColumns + column] == shown_[shown_row * kColumns + column] ? 0 : 1;
    }
    return count;
  };
  int best_shift = 0;  // rows the text moves up (negative: down)
  int best_saving = 0;
  for (int shift = -(kTextRows - 1); shift <= kTextRows - 1; ++shift) {
    if (shift == 0) continue;
    const std::string& step = shift > 0 ? strings_.scroll_up_one : strings_.scroll_down_one;
    if (step.empty()) continue;
    int saving = -(std::abs(shift) * static_cast<int>(step.size()) + 8);
    for (int row = kTopTextRow; row <= kBottomTextRow; ++row) {
      const int from = row + shift;
      if (from < kTopTextRow || from > kBottomTextRow) continue;
      if (!same_row(row, from)) continue;
      saving += differing(row, row);
    }
    if (saving > best_saving) {
      best_saving = saving;
      best_shift = shift;
    }
  }
  if (best_shift == 0) return;

  UseTextRegion(true, out);
  // The rows that enter are blank in the pen's background: make it theirs.
  const int entering_row = best_shift > 0 ? kBottomTextRow : kTopTextRow;
  const Look& entering_end = wanted[entering_row * kColumns + kColumns - 1];
  CellStyle fill = pen_known_ ? pen_ : DefaultStyle();
  fill.reverse = false;
  fill.underline = false;
  fill.background = strings_.erase_in_colour && IsBlank(entering_end)
                        ? entering_end.style.background
                        : -1;
  if (!strings_.erase_in_colour || !pen_known_ || pen_.background != fill.background ||
      pen_.reverse || pen_.underline) {
    SetPen(fill, out);
  }
  const int column = cursor_known_ && column_ < kColumns ? column_ : 0;
  MoveTo(best_shift > 0 ? kBottomTextRow : kTopTextRow, column, out);
  const std::string step =
      Padded(best_shift > 0 ? strings_.scroll_up_one : strings_.scroll_down_one);
  for (int i = 0; i < std::abs(best_shift); ++i) out += step;

  Looks moved = shown_;
  for (int row = kTopTextRow; row <= kBottomTextRow; ++row) {
    const int from = row + best_shift;
    for (int c = 0; c < kColumns; ++c) {
      moved[row * kColumns + c] = from >= kTopTextRow && from <= kBottomTextRow
                                      ? shown_[from * kColumns + c]
                                      : ErasedLook();
    }
  }
  shown_ = moved;
}

void ScreenPainter::PaintRow(int row, const Looks& wanted, std::string& out) {
  const int base = row * kColumns;
  int first = 0;
  while (first < kColumns && shown_[base + first] == wanted[base + first]) ++first;
  if (first == kColumns) return;

  // A blank end of the row in one look is erased in one go, when the erase
  // leaves that look and saves bytes.
  int tail = kColumns;
  while (tail > 0 && wanted[base + tail - 1] == wanted[base + kColumns - 1] &&
         IsBlank(wanted[base + tail - 1])) {
    --tail;
  }
  const Look& blank = wanted[base + kColumns - 1];
  const bool erasable =
      tail < kColumns && !strings_.erase_to_end.empty() && !blank.style.reverse &&
      !blank.style.underline &&
      (blank.style.background == -1 || (strings_.erase_in_colour && window_columns_ == kColumns));
  int changed_in_tail = 0;
  for (int column = tail; column < kColumns; ++column) {
    changed_in_tail += shown_[base + column] == wanted[base + column] ? 0 : 1;
  }
  const bool erase = erasable && changed_in_tail > static_cast<int>(strings_.erase_to_end.size());
  const int end = erase ? tail : kColumns;

  for (int column = first; column < end; ++column) {
    if (shown_[base + column] == wanted[base + column]) continue;
    // Unchanged cells just before are written again where that is shorter
    // than moving over them.
    bool rewrite = false;
    if (cursor_known_ && row_ == row && column_ < column && column - column_ <= kMaxRewrite) {
      size_t bytes = 0;
      rewrite = true;
      for (int c = column_; c < column && rewrite; ++c) {
        rewrite = PenShows(wanted[base + c]);
        bytes += glyphs_[wanted[base + c].character].size();
      }
      rewrite = rewrite && bytes <= CheapestMove(row, column).size();
    }
    if (rewrite) {
      for (int c = column_; c < column; ++c) PutCell(row, c, wanted[base + c], out);
    }
    MoveTo(row, column, out);
    PutCell(row, column, wanted[base + column], out);
  }
  if (erase) {
    MoveTo(row, tail, out);
    CellStyle fill = pen_known_ ? pen_ : DefaultStyle();
    fill.background = blank.style.background;
    fill.reverse = false;
    fill.underline = false;
    SetPen(fill, out);
    out += Padded(strings_.erase_to_end);
    for (int column = tail; column < kColumns; ++column) shown_[base + column] = ErasedLook();
  }
}

void ScreenPainter::PutCell(int row, int column, const Look& look, std::string& out) {
  shown_[row * kColumns + column] = look;
  // With the wrap at once, the window's last cell would scroll the screen.
  const bool last_cell = row == window_rows_ - 1 && column == window_columns_ - 1;
  if (last_cell && strings_.auto_margins && !strings_.wrap_is_deferred) return;
  if (!PenShows(look)) {
    CellStyle style = look.style;
    if (IsBlank(look) && !look.style.reverse && pen_known_) {
      // Any foreground does for a blank: keep the pen's.
      style.foreground = pen_.foreground;
      style.bold = pen_.bold;
      style.blink = pen_.blink;
    }
    SetPen(style, out);
  }
  out += glyphs_[look.character];
  ++column_;
  if (column_ == kColumns && column_ == window_columns_ && !strings_.wrap_is_deferred) {
    cursor_known_ = false;  // it has wrapped, or stays: terminals differ
  }
}

bool ScreenPainter::PenShows(const Look& look) const {
  if (!pen_known_) return false;
  if (!IsBlank(look) || look.style.reverse) return pen_ == look.style;
  return pen_.background == look.style.background && pen_.underline == look.style.underline &&
         !pen_.reverse;
}

void ScreenPainter::SetPen(const CellStyle& style, std::string& out) {
  if (pen_known_ && pen_ == style) return;
  const bool reset = !pen_known_ || (pen_.bold && !style.bold) || (pen_.blink && !style.blink) ||
                     (pen_.underline && !style.underline) || (pen_.reverse && !style.reverse) ||
                     (pen_.foreground >= 0 && style.foreground < 0) ||
                     (pen_.background >= 0 && style.background < 0);
  const CellStyle from = reset ? DefaultStyle() : pen_;
  std::string sgr;
  if (reset) sgr += Padded(strings_.attributes_off);
  if (style.bold && !from.bold) sgr += Padded(strings_.bold);
  if (style.blink && !from.blink) sgr += Padded(strings_.blink);
  if (style.underline && !from.underline) sgr += Padded(strings_.underline);
  if (style.reverse && !from.reverse) sgr += Padded(strings_.reverse);
  if (style.foreground >= 0 && style.foreground != from.foreground) {
    sgr += Format(strings_.foreground, style.foreground);
  }
  if (style.background >= 0 && style.background != from.background) {
    sgr += Format(strings_.background, style.background);
  }
  out += MergedSgr(sgr);
  pen_ = style;
  pen_known_ = true;
}

void ScreenPainter::MoveTo(int row, int column, std::string& out) {
  if (cursor_known_ && row_ == row && column_ == column) return;
  out += CheapestMove(row, column);
  row_ = row;
  column_ = column;
  cursor_known_ = true;
}

std::string ScreenPainter::CheapestMove(int row, int column) {
  std::string best = CursorAddress(row, column);
  if (!cursor_known_) return best;
  const auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  // The rows where a single step would scroll instead of moving.
  const int bottom_margin = text_region_ ? kBottomTextRow : window_rows_ - 1;
  const int top_margin = text_region_ ? kTopTextRow : 0;
  const auto vertical = [&](int from, bool* possible) {
    std::string steps;
    *possible = true;
    if (row > from && !strings_.down_one.empty() && row - from <= kMaxSteps) {
      for (int r = from; r < row && *possible; ++r) {
        *possible = r != bottom_margin && r != window_rows_ - 1;
        steps += Padded(strings_.down_one);
      }
    } else if (row < from && !strings_.up_one.empty() && from - row <= kMaxSteps) {
      for (int r = from; r > row && *possible; --r) {
        *possible = r != top_margin && r != 0;
        steps += Padded(strings_.up_one);
      }
    } else if (row != from) {
      *possible = !strings_.row_to.empty();
      if (*possible) steps = Format(strings_.row_to, row);
    }
    return steps;
  };
  bool possible = false;
  // From the deferred wrap only a carriage return is sure to move as told.
  if (column_ < kColumns) {
    const std::string steps = vertical(row_, &possible);
    if (possible) consider(steps + ColumnMove(row, column_, column));
  }
  if (!strings_.line_start.empty()) {
    const std::string steps = vertical(row_, &possible);
    if (possible) consider(Padded(strings_.line_start) + steps + ColumnMove(row, 0, column));
  }
  return best;
}

std::string ScreenPainter::ColumnMove(int row, int from, int to) {
  if (from == to) return {};
  std::string best = Format(strings_.column_to, to);
  const auto consider = [&best](std::string candidate) {
    if (!candidate.empty() && (best.empty() || candidate.size() < best.size())) {
      best = std::move(candidate);
    }
  };
  if (to > from) consider(Format(strings_.right_by, to - from));
  if (to < from) consider(Format(strings_.left_by, from - to));
  if (to == 0) consider(Padded(strings_.line_start));
  if (best.empty()) best = CursorAddress(row, to);
  return best;
}

const std::string& ScreenPainter::CursorAddress(int row, int column) {
  std::string& address = addresses_[row * kColumns + column];
  if (address.empty()) address = Format(strings_.move_to, row, column);
  return address;
}

void ScreenPainter::UseTextRegion(bool on, std::string& out) {
  if (on == text_region_ || strings_.region.empty()) return;
  out += on ? Format(strings_.region, kTopTextRow, kBottomTextRow)
            : Format(strings_.region, 0, window_rows_ - 1);
  text_region_ = on;
  cursor_known_ = false;  // setting the region moves the cursor home on many terminals
}

void ScreenPainter::ShowCursor(bool visible, std::string& out) {
  if (visible == cursor_visible_) return;
  out += Padded(visible ? strings_.show_cursor : strings_.hide_cursor);
  cursor_visible_ = visible;
}

void ScreenPainter::Release(std::string& out) {
  out += Padded(strings_.attributes_off);
  pen_ = DefaultStyle();
  pen_known_ = true;
  UseTextRegion(false, out);
  out += Padded(strings_.keypad_off);
  ShowCursor(true, out);
}

void ScreenPainter::Leave(const Cells* keep, std::string& out) {
  Release(out);
  if (entered_screen_) {
    out += Padded(strings_.leave_screen);
    entered_screen_ = false;
    if (keep != nullptr) DrawOnNormalScreen(*keep, out);
  } else if (keep != nullptr) {
    out += Format(strings_.move_to, window_rows_ - 1, 0);
  }
  Forget();
}

// The rows go down from wherever the shell left the cursor, each written
// whole (its blank end erased), and the screen scrolls as far as needed:
// what was there before goes up into the terminal's history.
void ScreenPainter::DrawOnNormalScreen(const Cells& cells, std::string& out) {
  const bool exact = window_columns_ == kColumns;
  out += Padded(strings_.line_start);
  for (int row = 0; row < kRows; ++row) {
    if (row > 0) out += Padded(strings_.line_start) + Padded(strings_.scroll_up_one);
    const int base = row * kColumns;
    int tail = kColumns;
    const Look blank = LookOf(cells[base + kColumns - 1]);
    const bool erasable = exact && IsBlank(blank) && !strings_.erase_to_end.empty() &&
                          !blank.style.reverse && !blank.style.underline &&
                          (strings_.erase_in_colour || blank.style.background == -1);
    while (erasable && tail > 0 && LookOf(cells[base + tail - 1]) == blank) --tail;
    for (int column = 0; column < tail; ++column) {
      const Look look = LookOf(cells[base + column]);
      if (!PenShows(look)) SetPen(look.style, out);
      out += glyphs_[look.character];
    }
    if (tail < kColumns || !exact) {
      CellStyle fill = pen_;
      fill.background = tail < kColumns ? blank.style.background : -1;
      SetPen(fill, out);
      out += Padded(strings_.erase_to_end);
    }
  }
  out += Padded(strings_.line_start);
  out += Padded(strings_.attributes_off);
  pen_ = DefaultStyle();
}

std::string ScreenPainter::Restoring() const {
  std::string out = Padded(strings_.attributes_off);
  out += Format(strings_.region, 0, window_rows_ - 1);
  out += Padded(strings_.keypad_off);
  out += Padded(strings_.show_cursor);
  out += entered_screen_ ? Padded(strings_.leave_screen)
                         : Format(strings_.move_to, window_rows_ - 1, 0);
  return out;
}

}  // namespace paginex
