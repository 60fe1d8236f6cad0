// Small hand-made animations and skeleton trees for the slot, timing and
// animator tests. Everything is built in a named inventory group with that
// group's memory, so flushing the group frees it the way a loaded package is
// freed. Keys are encoded here from the key format's description, not with
// the test disc's writer.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "Global/src/animation/Animation.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiAnimDriver.h"
#include "psx2/dadi/inc/DadiTreeES.h"

namespace animtest {

constexpr int kJoints = 33;
constexpr int kHead = 12;
constexpr int kLThigh = 3;
constexpr int kRThigh = 6;

struct Quat {
    float r, i, j, k;
};

inline Quat AboutZ(float radians)
{
    return {std::cos(radians / 2), 0.0f, 0.0f, std::sin(radians / 2)};
}
inline Quat AboutX(float radians)
{
    return {std::cos(radians / 2), std::sin(radians / 2), 0.0f, 0.0f};
}

// 12-bit two's complement with 11 fractional bits.
inline int To12(float c)
{
    int v = static_cast<int>(std::lround(c * 2048.0f));
    if (v > 2047)
        v = 2047;
    if (v < -2048)
        v = -2048;
    return v & 0xFFF;
}

// i, j, k in the low 12 bits of the three words; r's 12 bits spread over
// their top nibbles, most significant in the first word.
inline cSkeletonJointListCQ Encode(Quat q)
{
    int r = To12(q.r);
    cSkeletonJointListCQ key;
    key.ri = static_cast<int16_t>(((r >> 8) & 0xF) << 12 | To12(q.i));
    key.rj = static_cast<int16_t>(((r >> 4) & 0xF) << 12 | To12(q.j));
    key.rk = static_cast<int16_t>((r & 0xF) << 12 | To12(q.k));
    return key;
}

inline float From12(int v)
{
    v &= 0xFFF;
    if (v & 0x800)
        v -= 0x1000;
    return static_cast<float>(v) / 2048.0f;
}

// What a key decodes to.
inline Quat Decoded(Quat q)
{
    return {From12(To12(q.r)), From12(To12(q.i)), From12(To12(q.j)), From12(To12(q.k))};
}

// Rows 0-2 of a joint's local matrix from its rotation.
inline void ExpectRotation(const bMatrix4x4& m, Quat q, float tolerance)
{
    const float r = q.r, i = q.i, j = q.j, k = q.k;
    const float want[3][3] = {
        {1 - 2 * (j * j + k * k), 2 * (i * j - r * k), 2 * (i * k + r * j)},
        {2 * (i * j + r * k), 1 - 2 * (i * i + k * k), 2 * (j * k - r * i)},
        {2 * (i * k - r * j), 2 * (j * k + r * i), 1 - 2 * (i * i + j * j)},
    };
    const float got[3][3] = {{m.m11, m.m12, m.m13}, {m.m21, m.m22, m.m23}, {m.m31, m.m32, m.m33}};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            EXPECT_NEAR(got[a][b], want[a][b], tolerance) << "element " << a << "," << b;
}

inline void ExpectSameMatrices(const bMatrix4x4* a, const bMatrix4x4* b, int n)
{
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(bMatrix4x4)), 0) << "joint " << i;
}

template <class T>
T* GroupArray(size_t count)
{
    void* p = theInventory.AllocForGroup(sizeof(T) * count);
    EXPECT_NE(p, nullptr);
    std::memset(p, 0, sizeof(T) * count);
    return static_cast<T*>(p);
}

inline char* GroupString(const char* text)
{
    char* s = GroupArray<char>(std::strlen(text) + 1);
    std::strcpy(s, text);
    return s;
}

// An animation of `frames` frames (Interval 0 .. frames - 1) in the active
// group. Joint rotations: one key per joint (constant) unless perFrame gives
// a rotation for each frame of that joint; the root gets a translation key
// per frame moving rootStep per frame along x.
struct AnimSpec {
    const char* name = "anim";
    int frames = 31;
    Quat constant[kJoints];
    // perFrame[joint] non-empty: one rotation per frame.
    std::vector<Quat> perFrame[kJoints];
    float rootStep = 0.0f;

