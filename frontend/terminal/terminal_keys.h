// Keys of the terminal as keys of the PC keyboard.
//
// ncurses decodes the terminal's key sequences it knows from terminfo (the
// cursor and function keys) and hands over characters and key codes. This
// turns them into the (character, scan code) pairs a PC keyboard gives. An
// Esc followed at once by another input is taken the way terminals send the
// Alt key and the keypad: Esc and a letter or digit is Alt with that key,
// Esc O and a final byte is a keypad key (or, with nothing after it,
// Alt+O), and any other sequence after Esc [ is a key terminfo does not
// name, dropped whole. An Esc with nothing after it is the Esc key.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace paginex {

// One thing ncurses' get_wch delivers: a character, or the code of a key it
// decoded (KEY_UP, KEY_F(1), ...).
struct TerminalInput {
  enum class Kind : uint8_t { kCharacter, kKeyCode };
  Kind kind;
  uint32_t value;

  static TerminalInput Character(char32_t c) { return {Kind::kCharacter, c}; }
  static TerminalInput KeyCode(int code) { return {Kind::kKeyCode, static_cast<uint32_t>(code)}; }
};

// The PC key for an input that stands on its own (not after an Esc), or
// nothing for an input no PC key gives.
std::optional<KeyPress> PcKeyFor(TerminalInput input);

// Turns the inputs, in the order they arrive, into PC keys.
class KeyDecoder {
 public:
  // Takes the next input and appends the keys it completes.
  void Feed(TerminalInput input, std::vector<KeyPress>& keys);
  // Nothing more is waiting for now: an Esc alone is the Esc key.
  void EndOfInput(std::vector<KeyPress>& keys);

 private:
  enum class State : uint8_t {
    kGround,
    kEscape,        // an Esc, and nothing after it yet
    kControl,       // inside Esc [ ...: a sequence terminfo does not name
    kSingleShift,   // after Esc O
  };

  void AfterEscape(TerminalInput input, std::vector<KeyPress>& keys);
  void InControlSequence(TerminalInput input, std::vector<KeyPress>& keys);
  void AfterSingleShift(TerminalInput input, std::vector<KeyPress>& keys);

  State state_ = State::kGround;
};

}  // namespace paginex
