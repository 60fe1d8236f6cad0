// Field-by-field little-endian access for the database's stored records. A
// record's read and write functions walk its fields in order with one of
// these cursors, so that the byte layout is written down once, in the order
// of the fields.
#pragma once

#include <cstdint>
#include <cstring>

#include "bWare/inc/bBytes.h"

class cDBByteReader {
public:
    explicit cDBByteReader(const uint8_t* in) : p(in) {}
    uint8_t U8() { return *p++; }
    int8_t S8() { return static_cast<int8_t>(*p++); }
    uint16_t U16()
    {
        const uint16_t v = bLoad16(p);
        p += 2;
        return v;
    }
    int16_t S16() { return static_cast<int16_t>(U16()); }
    uint32_t U32()
    {
        const uint32_t v = bLoad32(p);
        p += 4;
        return v;
    }
    int32_t S32() { return static_cast<int32_t>(U32()); }
    float F32()
    {
        const float f = bLoadFloat(p);
        p += 4;
        return f;
    }
    void Bytes(void* out, int n)
    {
        std::memcpy(out, p, static_cast<size_t>(n));
        p += n;
    }
    void Skip(int n) { p += n; }
    const uint8_t* Where() const { return p; }

private:
    const uint8_t* p;
};

class cDBByteWriter {
public:
    explicit cDBByteWriter(uint8_t* out) : p(out) {}
    void U8(uint32_t v) { *p++ = static_cast<uint8_t>(v); }
    void U16(uint32_t v)
    {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v)
    {
        U16(v);
        U16(v >> 16);
    }
    void F32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    void Bytes(const void* in, int n)
    {
        std::memcpy(p, in, static_cast<size_t>(n));
        p += n;
    }
    void Zero(int n)
    {
        std::memset(p, 0, static_cast<size_t>(n));
        p += n;
    }
    void Skip(int n) { p += n; }
    uint8_t* Where() const { return p; }

private:
    uint8_t* p;
};
