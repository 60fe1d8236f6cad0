/*
 * Stores a symmetric matrix as a pool of 3x3 blocks and solves linear systems with it by
 * preconditioned conjugate gradients. A dense table M of block pointers finds the block for a row
 * and column, while the arithmetic simply walks the pool in allocation order. Init comes first,
 * then AllocateSubMatrix for each coupled pair, then filling the blocks and solving. The vectors
 * hold one bVector4 per block row, with only x, y and z belonging to the system. The work vectors
 * p, r and z are members, so one matrix can run only one solve at a time.
 */
#include "Global/src/physics/SparseMatrix.h"

#include <cmath>

#include "bWare/inc/bMemory.h"
#include "host/ee/ee.h"

tMacroVector::~tMacroVector() {
    // Storage handed in by a caller is left alone; only an array allocated by Init is freed.
    if (bOwnsArray) {
        bFree(pVecArray);
    }
    pVecArray = nullptr;
}

// Leaves the elements unset, so ResetToZeroVector or a full assignment must come before reading.
// Storage passed in must hold n elements and outlive this vector.
void tMacroVector::Init(unsigned n, void* storage) {
    if (bOwnsArray) {
        bFree(pVecArray);
    }
    uDimension = n;
    bInitialized = 1;
    if (storage) {
        pVecArray = static_cast<bVector4*>(storage);
        bOwnsArray = false;
    } else {
        // A dimension of 0 still requests one element, so the request is never for zero bytes.
        int bytes = static_cast<int>(n == 0 ? 1 : n) * static_cast<int>(sizeof(bVector4));
        pVecArray = static_cast<bVector4*>(bMalloc(bytes, 0x10));
        bOwnsArray = true;
    }
}

