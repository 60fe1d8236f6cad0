// Posing the people on the ice: 14 bipeds (12 skaters and 2 goalies), each
// playing two animations with the newer one blending in, posed through the
// animator into their joint buffers. The animations key every joint on every
// frame, so every sample decodes and interpolates.
//
// Then a match's whole pose pass as the drawables run it: 12 skaters, 2
// goalies and the referee posed from the test disc's animation package and
// skeleton trees, each scaled by his record, tracking the puck with his head
// and turned into world orientation; and the drawable's own share alone
// (scaling, the big-head rule, head tracking, the oriented joint matrices).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <new>

#include "Global/src/animation/Animation.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/BodyScale.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bStrings.h"
#include "bench/common/AnimatorOnDisc.h"
#include "host/iop/iop.h"
#include "psx2/dadi/inc/DadiAnimDriver.h"
#include "psx2/dadi/inc/DadiTreeES.h"

namespace {

constexpr int kJoints = 33;
constexpr int kFrames = 31;
constexpr int kPeople = 14;

template <class T>
T* GroupArray(size_t count)
{
    void* p = theInventory.AllocForGroup(sizeof(T) * count);
    std::memset(p, 0, sizeof(T) * count);
    return static_cast<T*>(p);
}

int To12(float c)
{
    int v = static_cast<int>(std::lround(c * 2048.0f));
    return (v > 2047 ? 2047 : v < -2048 ? -2048 : v) & 0xFFF;
}

cSkeletonJointListCQ Encode(float r, float i, float j, float k)
{
    int r12 = To12(r);
    cSkeletonJointListCQ key;
    key.ri = static_cast<int16_t>(((r12 >> 8) & 0xF) << 12 | To12(i));
    key.rj = static_cast<int16_t>(((r12 >> 4) & 0xF) << 12 | To12(j));
    key.rk = static_cast<int16_t>((r12 & 0xF) << 12 | To12(k));
    return key;
}

uint32_t NodeId(int n)
{
    switch (n) {
    case 0: return JOINTID_BIP01;
    case 13: return JOINTID_HEAD_PROP;
    case 22: return JOINTID_L_PROP;
    case 31: return JOINTID_R_PROP;
    case 30: return JOINTID_STICK;
    case 32: return JOINTID_PUCK;
    default: return 0x1000u + static_cast<uint32_t>(n);
    }
}

// Every joint swings about its own axis with its own phase; the
// translation joints also move.
void AddAnimation(const char* name, float phase)
{
    theInventory.ActivateInventory("anims");
    DadiAnimSkeletonQ* a = new DadiAnimSkeletonQ;
    char* text = GroupArray<char>(std::strlen(name) + 1);
    std::strcpy(text, name);
    a->AnimName = text;
    a->ID = bStringHash(name);
    a->Interval.end = static_cast<float>(kFrames - 1);
    a->NumJoints = kJoints;
    a->NumRotKeys = GroupArray<uint32_t>(kJoints);
    a->NumTransKeys = GroupArray<uint32_t>(kJoints);
    a->pSkeletonJointDataCQ = GroupArray<cSkeletonJointListCQ*>(kJoints);
    a->pSkeletonJointDataT = GroupArray<cSkeletonJointListT*>(kJoints);
    for (int n = 0; n < kJoints; ++n) {
        a->NumRotKeys[n] = kFrames;
        cSkeletonJointListCQ* keys = GroupArray<cSkeletonJointListCQ>(kFrames);
        for (int f = 0; f < kFrames; ++f) {
            float angle = 0.6f * std::sin(6.2831853f * static_cast<float>(f) / (kFrames - 1) + phase + 0.3f * n);
            float c = std::cos(angle / 2), s = std::sin(angle / 2);
            keys[f] = n % 3 == 0 ? Encode(c, s, 0, 0) : n % 3 == 1 ? Encode(c, 0, s, 0) : Encode(c, 0, 0, s);
        }
        a->pSkeletonJointDataCQ[n] = keys;
        if (JointHasTranslationData(static_cast<int>(NodeId(n)))) {
            a->NumTransKeys[n] = kFrames;
            cSkeletonJointListT* t = GroupArray<cSkeletonJointListT>(kFrames);
            for (int f = 0; f < kFrames; ++f)
                t[f].t = bVector3{0.1f * static_cast<float>(f), 0.01f * static_cast<float>(n), 1.0f};
            a->pSkeletonJointDataT[n] = t;
        }
    }
    theInventory.GetActiveInventory()->animations.AddTail(a);
}

// A biped-shaped tree: a spine chain from the root with the legs, arms and
// head as branches (push before a branch, pop after its last joint).
void AddTree(const char* group, const char* name)
{
    theInventory.ActivateInventory(group);
    DadiTreeES* tree = new DadiTreeES;
    tree->ID = bStringHash(name);
    tree->NumNodes = kJoints;
    cTreeNodeES* nodes = GroupArray<cTreeNodeES>(kJoints);
    for (int n = 0; n < kJoints; ++n) {
        new (&nodes[n]) cTreeNodeES;
        nodes[n].ID = NodeId(n);
        nodes[n].TRANS = bVector3{0.1f, 0.0f, 0.05f * static_cast<float>(n % 5)};
    }
    // Branches: legs 3-5 and 6-8, head 12-13, arms 14-22 and 23-31, puck 32.
    const int branchStart[] = {3, 6, 12, 14, 23, 32};
    const int branchEnd[] = {5, 8, 13, 22, 31, 32};
    for (int b = 0; b < 6; ++b) {
        nodes[branchStart[b]].FLAGS |= TREENODE_PUSH;
        nodes[branchEnd[b]].FLAGS |= TREENODE_POP;
    }
    tree->pNodeList = nodes;
    theInventory.GetActiveInventory()->animtrees.AddTail(tree);
}

struct Scene {
    tAnimation slots[kPeople][2];
    tDrawableBiped* people[kPeople];

