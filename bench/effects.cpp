// A frame of the visual effects: twenty particle fountains of a hundred
// particles each following their targets, updated and batched for drawing,
// and two glass breaks of 289 shards stepped, bounced and batched.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Global/src/arenascript/ScriptObject.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/effects/EffectManager.h"
#include "Global/src/effects/EffectSystem.h"
#include "Global/src/effects/EffectsParticle.h"
#include "Global/src/physics/Particle.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/PostRender.h"

namespace {

// A target that stays put until its `at` is written. GetPosPtr hands out the address of `at`
// itself, so whoever keeps that pointer sees a later write to `at` without being told.
class tMover : public cScriptObject {
public:
    bool IsActive() override { return true; }
    bVector3* GetPosPtr() override { return &at; }
    bVector3 at{0.0f, 0.0f, 0.0f};
};

// A small texture of our own: the drawer needs one to batch by.
DadiTexture* SparkTexture()
{
    // Built on the first call and handed out again afterwards, so repeated runs of the bench share
    // one texture and its pixels are never freed here.
    static DadiTexture* texture = nullptr;
    if (texture != nullptr)
        return texture;
    DadiTextureData h{};
    h.vramOver64 = -1;
    h.widthOver64 = 1;
    h.pixelFormat = PSMCT32;
    h.width = h.height = 16;
    h.log2width = h.log2height = 4;
    // In units of 256 bytes: 16 x 16 pixels of 4 bytes are 1,024 bytes, which gives 4.
    h.sizeOver64 = 16 * 16 * 4 / 256;
    auto* pixels = static_cast<uint32_t*>(bMalloc(h.TextureSize() + 16, 0x10));
    for (int i = 0; i < 256; ++i)
        pixels[i] = 0x80FFFFFFu;
    texture = new DadiTexture(&h, pixels, true);
    return texture;
}

// The effects, keys and targets are locals that the global effects system points into, so they
// must outlive the loop, and EffectsRemoveAll has to run before they go out of scope.
void BM_EffectsFrame(benchmark::State& state)
{
    // A fixed seed gives the shards the same starting velocities in each run, which keeps runs
    // comparable.
    bSetRandomSeed(99, &bDefaultSeed);
    // Read as rows with the translation last, this turns world y into view depth and adds 10: the
    // fountains at y = 5 lie at depth 15, the shards at y = 12 at depth 22.
    DadiMatrixSystem::arW2V = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 10, 1};
    postRender batcher;
    // The global batcher is swapped for a local one and must be put back before returning, or
    // pPostR would point at a dead object.
    postRender* saved = pPostR;
    pPostR = &batcher;

    std::vector<sfx_KeyFrame> keys(2);
    keys[0].Duration = keys[1].Duration = 0.5f;
    keys[0].Colour = 0xFFC080FF;
    keys[1].Colour = 0x80400000;
    keys[0].Velocity = 3.0f;
    keys[0].VelocityVar = 1.0f;
    keys[1].Velocity = 1.0f;
    keys[0].Rotation = keys[0].RotationVar = 90.0f;
    sfx_Effect fx{};
    fx.tMode = SFX_TRIGGER;
    fx.flow = SFX_FOUNTAIN;
    fx.emitterLife = 99.9f;
    fx.amount = 100;
    fx.size = 0.1f;
    fx.sizeVar = 0.05f;
    fx.Spread = 60.0f;
    fx.Gravity = 4.0f;
    fx.overLay = ADDITIVE_ALPHA;
    fx.tRows = fx.tColumns = 2;
    fx.animRate = 0.1f;
    // The effect keeps this bare pointer, so `keys` must not grow from here on.
    fx.Key = keys.data();
    fx.numKeyFrames = 2;
    std::vector<EffectScript> list{{0.0f, &fx}};
    EffectGroup group{};
    group.effectList = list.data();
    group.numEffects = 1;

    gEffectsSystem.SetPlayMode(FX_PLAYIN_GAME);
    // Sized once and never resized: Create is given the address of each element.
    std::vector<tMover> targets(20);
    for (size_t i = 0; i < targets.size(); ++i) {
        targets[i].at = bVector3(-20.0f + 2.0f * static_cast<float>(i), 5.0f, 1.0f);
        gEffectsSystem.Create(&group, nullptr, nullptr, nullptr, &targets[i]);
    }
    // The cast is unchecked. It relies on the active list holding nothing but the particle effects
    // just created.
    for (NewFX* e = gEffectsSystem.activeEffectList.GetFirst(); e != nullptr;
         e = gEffectsSystem.activeEffectList.GetNextOf(e))
        static_cast<tEffectsParticle*>(e)->pParticleTexture = SparkTexture();
    // Warm up until every pool is in use.
    for (int i = 0; i < 90; ++i)
        gEffectsSystem.EffectsUpdate(1.0f / 60.0f);

    // Two breaks of a 17 x 17 grid, emitted as a pane would emit them.
    std::unique_ptr<tParticleSystem> systems[2];
    // Declared after the systems they point to, so that they are also destroyed before them.
    std::unique_ptr<tGlassBreak> breaks[2];
    for (int b = 0; b < 2; ++b) {
        systems[b] = std::make_unique<tParticleSystem>(300);
        breaks[b] = std::make_unique<tGlassBreak>(systems[b].get(), GLASSBREAK_NUMBER_OF_PARTICLES, false);
        for (unsigned k = 0; k < GLASSBREAK_NUMBER_OF_PARTICLES; ++k) {
            // Shard k sits at row k / 17, column k % 17: k = 40 gives i = 2, j = 6, so in the
            // first break it starts at (0.2, 12, 1.96).
            const float i = static_cast<float>(k / 17), j = static_cast<float>(k % 17);
            bVector3 at(10.0f * static_cast<float>(b) + 0.1f * i, 12.0f, 2.5f - 0.09f * j);
            bVector3 v(bRandom(6.0f, &bDefaultSeed) - 3.0f, bRandom(6.0f, &bDefaultSeed) - 3.0f, 0.0f);
            systems[b]->Emit(k, at, v, 0x28545454u, 5.0f);
            systems[b]->mFXSystem->pParticle[k].fWidth = 0.03f;
            systems[b]->mFXSystem->pParticle[k].fHeight = 0.015f;
        }
        breaks[b]->uNumActiveParticles = GLASSBREAK_NUMBER_OF_PARTICLES;
        breaks[b]->fTotalActiveTime = 1.0e9f;
        systems[b]->mPSystem->UserForceFunction = GlassForceFunction;
    }

    int frame = 0;
    for (auto _ : state) {
        // The targets drift one way for 64 frames and back for the next 64, 3.2 units each way, so
        // they stay near their start however long the bench runs.
        for (tMover& t : targets)
            t.at.x += (frame & 64) ? 0.05f : -0.05f;
        gEffectsSystem.EffectsUpdate(1.0f / 60.0f);
        gEffectsSystem.EffectsRender();
        for (int b = 0; b < 2; ++b) {
            systems[b]->mPSystem->Integrate(1.0f / 60.0f);
            systems[b]->mPSystem->ToggleStates();
            breaks[b]->Update(1.0f / 60.0f);
            breaks[b]->Render();
        }
        batcher.EndFrame();
        ++frame;
    }
    // 2,578 particles and shards a frame.
    state.SetItemsProcessed(state.iterations() * (20 * 100 + 2 * 289));
    for (auto& b : breaks)
        b.reset();
    gEffectsSystem.EffectsRemoveAll();
    pPostR = saved;
}
BENCHMARK(BM_EffectsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
