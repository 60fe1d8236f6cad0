// The logo cache over an archive on a test disc, with a platform layer that
// records what it is asked to make: one read at a time in the order the
// requests ask for, a cache of ready models evicting the oldest unused,
// textures shared by count, and a clear-out that waits for the read in
// flight.
#include "tests/Global/fe/ArchiveTestSupport.h"

#include <cstring>
#include <map>
#include <vector>

#include "Global/src/fe/3DModels/FEGeoResourceHandler.h"
#include "bWare/inc/bStrings.h"
#include "tools/mkdisc/ArchiveWriter.h"

namespace {

// A model item of the fake layer: its texture hashes, then padding so that
// items have different sizes.
Bytes FakeModel(std::vector<uint32_t> textures)
{
    // The layout is a count word followed by one word for each hash, so a model with one texture
    // takes 8 bytes. Hashes() decodes the same layout, and the two must change together.
    Bytes b;
    archivetest::Word(b, static_cast<uint32_t>(textures.size()));
    for (uint32_t t : textures)
        archivetest::Word(b, t);
    return b;
}

struct FakeGeometry {
    std::vector<uint32_t> hashes;
    // Parallel to hashes: CreateGeometry fills it with zeros, and ConnectTexture writes the hash
    // of the texture actually given. A batch that got the default texture therefore differs from
    // its entry in hashes.
    std::vector<uint32_t> connected;  // the hash of the texture given for each
};
struct FakeTexture {
    uint32_t hash;
};

class FakeLayer : public IFEPlatGeoManager {
public:
    // The three pointers lead to fields of the fixture, so the counts can still be checked once
    // the handler has been deleted.
    std::map<uint32_t, int>* texturesAlive;
    int* modelsAlive;
    std::vector<uint32_t>* drawn;

    FakeLayer(std::map<uint32_t, int>* t, int* m, std::vector<uint32_t>* d) : texturesAlive(t), modelsAlive(m), drawn(d)
    {
    }
    static std::vector<uint32_t> Hashes(void* raw, unsigned size)
    {
        std::vector<uint32_t> out;
        // An item too short to hold its count is taken as a model without textures.
        if (size < 4)
            return out;
        uint32_t n;
        std::memcpy(&n, raw, 4);
        // The count comes from the data, so the size limits it too. With 12 bytes and a count of
        // 3, the ends 8 and 12 fit but 16 does not, and two hashes come back.
        for (uint32_t i = 0; i < n && 4 + 4 * (i + 1) <= size; ++i) {
            uint32_t h;
            // Copied rather than read through a cast pointer, since raw is not known to be aligned
            // for a word.
            std::memcpy(&h, static_cast<uint8_t*>(raw) + 4 + 4 * i, 4);
            out.push_back(h);
        }
        return out;
    }
    unsigned GetRawNumTextures(void* raw, unsigned size) override
    {
        return static_cast<unsigned>(Hashes(raw, size).size());
    }
    // The item is decoded anew on each call. An index past the last hash makes at() throw, which
    // fails the test instead of returning a wrong hash.
    unsigned GetRawTextureHash(void* raw, unsigned size, unsigned i) override { return Hashes(raw, size).at(i); }
    void* CreateTexture(void*, unsigned, unsigned hash) override
    {
        // The first use of a hash creates its entry at zero. A value above 1 means the same
        // texture was made again while the earlier one was still alive.
        ++(*texturesAlive)[hash];
        return new FakeTexture{hash};
    }
    void DestroyTexture(void* t) override
    {
        // The hash is read from the texture, so the count has to go down before the delete.
        --(*texturesAlive)[static_cast<FakeTexture*>(t)->hash];
        delete static_cast<FakeTexture*>(t);
    }
    void* CreateGeometry(void* raw, unsigned size) override
    {
        ++*modelsAlive;
        auto* g = new FakeGeometry{Hashes(raw, size), {}};
        g->connected.resize(g->hashes.size(), 0);
        return g;
    }
    void DestroyGeometry(void* g) override
    {
        --*modelsAlive;
        delete static_cast<FakeGeometry*>(g);
    }
    void ConnectTexture(void* g, void* t, unsigned i) override
    {
        static_cast<FakeGeometry*>(g)->connected.at(i) = static_cast<FakeTexture*>(t)->hash;
    }
    unsigned GetNumTextures(void* g) override { return static_cast<unsigned>(static_cast<FakeGeometry*>(g)->hashes.size()); }
    unsigned GetTextureHash(void* g, unsigned i) override { return static_cast<FakeGeometry*>(g)->hashes.at(i); }
    void Render(void* g, SFEGeoRenderProperties*) override
    {
        // A drawn model is recorded by its first texture hash, so model0 shows up as the hash of
        // tex0. A model without textures is recorded as 0.
        drawn->push_back(static_cast<FakeGeometry*>(g)->hashes.empty() ? 0 : static_cast<FakeGeometry*>(g)->hashes[0]);
    }
};

uint32_t H(const char* name)
{
    return bStringHash(name);
}

class GeoHandlerTest : public archivetest::ArchiveDiscTest {
protected:
    void SetUp() override
    {
        ArchiveDiscTest::SetUp();
        ArchiveWriter w;
        // Twelve models are more than the eight the cache is expected to hold, which leaves some
        // over to force evictions. Each model uses only the texture of its own number.
        for (int i = 0; i < 12; ++i) {
            const std::string name = "model" + std::to_string(i);
            w.Add(H(name.c_str()), FakeModel({H(("tex" + std::to_string(i)).c_str())}), ArchiveWriter::STORED);
            w.Add(H(("tex" + std::to_string(i)).c_str()), archivetest::Pattern(64 + 8 * static_cast<size_t>(i), 7),
                  ArchiveWriter::STORED);
        }
        // Naming tex1 twice lets a test tell counting per batch from counting per model.
        w.Add(H("shared"), FakeModel({H("tex1"), H("tex1"), H("tex2")}), ArchiveWriter::STORED);
        // No item called "nowhere" is added to the archive, so this batch must fall back to
        // "default", while tex3 is found as usual.
        w.Add(H("lacking"), FakeModel({H("nowhere"), H("tex3")}), ArchiveWriter::STORED);
        w.Add(H("default"), archivetest::Pattern(32, 3), ArchiveWriter::STORED);
        UseDisc({{"fe/logos.cmn", w.Write()}});
        handler = new CFEGeoResourceHandler("fe\\logos.cmn", 8, 256, 256, new FakeLayer(&textures, &models, &drawn));
    }
    void TearDown() override
    {
        // The handler goes first because the checks below count what its destructor has left
        // alive.
        delete handler;
        EXPECT_EQ(models, 0) << "every model made is destroyed";
        for (auto [hash, alive] : textures)
            EXPECT_EQ(alive, 0) << "texture " << hash;
        ArchiveDiscTest::TearDown();
    }

