// Bytes from the operating system's random source, for whatever must not be
// guessed (challenges, keys, tokens).
#pragma once

#include <cstddef>

// False when the source failed; `out` is then not to be used.
bool eeRandomBytes(void* out, size_t n);
