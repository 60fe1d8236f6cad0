/*
 * Steps a cloth of springs through time by solving a linear system for the velocity changes. Init
 * sizes the vectors and matrices, AddClothElement then registers springs and caches pointers to
 * their matrix blocks, and Integrate can run after that. A step sums the spring forces into F and
 * their derivatives into dfdx and dfdv, merges the two matrices into one system, solves it for
 * vDeltaV and moves V and X by the result. The merge overwrites both matrices, so they are zeroed
 * and refilled in the next step.
 */
#include "Global/src/physics/Cloth.h"

#include <cmath>

#include "bWare/inc/bMemory.h"

// These are read again on each SpringForce call, so a change acts on existing springs from the
// next step without rebuilding them.
float tkSpringConst = 2137.0f;
float tkDampingCoeff = 2.86f;
float tkClothGravity = 9.0f;
float tkSagFactor = 0.99f;

namespace {

constexpr float kSolverTolerance = 0.01f;
constexpr int kSolverIterations = 6;
constexpr float kLargestVelocityChange = 20.0f;
// Below this the direction between a spring's ends is lost in rounding, and
// 1/|d|^3 would overflow: such a spring pulls nowhere.
constexpr float kCoincidentEnds = 1e-6f;

// Adds to the block instead of assigning it, because springs that meet at a particle all
// contribute to that particle's diagonal block.
inline void AddScaled(tMatrix3x3& m, const tMatrix3x3& k, float s) {
    for (int row = 0; row < 3; ++row) {
        float* e = m.Row(row);
        const float* f = k.Row(row);
        e[0] += s * f[0];
        e[1] += s * f[1];
        e[2] += s * f[2];
    }
}

inline void AddDiagonal(tMatrix3x3& m, float s) {
    m.m11 += s;
    m.m22 += s;
    m.m33 += s;
}

// The spring's force on its first end and its stiffness block K (zero for
// coincident ends, where only damping and the sag term remain).
void SpringForce(bVector4& f, tMatrix3x3& K, const bVector4& d, const bVector4& u, float restLength) {
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The spring is at ease slightly below its rest length: with L = 1 and a factor of 0.99, at a
    // length of 0.99.
    float sagLength = restLength * tkSagFactor;
    f = bVector4(-tkDampingCoeff * u.x, -tkDampingCoeff * u.y, -tkDampingCoeff * u.z, 0.0f);
    K.SetZero();
    if (length >= kCoincidentEnds) {
        // Positive stretch draws the ends together, negative pushes them apart. For d = (2, 0, 0)
        // and restLength 1 it is 1 - 0.99 / 2 = 0.505, and f.x loses 2137 * 0.505 * 2, about 2158.
        float stretch = 1.0f - sagLength / length;
        float stiffness = tkSpringConst * stretch;
        f.x -= stiffness * d.x;
        f.y -= stiffness * d.y;
        f.z -= stiffness * d.z;
        // K is the derivative of the pull with respect to d: stretch on the diagonal plus outer *
        // d * d^T. For the same d, outer is 0.99 / 8 = 0.12375, so the entry along the spring is
        // 2137 * (0.495 + 0.505) = 2137 and those across it are about 1079.
        float outer = sagLength / (length * length * length);
        const float dv[3] = {d.x, d.y, d.z};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                float e = outer * dv[i] * dv[j];
                if (i == j) {
                    e += stretch;
                }
                K.At(i, j) = tkSpringConst * e;
            }
        }
    }
    f.z -= tkClothGravity;
}

}  // namespace

// Frees just the element array; the blocks its elements point at belong to dfdx and dfdv.
tPhysicsCloth::~tPhysicsCloth() {
    bFree(pClothElements);
    pClothElements = nullptr;
}