void tMacroVector::ResetToZeroVector() {
    for (unsigned i = 0; i < uDimension; ++i) {
        pVecArray[i] = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

// The input sets the loop length, so out needs at least as many elements. It may be the same
// vector, as each element is read before it is written.
void Mult(tMacroVector& out, const tMacroVector& v, float s) {
    for (unsigned i = 0; i < v.uDimension; ++i) {
        const bVector4& a = v.pVecArray[i];
        out.pVecArray[i] = bVector4(a.x * s, a.y * s, a.z * s, a.w * s);
    }
}

void Add(tMacroVector& out, const tMacroVector& a, const tMacroVector& b) {
    for (unsigned i = 0; i < a.uDimension; ++i) {
        const bVector4& u = a.pVecArray[i];
        const bVector4& v = b.pVecArray[i];
        out.pVecArray[i] = bVector4(u.x + v.x, u.y + v.y, u.z + v.z, u.w + v.w);
    }
}

float Dot(tMacroVector& a, tMacroVector& b) {
    float sum = 0.0f;
    for (unsigned i = 0; i < a.uDimension; ++i) {
        const bVector4& u = a.pVecArray[i];
        const bVector4& v = b.pVecArray[i];
        // The w lane is left out, unlike in Mult and Add, so stray values there can't affect norms
        // or step lengths.
        sum += u.x * v.x + u.y * v.y + u.z * v.z;
    }
    return sum;
}

float Length(tMacroVector& a) {
    return std::sqrt(Dot(a, a));
}

tSparseSymmetricMatrix::~tSparseSymmetricMatrix() {
    bFree(M);
    M = nullptr;
    // The work vectors release their own storage through their destructors; only the table and an
    // owned pool are handled here.
    if (bOwnsPool) {
        bFree(pSubMatrixArray);
    }
    pSubMatrixArray = nullptr;
}

void tSparseSymmetricMatrix::Init(unsigned n, unsigned maxBlocks, void* scratch) {
    // A second set-up starts over rather than leaking the first.
    bFree(M);
    // Ownership must be tested before the flag is rewritten below, as it still describes the
    // previous pool.
    if (bOwnsPool) {
        bFree(pSubMatrixArray);
    }
    nDimension = static_cast<int>(n);
    nNumSubMatricies = static_cast<int>(maxBlocks);
    int tableBytes = static_cast<int>(n * n * sizeof(tSubMatrix*));
    M = static_cast<tSubMatrix**>(bMalloc(tableBytes > 0 ? tableBytes : 8, 0x10));
    for (unsigned k = 0; k < n * n; ++k) {
        M[k] = nullptr;
    }
    if (scratch) {
        // The caller's small on-chip area: the blocks, then the three work
        // vectors, none of it ours to free.
        pSubMatrixArray = static_cast<tSubMatrix*>(scratch);
        bOwnsPool = false;
        // The scratch area must hold maxBlocks blocks plus 3 * n vectors and outlive the matrix.
        // With n = 4, p starts at work, r at work + 4 and z at work + 8.
        bVector4* work = reinterpret_cast<bVector4*>(pSubMatrixArray + maxBlocks);
        p.Init(n, work);
        r.Init(n, work + n);
        z.Init(n, work + 2 * n);
    } else {
        int poolBytes = static_cast<int>(maxBlocks * sizeof(tSubMatrix));
        pSubMatrixArray = static_cast<tSubMatrix*>(bMalloc(poolBytes > 0 ? poolBytes : 64, 0x10));
        bOwnsPool = true;
        p.Init(n);
        r.Init(n);
        z.Init(n);
    }
    nSubMatrixIndex = 0;
    bInitialized = 1;
}

// Asking again for the same i and j returns the existing block with its contents. Allocate only
// one of (i, j) and (j, i): they use separate slots, and MultRHS already applies an off-diagonal
// block in both places.
tSubMatrix* tSparseSymmetricMatrix::AllocateSubMatrix(int i, int j) {
    tSubMatrix*& slot = M[i * nDimension + j];
    if (slot) {
        return slot;
    }
    // A block past the pool would overwrite whatever follows it.
    if (nSubMatrixIndex >= nNumSubMatricies) {
        eeFatal("tSparseSymmetricMatrix: more blocks than the pool holds");
    }
    tSubMatrix* block = &pSubMatrixArray[nSubMatrixIndex++];
    block->i = i;
    block->j = j;
    block->m.SetZero();
    slot = block;
    return block;
}

// Clears values but keeps the blocks and the table, so the same sparsity pattern can be refilled
// without allocating.
void tSparseSymmetricMatrix::ResetToZeroMatrix() {
    for (int k = 0; k < nSubMatrixIndex; ++k) {
        pSubMatrixArray[k].m.SetZero();
    }
}

void tSparseSymmetricMatrix::Mult(float s) {
    for (int k = 0; k < nSubMatrixIndex; ++k) {
        tMatrix3x3& m = pSubMatrixArray[k].m;
        for (int row = 0; row < 3; ++row) {
            float* e = m.Row(row);
            e[0] *= s;
            e[1] *= s;
            e[2] *= s;
        }
    }
}

void tSparseSymmetricMatrix::Add(const tSparseSymmetricMatrix& other) {
    // Blocks are paired by pool position, not by row and column, so both matrices must have
    // allocated theirs in the same order. Surplus blocks on either side take no part.
    int count = nSubMatrixIndex < other.nSubMatrixIndex ? nSubMatrixIndex : other.nSubMatrixIndex;
    for (int k = 0; k < count; ++k) {
        tMatrix3x3& m = pSubMatrixArray[k].m;
        const tMatrix3x3& o = other.pSubMatrixArray[k].m;
        for (int row = 0; row < 3; ++row) {
            float* e = m.Row(row);
            const float* f = o.Row(row);
            e[0] += f[0];
            e[1] += f[1];
            e[2] += f[2];
        }
    }
}

// Replaces A with I/s - A, which is I - s*A divided by s. With s = 0.5 a diagonal element of -3
// becomes 3 + 2 = 5. s must not be 0, and each diagonal block must already be allocated to receive
// its share.
void tSparseSymmetricMatrix::IdentityMinus(float s) {
    float diagonal = 1.0f / s;
    for (int k = 0; k < nSubMatrixIndex; ++k) {
        tSubMatrix& block = pSubMatrixArray[k];
        for (int row = 0; row < 3; ++row) {
            float* e = block.m.Row(row);
            e[0] = -e[0];
            e[1] = -e[1];
            e[2] = -e[2];
        }
        if (block.i == block.j) {
            block.m.m11 += diagonal;
            block.m.m22 += diagonal;
            block.m.m33 += diagonal;
        }
    }
}

// Row vector times block, accumulated; the w lane is not part of the system.
static inline void AccumulateRowTimesBlock(bVector4& out, const bVector4& v, const tMatrix3x3& m) {
    out.x += v.x * m.m11 + v.y * m.m21 + v.z * m.m31;
    out.y += v.x * m.m12 + v.y * m.m22 + v.z * m.m32;
    out.z += v.x * m.m13 + v.y * m.m23 + v.z * m.m33;
}

// out is cleared first, so it must not be the same vector as in.
void tSparseSymmetricMatrix::MultRHS(tMacroVector& out, tMacroVector& in) {
    out.ResetToZeroVector();
    for (int k = 0; k < nSubMatrixIndex; ++k) {
        const tSubMatrix& block = pSubMatrixArray[k];
        AccumulateRowTimesBlock(out[block.i], in[block.j], block.m);
        if (block.i != block.j) {
            // The mirrored half uses the same block untransposed, so the product is that of a
            // symmetric matrix only when each off-diagonal block is itself symmetric.
            AccumulateRowTimesBlock(out[block.j], in[block.i], block.m);
        }
    }
}

// This is the preconditioner, not a full solve: it divides by the scalar diagonal alone. The
// initial copy covers rows with no diagonal block or a zero element, so (6, 4, 5) over a diagonal
// of (2, 0, 5) gives (3, 4, 1).
void tSparseSymmetricMatrix::Solve(tMacroVector& rIn, tMacroVector& zOut) {
    for (unsigned i = 0; i < rIn.uDimension; ++i) {
        zOut[i] = rIn[i];
    }
    for (int k = 0; k < nSubMatrixIndex; ++k) {
        const tSubMatrix& block = pSubMatrixArray[k];
        if (block.i != block.j) {
            continue;
        }
        const bVector4& from = rIn[block.i];
        bVector4& to = zOut[block.i];
        if (block.m.m11 != 0.0f) to.x = from.x / block.m.m11;
        if (block.m.m22 != 0.0f) to.y = from.y / block.m.m22;
        if (block.m.m33 != 0.0f) to.z = from.z / block.m.m33;
    }
}

// x is both the starting guess and the result, so a good guess saves iterations and an early stop
// still leaves the latest estimate. The error is the residual length relative to b. Both output
// pointers are written unconditionally and must be valid.
void tSparseSymmetricMatrix::LinearConjugateGradientSolveB(tMacroVector& b, tMacroVector& x,
                                                           float tolerance, int maxIterations,
                                                           int* iterations, float* error) {
    *iterations = 0;
    float bnorm = Length(b);
    // The solution of A x = 0 is 0; dividing by the zero norm would only
    // turn the error into NaN.
    if (!(bnorm > 0.0f)) {
        x.ResetToZeroVector();
        *error = 0.0f;
        return;
    }
    // Builds the starting residual b - A*x in r. If it is already within tolerance, the loop
    // doesn't run and x stays as given.
    MultRHS(r, x);
    for (int i = 0; i < nDimension; ++i) {
        const bVector4& bi = b[i];
        bVector4& ri = r[i];
        ri = bVector4(bi.x - ri.x, bi.y - ri.y, bi.z - ri.z, bi.w - ri.w);
    }
    Solve(r, z);
    *error = Length(r) / bnorm;

    float rhoPrevious = 0.0f;
    while (*iterations < maxIterations && *error > tolerance) {
        *iterations += 1;
        float rho = Dot(z, r);
        if (*iterations == 1) {
            for (int i = 0; i < nDimension; ++i) {
                p[i] = z[i];
            }
        } else {
            if (!(rhoPrevious != 0.0f)) {
                break;
            }
            // Mixing in the old direction by this ratio keeps successive directions conjugate, so
            // a new step doesn't undo earlier ones.
            float beta = rho / rhoPrevious;
            for (int i = 0; i < nDimension; ++i) {
                const bVector4& zi = z[i];
                bVector4& pi = p[i];
                pi = bVector4(zi.x + beta * pi.x, zi.y + beta * pi.y, zi.z + beta * pi.z,
                              zi.w + beta * pi.w);
            }
        }
        rhoPrevious = rho;
        // From here z holds A*p instead of the preconditioned residual. That is possible because
        // rho and p have already been taken from it, and Solve refills it before the next pass.
        MultRHS(z, p);
        float qp = Dot(z, p);
        // A direction the matrix maps to nothing gains nothing; stopping
        // here keeps the guess free of infinities.
        if (!(qp != 0.0f)) {
            break;
        }
        // The step that minimises along p. For a single equation 4x = 8 starting at 0: r = 8, z =
        // 2, rho = 16, A*p = 8 and qp = 16, so alpha = 1 and x = 2 after one pass.
        float alpha = rho / qp;
        for (int i = 0; i < nDimension; ++i) {
            bVector4& xi = x[i];
            bVector4& ri = r[i];
            const bVector4& pi = p[i];
            const bVector4& qi = z[i];
            xi = bVector4(xi.x + alpha * pi.x, xi.y + alpha * pi.y, xi.z + alpha * pi.z,
                          xi.w + alpha * pi.w);
            // Updating the residual with the A*p already at hand avoids a second matrix product
            // per pass.
            ri = bVector4(ri.x - alpha * qi.x, ri.y - alpha * qi.y, ri.z - alpha * qi.z,
                          ri.w - alpha * qi.w);
        }
        Solve(r, z);
        *error = Length(r) / bnorm;
    }
}