    Scene()
    {
        AddAnimation("fend411m", 0.0f);
        AddAnimation("skat007", 0.5f);
        AddAnimation("skat031", 1.0f);
        AddAnimation("stop005", 1.5f);
        AddTree("player", "player");
        AddTree("goalie", "Player");
        AnimatorFinishSetup();
        const eAnimIndex older[] = {ANM_SKATE_WP, ANM_STAND};
        const eAnimIndex newer[] = {ANM_STOP_FORWARD, ANM_SKATE};
        for (int i = 0; i < kPeople; ++i) {
            people[i] = new tDrawableBiped;
            people[i]->ObjectType = i < 2 ? GOALIE : SKATER;
            people[i]->bHandedness = static_cast<uint8_t>(i & 1);
            for (int k = 0; k < 2; ++k) {
                tAnimation& a = slots[i][k];
                a.bActive = 1;
                a.pAnimInfo = gAnimController.pAnimList[k == 0 ? newer[i & 1] : older[i & 1]];
                a.pAASQActive = a.pAnimInfo->pAASQ;
                a.fTvalue = 0.07f * static_cast<float>(i);
                a.fBlendRiser = 0.5f;
                people[i]->pAnimations[k] = &a;
            }
        }
    }

    ~Scene()
    {
        for (tDrawableBiped* p : people)
            delete p;
        theInventory.FlushInventory("anims");
        theInventory.FlushInventory("player");
        theInventory.FlushInventory("goalie");
    }

    void Advance()
    {
        for (auto& person : slots)
            for (tAnimation& a : person)
                a.UpdateT(1.0f / 60.0f);
    }
};

void BM_PoseFourteenBipeds(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        scene.Advance();
        for (tDrawableBiped* p : scene.people)
            AnimatorUpdate(p);
        benchmark::DoNotOptimize(scene.people[kPeople - 1]->PhysicsMatrixBuffers[1][kJoints - 1]);
    }
}
BENCHMARK(BM_PoseFourteenBipeds)->Unit(benchmark::kMicrosecond);

