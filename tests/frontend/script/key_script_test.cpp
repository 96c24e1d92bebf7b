#include "frontend/script/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace paginex {

void PrintTo(const ScriptEvent& event, std::ostream* out) {
  if (event.kind == ScriptEvent::Kind::kWait) {
    *out << "wait " << event.ticks;
  } else {
    *out << "key " << std::hex << int{event.character} << "/" << int{event.scan};
  }
}

namespace {

using Events = std::vector<ScriptEvent>;

ScriptEvent K(uint8_t character, uint8_t scan) { return ScriptEvent::Key(character, scan); }

struct KeyCase {
  const char* token;
  uint8_t character;
  uint8_t scan;
};

// Each token and the key a PC keyboard gives for it.
const KeyCase kKeyCases[] = {
    {"Esc", 0x1B, 0x01},    {"Enter", 0x0D, 0x1C}, {"Backspace", 0x08, 0x0E}, {"Tab", 0x09, 0x0F},
    {"Space", 0x20, 0x39},  {"Up", 0x00, 0x48},    {"Down", 0x00, 0x50},      {"Left", 0x00, 0x4B},
    {"Right", 0x00, 0x4D},  {"PgUp", 0x00, 0x49},  {"PgDn", 0x00, 0x51},      {"Home", 0x00, 0x47},
    {"End", 0x00, 0x4F},    {"Ins", 0x00, 0x52},   {"Del", 0x00, 0x53},       {"F1", 0x00, 0x3B},
    {"F9", 0x00, 0x43},     {"F10", 0x00, 0x44},
    // Names ignore case.
    {"esc", 0x1B, 0x01},    {"PGDN", 0x00, 0x51},  {"f10", 0x00, 0x44},
    // Ctrl gives the control code, Alt character 00h; both keep the letter's scan code.
    {"Ctrl+A", 0x01, 0x1E}, {"ctrl+s", 0x13, 0x1F}, {"Ctrl+Z", 0x1A, 0x2C},
    {"Alt+S", 0x00, 0x1F},  {"alt+t", 0x00, 0x14}, {"ALT+Q", 0x00, 0x10},
    // The keypad with NumLock on: digits on the scan codes of the cursor keys.
    {"Pad0", '0', 0x52},    {"Pad1", '1', 0x4F},   {"Pad2", '2', 0x50},       {"Pad3", '3', 0x51},
    {"Pad4", '4', 0x4B},    {"Pad5", '5', 0x4C},   {"Pad6", '6', 0x4D},       {"Pad7", '7', 0x47},
    {"Pad8", '8', 0x48},    {"Pad9", '9', 0x49},   {"PadDot", '.', 0x53},     {"paddot", '.', 0x53},
    // Single characters: the key of a US keyboard, shifted for upper case and
    // the upper symbols.
    {"a", 'a', 0x1E},       {"A", 'A', 0x1E},      {"s", 's', 0x1F},          {"S", 'S', 0x1F},
    {"t", 't', 0x14},       {"f", 'f', 0x21},      {"c", 'c', 0x2E},          {"n", 'n', 0x31},
    {"u", 'u', 0x16},       {"q", 'q', 0x10},      {"m", 'm', 0x32},          {"z", 'z', 0x2C},
    {"1", '1', 0x02},       {"!", '!', 0x02},      {"0", '0', 0x0B},          {")", ')', 0x0B},
    {"-", '-', 0x0C},       {"+", '+', 0x0D},      {"[", '[', 0x1A},          {"}", '}', 0x1B},
    {";", ';', 0x27},       {"'", '\'', 0x28},     {"~", '~', 0x29},          {"\\", '\\', 0x2B},
    {"|", '|', 0x2B},       {",", ',', 0x33},      {".", '.', 0x34},          {"?", '?', 0x35},
};

TEST(KeyScript, EveryTokenKindGivesItsKey) {
  for (const KeyCase& c : kKeyCases) {
    const ParsedKeyScript parsed = ParseKeyScript(c.token);
    EXPECT_EQ(parsed.error, "") << c.token;
    EXPECT_EQ(parsed.events, Events{K(c.character, c.scan)}) << c.token;
  }
}

struct ScriptCase {
  const char* script;
  Events events;
};

TEST(KeyScript, SequencesWaitsAndQuotedText) {
  const ScriptCase cases[] = {
      {"", {}},
      {" \t\r\n ", {}},
      {"Down +8 Up", {K(0, 0x50), ScriptEvent::Wait(8), K(0, 0x48)}},
      {"\tDown\n+8\r\n  Up ", {K(0, 0x50), ScriptEvent::Wait(8), K(0, 0x48)}},
      {"+0 +1573040", {ScriptEvent::Wait(0), ScriptEvent::Wait(kMaxWaitTicks)}},
      {"\"Hi you\"", {K('H', 0x23), K('i', 0x17), K(' ', 0x39), K('y', 0x15), K('o', 0x18),
                      K('u', 0x16)}},
      {"\"\"", {}},
      {"\"a\\\"b\\\\\"", {K('a', 0x1E), K('"', 0x28), K('b', 0x30), K('\\', 0x2B)}},
      {"F \"x\" Enter", {K('F', 0x21), K('x', 0x2D), K(0x0D, 0x1C)}},
      {"\"+5\"", {K('+', 0x0D), K('5', 0x06)}},
  };
  for (const ScriptCase& c : cases) {
    const ParsedKeyScript parsed = ParseKeyScript(c.script);
    EXPECT_EQ(parsed.error, "") << c.script;
    EXPECT_EQ(parsed.events, c.events) << c.script;
  }
}

struct ErrorCase {
  std::string script;
  const char* error;
};

TEST(KeyScript, BadTokensAreRefusedByName) {
  const ErrorCase cases[] = {
      {"Foo", "unknown key \"Foo\" in key script"},
      {"Down Ctrl+1 Up", "unknown key \"Ctrl+1\" in key script"},
      {"F11", "unknown key \"F11\" in key script"},
      {"Ctrl+", "unknown key \"Ctrl+\" in key script"},
      {"Shift+A", "unknown key \"Shift+A\" in key script"},
      {"ab", "unknown key \"ab\" in key script"},
      {"a\"b\"", "unknown key \"a\"b\"\" in key script"},
      {"\xC3\xA9", "unknown key \"\xC3\xA9\" in key script"},
      {"\x01", "unknown key \"\\x01\" in key script"},
      {"+x", "bad tick count \"+x\" in key script"},
      {"+5x", "bad tick count \"+5x\" in key script"},
      {"+-1", "bad tick count \"+-1\" in key script"},
      {"++1", "bad tick count \"++1\" in key script"},
      {"+1573041", "tick count \"+1573041\" is more than a day (1573040 ticks) in key script"},
      {"+99999999999999999999999",
       "tick count \"+99999999999999999999999\" is more than a day (1573040 ticks) in key script"},
      {"Esc \"abc", "unterminated quoted text \"abc\" in key script"},
      {"\"abc\\\"", "unterminated quoted text \"abc\\\"\" in key script"},
      {"\"a\\qb\"", "unknown escape \"\\q\" in quoted text in key script"},
      {"\"ab\"cd Esc", "unexpected \"cd\" after quoted text in key script"},
      {"\"tab\there\"", "no key types \"\\x09\" in quoted text in key script"},
      {"\"caf\xC3\xA9\"", "no key types \"\xC3\" in quoted text in key script"},
  };
  for (const ErrorCase& c : cases) {
    const ParsedKeyScript parsed = ParseKeyScript(c.script);
    EXPECT_EQ(parsed.error, c.error) << c.script;
    EXPECT_TRUE(parsed.events.empty()) << c.script;
  }
}

}  // namespace
}  // namespace paginex
