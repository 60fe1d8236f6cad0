// Posing the people on the ice: 14 bipeds (12 skaters and 2 goalies), each
// playing two animations with the newer one blending in, posed through the
// animator into their joint buffers. The animations key every joint on every
// frame, so every sample decodes and interpolates.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <new>

#include "Global/src/animation/Animation.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bStrings.h"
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

}  // namespace