    // Services the file system until nothing is read.
    void Settle()
    {
        // The limit on rounds turns a read that never ends into a failed assertion instead of a
        // hang.
        for (int i = 0; i < 100000 && handler->Reading(); ++i)
            bServiceFileSystem();
        // A fatal assertion in a helper leaves only the helper; the calling test carries on after
        // it.
        ASSERT_FALSE(handler->Reading());
    }
    unsigned Load(int i, bool urgent = false)
    {
        return handler->LoadGeometry(H(("model" + std::to_string(i)).c_str()), urgent);
    }
    // A model that becomes ready: loaded, drawn in one frame, settled.
    unsigned Ready(int i)
    {
        unsigned slot = Load(i);
        Settle();
        return slot;
    }
    int State(unsigned slot) { return handler->Geometry(slot)->ucState; }

    std::map<uint32_t, int> textures;
    int models = 0;
    std::vector<uint32_t> drawn;
    CFEGeoResourceHandler* handler = nullptr;
};

TEST_F(GeoHandlerTest, ARequestIsReadOnceAndAMissingItemGetsNoSlot)
{
    EXPECT_EQ(handler->LoadGeometry(H("no_such_model"), false), 0u);
    const unsigned a = Load(0);
    ASSERT_NE(a, 0u);
    EXPECT_TRUE(handler->IsFullyLoaded(H("model0"))) << "the model being loaded counts as loaded";
    EXPECT_EQ(Load(0), a);
    Settle();
    EXPECT_EQ(models, 1) << "asked twice, read once";
    EXPECT_EQ(State(a), FEGEO_READY);
    SFEGeoRenderProperties p;
    handler->Render(a, &p);
    // Slot 0 is the answer for a missing item, and drawing it must do nothing: the list below
    // would otherwise hold a second entry.
    handler->Render(0, &p);
    EXPECT_EQ(drawn, std::vector<uint32_t>{H("tex0")});
}

TEST_F(GeoHandlerTest, ReadsGoInRequestOrderAndUrgentOnesNewestFirst)
{
    struct Case {
        bool urgent;
        int secondRead;  // of models 1 and 2 asked for while model 0 is read
    } cases[] = {{false, 1}, {true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.urgent ? "urgent" : "plain");
        // Without this the second case would find model 0 still cached, and no read would be in
        // flight to queue behind.
        handler->UnloadAll();
        Load(0);
        ASSERT_TRUE(handler->Reading());
        const unsigned one = Load(1, c.urgent);
        const unsigned two = Load(2, c.urgent);
        // Model 0 and its texture arrive; the next read starts.
        while (State(one) == FEGEO_REQUESTED && State(two) == FEGEO_REQUESTED && handler->Reading())
            bServiceFileSystem();
        const unsigned expected = c.secondRead == 1 ? one : two;
        const unsigned other = c.secondRead == 1 ? two : one;
        EXPECT_NE(State(expected), FEGEO_REQUESTED);
        // The other request still waits, which also shows that only one read runs at a time.
        EXPECT_EQ(State(other), FEGEO_REQUESTED);
        Settle();
    }
}

TEST_F(GeoHandlerTest, TheCacheEvictsTheModelDrawnLongestAgo)
{
    SFEGeoRenderProperties p;
    std::vector<unsigned> slots;
    for (int i = 0; i < 8; ++i) {
        slots.push_back(Ready(i));
        // Each model is loaded in a frame of its own, so that no two have the same age.
        handler->Update();
    }
    EXPECT_EQ(handler->NumLoaded(), 8u);
    // Model 0 is drawn this frame and the one before; model 1 was drawn
    // longest ago of the others (at its load).
    handler->Render(slots[0], &p);
    handler->Update();
    handler->Render(slots[0], &p);
    handler->Update();
    handler->Update();
    handler->Render(slots[0], &p);
    // A ninth model needs room. By load order model 0 would be the one to go; only the draws above
    // save it.
    Ready(8);
    EXPECT_EQ(handler->NumLoaded(), 8u);
    // An evicted model keeps its slot number, which is why drawing slots[1] further down can bring
    // it back.
    EXPECT_EQ(State(slots[1]), FEGEO_UNLOADED) << "the oldest unused goes";
    EXPECT_EQ(State(slots[0]), FEGEO_READY) << "a model in use stays";
    EXPECT_EQ(textures[H("tex1")], 0) << "its texture went with it";
    // Drawing an unloaded model asks for it again.
    handler->Update();
    handler->Update();
    handler->Render(slots[1], &p);
    // Nothing else is being read, so the request goes straight to reading instead of waiting as
    // FEGEO_REQUESTED.
    EXPECT_EQ(State(slots[1]), FEGEO_READING);
    Settle();
    EXPECT_EQ(State(slots[1]), FEGEO_READY);
    EXPECT_EQ(handler->NumLoaded(), 8u);

    // With every ready model in use the oldest of them still makes room.
    for (unsigned s : slots)
        handler->Render(s, &p);
    Ready(9);
    EXPECT_EQ(handler->NumLoaded(), 8u);
}

TEST_F(GeoHandlerTest, SharedTexturesAreCountedAndMissingOnesAreDefault)
{
    const unsigned a = handler->LoadGeometry(H("shared"), false);
    const unsigned b = Ready(1);
    Settle();
    ASSERT_NE(handler->TextureOf(H("tex1")), nullptr);
    EXPECT_EQ(handler->TextureOf(H("tex1"))->ulRefCount, 3u) << "two batches of one model and one of another";
    EXPECT_EQ(textures[H("tex1")], 1) << "made once";
    const unsigned c = handler->LoadGeometry(H("lacking"), false);
    Settle();
    EXPECT_EQ(State(c), FEGEO_READY);
    ASSERT_NE(handler->TextureOf(H("default")), nullptr);
    // Only "nowhere" falls back, so of the two batches of "lacking" just one counts here.
    EXPECT_EQ(handler->TextureOf(H("default"))->ulRefCount, 1u);
    EXPECT_EQ(handler->TextureOf(H("nowhere")), nullptr);

    handler->UnloadAll();
    EXPECT_EQ(handler->TextureOf(H("tex1")), nullptr);
    EXPECT_EQ(textures[H("tex1")], 0);
    EXPECT_EQ(textures[H("default")], 0);
    // Unlike an eviction, which leaves the slot as FEGEO_UNLOADED, a full clear-out gives it up.
    EXPECT_EQ(handler->Geometry(a)->ucState, FEGEO_FREE);
    EXPECT_EQ(handler->Geometry(b)->ucState, FEGEO_FREE);
}

TEST_F(GeoHandlerTest, UnloadAllDuringAReadWaitsAndDiscardsIt)
{
    Load(3);
    // Model 3 is already being read, so this request is still queued when the clear-out comes;
    // both cases are covered at once.
    Load(4);
    ASSERT_TRUE(handler->Reading());
    handler->UnloadAll();
    EXPECT_FALSE(handler->Reading());
    EXPECT_EQ(handler->NumLoaded(), 0u);
    EXPECT_EQ(models, 0) << "the read's model was never made";
    Drain();
    // The handler works on afterwards.
    const unsigned again = Ready(3);
    EXPECT_EQ(State(again), FEGEO_READY);
}

TEST_F(GeoHandlerTest, ReservedAndAbortedRequests)
{
    handler->Preallocate(H("model5"));
    EXPECT_FALSE(handler->Reading()) << "a reservation reads nothing";
    // With nothing in flight, model 6 starts reading at once and model 7 has to wait, so the abort
    // reaches only the latter.
    const unsigned first = Load(6);
    const unsigned asked = Load(7);
    handler->AbortPendingLoads();
    Settle();
    EXPECT_EQ(State(first), FEGEO_READY) << "the read in flight is not touched";
    EXPECT_EQ(State(asked), FEGEO_UNLOADED);
    EXPECT_FALSE(handler->IsFullyLoaded(H("model5")));
    // The reservation is forgotten; asking again reads the model.
    const unsigned reserved = Load(5);
    Settle();
    EXPECT_EQ(State(reserved), FEGEO_READY);
}

}  // namespace
