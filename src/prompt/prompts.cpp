#include "prompt/prompts.h"

namespace paginex {
namespace {

constexpr uint8_t kVisiblePromptCharacters = 79;  // 80 would wrap the last row and scroll

}  // namespace

void Prompts::WritePrompt(const char* words) {
  platform_.TeletypeOutput(kCR);
  uint8_t written = 0;
  for (; words[written] != 0; ++written) platform_.TeletypeOutput(static_cast<uint8_t>(words[written]));
  for (; written < kVisiblePromptCharacters; ++written) platform_.TeletypeOutput(' ');
}

}  // namespace paginex
