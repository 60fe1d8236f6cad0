// Small hand-made animations and trees for the animation tests: the records
// are filled directly, with key data in vectors the fixture owns.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "psx2/dadi/inc/DadiAnimDriver.h"
#include "psx2/dadi/inc/DadiTreeES.h"

namespace animtest {

// A compressed key from the four 12-bit fields, written out by hand.
inline cSkeletonJointListCQ Key(unsigned r12, unsigned i12, unsigned j12, unsigned k12)
{
    cSkeletonJointListCQ key;
    key.ri = static_cast<int16_t>(static_cast<uint16_t>(((r12 >> 8) & 0xF) << 12 | (i12 & 0xFFF)));
    key.rj = static_cast<int16_t>(static_cast<uint16_t>(((r12 >> 4) & 0xF) << 12 | (j12 & 0xFFF)));
    key.rk = static_cast<int16_t>(static_cast<uint16_t>((r12 & 0xF) << 12 | (k12 & 0xFFF)));
    return key;
}

// The 12-bit field of a component in [-1, 1): 11 fractional bits.
inline unsigned Fixed(double v)
{
    long n = std::lround(v * 2048.0);
    if (n > 2047)
        n = 2047;
    return static_cast<unsigned>(n) & 0xFFF;
}

inline cSkeletonJointListCQ KeyOf(double r, double i, double j, double k)
{
    return Key(Fixed(r), Fixed(i), Fixed(j), Fixed(k));
}

// A rotation about the z axis by a angle (radians), as the key it would be stored as.
inline cSkeletonJointListCQ KeyAboutZ(double a)
{
    return KeyOf(std::cos(a / 2), 0, 0, std::sin(a / 2));
}

inline arQUATERNION Decode(const cSkeletonJointListCQ& key)
{
    arQUATERNION q;
    BuildQuaternion(&q, &key);
    return q;
}

// An animation whose key lists live in the object itself.
struct HandAnimation {
    DadiAnimSkeletonQ anim;
    std::vector<std::vector<cSkeletonJointListCQ>> rot;
    std::vector<std::vector<cSkeletonJointListT>> trans;
    std::vector<uint32_t> rotCounts, transCounts;
    std::vector<cSkeletonJointListCQ*> rotTable, nextRotTable;
    std::vector<cSkeletonJointListT*> transTable, nextTransTable;
    std::vector<uint16_t> rootRot;
    std::vector<bVector2> rootTrans;

    explicit HandAnimation(float end, unsigned joints)
        : rot(joints), trans(joints), rotCounts(joints), transCounts(joints), rotTable(joints),
          nextRotTable(joints), transTable(joints), nextTransTable(joints)
    {
        anim.Interval.end = end;
        anim.NumJoints = joints;
        Link();
    }
    HandAnimation(const HandAnimation&) = delete;

    // Points the record at the vectors; call after changing them.
    void Link()
    {
        for (size_t j = 0; j < rot.size(); ++j) {
            rotCounts[j] = static_cast<uint32_t>(rot[j].size());
            transCounts[j] = static_cast<uint32_t>(trans[j].size());
            rotTable[j] = rot[j].empty() ? nullptr : rot[j].data();
            transTable[j] = trans[j].empty() ? nullptr : trans[j].data();
        }
        anim.NumRotKeys = rotCounts.data();
        anim.NumTransKeys = transCounts.data();
        anim.pSkeletonJointDataCQ = rotTable.data();
        anim.pSkeletonJointDataT = transTable.data();
        anim.pRootRotation = rootRot.empty() ? nullptr : rootRot.data();
        anim.NumRootRotationKeys = static_cast<uint32_t>(rootRot.size());
        anim.pRootTranslation = rootTrans.empty() ? nullptr : rootTrans.data();
        anim.NumRootTranslationKeys = static_cast<uint32_t>(rootTrans.size());
    }
};

inline cSkeletonJointListT T(float x, float y, float z)
{
    cSkeletonJointListT t;
    t.t = bVector3(x, y, z);
    return t;
}

// A tree whose nodes live in a vector.
struct HandTree {
    std::vector<cTreeNodeES> nodes;
    DadiTreeES tree;

    explicit HandTree(size_t n) : nodes(n)
    {
        tree.NumNodes = static_cast<uint32_t>(n);
        tree.pNodeList = nodes.data();
    }
    HandTree(const HandTree&) = delete;
};

inline bMatrix4x4 Identity()
{
    bMatrix4x4 m;
    bIdentityMatrix(&m);
    return m;
}

inline bMatrix4x4 Translation(float x, float y, float z)
{
    bMatrix4x4 m = Identity();
    m.m41 = x;
    m.m42 = y;
    m.m43 = z;
    return m;
}

inline const float* Elements(const bMatrix4x4& m) { return &m.m11; }

inline ::testing::AssertionResult MatrixNear(const bMatrix4x4& a, const bMatrix4x4& b, float tolerance)
{
    for (int e = 0; e < 16; ++e)
        if (std::fabs(Elements(a)[e] - Elements(b)[e]) > tolerance)
            return ::testing::AssertionFailure() << "element " << e << ": " << Elements(a)[e] << " vs "
                                                 << Elements(b)[e];
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SameRotation(const arQUATERNION& a, const arQUATERNION& b, float tolerance)
{
    // q and -q are one rotation.
    float same = std::fabs(a.r - b.r) + std::fabs(a.i - b.i) + std::fabs(a.j - b.j) + std::fabs(a.k - b.k);
    float opposite = std::fabs(a.r + b.r) + std::fabs(a.i + b.i) + std::fabs(a.j + b.j) + std::fabs(a.k + b.k);
    if (std::fmin(same, opposite) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.r << ", " << a.i << ", " << a.j << ", " << a.k << ") vs (" << b.r
                                         << ", " << b.i << ", " << b.j << ", " << b.k << ")";
}

} // namespace animtest