void BM_PoseFourteenBipedsInTwoStages(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        scene.Advance();
        for (tDrawableBiped* p : scene.people) {
            AnimatorUpdateS1(p);
            AnimatorUpdateS2();
        }
        benchmark::DoNotOptimize(scene.people[kPeople - 1]->PhysicsMatrixBuffers[1][kJoints - 1]);
    }
}
BENCHMARK(BM_PoseFourteenBipedsInTwoStages)->Unit(benchmark::kMicrosecond);

constexpr int kOnIce = 15;

// The people of a match on the test disc's package and trees: created
// players of assorted sizes and body sliders (so every joint has a scale
// record), goalies 0 and 1, the referee last and unbound. Every one blends
// two animations and follows the puck with his head.
struct Match {
    tAnimatorOnDisc disc;
    cDBGame* game = nullptr;
    tFEPlayer records[kOnIce - 1];
    tDrawableBiped* people[kOnIce] = {};
    bool loaded = false;

    Match()
    {
        if (!disc.loaded)
            return;
        game = new cDBGame;
        // One human-controlled skater a side wears a big head.
        game->GetAdvancedSettings()->bigHeadPlayer = 1;

        const eAnimIndex skaterRows[][2] = {{ANM_SKATE, ANM_STAND},       {ANM_STOP_FORWARD, ANM_SKATE_WP},
                                            {ANM_TURN_L, ANM_SKATE},       {ANM_WRISTSHOT_1200, ANM_SKATE_WP},
                                            {ANM_PASS1200, ANM_SKATE},     {ANM_SKATEBACKWARDS, ANM_STAND}};
        const eAnimIndex goalieRows[2] = {ANM_RDYRDY_SAVE_HIGH_GLOVE_NEAR, ANM_RDY_IDLE};
        for (int i = 0; i < kOnIce; ++i) {
            const eObjectType kind = i < 2 ? GOALIE : i == kOnIce - 1 ? REFEREE : SKATER;
            tDrawableBiped* b = new tDrawableBiped(kind);
            people[i] = b;
            if (kind != REFEREE) {
                tFEPlayer& r = records[i];
                std::memset(&r, 0, sizeof r);
                r.uid = static_cast<uint16_t>(CREATED_PLAYER_UID + i);
                r.heightCm = static_cast<uint8_t>(175 + 2 * i);
                r.weightLbs = static_cast<uint16_t>(180 + 3 * i);
                r.headID = 255;
                r.leftRight = static_cast<uint8_t>(i & 1);
                for (int k = 0; k < NUM_BODY_SLIDERS; ++k)
                    r.packedJoint[k] = static_cast<uint8_t>(static_cast<int8_t>((i * 37 + k * 11) % 200 - 100));
                b->SetRosterEntry(i & 1, i / 2, &r);
            }
            if (i == 2 || i == 3)
                b->uDrawAttributes |= 1u << (i - 2);
            for (int k = 0; k < 2; ++k) {
                tAnimation& a = *b->pAnimations[k];
                a.bActive = 1;
                a.pAnimInfo = gAnimController.pAnimList[kind == GOALIE ? goalieRows[k] : skaterRows[i % 6][k]];
                a.pAASQActive = a.pAnimInfo->pAASQ;
                a.fTvalue = 0.07f * static_cast<float>(i);
                a.fBlendRiser = 0.5f;
            }
            b->aAITheta = b->aTheta = static_cast<unsigned short>(4369 * i);
            bVector4 at(static_cast<float>(i) - 7.0f, static_cast<float>(i % 5) * 3.0f - 6.0f, 0.0f, 1.0f);
            b->RebuildWorldMatrix(at, b->aTheta);
            b->SetObjectOfInterest(bVector3(5.0f, 2.0f, 0.1f), 0x6000);
            b->Animate();
        }
        loaded = true;
    }

