// Chunked asset files: every asset file is a tree of chunks, each an 8-byte
// header {ID, Size} followed by Size bytes of payload. An ID with bit 31 set
// marks a container whose payload is itself a sequence of chunks. Chunks carry
// no padding of their own.
//
// A bChunk here is a view of one chunk inside a loaded file image. The image
// comes from the disc and is not trusted: the view knows the end of the
// region its chunk must lie in (its parent's payload) and the end of the
// whole image, and it refuses a chunk whose header is cut short, whose Size is
// negative or whose payload runs past its parent's end. Every read of a
// payload goes through a checked accessor.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "bWare/inc/bBytes.h"
#include "bWare/inc/bFile.h"

static_assert(std::endian::native == std::endian::little, "chunk files are read in place as little-endian");

// The header as stored.
struct bChunkHeader {
    uint32_t ID;
    int32_t Size;
};
static_assert(sizeof(bChunkHeader) == 8, "a chunk header is 8 bytes");

constexpr uint32_t BCHUNK_NESTED = 0x80000000u;

class bChunk {
public:
    static constexpr int HEADER_SIZE = 8;

    bChunk() = default;
    // The chunk whose header is at `header`, inside a region that ends at
    // `limit`, in an image that ends at `imageEnd` and came from `fileName`.
    bChunk(void* header, void* limit, void* imageEnd, const char* fileName)
        : mHeader(static_cast<uint8_t*>(header)), mLimit(static_cast<uint8_t*>(limit)),
          mImageEnd(static_cast<uint8_t*>(imageEnd)), mFileName(fileName ? fileName : "")
    {
    }

    // True when the region holds no further chunk: the walk ends here.
    bool AtEnd() const { return mHeader == nullptr || mHeader >= mLimit; }
    // True when the header lies wholly inside the region and the payload does too.
    bool IsValid() const
    {
        if (AtEnd() || mLimit - mHeader < HEADER_SIZE)
            return false;
        int32_t size = RawSize();
        return size >= 0 && size <= mLimit - mHeader - HEADER_SIZE;
    }
    // Why IsValid refused the chunk, for the damage report.
    const char* Damage() const
    {
        if (AtEnd())
            return "a chunk is missing";
        if (mLimit - mHeader < HEADER_SIZE)
            return "a chunk header is cut short";
        if (RawSize() < 0)
            return "a chunk has a negative size";
        return "a chunk runs past the end of its parent";
    }

    // The accessors below are for valid chunks only.
    uint32_t GetID() const { return bLoad32(mHeader); }
    int32_t GetSize() const { return RawSize(); }
    bool IsNestedChunk() const { return (GetID() & BCHUNK_NESTED) != 0; }
    uint8_t* GetAddress() const { return mHeader; }
    uint8_t* GetData() const { return mHeader + HEADER_SIZE; }
    // The first chunk of the payload, limited to the payload.
    bChunk GetFirstChunk() const { return bChunk(GetData(), GetLastChunk(), mImageEnd, mFileName); }
    // The chunk after this one, in the same region.
    bChunk GetNext() const { return bChunk(GetLastChunk(), mLimit, mImageEnd, mFileName); }
    // The end of this chunk, which is where the next one begins.
    uint8_t* GetLastChunk() const { return GetData() + GetSize(); }

    uint8_t* GetImageEnd() const { return mImageEnd; }
    const char* GetFileName() const { return mFileName; }

    // True when [offset, offset + bytes) lies inside the payload.
    bool Holds(uint64_t offset, uint64_t bytes) const
    {
        uint64_t size = static_cast<uint64_t>(GetSize());
        return offset <= size && bytes <= size - offset;
    }
    // Copies a record out of the payload; false when it does not fit.
    template <class T>
    bool Read(uint64_t offset, T* out) const
    {
        if (!Holds(offset, sizeof(T)))
            return false;
        std::memcpy(out, GetData() + offset, sizeof(T));
        return true;
    }
    // The terminated string at offset; null when no terminator follows it
    // inside the payload.
    char* GetString(uint64_t offset) const
    {
        if (!Holds(offset, 1))
            return nullptr;
        uint8_t* s = GetData() + offset;
        if (!std::memchr(s, 0, static_cast<size_t>(GetSize() - offset)))
            return nullptr;
        return reinterpret_cast<char*>(s);
    }

private:
    int32_t RawSize() const { return static_cast<int32_t>(bLoad32(mHeader + 4)); }

    uint8_t* mHeader = nullptr;
    uint8_t* mLimit = nullptr;
    uint8_t* mImageEnd = nullptr;
    const char* mFileName = "";
};
