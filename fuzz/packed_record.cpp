// Packed frame records as they come from the other console: any bytes are
// applied to the previous record without reading past them, only exactly
// one record's worth counts as whole, and whatever this console packs
// unpacks to what it packed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "psx2/src/dunmarnet/DeltaCompressor.h"

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "packed_record: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Arbitrary packed bytes, exactly as long as they are.
    char* copy = static_cast<char*>(std::malloc(size ? size : 1));
    std::memcpy(copy, data, size);
    cRXDeltaCompressor unpacker;
    char out[cTXDeltaCompressor::kRecordSize];
    const int whole = unpacker.Unpack(out, copy, static_cast<int>(size));
    std::free(copy);
    if (whole && (size < 5 || size > static_cast<size_t>(cTXDeltaCompressor::kMaxPacked)))
        Broken("a record of an impossible length counted as whole");

    // The input cut into 36-byte records, packed and unpacked in turn.
    cTXDeltaCompressor packer;
    cRXDeltaCompressor receiver;
    for (size_t at = 0; at + cTXDeltaCompressor::kRecordSize <= size; at += cTXDeltaCompressor::kRecordSize) {
        char packed[cTXDeltaCompressor::kMaxPacked];
        int length = 0;
        packer.Pack(packed, length, reinterpret_cast<const char*>(data + at));
        if (length < 5 || length > cTXDeltaCompressor::kMaxPacked)
            Broken("a packed record out of its size");
        if (!receiver.Unpack(out, packed, length) || std::memcmp(out, data + at, sizeof out) != 0)
            Broken("a packed record did not unpack to itself");
    }
    return 0;
}
