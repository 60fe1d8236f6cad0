// Pictures from a fixed camera of effects made from their records and run
// from a fixed seed: a burst, a fountain through a texture grid, a bolt and
// a glass break half a second in.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Global/src/arenascript/ScriptObject.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/effects/EffectManager.h"
#include "Global/src/effects/EffectsBolt.h"
#include "Global/src/effects/EffectsParticle.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/physics/Particle.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMath.h"
#include "host/gs/GsSynthesizer.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/src/render/PostRender.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/stadium/Glass.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/Global/effects/effects_fixture.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/Golden.h"
#include "tests/common/TestDiscTree.h"
#include "tests/psx2/render/batch_picture.h"
#include "tests/psx2/stadium/glassice_fixtures.h"

namespace {

// A stationary anchor for an effect to follow. GetPosPtr hands out the address of its own field,
// not a copy, so the object has to stay alive as long as an effect may read it; the tests declare
// it before the effect, so it is destroyed after it.
class tPlace : public cScriptObject {
public:
    explicit tPlace(bVector3 p) : at(p) {}
    bool IsActive() override { return true; }
    bVector3* GetPosPtr() override { return &at; }
    bVector3 at;
};

// Starts from the shared fixture's record and then overwrites the fields that shape the picture,
// so these values win over the fixture's. A test may change more fields on the returned record,
// and does so before it constructs the effect.
sfx_Effect Record(SFX_FLOW flow, uint32_t amount, float life, const char* texture, std::vector<sfx_KeyFrame>& keys)
{
    sfx_Effect fx = fxtest::Record(flow, amount, life, keys, texture);
    fx.size = 0.3f;
    fx.sizeVar = 0.1f;
    fx.Spread = 60.0f;
    fx.Gravity = 3.0f;
    fx.area = 0.5f;
    return fx;
}

class EffectsPicture : public ::testing::Test {
protected:
    tTextureManager* textures = nullptr;
    postRender* batcher = nullptr;
    // The global pPostR from before the test, kept so that TearDown can put it back.
    postRender* savedBatcher = nullptr;

    void SetUp() override
    {
        StartOnTestDiscTree();
        textures = new tTextureManager;
        gsReset();
        StartBuildingDisplayLists();
        batcher = new postRender;
        savedBatcher = pPostR;
        pPostR = batcher;
        // Both checks are fatal, so a missing texture file ends the test here instead of showing
        // up later as a confusing picture difference.
        ASSERT_EQ(theInventory.LoadFile("textures.ps2", "textures", 0), 1);
        ASSERT_NE(tTextureManager::GetTexture("smoke"), nullptr);
        // Seeded last, after the loading, so each test body starts from the same random state
        // whatever the setup or an earlier test drew from it.
        bSetRandomSeed(2024, &bDefaultSeed);
    }
    void TearDown() override
    {
        // The global is restored before the batcher is deleted, so it does not point at freed
        // memory in between.
        pPostR = savedBatcher;
        delete batcher;
        ParallelRenderOff();
        // The inventories are flushed while the texture manager still exists; only then is the
        // manager deleted and its global pointer cleared.
        theInventory.FlushAllInventories();
        delete textures;
        pTextureManager = nullptr;
        LeaveTestDiscTree();
    }
    // A fatal failure while taking the picture returns from here, so an incomplete picture is not
    // compared with the golden file.
    void Picture(const char* golden, bVector3 from, bVector3 to, const std::function<void()>& draw)
    {
        GoldenPicture picture;
        ASSERT_NO_FATAL_FAILURE(TakeBatchPicture(*batcher, from, to, 0x00302820u, draw, &picture));
        ExpectMatchesGolden(picture, KREXPRO_TEST_DATA_DIR, golden);
    }
    static void Run(NewFX& fx, float seconds)
    {
        // The clock is a running float sum, so rounding can decide whether the last step is taken.
        // With 0.3 seconds it makes about 18 updates of a sixtieth each.
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f)
            fx.Update(1.0f / 60.0f);
    }
};

}  // namespace

TEST_F(EffectsPicture, ABurstOfSparks)
{
    std::vector<sfx_KeyFrame> keys{fxtest::Key(0.4f, 0xFFE080FF, 5.0f, 2.0f, 90.0f, 0.0f), fxtest::Key(0.6f, 0xFF402080, 1.0f, 0.5f, 0.0f, -0.2f)};
    sfx_Effect fx = Record(SFX_BURST, 40, 0.5f, "spark.tga", keys);
    fx.Spread = 150.0f;
    tPlace at(bVector3(0.0f, 6.0f, 1.0f));
    tEffectsParticle burst(&fx, nullptr, nullptr, &at, 0.0f);
    Run(burst, 0.3f);
    // Checked before the picture, so a lost particle is reported as a wrong count and not merely
    // as differing pixels.
    ASSERT_EQ(burst.NumLive(), 40);
    Picture("effects_burst.png", bVector3(0.0f, -4.0f, 3.0f), bVector3(0.0f, 6.0f, 1.5f), [&] { burst.Render(); });
}

