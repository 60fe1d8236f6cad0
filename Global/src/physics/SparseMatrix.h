// Block vectors and block-sparse symmetric matrices of 3x3 blocks, with the
// preconditioned conjugate-gradient solver the cloth integrates with. The
// block pattern is fixed at set-up, so the per-step operations allocate
// nothing.
#pragma once

#include "Global/src/physics/Pmath.h"

enum eMatrixInitType {
    emi_UNDEFINED = 0,
    emi_ZERO = 1,
    emi_IDENTITY = 2,
};

// n 3-vectors, each in its own 16-byte lane.
class tMacroVector {
public:
    tMacroVector() {}
    ~tMacroVector();
    tMacroVector(const tMacroVector&) = delete;
    tMacroVector& operator=(const tMacroVector&) = delete;

    // Uses storage when given (it is never freed here), else allocates.
    void Init(unsigned n, void* storage = nullptr);
    void ResetToZeroVector();
    bVector4& operator[](unsigned i) { return pVecArray[i]; }
    const bVector4& operator[](unsigned i) const { return pVecArray[i]; }

    bVector4* pVecArray = nullptr;
    unsigned uDimension = 0;
    unsigned char bInitialized = 0;
    bool bOwnsArray = false;
};

// out = v x s and out = a + b, all four lanes. out may be an operand.
void Mult(tMacroVector& out, const tMacroVector& v, float s);
void Add(tMacroVector& out, const tMacroVector& a, const tMacroVector& b);
// Sum of the x, y, z products; w is ignored.
float Dot(tMacroVector& a, tMacroVector& b);
float Length(tMacroVector& a);

struct tSubMatrix {
    int i, j;
    tMatrix3x3 m;
};

// Only one block of each mirrored pair (i, j)/(j, i) is stored; it stands
// for both, and is taken to be symmetric itself.
class tSparseSymmetricMatrix {
public:
    tSparseSymmetricMatrix() {}
    virtual ~tSparseSymmetricMatrix();
    tSparseSymmetricMatrix(const tSparseSymmetricMatrix&) = delete;
    tSparseSymmetricMatrix& operator=(const tSparseSymmetricMatrix&) = delete;

    // With scratch, the pool of blocks and then the three work vectors lie in
    // it (maxBlocks blocks, then 3 x n lanes) and are never freed here.
    void Init(unsigned n, unsigned maxBlocks, void* scratch = nullptr);
    // The block (i, j), taken from the pool when not yet present. The caller
    // allocates each mirrored pair once; a full pool stops the program.
    tSubMatrix* AllocateSubMatrix(int i, int j);
    tSubMatrix* GetSubMatrix(int i, int j) const { return M[i * nDimension + j]; }

    void ResetToZeroMatrix();
    void Mult(float s);
    // Pairs blocks by their place in the pools: both matrices must have been
    // built with the same blocks in the same order.
    void Add(const tSparseSymmetricMatrix& other);
    // (1/s) I - A in place.
    void IdentityMinus(float s);
    // out = A x in. out must not be in.
    void MultRHS(tMacroVector& out, tMacroVector& in);
    // The diagonal preconditioner: z = r / diag(A), a zero diagonal element
    // passes its component through.
    void Solve(tMacroVector& r, tMacroVector& z);
    // Solves A x = b, x holding the first guess on entry.
    void LinearConjugateGradientSolveB(tMacroVector& b, tMacroVector& x, float tolerance,
                                       int maxIterations, int* iterations, float* error);

    int nDimension = 0;
    tSubMatrix** M = nullptr;
    tSubMatrix* pSubMatrixArray = nullptr;
    tMacroVector p, r, z;
    int nSubMatrixIndex = 0;
    int nNumSubMatricies = 0;
    unsigned char bInitialized = 0;
    bool bOwnsPool = false;
};
