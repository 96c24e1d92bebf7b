#include "frontend/script/key_script.h"

#include <charconv>
#include <optional>

namespace paginex {
namespace {

// A typing key of a US keyboard and the characters it gives without and with
// the shift key.
struct KeyCap {
  uint8_t scan;
  char plain;
  char shifted;
};

constexpr KeyCap kKeyCaps[] = {
    {0x02, '1', '!'},  {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'},  {0x06, '5', '%'},
    {0x07, '6', '^'},  {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('},  {0x0B, '0', ')'},
    {0x0C, '-', '_'},  {0x0D, '=', '+'}, {0x10, 'q', 'Q'}, {0x11, 'w', 'W'},  {0x12, 'e', 'E'},
    {0x13, 'r', 'R'},  {0x14, 't', 'T'}, {0x15, 'y', 'Y'}, {0x16, 'u', 'U'},  {0x17, 'i', 'I'},
    {0x18, 'o', 'O'},  {0x19, 'p', 'P'}, {0x1A, '[', '{'}, {0x1B, ']', '}'},  {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'},  {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'},  {0x23, 'h', 'H'},
    {0x24, 'j', 'J'},  {0x25, 'k', 'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'},  {0x28, '\'', '"'},
    {0x29, '`', '~'},  {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},  {0x30, 'b', 'B'}, {0x31, 'n', 'N'}, {0x32, 'm', 'M'},  {0x33, ',', '<'},
    {0x34, '.', '>'},  {0x35, '/', '?'}, {0x39, ' ', ' '},
};

struct NamedKey {
  std::string_view name;
  uint8_t character;
  uint8_t scan;
};

// The cursor and function keys give character 00h; the keypad's digit keys
// with NumLock on give their digit with the scan code they share with a
// cursor key.
constexpr NamedKey kNamedKeys[] = {
    {"Esc", 0x1B, 0x01},   {"Enter", 0x0D, 0x1C}, {"Backspace", 0x08, 0x0E}, {"Tab", 0x09, 0x0F},
    {"Space", 0x20, 0x39}, {"Up", 0x00, 0x48},    {"Down", 0x00, 0x50},      {"Left", 0x00, 0x4B},
    {"Right", 0x00, 0x4D}, {"PgUp", 0x00, 0x49},  {"PgDn", 0x00, 0x51},      {"Home", 0x00, 0x47},
    {"End", 0x00, 0x4F},   {"Ins", 0x00, 0x52},   {"Del", 0x00, 0x53},       {"F1", 0x00, 0x3B},
    {"F2", 0x00, 0x3C},    {"F3", 0x00, 0x3D},    {"F4", 0x00, 0x3E},        {"F5", 0x00, 0x3F},
    {"F6", 0x00, 0x40},    {"F7", 0x00, 0x41},    {"F8", 0x00, 0x42},        {"F9", 0x00, 0x43},
    {"F10", 0x00, 0x44},   {"Pad0", '0', 0x52},   {"Pad1", '1', 0x4F},       {"Pad2", '2', 0x50},
    {"Pad3", '3', 0x51},   {"Pad4", '4', 0x4B},   {"Pad5", '5', 0x4C},       {"Pad6", '6', 0x4D},
    {"Pad7", '7', 0x47},   {"Pad8", '8', 0x48},   {"Pad9", '9', 0x49},       {"PadDot", '.', 0x53},
};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::optional<ScriptEvent> KeyForCharacter(char c) {
  for (const KeyCap& cap : kKeyCaps) {
    if (c == cap.plain || c == cap.shifted) {
      return ScriptEvent::Key(static_cast<uint8_t>(c), cap.scan);
    }
  }
  return std::nullopt;
}

// Ctrl+letter gives the control code 01h to 1Ah, Alt+letter character 00h;
// both keep the letter's scan code.
std::optional<ScriptEvent> ModifiedLetter(std::string_view token) {
  constexpr std::string_view kCtrl = "ctrl+";
  constexpr std::string_view kAlt = "alt+";
  const char letter = Lower(token.back());
  if (letter < 'a' || letter > 'z') return std::nullopt;
  const uint8_t scan = KeyForCharacter(letter)->scan;
  const std::string_view prefix = token.substr(0, token.size() - 1);
  if (EqualsIgnoringCase(prefix, kCtrl)) {
    return ScriptEvent::Key(static_cast<uint8_t>(letter - 'a' + 1), scan);
  }
  if (EqualsIgnoringCase(prefix, kAlt)) return ScriptEvent::Key(0x00, scan);
  return std::nullopt;
}

std::optional<ScriptEvent> NamedKeyFor(std::string_view token) {
  for (const NamedKey& key : kNamedKeys) {
    if (EqualsIgnoringCase(token, key.name)) return ScriptEvent::Key(key.character, key.scan);
  }
  return ModifiedLetter(token);
}

// A token as a message shows it: in quotes, control bytes as \xNN.
std::string Shown(std::string_view token) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown = "\"";
  for (const char c : token) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0x0F];
    } else {
      shown += c;
    }
  }
  return shown + "\"";
}