TEST_F(EffectsPicture, AFountainThroughATextureGrid)
{
    std::vector<sfx_KeyFrame> keys{fxtest::Key(0.8f, 0xFFD040FF, 6.0f, 1.0f, 60.0f, 0.3f), fxtest::Key(0.8f, 0x80C0FF80, 2.0f, 0.5f, 30.0f, 0.5f)};
    sfx_Effect fx = Record(SFX_FOUNTAIN, 60, 99.9f, "smoke.tga", keys);
    fx.tRows = fx.tColumns = 4;
    fx.animRate = 0.15f;
    fx.overLay = BLEND_COLOUR;
    tPlace at(bVector3(0.0f, 6.0f, 0.0f));
    tEffectsParticle fountain(&fx, nullptr, nullptr, &at, 0.0f);
    Run(fountain, 1.2f);
    // Four columns make each cell a quarter of the texture wide: 1 / 4 = 0.25.
    EXPECT_FLOAT_EQ(fountain.uStep, 0.25f);
    Picture("effects_fountain.png", bVector3(0.0f, -4.0f, 3.0f), bVector3(0.0f, 6.0f, 2.5f),
            [&] { fountain.Render(); });
}

TEST_F(EffectsPicture, ABoltFromTheVideoBoardToCentreIce)
{
    // Value-initialised, so the fields not set below are zero.
    sfx_Bolt b{};
    b.From = SFX_JUMBOTRON;
    b.To = SFX_AREANA;
    b.overLay = ADDITIVE_ALPHA;
    b.tRows = 1;
    b.tColumns = 4;
    b.animRate = 0.05f;
    b.Life = 100.0f;
    b.Links = 10;
    b.Scroll = 3.0f;
    b.Shake = 5.0f;
    b.TopColour = 0xE0E0FFFF;
    b.BotColour = 0x6080FFFF;
    b.TopWidth = 0.6f;
    b.BotWidth = 0.2f;
    b.TopSpread = 0.2f;
    b.BotSpread = 0.8f;
    b.texture = "bolt.tga";
    tEffectsBolt bolt(&b, nullptr, nullptr, nullptr, nullptr);
    Run(bolt, 0.4f);
    Picture("effects_bolt.png", bVector3(0.0f, -12.0f, 5.0f), bVector3(0.0f, 0.0f, 6.0f), [&] { bolt.Render(); });
}

TEST_F(EffectsPicture, AGlassBreakHalfASecondIn)
{
    using namespace glassice;
    ArenaMaterials materials;
    StripData data(GlassArc(6, 10.0f, 80.0f, 5.0f, true));
    SubsetOver subset(glassTransGeo, data);
    initBars();
    PushGlassIntoGlassModule(glassTransGeo);
    sortbars();
    {
        // The inner scope destroys the manager before closeBars runs and before the glass data
        // declared above goes away.
        tEffectManager manager(2, 0, 0);
        float x, y;
        Post(10.0f, 87.5f, &x, &y);
        tEvent e;
        e.m_type = ET_BREAK_GLASS;
        e.SubType = static_cast<int>(GLASSBREAK_NUMBER_OF_PARTICLES);
        e.Players[0] = 31337;
        e.v3Location = bVector3(x, y, 0.0f);
        tEffect* made = manager.CreateParticleEffect(&e);
        ASSERT_NE(made, nullptr);
        // The cast is unchecked: it relies on ET_BREAK_GLASS producing a tGlassBreak, whose
        // particle system is needed below.
        auto* glass = static_cast<tGlassBreak*>(made);
        tPhSimpleParticleSystem* shards = glass->ps->mPSystem;
        // The physics engine's steps, half a second of them.
        for (int step = 0; step < 30; ++step) {
            // The test steps the shards' physics itself, then toggles the states, and only then
            // updates the effect. Thirty rounds of a sixtieth make the half second.
            shards->Integrate(1.0f / 60.0f);
            shards->ToggleStates();
            glass->Update(1.0f / 60.0f);
        }
        // The camera stands at 40 percent of the way from the origin to the break, 3 units up, and
        // looks outwards at it.
        Picture("effects_glass.png", bVector3(x * 0.4f, y * 0.4f, 3.0f), bVector3(x, y, 1.2f), [&] { glass->Render(); });
    }
    closeBars();
}
