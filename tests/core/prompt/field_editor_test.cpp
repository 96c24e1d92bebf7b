// The line editor on an emulated PC: key sequences against the bytes left in
// the buffer, the cursor and the cells of the field.
#include "prompt/field_editor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontend/script/key_script.h"
#include "platform/pc/emulated_pc.h"
#include "support/case_name.h"

namespace paginex {
namespace {

using ::paginex::testing::CaseName;
using ::paginex::testing::PrintTo;  // a failing case shows its name

using namespace std::string_literals;

constexpr uint8_t kRow = 24;
constexpr uint8_t kColumn = 19;
constexpr uint8_t kEmptyCell = 0x71;
constexpr uint8_t kDrawnText = 0x70;

// Thrown when the editor waits for a key the test did not type.
struct StillEditing {};

class KeysRunOut final : public PcHost {
 public:
  void KeyboardIdle(EmulatedPc&, bool blocking) override {
    if (blocking) throw StillEditing{};
  }
  void ClockRead(EmulatedPc&) override {}
  void RunProgram(EmulatedPc&, const std::string&, const std::string&) override {}
};

std::vector<KeyPress> Keys(const std::string& script) {
  const ParsedKeyScript parsed = ParseKeyScript(script);
  EXPECT_EQ(parsed.error, "") << script;
  std::vector<KeyPress> keys;
  for (const ScriptEvent& event : parsed.events) keys.push_back(event.Press());
  return keys;
}

std::string TextBytes(FieldRef field) {
  return std::string(reinterpret_cast<const char*>(field.buffer), field.capacity);
}

void Fill(FieldRef field, const std::string& text) {
  for (size_t k = 0; k < text.size(); ++k) field.buffer[k] = static_cast<uint8_t>(text[k]);
}

// An editor on its own PC with the BIOS cursor on the field's first cell.
class Bench {
 public:
  Bench() { pc.SetCursorPosition(kRow, kColumn); }

  // Types `keys` and edits `field`; the key that ended the editing, or
  // nothing when the editor still waits.
  std::optional<KeyPress> Edit(FieldRef field, const std::vector<KeyPress>& keys) {
    for (const KeyPress& key : keys) pc.TypeKey(key);
    try {
      return editor.EditField(field);
    } catch (const StillEditing&) {
      return std::nullopt;
    }
  }

  int CursorIndex() const { return pc.Cursor().column - kColumn; }

