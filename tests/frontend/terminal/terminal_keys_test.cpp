#include "frontend/terminal/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace paginex {
namespace {

using Key = std::pair<int, int>;  // character, scan code
using Keys = std::vector<Key>;

TerminalInput C(char32_t c) { return TerminalInput::Character(c); }
TerminalInput K(int code) { return TerminalInput::KeyCode(code); }

// Feeds the inputs as one burst (all there at once), then reports the end.
Keys Decode(const std::vector<TerminalInput>& inputs) {
  KeyDecoder decoder;
  std::vector<KeyPress> keys;
  for (const TerminalInput input : inputs) decoder.Feed(input, keys);
  decoder.EndOfInput(keys);
  Keys result;
  for (const KeyPress key : keys) result.emplace_back(key.character, key.scan);
  return result;
}

struct SingleKeyCase {
  TerminalInput input;
  Key key;
};

// Every key the viewer and the input editor use, as a terminal delivers it.
const SingleKeyCase kSingleKeys[] = {
    {C('a'), {'a', 0x1E}},          {C('A'), {'A', 0x1E}},
    {C('z'), {'z', 0x2C}},          {C('S'), {'S', 0x1F}},
    {C('s'), {'s', 0x1F}},          {C('t'), {'t', 0x14}},
    {C('0'), {'0', 0x0B}},          {C('9'), {'9', 0x0A}},
    {C(' '), {' ', 0x39}},          {C('~'), {'~', 0x29}},
    {C('/'), {'/', 0x35}},          {C('"'), {'"', 0x28}},
    {C('\r'), {0x0D, 0x1C}},        {K(KEY_ENTER), {0x0D, 0x1C}},
    {C(0x7F), {0x08, 0x0E}},        {C('\b'), {0x08, 0x0E}},
    {K(KEY_BACKSPACE), {0x08, 0x0E}}, {C('\t'), {0x09, 0x0F}},
    {K(KEY_BTAB), {0x00, 0x0F}},
    // Ctrl+letter: the control code on the letter's scan code. Ctrl+S starts
    // the auto-scroll, Ctrl+C (a raw 03h, no interrupt) continues a search.
    {C(0x13), {0x13, 0x1F}},        {C(0x03), {0x03, 0x2E}},
    {C(0x01), {0x01, 0x1E}},        {C(0x1A), {0x1A, 0x2C}},
    {C('\n'), {0x0A, 0x24}},        {C(0x00), {0x00, 0x03}},
    {C(0x1C), {0x1C, 0x2B}},        {C(0x1F), {0x1F, 0x0C}},
    {K(KEY_UP), {0, 0x48}},         {K(KEY_DOWN), {0, 0x50}},
    {K(KEY_LEFT), {0, 0x4B}},       {K(KEY_RIGHT), {0, 0x4D}},
    {K(KEY_PPAGE), {0, 0x49}},      {K(KEY_NPAGE), {0, 0x51}},
    {K(KEY_HOME), {0, 0x47}},       {K(KEY_END), {0, 0x4F}},
    {K(KEY_IC), {0, 0x52}},         {K(KEY_DC), {0, 0x53}},
    {K(KEY_F(1)), {0, 0x3B}},       {K(KEY_F(2)), {0, 0x3C}},
    {K(KEY_F(9)), {0, 0x43}},       {K(KEY_F(10)), {0, 0x44}},
    // The keypad's named keys: NumLock on, the digit on the cursor key's scan code.
    {K(KEY_A1), {'7', 0x47}},       {K(KEY_A3), {'9', 0x49}},
    {K(KEY_B2), {'5', 0x4C}},       {K(KEY_C1), {'1', 0x4F}},
    {K(KEY_C3), {'3', 0x51}},
    // Beyond ASCII: the code page 437 byte, scan code 00h.
    {C(U'\u00E9'), {0x82, 0x00}},   {C(U'\u2592'), {0xB1, 0x00}},
};

TEST(TerminalKeys, EachKeyGivesThePcKey) {
  for (const SingleKeyCase& c : kSingleKeys) {
    EXPECT_EQ(Decode({c.input}), Keys{c.key}) << "input " << c.input.value;
  }
}

TEST(TerminalKeys, InputsWithoutAPcKeyGiveNothing) {
  for (const TerminalInput input :
       {K(KEY_F(11)), K(KEY_RESIZE), K(KEY_MOUSE), C(U'\u4E00'), C(U'\u263A')}) {
    EXPECT_EQ(Decode({input}), Keys{}) << "input " << input.value;
  }
}

struct SequenceCase {
  const char* what;
  std::vector<TerminalInput> inputs;
  Keys keys;
};

TEST(TerminalKeys, EscapeStartsAltKeysAndSequences) {
  const SequenceCase cases[] = {
      {"Esc alone", {C(0x1B)}, {{0x1B, 0x01}}},
      {"Alt+letter", {C(0x1B), C('x')}, {{0x00, 0x2D}}},
      {"Alt+capital", {C(0x1B), C('F')}, {{0x00, 0x21}}},
      {"Alt+digit", {C(0x1B), C('1')}, {{0x00, 0x78}}},
      {"Alt+0", {C(0x1B), C('0')}, {{0x00, 0x81}}},
      {"Alt+O", {C(0x1B), C('O')}, {{0x00, 0x18}}},
      {"two Escs", {C(0x1B), C(0x1B)}, {{0x1B, 0x01}, {0x1B, 0x01}}},
      {"Esc then a named key", {C(0x1B), K(KEY_UP)}, {{0x1B, 0x01}, {0, 0x48}}},
      {"Esc then Enter", {C(0x1B), C('\r')}, {{0x1B, 0x01}, {0x0D, 0x1C}}},
      {"Esc then a symbol", {C(0x1B), C(',')}, {{0x1B, 0x01}, {',', 0x33}}},
      {"keypad 8", {C(0x1B), C('O'), C('x')}, {{'8', 0x48}}},
      {"keypad 0", {C(0x1B), C('O'), C('p')}, {{'0', 0x52}}},
      {"keypad point", {C(0x1B), C('O'), C('n')}, {{'.', 0x53}}},
      {"keypad Enter", {C(0x1B), C('O'), C('M')}, {{0x0D, 0x1C}}},
      {"application cursor key", {C(0x1B), C('O'), C('A')}, {{0, 0x48}}},
      {"unknown single shift", {C(0x1B), C('O'), C('z')}, {}},
      {"Alt+O then Enter", {C(0x1B), C('O'), C('\r')}, {{0x00, 0x18}, {0x0D, 0x1C}}},
      // Sequences terminfo does not name are dropped whole, and what follows counts.
      {"Ctrl+Up", {C(0x1B), C('['), C('1'), C(';'), C('5'), C('A'), C('q')}, {{'q', 0x10}}},
      {"F11 unnamed", {C(0x1B), C('['), C('2'), C('3'), C('~')}, {}},
      {"broken sequence", {C(0x1B), C('['), C('2'), C('\r')}, {{0x0D, 0x1C}}},
      {"Esc [ alone", {C(0x1B), C('[')}, {}},
      {"keys typed ahead", {C('a'), K(KEY_NPAGE), C(0x13), C('b')},
       {{'a', 0x1E}, {0, 0x51}, {0x13, 0x1F}, {'b', 0x30}}},
  };
  for (const SequenceCase& c : cases) EXPECT_EQ(Decode(c.inputs), c.keys) << c.what;
}

// An Esc that ends one burst is the Esc key, whatever the next burst brings.
TEST(TerminalKeys, EscAtTheEndOfABurstIsTheEscKey) {
  KeyDecoder decoder;
  std::vector<KeyPress> keys;
  decoder.Feed(C(0x1B), keys);
  decoder.EndOfInput(keys);
  decoder.Feed(C('x'), keys);
  decoder.EndOfInput(keys);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ((Key{keys[0].character, keys[0].scan}), (Key{0x1B, 0x01}));
  EXPECT_EQ((Key{keys[1].character, keys[1].scan}), (Key{'x', 0x2D}));
}

}  // namespace
}  // namespace paginex