void tPhysicsCloth::Init(int nParticles, int nBlocks, int nMaxElements) {
    unsigned n = static_cast<unsigned>(nParticles);
    dfdx.Init(n, static_cast<unsigned>(nBlocks));
    dfdv.Init(n, static_cast<unsigned>(nBlocks));
    X.Init(n);
    V.Init(n);
    F.Init(n);
    vDeltaV.Init(n);
    vDeltaX.Init(n);
    RHS.Init(n);
    X.ResetToZeroVector();
    V.ResetToZeroVector();
    F.ResetToZeroVector();
    vDeltaV.ResetToZeroVector();
    vDeltaX.ResetToZeroVector();
    RHS.ResetToZeroVector();
    bFree(pClothElements);
    nMaxClothElements = nMaxElements;
    // Springs added earlier are dropped here, so they must be added again after each Init.
    nNumClothElements = 0;
    // A maximum of 0 still allocates one element, but AddClothElement refuses to use it because 0
    // >= 0.
    int bytes = (nMaxElements > 0 ? nMaxElements : 1) * static_cast<int>(sizeof(tClothElement));
    pClothElements = static_cast<tClothElement*>(bMalloc(bytes, 0x10));
}

bool tPhysicsCloth::AddClothElement(unsigned p0, unsigned p1, float L, float ks, float kd) {
    if (nNumClothElements >= nMaxClothElements) {
        return false;
    }
    // Both refusals come before the count is raised, so a failed call leaves the cloth as it was.
    // A negative index turned unsigned is huge and fails here too.
    if (p0 >= X.uDimension || p1 >= X.uDimension) {
        return false;
    }
    unsigned lo = p0 < p1 ? p0 : p1;
    unsigned hi = p0 < p1 ? p1 : p0;
    int a = static_cast<int>(p0), b = static_cast<int>(p1);
    // Both Jacobians take their blocks in the same order, so that adding one
    // to the other pairs the right blocks.
    tClothElement& e = pClothElements[nNumClothElements++];
    // The array is raw memory on which no constructor has run, so each field has to be written.
    e.v4FixedPoint = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    e.p0 = a;
    e.p1 = b;
    e.dfdx00 = &dfdx.AllocateSubMatrix(a, a)->m;
    e.dfdx01 = &dfdx.AllocateSubMatrix(static_cast<int>(lo), static_cast<int>(hi))->m;
    e.dfdx11 = &dfdx.AllocateSubMatrix(b, b)->m;
    e.dfdv00 = &dfdv.AllocateSubMatrix(a, a)->m;
    e.dfdv01 = &dfdv.AllocateSubMatrix(static_cast<int>(lo), static_cast<int>(hi))->m;
    e.dfdv11 = &dfdv.AllocateSubMatrix(b, b)->m;
    e.L = L;
    e.ks = ks;
    e.kd = kd;
    e.bUseFixedPoint = 0;
    return true;
}

// A fixed end has no unknowns in the system, so such a spring owns just the diagonal blocks of its
// particle. The other block pointers stay null, and bUseFixedPoint keeps the element away from
// UpdatePSX2, which would dereference them.
bool tPhysicsCloth::AddClothElement(unsigned p, bVector3& anchor, float L, float ks, float kd) {
    if (nNumClothElements >= nMaxClothElements) {
        return false;
    }
    if (p >= X.uDimension) {
        return false;
    }
    int a = static_cast<int>(p);
    tClothElement& e = pClothElements[nNumClothElements++];
    e.v4FixedPoint = bVector4(anchor.x, anchor.y, anchor.z, 1.0f);
    e.p0 = a;
    e.p1 = a;
    e.dfdx00 = &dfdx.AllocateSubMatrix(a, a)->m;
    e.dfdx01 = nullptr;
    e.dfdx11 = nullptr;
    e.dfdv00 = &dfdv.AllocateSubMatrix(a, a)->m;
    e.dfdv01 = nullptr;
    e.dfdv11 = nullptr;
    e.L = L;
    e.ks = ks;
    e.kd = kd;
    e.bUseFixedPoint = 1;
    return true;
}

