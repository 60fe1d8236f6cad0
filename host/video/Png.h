#pragma once
// PNG read/write for screenshots and golden images.
//
// Pixels are 32-bit words holding R in the low byte, then G, B and A in the
// high byte: the byte order in memory is R,G,B,A on a little-endian host,
// which is what the GS display readout produces.

#include <cstdint>
#include <string>
#include <vector>

// Writes a w x h RGBA image (rows top to bottom, w words each) as an 8-bit
// RGBA PNG. Returns false (and writes nothing useful) on any failure, with
// the reason in *error when error is not null (the system's word for a
// file that cannot be created or written).
bool pngWriteRGBA(const char* path, const uint32_t* rgba, int w, int h, std::string* error = nullptr);

// Reads any PNG libpng understands (palette, grey, 16-bit, with or without
// alpha) and converts it to 8-bit RGBA; missing alpha reads as 0xFF.
// Returns false when the file is missing or not a valid PNG.
bool pngReadRGBA(const char* path, std::vector<uint32_t>* rgba, int* w, int* h);
