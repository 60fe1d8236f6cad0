// The cache of box-pair sweep results. A pair's record keeps the axis that
// separated the boxes last, so the common case (still apart along the same
// axis) costs one axis test.
#include "Global/src/physics/BaseCollisionEngine.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "bWare/inc/bSlotPool.h"

#include <cstdint>
#include <new>

// Records in the buckets belong to this pool, so the buckets have to be emptied before the pool is
// deleted, as Shutdown does.
SlotPool* tBaseCollisionEngine::BBCollisionInfoSlotPool = nullptr;
bPList<tBBCollisionInfo> tBaseCollisionEngine::BBInfoHashTable[tBaseCollisionEngine::NUM_BBINFO_BUCKETS];

namespace {

float Axis(const bVector4& v, int k)
{
    return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}

float Abs(float v)
{
    return v < 0.0f ? -v : v;
}

}  // namespace

tBBCollisionInfo* tBaseCollisionEngine::GetBBInfo(const tAABB* bb0, const tAABB* bb1)
{
    // The sum is the same for either order of the boxes, so (A, B) and (B, A) reach the same
    // bucket, and the comparison below accepts both.
    const uintptr_t key = reinterpret_cast<uintptr_t>(bb0) + reinterpret_cast<uintptr_t>(bb1);
    bPList<tBBCollisionInfo>& bucket = BBInfoHashTable[key % NUM_BBINFO_BUCKETS];
    for (bPNode* p = bucket.GetHead(); p != bucket.EndOfList(); p = p->GetNext()) {
        tBBCollisionInfo* info = bPList<tBBCollisionInfo>::ObjectOf(p);
        if ((info->bb0 == bb0 && info->bb1 == bb1) || (info->bb0 == bb1 && info->bb1 == bb0))
            return info;
    }
    tBBCollisionInfo* info = static_cast<tBBCollisionInfo*>(bOMalloc(BBCollisionInfoSlotPool));
    info->bb0 = bb0;
    info->bb1 = bb1;
    // A new pair tries x first. The stamp, depth and flags get their values from the first sweep,
    // so they should not be read before it.
    info->nSeparatingAxis = 0;
    bucket.AddHead(info);
    return info;
}

bool tBaseCollisionEngine::SweepTestAABBIntersection(const bVector4& displacement, tBBCollisionInfo* info,
                                                     bool cachedAxisOnly)
{
    // The displacement is that of bb1 relative to bb0 as the record holds them, which can be the
    // reverse of the order passed to GetBBInfo.
    info->nTimeStamp = static_cast<unsigned>(tPhysicsEngine::nFrameNumber);
    const int cached = info->nSeparatingAxis;
    int axes[3];
    int numAxes = 0;
    axes[numAxes++] = cached;
    for (int k = 0; k < 3; ++k)
        if (k != cached)
            axes[numAxes++] = k;
    // With one axis tested, a true result says only that the cached axis does not separate the
    // boxes; another might.
    if (cachedAxisOnly)
        numAxes = 1;

    for (int i = 0; i < numAxes; ++i) {
        const int k = axes[i];
        const float d0 = Axis(info->bb1->v4Pos, k) - Axis(info->bb0->v4Pos, k);
        const float r = Axis(info->bb0->v4Dim, k) + Axis(info->bb1->v4Dim, k);
        const float d1 = d0 + Axis(displacement, k);
        // Needed because both ends can look clear: with r = 1, d0 = 5 and d1 = -5 are each far
        // enough apart, yet the boxes went through each other on this axis.
        if (d0 * d1 < 0.0f) {
            // The centres pass each other during the interval.
            if (k == cached)
                info->flags = eBB_Overshot;
            continue;
        }
        // Apart at both ends and on the same side means apart throughout, and exact touching
        // counts as apart. With r = 2, d0 = 5 and a displacement of -2, d1 is 3, so the boxes are
        // free. This axis is then the first one tried next time.
        if (Abs(d0) >= r && Abs(d1) >= r) {
            info->nSeparatingAxis = k;
            info->rPenetrationDepth = 0.0f;
            info->flags = eBB_Free;
            return false;
        }
        // The other axes can only prove separation. Depth and overlap flags describe the cached
        // axis alone.
        if (k != cached)
            continue;
        // With r = 2, d0 = 5 and d1 = 1 the boxes meet during the step, giving a depth of 1 - 2 =
        // -1. Starting at d0 = 1.5 they already overlap, and the depth is -0.5. A later axis that
        // separates them replaces both values.
        if (Abs(d0) >= r) {
            info->rPenetrationDepth = Abs(d1) - r;
            info->flags = eBB_Overlap;
        } else {
            info->rPenetrationDepth = Abs(d0) - r;
            info->flags = eBB_OverlapAtStartOfInterval;
        }
    }
    return true;
}

void tBaseCollisionEngine::DeleteOldHashTableEntries()
{
    // A pair tested in this frame or one of the two before survives. Which
    // records go depends only on their stamps, never on the bucket order.
    const unsigned now = static_cast<unsigned>(tPhysicsEngine::nFrameNumber);
    for (int b = 0; b < NUM_BBINFO_BUCKETS; ++b) {
        bPList<tBBCollisionInfo>& bucket = BBInfoHashTable[b];
        bPNode* p = bucket.GetHead();
        while (p != bucket.EndOfList()) {
            bPNode* next = p->GetNext();
            tBBCollisionInfo* info = bPList<tBBCollisionInfo>::ObjectOf(p);
            // In frame 10 the limit is 8: stamps 8, 9 and 10 stay, and 7 goes.
            if (info->nTimeStamp < now - 2u) {
                bucket.Remove(info);
                bFree(BBCollisionInfoSlotPool, info);
            }
            p = next;
        }
    }
}

void tBaseCollisionEngine::DeleteAllHashTableEntries()
{
    for (int b = 0; b < NUM_BBINFO_BUCKETS; ++b) {
        bPList<tBBCollisionInfo>& bucket = BBInfoHashTable[b];
        while (!bucket.IsEmpty()) {
            tBBCollisionInfo* info = bucket.RemoveHead();
            // With no pool the records are only unlinked.
            if (BBCollisionInfoSlotPool)
                bFree(BBCollisionInfoSlotPool, info);
        }
    }
}

int tBaseCollisionEngine::CountHashTableEntries()
{
    int n = 0;
    for (int b = 0; b < NUM_BBINFO_BUCKETS; ++b)
        n += BBInfoHashTable[b].CountElements();
    // GetBBInfo keeps one record for each unordered pair of boxes, so the total is the number of
    // pairs cached.
    return n;
}