class Parser {
 public:
  explicit Parser(std::string_view script) : script_(script) {}

  ParsedKeyScript Parse() {
    while (result_.error.empty()) {
      while (pos_ < script_.size() && IsSpace(script_[pos_])) ++pos_;
      if (pos_ == script_.size()) break;
      if (script_[pos_] == '"') {
        QuotedText();
      } else {
        Word();
      }
    }
    if (!result_.error.empty()) result_.events.clear();
    return std::move(result_);
  }

 private:
  void Fail(const std::string& message) { result_.error = message + " in key script"; }

  std::string_view WordAt(size_t start) const {
    size_t end = start;
    while (end < script_.size() && !IsSpace(script_[end])) ++end;
    return script_.substr(start, end - start);
  }

  // "text": every character typed in turn; \" and \\ stand for a quote and a
  // backslash.
  void QuotedText() {
    const size_t start = pos_++;
    std::vector<ScriptEvent> keys;
    for (; pos_ < script_.size() && script_[pos_] != '"'; ++pos_) {
      char c = script_[pos_];
      if (c == '\\' && pos_ + 1 < script_.size()) {
        c = script_[++pos_];
        if (c != '"' && c != '\\') {
          return Fail("unknown escape " + Shown(script_.substr(pos_ - 1, 2)) + " in quoted text");
        }
      }
      const std::optional<ScriptEvent> key = KeyForCharacter(c);
      if (!key) return Fail("no key types " + Shown({&c, 1}) + " in quoted text");
      keys.push_back(*key);
    }
    if (pos_ == script_.size()) {
      return Fail("unterminated quoted text " + Shown(script_.substr(start + 1)));
    }
    ++pos_;  // the closing quote
    if (pos_ < script_.size() && !IsSpace(script_[pos_])) {
      return Fail("unexpected " + Shown(WordAt(pos_)) + " after quoted text");
    }
    result_.events.insert(result_.events.end(), keys.begin(), keys.end());
  }

  void Word() {
    const std::string_view word = WordAt(pos_);
    pos_ += word.size();
    if (word.size() > 1 && word[0] == '+') return Wait(word);
    const std::optional<ScriptEvent> key =
        word.size() == 1 ? KeyForCharacter(word[0]) : NamedKeyFor(word);
    if (!key) return Fail("unknown key " + Shown(word));
    result_.events.push_back(*key);
  }

  // +N: N ticks pass before the next key.
  void Wait(std::string_view word) {
    const std::string_view digits = word.substr(1);
    uint64_t ticks = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ticks);
    if (end != digits.data() + digits.size()) return Fail("bad tick count " + Shown(word));
    if (error == std::errc::result_out_of_range || ticks > kMaxWaitTicks) {
      return Fail("tick count " + Shown(word) + " is more than a day (" +
                  std::to_string(kMaxWaitTicks) + " ticks)");
    }
    result_.events.push_back(ScriptEvent::Wait(static_cast<uint32_t>(ticks)));
  }

  std::string_view script_;
  size_t pos_ = 0;
  ParsedKeyScript result_;
};

}  // namespace

ParsedKeyScript ParseKeyScript(std::string_view script) { return Parser(script).Parse(); }

}  // namespace paginex
