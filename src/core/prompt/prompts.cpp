/*
 * Puts a question on the status row and has the field editor read the answer beside it, so a
 * command only has to supply the words, the column and the field.
 */
#include "prompt/prompts.h"

#include "platform/keys.h"

namespace paginex {
namespace {

constexpr uint8_t kPromptRow = 24;
constexpr uint8_t kVisiblePromptCharacters = 79;  // 80 would wrap the last row and scroll

}  // namespace

void Prompts::WritePrompt(const char* words) {
  platform_.TeletypeOutput(kTeletypeCarriageReturn);
  uint8_t written = 0;
  for (; words[written] != 0; ++written) platform_.TeletypeOutput(static_cast<uint8_t>(words[written]));
  for (; written < kVisiblePromptCharacters; ++written) platform_.TeletypeOutput(' ');
}

bool Prompts::Ask(const char* words, uint8_t field_column, FieldRef field) {
  platform_.SetCursorPosition(kPromptRow, 0);
  WritePrompt(words);
  // The editor starts wherever the cursor stands, and the padding blanks have moved it.
  platform_.SetCursorPosition(kPromptRow, field_column);
  const KeyPress key = editor_.EditField(field);
  // Enter on an unchanged field accepts the earlier text again.
  return key.character == kCharEnter && field.buffer[0] != 0;
}

}  // namespace paginex
