// The few routines a compiler expects from a C and C++ runtime, for a
// build that has none. Compiled with -fno-builtin, or the optimiser would
// turn these very loops back into calls of themselves.
#include <cstddef>

extern "C" {

void* memset(void* destination, int value, size_t count) {
  unsigned char* d = static_cast<unsigned char*>(destination);
  while (count-- > 0) *d++ = static_cast<unsigned char>(value);
  return destination;
}

void* memcpy(void* destination, const void* source, size_t count) {
  unsigned char* d = static_cast<unsigned char*>(destination);
  const unsigned char* s = static_cast<const unsigned char*>(source);
  while (count-- > 0) *d++ = *s++;
  return destination;
}

// Overlapping ranges are copied from the end that is not overwritten first.
void* memmove(void* destination, const void* source, size_t count) {
  unsigned char* d = static_cast<unsigned char*>(destination);
  const unsigned char* s = static_cast<const unsigned char*>(source);
  if (d < s) {
    while (count-- > 0) *d++ = *s++;
  } else {
    while (count-- > 0) d[count] = s[count];
  }
  return destination;
}

// Called only through a damaged object; there is no one to report to.
void __cxa_pure_virtual() { __builtin_trap(); }

}  // extern "C"
