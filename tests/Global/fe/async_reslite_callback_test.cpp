// What a compressed item's callback finds and may do. By the time it runs,
// its own request is gone and the next waiting compressed request has
// started reading, so the callback may ask for more items (into its own
// destination or another), redirect the destination that waits next, or
// delete the archive, each through the ordinary paths.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ArchiveTestSupport.h"
#include "Global/src/fe/AsyncResLiteFile.h"
#include "bWare/inc/bMemory.h"
#include "tools/mkdisc/ArchiveWriter.h"

using namespace archivetest;

namespace {

// One block of the staging buffer each; "beta" and "alpha" are stored.
const Bytes& Gamma()
{
    static const Bytes b = Patterned(50000, 3);
    return b;
}
const Bytes& Delta()
{
    static const Bytes b = Patterned(20000, 4);
    return b;
}
const Bytes& Beta()
{
    static const Bytes b = Pattern(3000, 2);
    return b;
}
const Bytes& Alpha()
{
    static const Bytes b = Pattern(10000, 1);
    return b;
}

unsigned H(const char* name) { return tAsyncBaseFile::BuildHash(name); }

Bytes CallbackArchive()
{
    ArchiveWriter writer;
    writer.Add("gamma", Gamma(), ArchiveWriter::STREAM);
    writer.Add("delta", Delta(), ArchiveWriter::STREAM);
    writer.Add("beta", Beta(), ArchiveWriter::STORED);
    writer.Add("alpha", Alpha(), ArchiveWriter::STORED);
    return writer.Write();
}

struct Dest {
    Bytes buffer = Bytes(60000, 0xEE);
    int calls = 0;
    Bytes Prefix(size_t n) const { return Bytes(buffer.begin(), buffer.begin() + n); }
    intptr_t Param() { return reinterpret_cast<intptr_t>(this); }
};

// What the first callback does, and the order in which callbacks came.
struct Scene {
    tAsyncResLiteFile* archive = nullptr;
    std::vector<Dest*> order;
    void (*onFirst)(Scene&) = nullptr;
    Dest a, b, c;
};
Scene* gScene;

void Arrived(bFile*, intptr_t param)
{
    Dest* dest = reinterpret_cast<Dest*>(param);
    ++dest->calls;
    gScene->order.push_back(dest);
    if (gScene->order.size() == 1 && gScene->onFirst != nullptr)
        gScene->onFirst(*gScene);
}

// The callback of a request that was replaced must never run.
int gReplacementCalls;
void Replacement(bFile*, intptr_t) { ++gReplacementCalls; }

class AsyncCallbackTest : public ArchiveDiscTest {
protected:
    void SetUp() override
    {
        ArchiveDiscTest::SetUp();
        UseDisc({{"fe/cb.cmn", CallbackArchive()}});
        openBefore = bFileList.CountElements();
        scene.archive = new (bMalloc(sizeof(tAsyncResLiteFile), 0x10)) tAsyncResLiteFile("fe\\cb.cmn", 0);
        gScene = &scene;
        gReplacementCalls = 0;
    }

    void TearDown() override
    {
        Drain();
        if (scene.archive != nullptr)
            Close(scene.archive);
        gScene = nullptr;
        ArchiveDiscTest::TearDown();
    }

    static void Close(tAsyncResLiteFile* file)
    {
        file->~tAsyncResLiteFile();
        bFree(file);
    }

    // gamma into a, then delta into b waits behind it.
    void RequestGammaThenDelta()
    {
        scene.archive->GetItemTo(H("gamma"), scene.a.buffer.data(), Arrived, scene.a.Param());
        scene.archive->GetItemTo(H("delta"), scene.b.buffer.data(), Arrived, scene.b.Param());
    }

