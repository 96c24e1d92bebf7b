// Runs the viewer on the emulated PC for a document given as text and a key
// script, and lets a test look at the screen and the view state afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/script/script_host.h"
#include "platform/pc/emulated_pc.h"
#include "screen/view_state.h"

namespace paginex::testing {

struct RunOptions {
  std::string title = "Test document";
  uint8_t attribute = 0x1F;   // the document's stored text attribute
  uint8_t video_mode = 3;
  uint32_t start_ticks = 0;
  std::vector<std::string> environment;
  bool safe = false;  // no commands, no files written
};

// A finished run: the viewer ran until it terminated or the key script was
// used up and it waited for a key.
class ViewerRun {
 public:
  // `text` uses LF or CR LF line ends; `keys` is a key script.
  ViewerRun(const std::string& text, const std::string& keys, const RunOptions& options = {});
  ~ViewerRun();

  uint8_t Char(int row, int column) const;
  uint8_t Attr(int row, int column) const;
  // The 80 characters of a row as raw code page 437 bytes (NUL shown as a
  // blank, so rows compare against plain strings).
  std::string Row(int row) const;
  // Row text with trailing blanks removed.
  std::string Trimmed(int row) const;
  // True when every cell of columns [from, to] of `row` has attribute `attribute`.
  bool RowHasAttribute(int row, uint8_t attribute, int from = 0, int to = 79) const;
  CursorPosition Cursor() const;
  const ViewState& State() const;
  bool Terminated() const;
  uint32_t Ticks() const;
  const EmulatedPc& Pc() const;
  // The commands the viewer asked the PC to run, in order.
  const std::vector<ChildProgram>& ChildPrograms() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace paginex::testing