void tPhysicsCloth::UpdatePSX2(tClothElement& e) {
    const bVector4& x0 = X[e.p0];
    const bVector4& x1 = X[e.p1];
    const bVector4& v0 = V[e.p0];
    const bVector4& v1 = V[e.p1];
    bVector4 d(x0.x - x1.x, x0.y - x1.y, x0.z - x1.z, 0.0f);
    bVector4 u(v0.x - v1.x, v0.y - v1.y, v0.z - v1.z, 0.0f);
    bVector4 f;
    tMatrix3x3 K;
    SpringForce(f, K, d, u, e.L);
    // The second end takes the whole force back, sag term included.
    bVector4& F0 = F[e.p0];
    F0.x += f.x;
    F0.y += f.y;
    F0.z += f.z;
    bVector4& F1 = F[e.p1];
    F1.x -= f.x;
    F1.y -= f.y;
    F1.z -= f.z;
    // Moving an end changes its own force by -K and the other end's by +K. K is symmetric, so the
    // single off-diagonal block is right whichever end has the lower index.
    AddScaled(*e.dfdx00, K, -1.0f);
    AddScaled(*e.dfdx11, K, -1.0f);
    AddScaled(*e.dfdx01, K, 1.0f);
    AddDiagonal(*e.dfdv00, -e.kd);
    AddDiagonal(*e.dfdv11, -e.kd);
    AddDiagonal(*e.dfdv01, e.kd);
}

void tPhysicsCloth::UpdatePSX2_FixedPoint(tClothElement& e) {
    const bVector4& x = X[e.p0];
    const bVector4& v = V[e.p0];
    bVector4 d(x.x - e.v4FixedPoint.x, x.y - e.v4FixedPoint.y, x.z - e.v4FixedPoint.z, 0.0f);
    bVector4 u(v.x, v.y, v.z, 0.0f);
    bVector4 f;
    tMatrix3x3 K;
    SpringForce(f, K, d, u, e.L);
    bVector4& F0 = F[e.p0];
    F0.x += f.x;
    F0.y += f.y;
    F0.z += f.z;
    AddScaled(*e.dfdx00, K, -1.0f);
    AddDiagonal(*e.dfdv00, -e.kd);
}

// NaN fails both comparisons; it becomes no change at all.
static inline float ClampVelocityChange(float v) {
    if (v != v) {
        return 0.0f;
    }
    // Infinity does compare, so it is cut like any large value: 35 becomes 20.
    if (v > kLargestVelocityChange) {
        return kLargestVelocityChange;
    }
    if (v < -kLargestVelocityChange) {
        return -kLargestVelocityChange;
    }
    return v;
}

void tPhysicsCloth::Integrate(float h) {
    // Written as a negation so that a NaN step is refused together with zero and negative ones.
    if (!(h > 0.0f)) {
        return;
    }
    // The spring updates accumulate, so forces and Jacobians must start from zero.
    F.ResetToZeroVector();
    dfdx.ResetToZeroMatrix();
    dfdv.ResetToZeroMatrix();
    for (int k = 0; k < nNumClothElements; ++k) {
        tClothElement& e = pClothElements[k];
        if (e.bUseFixedPoint) {
            UpdatePSX2_FixedPoint(e);
        } else {
            UpdatePSX2(e);
        }
    }

    // This product needs the plain dfdx, so it has to be taken before dfdx is scaled by h below.
    dfdx.MultRHS(RHS, V);
    Mult(RHS, RHS, h);
    Add(RHS, F, RHS);

    // From here dfdv stops being the damping Jacobian and becomes the system matrix, built from
    // the identity, h and both Jacobians.
    dfdx.Mult(h);
    dfdv.Add(dfdx);
    dfdv.IdentityMinus(h);

    dfdv.LinearConjugateGradientSolveB(RHS, vDeltaV, kSolverTolerance, kSolverIterations,
                                       &nLastIterations, &rLastError);

    unsigned n = X.uDimension;
    for (unsigned i = 0; i < n; ++i) {
        bVector4& dv = vDeltaV[i];
        dv.x = ClampVelocityChange(dv.x);
        dv.y = ClampVelocityChange(dv.y);
        dv.z = ClampVelocityChange(dv.z);
        bVector4& v = V[i];
        // The velocity is updated before the position, which therefore moves with the new one:
        // with h = 0.01, v.x = 1 and dv.x = 0.5, x.x advances by 0.015.
        v.x += dv.x;
        v.y += dv.y;
        v.z += dv.z;
        bVector4& dx = vDeltaX[i];
        dx = bVector4(h * v.x, h * v.y, h * v.z, 0.0f);
        bVector4& x = X[i];
        x.x += dx.x;
        x.y += dx.y;
        x.z += dx.z;
    }
}