    ~Match()
    {
        for (tDrawableBiped* p : people)
            delete p;
        delete game;
    }

    void Advance()
    {
        for (tDrawableBiped* p : people)
            for (int k = 0; k < 2; ++k)
                p->pAnimations[k]->UpdateT(1.0f / 60.0f);
    }
};

// False, with the reason, when the test disc's files did not load.
bool Loaded(benchmark::State& state, const Match& match)
{
    if (!match.loaded)
        state.SkipWithError("the test disc's package or trees did not load");
    return match.loaded;
}

// One frame of the pose pass: every person's full Animate.
void BM_AnimateFifteenOnTheIce(benchmark::State& state)
{
    Match match;
    if (!Loaded(state, match))
        return;
    for (auto _ : state) {
        match.Advance();
        for (tDrawableBiped* p : match.people)
            p->Animate();
        benchmark::DoNotOptimize(match.people[kOnIce - 1]->JointMatrixBuffers[0][kJoints - 1]);
    }
}
BENCHMARK(BM_AnimateFifteenOnTheIce)->Unit(benchmark::kMicrosecond);

// The skeleton update alone for the same people: what Animate costs beyond
// it is the drawable's share.
void BM_SkeletonUpdateFifteenOnTheIce(benchmark::State& state)
{
    Match match;
    if (!Loaded(state, match))
        return;
    for (auto _ : state) {
        match.Advance();
        for (tDrawableBiped* p : match.people) {
            pHackJointScale = p->pJointScale;
            AnimatorUpdate(p);
        }
        pHackJointScale = nullptr;
        benchmark::DoNotOptimize(match.people[kOnIce - 1]->PhysicsMatrixBuffers[0][kJoints - 1]);
    }
}
BENCHMARK(BM_SkeletonUpdateFifteenOnTheIce)->Unit(benchmark::kMicrosecond);

// Body scales from the records, and the big head on and off again.
void BM_ScaleFifteen(benchmark::State& state)
{
    Match match;
    if (!Loaded(state, match))
        return;
    for (auto _ : state) {
        for (tDrawableBiped* p : match.people) {
            p->CalcScaleFactors();
            const bVector3 head = ApplyBigHeadRule(p);
            RestoreHeadScale(p, head);
        }
        benchmark::DoNotOptimize(match.people[kOnIce - 2]->pJointScale[eBJI_Head]);
    }
}
BENCHMARK(BM_ScaleFifteen)->Unit(benchmark::kMicrosecond);

// Head tracking of the puck: the neck and head frames, the point taken into
// them, the constraint and the seekers' ease.
void BM_HeadTrackFifteen(benchmark::State& state)
{
    Match match;
    if (!Loaded(state, match))
        return;
    for (auto _ : state) {
        for (tDrawableBiped* p : match.people)
            p->HeadTrackUpdate(1.0f / 60.0f);
        benchmark::DoNotOptimize(match.people[kOnIce - 1]->aHeadSpin);
    }
}
BENCHMARK(BM_HeadTrackFifteen)->Unit(benchmark::kMicrosecond);

// The 33 joint matrices turned by the heading and scaled into world
// orientation (the same product Animate's last step makes, through the
// public form that uses the world matrix's turn).
void BM_OrientJointsFifteen(benchmark::State& state)
{
    Match match;
    if (!Loaded(state, match))
        return;
    for (auto _ : state) {
        for (tDrawableBiped* p : match.people)
            p->AnimateFinish();
        benchmark::DoNotOptimize(match.people[kOnIce - 1]->JointMatrixBuffers[0][kJoints - 1]);
    }
}
BENCHMARK(BM_OrientJointsFifteen)->Unit(benchmark::kMicrosecond);

}  // namespace
