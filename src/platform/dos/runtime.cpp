// The few routines the compiler may call on its own, which a freestanding
// program supplies itself.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memset(void* destination, int value, size_t count) {
  void* at = destination;
  asm volatile("rep stosb" : "+D"(at), "+c"(count) : "a"(value) : "memory");
  return destination;
}

void* memcpy(void* destination, const void* source, size_t count) {
  void* to = destination;
  asm volatile("rep movsb" : "+D"(to), "+S"(source), "+c"(count) : : "memory");
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  auto* to = static_cast<uint8_t*>(destination);
  const auto* from = static_cast<const uint8_t*>(source);
  if (to <= from) return memcpy(destination, source, count);
  while (count-- > 0) to[count] = from[count];
  return destination;
}

// Reached only through a damaged object; ends the program.
void __cxa_pure_virtual() {
  asm volatile("movw $0x4C00, %%ax\n\tint $0x21" ::: "eax");
  __builtin_unreachable();
}

}  // extern "C"
