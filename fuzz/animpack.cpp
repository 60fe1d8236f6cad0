// Animation packages and people trees (the chunked "anims.pck" and ".ptr"
// files): arbitrary bytes parsed by the standard loaders into a fresh group,
// then used the way the animation code uses them. Every animation is sampled
// at every joint over and past its interval, its root tracks, hand keys and
// event channels are read, a streamed one steps into its next block, the
// rows of an animation controller are linked against the group, and the
// trees are posed by the animations and concatenated. A group that does not
// give back all its memory when flushed stops the run. The image lies in
// memory the sanitiser watches and is exactly as large as the input; the
// first byte picks the keep or the discard policy.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "Global/src/animation/Animation.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bList.h"
#include "bWare/inc/bMemory.h"
#include "host/ee/ee.h"
#include "psx2/dadi/inc/DadiAnimDriver.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "tests/Global/inventory/InventoryTouch.h"

namespace {

// Keeps the results from being optimised away.
volatile uint32_t gTouched;

// Trees larger than this are only read, not posed: the people trees have 33
// nodes.
constexpr uint32_t kMaxPosedNodes = 256;
// Animations and trees beyond these counts are only read: a small file can
// hold many tiny ones, and posing is every tree by every animation.
constexpr int kMaxPosedAnimations = 8;
constexpr int kMaxPosedTrees = 4;
// The game's start-up size of the shared list-node pool.
constexpr int kListNodes = 5120;
// Files up to this size are checked for memory given back: every object a
// loader makes takes at least its 8-byte chunk header, so they cannot make
// more objects than the node pool holds (past that it grows, and keeps what
// it grew).
constexpr size_t kCheckedSize = 32 * 1024;

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

uint32_t Sample(DadiAnimSkeletonQ* a)
{
    const float end = a->Interval.end;
    const float frames[] = {0.0f, 0.5f, 1.0f, end * 0.37f, end - 0.25f, end, end + 1.0f, -1.0f, 1.0e9f,
                            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    uint32_t s = a->KeysCoverInterval() ? 1 : 0;
    // The joints the tables hold, and one past them.
    const uint32_t joints = a->NumJoints < 4096 ? a->NumJoints + 1 : 4097;
    for (float f : frames) {
        a->ObjectCurrentFrame = f;
        a->StreamCounter = f;
        for (uint32_t j = 0; j < joints; ++j) {
            const arQUATERNION q = a->GetJointDataQ(j)->q;
            const bVector3 t = a->GetJointDataT(j)->t;
            s += Bits(q.r) + Bits(q.i) + Bits(q.j) + Bits(q.k) + Bits(t.x) + Bits(t.y) + Bits(t.z);
        }
        bVector2 root;
        a->GetRootTranslation(&root, f);
        unsigned short heading;
        a->GetRootRotation(&heading, f);
        s += Bits(root.x) + Bits(root.y) + heading;
    }
    for (uint32_t c = 0; c < a->NumChannels && c < 64; ++c) {
        if (!a->pChannel || !a->pChannel[c])
            continue;
        int values[8], params1[8], params2[8];
        const int n = a->GetChannelValue(a->pChannel[c]->id, 0.0f, end, values, params1, params2, 8);
        for (int k = 0; k < n; ++k)
            s += static_cast<uint32_t>(values[k]) + static_cast<uint32_t>(params1[k]) +
                 static_cast<uint32_t>(params2[k]);
        s += static_cast<uint32_t>(a->GetChannelValue(a->pChannel[c]->id, 0.5f, 1.0e9f, nullptr, nullptr, nullptr, 3));
    }
    if (a->Streamed == 1) {
        // Through the end of the first block into the next, then held.
        a->StreamCounter = 0.0f;
        for (int step = 0; step < 4; ++step) {
            a->Locked = 0;
            s += a->UpdateStreamCounter(static_cast<float>(a->KeysPerChunk) * 0.6f) ? 1 : 0;
            for (uint32_t j = 0; j < joints; ++j)
                s += Bits(a->GetJointDataQ(j)->q.r) + Bits(a->GetJointDataT(j)->t.x);
        }
    }
    return s;
}

uint32_t Pose(DadiTreeES* tree, DadiAnimSkeletonQ* anim)
{
    static bMatrix4x4 out[kMaxPosedNodes];
    uint32_t s = 0;
    DadiAnimSkeletonDriverQ driver;
    driver.SetAnimObjectFormat(anim, tree);
    driver.Init();
    for (float t : {0.0f, 0.4f, 1.0f}) {
        driver.SetFrame(t, arBLENDNONE, 1.0f, arBLENDBASE_YES, arMIRRORX, nullptr);
        driver.SetFrame(t, arBLENDTWO, 0.5f, arBLENDBASE_NO, arMIRRORNONE, nullptr);
        driver.SetFrame(t, arBLENDNONE, 1.0f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
        bIdentityMatrix(&DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP]);
        tree->Update(out);
        for (uint32_t n = 0; n < tree->NumNodes; ++n)
            s += Bits(out[n].m41) + Bits(out[n].m11);
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MasterInventory* inventory = [] {
        eeSetWarningsQuiet(true);
        bPListInit(kListNodes);
        MasterInventory* m = new MasterInventory;
        m->InstallStandardLoadHandlers();
        return m;
    }();
    static tAnimController* controller = new tAnimController;
    if (size > (1u << 24))
        return 0;

    const int freeBefore = bCountFreeMemory(0);
    const bool discard = size > 0 && (data[0] & 1);
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size + 8));
    if (size)
        std::memcpy(block + 8, data, size);
    Inventory* group = inventory->ActivateInventory("fuzz");
    inventory->ParseFileImage(block + 8, static_cast<int>(size), "fuzz.pck", discard);
    if (discard) {
        std::free(block);
        block = nullptr;
    }

    uint32_t s = invtouch::Everything(*inventory);
    int posedAnimations = 0;
    invtouch::EachObject<DadiAnimSkeletonQ>(group->animations, [&](DadiAnimSkeletonQ* a) {
        s += Sample(a);
        int posedTrees = 0;
        if (posedAnimations++ >= kMaxPosedAnimations)
            return;
        invtouch::EachObject<DadiTreeES>(group->animtrees, [&](DadiTreeES* tree) {
            if (tree->NumNodes <= kMaxPosedNodes && posedTrees++ < kMaxPosedTrees)
                s += Pose(tree, a);
        });
    });

    // Rows link against the group by name, with and without the fallbacks;
    // the global controller's records are not touched.
    if (!group->animations.IsEmpty()) {
        controller->SetupAnimList("fuzz", false);
        controller->SetupAnimList("fuzz", true);
        for (tAnimInfo* r : controller->pAnimList) {
            tAnimation slot;
            slot.pAnimInfo = r;
            slot.pAASQActive = r->pAASQ;
            for (int step = 0; step < 3; ++step)
                s += static_cast<uint32_t>(slot.UpdateT(0.5f)) + Bits(slot.fTvalue);
            // Forget the group's animations before it goes.
            const eAnimIndex id = r->eAnimId;
            *r = tAnimInfo{};
            r->eAnimId = id;
        }
    }
    gTouched = s;

    inventory->FlushInventory("fuzz");
    std::free(block);
    // Flushing the group gives back everything its loads took, damaged or not.
    if (size <= kCheckedSize && bCountFreeMemory(0) != freeBefore) {
        std::fprintf(stderr, "animpack: the group's memory was not all given back\n");
        std::abort();
    }
    return 0;
}
