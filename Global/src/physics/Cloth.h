// A mass-spring cloth of unit-mass particles, integrated by backward Euler
// with one linearised solve per step. The goal nets' meshes build on it.
#pragma once

#include "Global/src/physics/SparseMatrix.h"

extern float tkSpringConst;
extern float tkDampingCoeff;
extern float tkClothGravity;
extern float tkSagFactor;

// One spring, between two particles or from a particle to a fixed point.
struct tClothElement {
    bVector4 v4FixedPoint;
    int p0, p1;
    // Blocks (p0, p0), (min(p0, p1), max(p0, p1)) and (p1, p1) of each Jacobian.
    tMatrix3x3* dfdx00;
    tMatrix3x3* dfdx01;
    tMatrix3x3* dfdx11;
    tMatrix3x3* dfdv00;
    tMatrix3x3* dfdv01;
    tMatrix3x3* dfdv11;
    float L;       // rest length
    float ks, kd;  // as given; the force law uses the global stiffness and this kd
    unsigned char bUseFixedPoint;
};

class tPhysicsCloth {
public:
    tPhysicsCloth() {}
    virtual ~tPhysicsCloth();
    tPhysicsCloth(const tPhysicsCloth&) = delete;
    tPhysicsCloth& operator=(const tPhysicsCloth&) = delete;

    void Init(int nParticles, int nBlocks, int nMaxElements);
    // False when the element array is full.
    bool AddClothElement(unsigned p0, unsigned p1, float L, float ks, float kd);
    bool AddClothElement(unsigned p, bVector3& anchor, float L, float ks, float kd);
    void Integrate(float h);

    tClothElement* pClothElements = nullptr;
    int nNumClothElements = 0;
    int nMaxClothElements = 0;
    tSparseSymmetricMatrix dfdx, dfdv;
    tMacroVector X, V, F;
    tMacroVector vDeltaV, vDeltaX;
    tMacroVector RHS;

    // What the last step's solve did, for tuning and tests.
    int nLastIterations = 0;
    float rLastError = 0.0f;

private:
    void UpdatePSX2(tClothElement& e);
    void UpdatePSX2_FixedPoint(tClothElement& e);
};
