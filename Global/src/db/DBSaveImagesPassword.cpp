// The stored form of the online password. The whole 30-byte block is
// enciphered at once (a four-round Feistel network whose round function is
// the ChaCha20 block function keyed with the installation's key), so that
// equal passwords are the only thing two saves can reveal, and a block
// deciphered under another key comes out as noise that fails the password's
// own shape (printable characters, then zeros) as well as the key check.
#include <cstring>

#include "Global/src/db/DBSaveImages.h"
#include "host/ee/InstallKey.h"
#include "bWare/inc/bBytes.h"

namespace {

constexpr int HALF = STORED_PASSWORD_MAX_LENGTH / 2;
constexpr int ROUNDS = 4;
constexpr uint32_t CHECK_DOMAIN = 0xC0;

uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

void QuarterRound(uint32_t* x, int a, int b, int c, int d)
{
    x[a] += x[b];
    x[d] = Rotl(x[d] ^ x[a], 16);
    x[c] += x[d];
    x[b] = Rotl(x[b] ^ x[c], 12);
    x[a] += x[b];
    x[d] = Rotl(x[d] ^ x[a], 8);
    x[c] += x[d];
    x[b] = Rotl(x[b] ^ x[c], 7);
}

// The ChaCha20 block of (key, 16 input bytes in the counter and nonce words).
void Block(const uint8_t key[EE_INSTALL_KEY_SIZE], const uint8_t input[16], uint8_t out[64])
{
    uint32_t state[16] = {0x61707865u, 0x3320646eu, 0x79622d32u, 0x6b206574u};
    for (int i = 0; i < 8; ++i)
        state[4 + i] = bLoad32(key + 4 * i);
    for (int i = 0; i < 4; ++i)
        state[12 + i] = bLoad32(input + 4 * i);
    uint32_t x[16];
    std::memcpy(x, state, sizeof x);
    for (int i = 0; i < 10; ++i) {
        QuarterRound(x, 0, 4, 8, 12);
        QuarterRound(x, 1, 5, 9, 13);
        QuarterRound(x, 2, 6, 10, 14);
        QuarterRound(x, 3, 7, 11, 15);
        QuarterRound(x, 0, 5, 10, 15);
        QuarterRound(x, 1, 6, 11, 12);
        QuarterRound(x, 2, 7, 8, 13);
        QuarterRound(x, 3, 4, 9, 14);
    }
    for (int i = 0; i < 16; ++i) {
        uint32_t v = x[i] + state[i];
        out[4 * i] = static_cast<uint8_t>(v);
        out[4 * i + 1] = static_cast<uint8_t>(v >> 8);
        out[4 * i + 2] = static_cast<uint8_t>(v >> 16);
        out[4 * i + 3] = static_cast<uint8_t>(v >> 24);
    }
}

// Round r (1 to 4) of the network mixes F(r, half) into the other half. The
// round number in the first input byte keeps the rounds and the key check
// apart.
void RoundMix(const uint8_t* key, int round, const uint8_t* from, uint8_t* into)
{
    uint8_t input[16];
    input[0] = static_cast<uint8_t>(round);
    std::memcpy(input + 1, from, HALF);
    uint8_t out[64];
    Block(key, input, out);
    for (int i = 0; i < HALF; ++i)
        into[i] ^= out[i];
}

void KeyCheck(const uint8_t* key, uint8_t check[2])
{
    uint8_t input[16] = {static_cast<uint8_t>(CHECK_DOMAIN)};
    uint8_t out[64];
    Block(key, input, out);
    check[0] = out[0];
    check[1] = out[1];
}

bool Storable(const char* plain, int* length)
{
    int n = 0;
    while (n < STORED_PASSWORD_SIZE && plain[n] != 0) {
        unsigned char c = static_cast<unsigned char>(plain[n]);
        if (c < 0x20 || c > 0x7E)
            return false;
        ++n;
    }
    *length = n;
    return n <= STORED_PASSWORD_MAX_LENGTH;
}

}  // namespace

void ProtectPassword(const char plain[STORED_PASSWORD_SIZE], uint8_t stored[STORED_PASSWORD_SIZE])
{
    std::memset(stored, 0, STORED_PASSWORD_SIZE);
    int length = 0;
    // A password the online service could not take (31 characters, or
    // characters no keyboard types) is left out rather than cut.
    if (!Storable(plain, &length) || length == 0)
        return;
    uint8_t key[EE_INSTALL_KEY_SIZE];
    if (!eeGetInstallKey(key))
        return;
    uint8_t block[STORED_PASSWORD_MAX_LENGTH] = {};
    std::memcpy(block, plain, static_cast<size_t>(length));
    uint8_t* left = block;
    uint8_t* right = block + HALF;
    for (int round = 1; round <= ROUNDS; ++round)
        RoundMix(key, round, (round & 1) ? right : left, (round & 1) ? left : right);
    KeyCheck(key, stored);
    std::memcpy(stored + 2, block, STORED_PASSWORD_MAX_LENGTH);
    std::memset(key, 0, sizeof key);
    std::memset(block, 0, sizeof block);
}

bool UnprotectPassword(const uint8_t stored[STORED_PASSWORD_SIZE], char plain[STORED_PASSWORD_SIZE])
{
    std::memset(plain, 0, STORED_PASSWORD_SIZE);
    bool empty = true;
    for (int i = 0; i < STORED_PASSWORD_SIZE; ++i)
        empty = empty && stored[i] == 0;
    if (empty)
        return true;
    uint8_t key[EE_INSTALL_KEY_SIZE];
    if (!eeGetInstallKey(key))
        return false;
    uint8_t check[2];
    KeyCheck(key, check);
    if (check[0] != stored[0] || check[1] != stored[1]) {
        std::memset(key, 0, sizeof key);
        return false;
    }
    uint8_t block[STORED_PASSWORD_MAX_LENGTH];
    std::memcpy(block, stored + 2, STORED_PASSWORD_MAX_LENGTH);
    uint8_t* left = block;
    uint8_t* right = block + HALF;
    for (int round = ROUNDS; round >= 1; --round)
        RoundMix(key, round, (round & 1) ? right : left, (round & 1) ? left : right);
    std::memset(key, 0, sizeof key);
    int length = 0;
    while (length < STORED_PASSWORD_MAX_LENGTH && block[length] != 0)
        ++length;
    bool ok = length > 0;
    for (int i = 0; i < STORED_PASSWORD_MAX_LENGTH; ++i) {
        if (i < length)
            ok = ok && block[i] >= 0x20 && block[i] <= 0x7E;
        else
            ok = ok && block[i] == 0;
    }
    if (ok)
        std::memcpy(plain, block, static_cast<size_t>(length));
    std::memset(block, 0, sizeof block);
    return ok;
}