  KeysRunOut host;
  EmulatedPc pc{host, 3, 0, {}};
  FieldEditor editor{pc};
};

struct EditCase {
  const char* name;
  std::string initial;  // the buffer's text before the editor opens
  bool insert;          // InsertMode when the editor opens
  std::string keys;
  std::string buffer;   // all four text bytes afterwards
  int cursor;           // the buffer position under the cursor
};

// LineNumberField, capacity 4; the editor is still waiting after the keys.
const EditCase kEditCases[] = {
    {"OverwriteReplaces", "ABC", false, "X", "XBC\0"s, 1},
    {"OverwriteExtendsAtTheEnd", "", false, "\"AB\"", "AB\0\0"s, 2},
    {"InsertMakesRoom", "AC", false, "Right Ins B", "ABC\0"s, 2},
    {"InsertIntoFullFieldLosesLast", "ABCD", true, "X", "XABC"s, 1},
    {"FullFieldIgnoresCharactersAndRight", "", false, "\"ABCDE\" Right", "ABCD"s, 4},
    {"LeftStillActsWhenFull", "", false, "\"ABCD\" Left", "ABCD"s, 3},
    {"RightPastTheEndStoresSpaces", "", false, "Right Right 5", "  5\0"s, 3},
    {"LeftDropsTheSpaceRightStored", "", false, "A Right Left", "A\0\0\0"s, 1},
    {"LeftDropsATypedTrailingSpace", "", false, "A B Space Left Left", "AB\0\0"s, 1},
    {"LeftDropsTrailingSpacesOfAFullField", "", false, "\"AB  \" Left Left", "AB\0\0"s, 2},
    {"LeftKeepsSpacesInsideTheText", "", false, "\"A B\" Left Left", "A B\0"s, 1},
    {"DelAtTheEndChangesNothing", "ABC", false, "Right Right Right Del", "ABC\0"s, 3},
    {"DelClosesTheGap", "ABCD", false, "Right Del", "ACD\0"s, 1},
    {"BackspaceAtFirstCellDoesNothing", "ABC", false, "Backspace", "ABC\0"s, 0},
    {"BackspaceRemovesLeftOfCursor", "ABCD", false, "Right Right Backspace", "ACD\0"s, 1},
    {"HomeEmptiesTheField", "", false, "\"ABC\" Home D", "D\0\0\0"s, 1},
    {"EndEmptiesTheField", "ABCD", false, "Right End", "\0\0\0\0"s, 0},
    {"UnlistedKeysAreIgnored", "", false, "Tab Ctrl+A F1 Up Alt+X A", "A\0\0\0"s, 1},
    // The keypad with NumLock on acts by scan code, except the digits that
    // share no editing key.
    {"KeypadLeftMovesInsteadOfTyping", "", false, "A B Pad4 X", "AX\0\0"s, 2},
    {"KeypadHomeEmptiesTheField", "AB", false, "Pad7", "\0\0\0\0"s, 0},
    {"KeypadEndEmptiesTheField", "AB", false, "Pad1", "\0\0\0\0"s, 0},
    {"KeypadRightMovesRight", "AB", false, "Pad6 X", "AX\0\0"s, 2},
    {"KeypadInsAndDel", "AB", false, "PadDot Pad0 X", "XB\0\0"s, 1},
    {"KeypadDigitsWithoutEditingKeyType", "", false, "Pad2 Pad3 Pad5 Pad8", "2358"s, 4},
};

class FieldEditorKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(FieldEditorKeys, KeySequences) {
  const EditCase& c = GetParam();
  Bench bench;
  Fill(bench.editor.LineNumberField, c.initial);
  bench.editor.InsertMode = c.insert ? 1 : 0;
  EXPECT_FALSE(bench.Edit(bench.editor.LineNumberField, Keys(c.keys)).has_value());
  EXPECT_EQ(TextBytes(bench.editor.LineNumberField), c.buffer);
  EXPECT_EQ(bench.CursorIndex(), c.cursor);
  EXPECT_EQ(bench.pc.Cursor().row, kRow);
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldEditorKeys, ::testing::ValuesIn(kEditCases), CaseName());

TEST(FieldEditor, TypedCodesAreThoseFrom1ChToFFh) {
  Bench bench;
  const std::vector<KeyPress> keys = {{0x09, 0x0F}, {0x1C, 0x2B}, {0x1A, 0x00}, {0x84, 0x00},
                                      {0x00, 0x3B}, {0x7F, 0x0E}, {0xFF, 0x00}};
  bench.Edit(bench.editor.SearchField, keys);
  EXPECT_EQ(TextBytes(bench.editor.SearchField).substr(0, 5), "\x1C\x84\x7F\xFF\0"s);
}

TEST(FieldEditor, EscEmptiesTheFieldAndReturnsEsc) {
  Bench bench;
  Fill(bench.editor.SearchField, "OLD TEXT");
  const auto key = bench.Edit(bench.editor.SearchField, Keys("\"new\" Esc"));
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->character, 0x1B);
  EXPECT_EQ(TextBytes(bench.editor.SearchField), std::string(63, '\0'));
}

TEST(FieldEditor, EnterReturnsEnterWithTrailingSpacesKept) {
  Bench bench;
  const auto key = bench.Edit(bench.editor.LineNumberField, Keys("1 Space Right Enter"));
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->character, 0x0D);
  EXPECT_EQ(TextBytes(bench.editor.LineNumberField), "1  \0"s);
  EXPECT_EQ(bench.CursorIndex(), 3);  // left at the last editing position
}

