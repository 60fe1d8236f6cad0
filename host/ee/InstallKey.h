// The installation's own secret: 32 random bytes made on first use and kept
// in the user's data directory, readable by the user alone. The game keys
// what it must not store in the clear (the online password in the settings
// save) with it, so that a save file alone reveals nothing and a save carried
// to another installation does not decrypt there.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int EE_INSTALL_KEY_SIZE = 32;

// Copies the key into out. False when there is no user directory, the key
// file cannot be made, or the one there is damaged (wrong size, or readable
// by others); then out is zeroed and the caller must store nothing secret.
bool eeGetInstallKey(uint8_t out[EE_INSTALL_KEY_SIZE]);

// The program's start: a key file that cannot be trusted (a link, FIFO,
// device or folder in its place, a wrong size, readable by others) is
// named on the error stream now rather than when a secret comes to be
// saved. Makes no key, and never replaces what is there.
void eeCheckInstallKey();

// Another file of random bytes beside the key, made the same way on first
// use (size at most EE_INSTALL_KEY_SIZE, readable by the user alone). False,
// with out zeroed, when it cannot be made or the one there is damaged.
bool eeGetPrivateRandomFile(const char* fileName, uint8_t* out, size_t size);

// Tests: forget the key held in memory, so that the next call reads the file
// again (or makes a new one when the test removed it).
void eeForgetInstallKey();
