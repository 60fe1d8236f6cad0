// The stream cipher of the secure chat link: the published byte-stream
// cipher with a key schedule that starts from the reversed identity. It only
// hides the traffic from casual reading.
#pragma once

struct _gs_crypt_key {
    unsigned char state[256];
    unsigned char x;
    unsigned char y;
};

// Mixes a key text (up to its terminator, cyclically) into `length` bytes.
void gs_xcode_buf(char* data, int length, const char* key);
// keyLength must be above 0.
void gs_prepare_key(const unsigned char* keyData, int keyLength, _gs_crypt_key* state);
// Enciphers or deciphers in place; successive calls continue one stream.
void gs_crypt(unsigned char* data, int length, _gs_crypt_key* state);
