// The front-end engine's frame: Update (20 ticks) and Render for a screen
// of 500 animated objects in ten groups, with a broadcast answered by 100 of
// them every frame; and the making of a 300-object package.
#include <benchmark/benchmark.h>

#include <cstring>

#include "tests/Global/FEng/QuietGame.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEngine.h"
#include "bWare/inc/bMatrix.h"
#include "tools/mkdisc/FEPackageBuilder.h"

namespace {

// Counts what the engine hands over; nothing is drawn.
class CountingGame : public QuietGame {
public:
    // Running totals over the whole bench; the benchmark divides them by its iterations. Both
    // kinds of notification add to `messages`, so an answer counts whichever way it arrives.
    unsigned long long drawn = 0, contexts = 0, messages = 0;
    void NotificationMessage(unsigned int, FEObject*, unsigned int, FEPackage*) override { ++messages; }
    void NotifySoundMessage(unsigned int, FEObject*, unsigned int, FEPackage*) override { ++messages; }
    void GenerateRenderContext(unsigned short, FEObject*) override { ++contexts; }
    void RenderObject(FEObject*) override { ++drawn; }
    void GetViewTransformation(bMatrix4* v) override { bIdentity(v); }
};

// `n` counts floats, not bytes: the copy is 4 * n bytes, and the key's data must have room for
// them.
void SetKey(FEKeyNode& k, int time, const float* v, unsigned n)
{
    k.tTime = time;
    std::memcpy(k.pData, v, 4 * n);
}

// The standard five tracks (colour, pivot, position, rotation, size), each
// with a base and two keys, looping over two seconds.
FEScript* AnimatedScript(unsigned i)
{
    // The caller receives a new script and passes it on to an object. `i` alters only the base
    // position and pivot, so all objects move alike from different places.
    FEScript* s = new FEScript();
    s->SetName("Init");
    // At the 20 ticks that the frame bench gives each Update, 2,400 ticks take 120 updates to come
    // round.
    s->Length = 2400;
    s->Flags = FE_SCRIPT_LOOP;
    s->SetTrackCount(5);
    const unsigned types[5] = {FE_PARAM_COLOR, FE_PARAM_VECTOR3, FE_PARAM_VECTOR3, FE_PARAM_QUATERNION,
                               FE_PARAM_VECTOR3};
    // Bytes per key, matching the types above: four 4-byte values make 16, three make 12.
    const unsigned sizes[5] = {16, 12, 12, 16, 12};
    for (unsigned t = 0; t < 5; ++t) {
        FEKeyTrack& track = s->pTracks[t];
        track.ParamType = types[t];
        track.ParamSize = sizes[t];
        track.InterpType = FE_INTERP_LINEAR;
        track.InterpAction = FE_ACTION_LOOP;
        track.Length = 2400;
        // Key 0, at time -1, holds the base; keys 1 and 2 hold offsets from it, nothing at time 0
        // and the full change at 1,200, halfway through the script.
        FEKeyNode* k = FEKeyNode::NewArray(3);
        if (t == 0) {
            // Colour channels are whole numbers, so they are copied directly; SetKey takes floats
            // and would store the wrong bits.
            const int base[4] = {128, 128, 128, 255}, zero[4] = {0, 0, 0, 0}, d[4] = {20, -20, 10, 0};
            k[0].tTime = -1;
            std::memcpy(k[0].pData, base, 16);
            k[1].tTime = 0;
            std::memcpy(k[1].pData, zero, 16);
            k[2].tTime = 1200;
            std::memcpy(k[2].pData, d, 16);
        } else if (t == 3) {
            // For a rotation "no change" is the identity quaternion, not four zeros. The turn is
            // 45 degrees about z, since 0.38268 and 0.92388 are the sine and cosine of 22.5
            // degrees.
            const float id[4] = {0, 0, 0, 1}, turn[4] = {0, 0, 0.38268f, 0.92388f};
            SetKey(k[0], -1, id, 4);
            SetKey(k[1], 0, id, 4);
            SetKey(k[2], 1200, turn, 4);
        } else {
            // Twenty objects to a row, ten units apart, on seven depths: i = 47 gives (70, 20, 6).
            const float base[3] = {static_cast<float>(i % 20) * 10.0f, static_cast<float>(i / 20) * 10.0f,
                                   1.0f + static_cast<float>(i % 7)};
            const float zero[3] = {0, 0, 0}, d[3] = {5, -5, 2};
            // Pivot and position start from the grid place; the size track alone has a base of
            // zero.
            SetKey(k[0], -1, t == 4 ? zero : base, 3);
            SetKey(k[1], 0, zero, 3);
            SetKey(k[2], 1200, d, 3);
        }
        track.SetKeyArray(k, 3);
    }
    return s;
}

FEObject* AnimatedObject(unsigned i)
{
    // The data block must be sized for FEImageData before the cast below writes one through pData.
    FEImage* obj = new FEImage();
    obj->GUID = 1000 + i;
    obj->SetDataSize(sizeof(FEImageData));
    *static_cast<FEImageData*>(obj->pData) = FEImageData{};
    FEScript* s = AnimatedScript(i);
    obj->AddScript(s);
    obj->SetCurrentScript(s);
    // Starts the objects at different points of the loop so that they are not all at the same key
    // together: i = 65 gives 2,405 % 2,400 = 5. The remainder stays below 2,400, so it fits a
    // short.
    s->CurTime = static_cast<short>((i * 37) % 2400);
    return obj;
}

// `n` runs on across the groups, so the listeners are the first ones made: with 50 to a group and
// 100 listeners, groups 0 and 1 answer and the others stay silent.
FEPackage* Screen(unsigned groups, unsigned perGroup, unsigned listeners, unsigned int ping)
{
    FEPackage* pkg = new FEPackage();
    pkg->SetName("bench.fng");
    pkg->bExecuting = 1;
    unsigned n = 0;
    for (unsigned g = 0; g < groups; ++g) {
        FEGroup* group = new FEGroup();
        group->SetDataSize(sizeof(FEObjData));
        *group->pData = FEObjData{};
        group->pData->Col = FEColor(255, 255, 255, 255);
        // The identity rotation has to be written out, because the cleared data above leaves a
        // zero quaternion, which is no rotation.
        group->pData->Rot = FEQuaternion{0, 0, 0, 1};
        group->pData->Pos = FEVector3{0, 0, 1.0f + static_cast<float>(g)};
        for (unsigned i = 0; i < perGroup; ++i, ++n) {
            FEObject* obj = AnimatedObject(n);
            if (n < listeners) {
                FEMessageResponse* r = new FEMessageResponse();
                r->MsgID = ping;
                r->SetCount(1);
                // Each answer is a sound message, so the game counts them.
                r->pResponseList[0].ResponseID = FE_RespSoundMessage;
                r->pResponseList[0].ResponseParam = ping;
                obj->AddResponse(r);
            }
            group->AddChild(obj);
        }
        pkg->AddObject(group);
    }
    // Comes last, when every object and its responses are in place, so that the lists can take all
    // the listeners in.
    pkg->BuildMessageTargetLists();
    return pkg;
}

void BM_FEngineFrame(benchmark::State& state)
{
    CountingGame game;
    FEngine engine;
    engine.pInterface = &game;
    engine.SetNumJoyPads(8);
    engine.SetExecution(true);
    const unsigned int ping = FEHashUpper("Ping");
    FEPackage* pkg = Screen(10, 50, 100, ping);
    // The package is put on the idle list first and then pushed by name, so the name given to
    // PushPackage must be the one Screen set.
    pkg->bUseIdleList = 1;
    engine.AddToIdleList(pkg);
    engine.PushPackage("bench.fng", 0, 0xFF, nullptr);
    pkg->bExecuting = 1;
    for (auto _ : state) {
        // Queued before Update, so that the message is waiting when the engine runs its tick.
        engine.QueueMessage(ping, nullptr, pkg, FEMsgTarget(FE_MsgBroadcast), 1);
        engine.Update(20);
        engine.Render();
    }
    // The totals are divided by the iterations to give figures for one frame. If each listener
    // answers each broadcast once, answers/frame reads 100.
    state.counters["drawn/frame"] = benchmark::Counter(static_cast<double>(game.drawn) / state.iterations());
    state.counters["answers/frame"] = benchmark::Counter(static_cast<double>(game.messages) / state.iterations());
    state.counters["contexts/frame"] = benchmark::Counter(static_cast<double>(game.contexts) / state.iterations());
}
BENCHMARK(BM_FEngineFrame)->Unit(benchmark::kMicrosecond);

// A 300-object package image in the tagged layout: ten groups of 29
// images, each with the five animated tracks, 100 of them answering a
// message; loaded (parsed, built and started) through the engine.
Bytes PackageImage300()
{
    FEPackageBuilder b("bench300", "bench300.fng");
    b.SetTypeSize(FE_Image, sizeof(FEImageData));
    b.SetTypeSize(FE_Group, sizeof(FEObjData));
    // One script, built once and added to all ten groups and 290 images.
    FEBuildScript init;
    init.name = "Init";
    init.length = 2400;
    init.flags = FE_SCRIPT_LOOP;
    const uint8_t types[5] = {FE_PARAM_COLOR, FE_PARAM_VECTOR3, FE_PARAM_VECTOR3, FE_PARAM_QUATERNION,
                              FE_PARAM_VECTOR3};
    const uint8_t sizes[5] = {16, 12, 12, 16, 12};
    for (unsigned t = 0; t < 5; ++t) {
        FEBuildTrack track;
        track.paramType = types[t];
        track.paramSize = sizes[t];
        track.interpType = FE_INTERP_LINEAR;
        track.interpAction = FE_ACTION_LOOP;
        track.length = 2400;
        if (t == 0) {
            track.keys = {FEBuildKey::Ints(-1, {128, 128, 128, 255}), FEBuildKey::Ints(0, {0, 0, 0, 0}),
                          FEBuildKey::Ints(1200, {20, -20, 10, 0})};
        } else if (t == 3) {
            track.keys = {FEBuildKey::Floats(-1, {0, 0, 0, 1}), FEBuildKey::Floats(0, {0, 0, 0, 1}),
                          FEBuildKey::Floats(1200, {0, 0, 0.38268f, 0.92388f})};
        } else {
            // Pivot, position and size share this base for every image, unlike the grid places
            // that AnimatedScript works out.
            track.keys = {FEBuildKey::Floats(-1, {10, 20, 3}), FEBuildKey::Floats(0, {0, 0, 0}),
                          FEBuildKey::Floats(1200, {5, -5, 2})};
        }
        init.tracks.push_back(track);
    }
    const unsigned int ping = FEHashUpper("Ping");
    unsigned n = 0;
    for (unsigned g = 0; g < 10; ++g) {
        // Group ids run from 10000 to 10009 and image ids from 1000 to 1289, so they never
        // collide. Each group is added before the images that name it as parent.
        const uint32_t groupGuid = 10000 + g;
        b.AddObject(FE_Group, groupGuid, "group").AddScript(init);
        for (unsigned i = 0; i < 29; ++i, ++n) {
            FEBuildObject& o = b.AddObject(FE_Image, 1000 + n, "image", 0, 0xFFFF, groupGuid);
            o.AddScript(init);
            // The first 100 images answer: all 87 in groups 0 to 2, and 13 in group 3.
            if (n < 100)
                o.AddResponse(ping, {FEBuildResponse::Value(FE_RespSoundMessage, ping)});
        }
    }
    return b.Build();
}

void BM_FEPackageLoad300(benchmark::State& state)
{
    CountingGame game;
    FEngine engine;
    engine.pInterface = &game;
    // Built once, ahead of the loop, so that the time measured leaves out the builder's work.
    const Bytes image = PackageImage300();
    unsigned objects = 0;
    for (auto _ : state) {
        FEPackage* pkg = engine.LoadPackage(image.data(), static_cast<unsigned int>(image.size()));
        if (!pkg) {
            // The library needs the loop left after an error is reported, hence the break.
            state.SkipWithError("the package image was refused");
            break;
        }
        // Counts the objects on the first pass only, as `objects` is no longer zero after it. The
        // callback returns true each time so that the walk goes on to the end.
        if (objects == 0) {
            struct Counter : FEObjectCallback {
                unsigned n = 0;
                bool Callback(FEObject*) override { return ++n, true; }
            } counter;
            pkg->ForAllObjects(counter);
            objects = counter.n;
        }
        // The package was loaded but never pushed, so it is deleted here; this falls inside the
        // timed loop, and the figure therefore covers loading and tearing down.
        delete pkg;
    }
    state.counters["objects"] = benchmark::Counter(objects);
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(image.size()));
}
BENCHMARK(BM_FEPackageLoad300)->Unit(benchmark::kMicrosecond);

}  // namespace
