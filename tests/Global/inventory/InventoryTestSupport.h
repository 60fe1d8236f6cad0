// Hand-made chunk bytes and a fixture with a fresh inventory for every test.
// The byte helpers here are deliberately independent of the test disc's
// chunk writer, so that the two cannot share a mistake.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Global/src/inventory/ChunkLoaders.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bPlatformFile.h"
#include "bWare/inc/bStrings.h"
#include "host/cdvd/cdvd.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "tools/mkdisc/IsoWriter.h"
#include "InventoryTouch.h"
#include "tests/bWare/FileTestSupport.h"

namespace invtest {

using Bytes = std::vector<uint8_t>;

inline Bytes U32(uint32_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

inline Bytes U16(uint16_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

inline Bytes F32(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
}

inline Bytes U64(uint64_t v)
{
    Bytes b = U32(static_cast<uint32_t>(v));
    Bytes hi = U32(static_cast<uint32_t>(v >> 32));
    b.insert(b.end(), hi.begin(), hi.end());
    return b;
}

// The characters and their terminator, then zeros up to `room` bytes.
inline Bytes Str(const std::string& s, size_t room = 0)
{
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    if (b.size() < room)
        b.resize(room, 0);
    return b;
}

inline Bytes Zeros(size_t n)
{
    return Bytes(n, 0);
}

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Floats in a row.
inline Bytes Floats(std::initializer_list<float> values)
{
    Bytes b;
    for (float f : values) {
        Bytes w = F32(f);
        b.insert(b.end(), w.begin(), w.end());
    }
    return b;
}

// A chunk: the id, the payload's size, the payload.
inline Bytes Chunk(uint32_t id, const Bytes& payload)
{
    return Cat({U32(id), U32(static_cast<uint32_t>(payload.size())), payload});
}

// A chunk whose size field says what the test wants, whatever follows.
inline Bytes ChunkWithSize(uint32_t id, int32_t size, const Bytes& payload)
{
    return Cat({U32(id), U32(static_cast<uint32_t>(size)), payload});
}

// Captures what the program reports on the error stream while it lives.
class ErrorStream {
public:
    ErrorStream() { ::testing::internal::CaptureStderr(); }
    ~ErrorStream()
    {
        if (!taken)
            ::testing::internal::GetCapturedStderr();
    }
    std::string Text()
    {
        taken = true;
        return ::testing::internal::GetCapturedStderr();
    }

private:
    bool taken = false;
};

// A fresh inventory with the standard loaders and a fresh file system.
class InventoryTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        inventory = new MasterInventory;
        inventory->InstallStandardLoadHandlers();
        gAsyncLoads = 0;
    }

    void TearDown() override
    {
        delete inventory;
        gAsyncLoads = 0;
        FileSystemTest::TearDown();
    }

    // Loads the bytes as a file into the named group.
    int Load(const Bytes& file, const char* group = "test", unsigned flags = 0x10, const char* name = "test.bin")
    {
        inventory->ActivateInventory(group);
        return inventory->LoadFromMemory(file.data(), static_cast<int>(file.size()), name, flags);
    }

    // Loads bytes that are meant to be refused: the report is kept for the
    // test to read.
    std::string LoadDamaged(const Bytes& file, const char* group = "test", unsigned flags = 0x10)
    {
        ErrorStream errors;
        Load(file, group, flags, "damaged.bin");
        return errors.Text();
    }

    // Parses the bytes from a block of the system heap exactly as large as
    // the file (not from the game's pool, which the sanitiser cannot see
    // into), reads everything the objects point at, and flushes the group.
    // With discard the block is freed before the objects are read.
    uint32_t ParseOnHeap(const Bytes& file, bool discard, const char* group = "heap")
    {
        inventory->ActivateInventory(group);
        uint8_t* block = static_cast<uint8_t*>(std::malloc(file.size() + 8));
        if (!file.empty())
            std::memcpy(block + 8, file.data(), file.size());
        inventory->ParseFileImage(block + 8, static_cast<int>(file.size()), "heap.bin", discard);
        if (discard) {
            std::free(block);
            block = nullptr;
        }
        uint32_t sum = invtouch::Everything(*inventory);
        inventory->FlushInventory(group);
        std::free(block);
        return sum;
    }

    // Inserts a disc holding the files under "KREXPRO" and starts the file
    // system on it (found by walking the disc).
    void UseDisc(const std::vector<std::pair<std::string, Bytes>>& files) { UseDataRootDisc(files); }

    Inventory* Group(const char* name = "test") { return inventory->FindInventory(name); }

    template <class T>
    static std::vector<T*> Elements(bTList<T>& list)
    {
        std::vector<T*> out;
        bList& nodes = list;
        for (bNode* n = nodes.GetHead(); n != nodes.EndOfList(); n = n->Next)
            out.push_back(static_cast<T*>(n));
        return out;
    }

    template <class T>
    static std::vector<T*> Objects(bPTList& list)
    {
        std::vector<T*> out;
        for (bPNode* n = list.GetHead(); n != list.EndOfList(); n = n->GetNext())
            out.push_back(static_cast<T*>(n->Object));
        return out;
    }

    MasterInventory* inventory = nullptr;
};

} // namespace invtest