    Scene scene;
    int openBefore = 0;
};

TEST_F(AsyncCallbackTest, NextCompressedItemIsUnderWayBeforeTheCallback)
{
    // A stored item asked for in the first callback is read after the first
    // block of the compressed item that waited, because that read is
    // already queued when the callback runs.
    scene.onFirst = [](Scene& s) {
        EXPECT_TRUE(s.archive->Busy());
        s.archive->GetItemTo(H("beta"), s.c.buffer.data(), Arrived, s.c.Param());
    };
    RequestGammaThenDelta();
    Drain();
    ASSERT_EQ(scene.order.size(), 3u);
    EXPECT_EQ(scene.order[0], &scene.a);
    EXPECT_EQ(scene.order[1], &scene.b);
    EXPECT_EQ(scene.order[2], &scene.c);
    EXPECT_EQ(scene.a.Prefix(Gamma().size()), Gamma());
    EXPECT_EQ(scene.b.Prefix(Delta().size()), Delta());
    EXPECT_EQ(scene.c.Prefix(Beta().size()), Beta());
}

TEST_F(AsyncCallbackTest, CallbackMayRedirectTheDestinationThatWaitsNext)
{
    // delta's first block is already being read into the staging buffer;
    // it is thrown away and b gets alpha, called back once with the first
    // request's callback.
    scene.onFirst = [](Scene& s) { s.archive->GetItemTo(H("alpha"), s.b.buffer.data(), Replacement, 0); };
    RequestGammaThenDelta();
    Drain();
    ASSERT_EQ(scene.order.size(), 2u);
    EXPECT_EQ(scene.order[1], &scene.b);
    EXPECT_EQ(scene.b.calls, 1);
    EXPECT_EQ(gReplacementCalls, 0);
    EXPECT_EQ(scene.b.Prefix(Alpha().size()), Alpha());
    EXPECT_FALSE(scene.archive->Busy());
}

TEST_F(AsyncCallbackTest, CallbackMayQueueACompressedItemIntoItsOwnDestination)
{
    // The destination is free again inside its callback: delta goes into a
    // behind the b that already waited, and both arrive whole.
    scene.onFirst = [](Scene& s) { s.archive->GetItemTo(H("delta"), s.a.buffer.data(), Arrived, s.a.Param()); };
    scene.archive->GetItemTo(H("gamma"), scene.a.buffer.data(), Arrived, scene.a.Param());
    scene.archive->GetItemTo(H("gamma"), scene.b.buffer.data(), Arrived, scene.b.Param());
    Drain();
    ASSERT_EQ(scene.order.size(), 3u);
    EXPECT_EQ(scene.order[1], &scene.b);
    EXPECT_EQ(scene.order[2], &scene.a);
    EXPECT_EQ(scene.a.Prefix(Delta().size()), Delta());
    EXPECT_EQ(scene.b.Prefix(Gamma().size()), Gamma());
}

TEST_F(AsyncCallbackTest, CallbackOfTheLastCompressedItemMayQueueAnother)
{
    // Nothing waits: the callback's request finds the queue empty and
    // starts at once, read once and expanded once.
    scene.onFirst = [](Scene& s) {
        EXPECT_FALSE(s.archive->Busy());
        s.archive->GetItemTo(H("delta"), s.b.buffer.data(), Arrived, s.b.Param());
    };
    scene.archive->GetItemTo(H("gamma"), scene.a.buffer.data(), Arrived, scene.a.Param());
    Drain();
    ASSERT_EQ(scene.order.size(), 2u);
    EXPECT_EQ(scene.order[1], &scene.b);
    EXPECT_EQ(scene.b.calls, 1);
    EXPECT_EQ(scene.b.Prefix(Delta().size()), Delta());
    EXPECT_FALSE(scene.archive->Busy());
}

TEST_F(AsyncCallbackTest, CallbackMayDeleteTheArchive)
{
    // The waiting request's read is in flight: it finishes unseen, then the
    // file closes.
    scene.onFirst = [](Scene& s) {
        Close(s.archive);
        s.archive = nullptr;
    };
    RequestGammaThenDelta();
    scene.archive->GetItemTo(H("beta"), scene.c.buffer.data(), Arrived, scene.c.Param());
    Drain();
    // beta is stored and its read was queued before gamma's callback.
    ASSERT_EQ(scene.order.size(), 1u);
    EXPECT_EQ(scene.a.calls, 1);
    EXPECT_EQ(scene.b.calls + scene.c.calls, 0);
    EXPECT_EQ(bFileList.CountElements(), openBefore);
}

}  // namespace