    AnimSpec()
    {
        for (Quat& q : constant)
            q = AboutZ(0.0f);
    }
};

inline DadiAnimSkeletonQ* BuildAnimation(const char* group, const AnimSpec& shape)
{
    theInventory.ActivateInventory(group);
    DadiAnimSkeletonQ* a = new DadiAnimSkeletonQ;
    a->AnimName = GroupString(shape.name);
    a->ID = bStringHash(shape.name);
    a->Interval.start = 0.0f;
    a->Interval.end = static_cast<float>(shape.frames - 1);
    a->NumJoints = kJoints;
    a->NumRotKeys = GroupArray<uint32_t>(kJoints);
    a->NumTransKeys = GroupArray<uint32_t>(kJoints);
    a->pSkeletonJointDataCQ = GroupArray<cSkeletonJointListCQ*>(kJoints);
    a->pSkeletonJointDataT = GroupArray<cSkeletonJointListT*>(kJoints);
    for (int n = 0; n < kJoints; ++n) {
        const std::vector<Quat>& keys = shape.perFrame[n];
        uint32_t count = keys.empty() ? 1u : static_cast<uint32_t>(keys.size());
        a->NumRotKeys[n] = count;
        cSkeletonJointListCQ* list = GroupArray<cSkeletonJointListCQ>(count);
        for (uint32_t f = 0; f < count; ++f)
            list[f] = Encode(keys.empty() ? shape.constant[n] : keys[f]);
        a->pSkeletonJointDataCQ[n] = list;
    }
    // Only the root carries translation keys here.
    a->NumTransKeys[0] = static_cast<uint32_t>(shape.frames);
    cSkeletonJointListT* t = GroupArray<cSkeletonJointListT>(shape.frames);
    for (int f = 0; f < shape.frames; ++f)
        t[f].t = bVector3{shape.rootStep * static_cast<float>(f), 0.0f, 1.0f};
    a->pSkeletonJointDataT[0] = t;
    theInventory.GetActiveInventory()->animations.AddTail(a);
    return a;
}

// A name-only animation for the link-table set-up: no keys at all.
inline DadiAnimSkeletonQ* BuildNamedAnimation(const char* group, const char* name, float end)
{
    theInventory.ActivateInventory(group);
    DadiAnimSkeletonQ* a = new DadiAnimSkeletonQ;
    a->AnimName = GroupString(name);
    a->ID = bStringHash(name);
    a->Interval.end = end;
    theInventory.GetActiveInventory()->animations.AddTail(a);
    return a;
}

// A 33-node people tree: the root first, every other joint a child of the
// root (pushed and popped around itself), each at its own offset; the first
// translation joint id on the root so that the root takes the animation's
// translation. nodeZ separates two trees in the tests.
inline DadiTreeES* BuildTree(const char* group, const char* treeName, float nodeZ)
{
    theInventory.ActivateInventory(group);
    DadiTreeES* tree = new DadiTreeES;
    tree->ID = bStringHash(treeName);
    tree->NumNodes = kJoints;
    cTreeNodeES* nodes = GroupArray<cTreeNodeES>(kJoints);
    for (int n = 0; n < kJoints; ++n) {
        new (&nodes[n]) cTreeNodeES;
        nodes[n].ID = n == 0 ? static_cast<uint32_t>(JOINTID_BIP01) : 0x1000u + static_cast<uint32_t>(n);
        nodes[n].FLAGS = n == 0 ? 0u : static_cast<uint32_t>(TREENODE_PUSH | TREENODE_POP);
        nodes[n].TRANS = bVector3{0.01f * static_cast<float>(n), 0.0f, nodeZ};
    }
    tree->pNodeList = nodes;
    theInventory.GetActiveInventory()->animtrees.AddTail(tree);
    return tree;
}

}  // namespace animtest