// Insert typing stops short of the terminator slot and the delete shift
// draws it in, so a full name stays zero-terminated behind its two zero bytes.
TEST(FieldEditor, TerminatorSlotStaysZero) {
  Bench bench;
  auto& field = bench.editor.FileNameField;
  bench.pc.SetCursorPosition(5, 9);
  bench.Edit(field, Keys('"' + std::string(64, 'M') + "\" Ins Left Left X"));
  EXPECT_EQ(TextBytes(field), std::string(62, 'M') + "XM");
  EXPECT_EQ(field.buffer[64], 0);
  EXPECT_EQ(field.buffer[65], 0);
  bench.pc.SetCursorPosition(5, 9);
  bench.Edit(field, Keys("Del"));
  EXPECT_EQ(TextBytes(field), std::string(61, 'M') + "XM" + '\0');
}

TEST(FieldEditor, InsertModeIsCarriedToTheNextField) {
  Bench bench;
  bench.Edit(bench.editor.LineNumberField, Keys("Ins Enter"));
  Fill(bench.editor.SearchField, "BC");
  bench.Edit(bench.editor.SearchField, Keys("A Enter"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bench.editor.SearchField.buffer)), "ABC");
}

TEST(FieldEditor, EmptyFieldShowsBlankCellsWithTheCursorOnTheFirst) {
  Bench bench;
  bench.pc.SetCursorPosition(kRow, 0);
  bench.pc.WriteCharAttribute('#', 0x07, 80);
  bench.pc.SetCursorPosition(kRow, kColumn);
  bench.Edit(bench.editor.LineNumberField, {});
  for (int column = kColumn; column < kColumn + 4; ++column) {
    EXPECT_EQ(bench.pc.CharacterAt(kRow, column), ' ') << column;
    EXPECT_EQ(bench.pc.AttributeAt(kRow, column), kEmptyCell) << column;
  }
  EXPECT_EQ(bench.pc.CharacterAt(kRow, kColumn - 1), '#');
  EXPECT_EQ(bench.pc.CharacterAt(kRow, kColumn + 4), '#');
  EXPECT_EQ(bench.pc.Cursor().column, kColumn);
}

// A character shows in 71h as it is typed and in 70h once the field is
// drawn again; the text is drawn up to a zero byte or a CR only.
TEST(FieldEditor, Attributes) {
  struct Case {
    const char* name;
    std::string initial;
    std::string keys;
    std::string chars;          // the four cells afterwards
    std::string attributes;     // 'T' typed (71h), 'D' drawn (70h)
  };
  const Case cases[] = {
      {"Typed", "", "A B", "AB  ", "TTTT"},
      {"DrawnOnOpening", "AB", "", "AB  ", "DDTT"},
      {"TypedInsideDrawnText", "ABC", "Right X", "AXC ", "DTDT"},
      {"RedrawnByDel", "", "A B Left Del", "A   ", "DTTT"},
      {"RedrawnByInsert", "AB", "Ins Right X", "AXB ", "DTDT"},
      {"StopsAtAZeroByte", "AB\0D"s, "", "AB  ", "DDTT"},
      {"StopsAtACR", "A\rCD", "", "A   ", "DTTT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench bench;
    Fill(bench.editor.LineNumberField, c.initial);
    bench.Edit(bench.editor.LineNumberField, Keys(c.keys));
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(bench.pc.CharacterAt(kRow, kColumn + k), c.chars[k]) << k;
      EXPECT_EQ(bench.pc.AttributeAt(kRow, kColumn + k), c.attributes[k] == 'T' ? kEmptyCell : kDrawnText)
          << k;
    }
  }
}

}  // namespace
}  // namespace paginex
