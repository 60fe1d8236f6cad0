/*
 * Holds a repeating-key XOR mixer and a byte-stream cipher built on a shuffled 256-byte table.
 * gs_prepare_key fills the table, and gs_crypt changes it with every byte it handles. Both ends
 * must therefore process the same bytes in the same order.
 */
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatCrypt.h"

void gs_xcode_buf(char* data, int length, const char* key)
{
    if (!key || !*key)
        return;
    int j = 0;
    for (int i = 0; i < length; ++i) {
        data[i] = static_cast<char>(data[i] ^ key[j]);
        ++j;
        if (!key[j])
            j = 0;
    }
}

void gs_prepare_key(const unsigned char* keyData, int keyLength, _gs_crypt_key* state)
{
    for (int k = 0; k < 256; ++k)
        state->state[k] = static_cast<unsigned char>(255 - k);
    state->x = 0;
    state->y = 0;
    if (keyLength <= 0)
        return;
    int i = 0;
    unsigned int j = 0;
    for (int k = 0; k < 256; ++k) {
        j = (j + keyData[i] + state->state[k]) & 0xFF;
        const unsigned char swap = state->state[k];
        state->state[k] = state->state[j];
        state->state[j] = swap;
        // The key repeats: with keyLength 3, i runs 0, 1, 2, 0.
        i = (i + 1) % keyLength;
    }
}

void gs_crypt(unsigned char* data, int length, _gs_crypt_key* state)
{
    unsigned char x = state->x;
    unsigned char y = state->y;
    for (int i = 0; i < length; ++i) {
        // Both indices wrap from 255 to 0, so they stay inside the table.
        x = static_cast<unsigned char>(x + 1);
        y = static_cast<unsigned char>(y + state->state[x]);
        const unsigned char swap = state->state[x];
        state->state[x] = state->state[y];
        state->state[y] = swap;
        data[i] ^= state->state[static_cast<unsigned char>(state->state[x] + state->state[y])];
    }
    state->x = x;
    state->y = y;
}
