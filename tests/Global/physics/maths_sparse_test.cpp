// Block vectors, block-sparse symmetric matrices, the conjugate-gradient
// solver and the int stack.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/physics/PhysicsMath.h"
#include "bWare/inc/bMemory.h"

namespace {

// Takes the nine values row by row. Setting a block that exists overwrites its values, since
// AllocateSubMatrix then returns the same block.
void SetBlock(tSparseSymmetricMatrix& A, int i, int j, const float (&v)[9]) {
    tSubMatrix* b = A.AllocateSubMatrix(i, j);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            b->m.At(r, c) = v[3 * r + c];
}

// The full matrix that a sparse one stands for, (3n x 3n).
void Dense(const tSparseSymmetricMatrix& A, float* out) {
    // out must have room for n x n floats, which is 81 for three blocks.
    int n = 3 * A.nDimension;
    for (int k = 0; k < n * n; ++k)
        out[k] = 0.0f;
    for (int k = 0; k < A.nSubMatrixIndex; ++k) {
        const tSubMatrix& b = A.pSubMatrixArray[k];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                out[(3 * b.i + r) * n + 3 * b.j + c] += b.m.At(r, c);
                // An off-diagonal block is stored once and stands for its transposed mirror as
                // well. The 0.2 in row 0, column 1 of block (0, 1) lands at (0, 4) and at (4, 0)
                // of the full matrix. A diagonal block must be skipped here or its elements would
                // be added twice.
                if (b.i != b.j)
                    out[(3 * b.j + r) * n + 3 * b.i + c] += b.m.At(c, r);
            }
    }
}

// A symmetric, diagonally dominant three-block chain.
void BuildChain(tSparseSymmetricMatrix& A) {
    // Three block rows and a pool of five, exactly filled by the calls below. Another distinct
    // block needs a larger pool. Blocks are given for i <= j, and blocks 0 and 2 are not coupled
    // directly.
    A.Init(3, 5);
    SetBlock(A, 0, 0, {6, 1, 0, 1, 5, 0.5f, 0, 0.5f, 7});
    SetBlock(A, 0, 1, {-1, 0.2f, 0, 0.2f, -1, 0, 0, 0, -1});
    SetBlock(A, 1, 1, {8, 0, 1, 0, 6, 0, 1, 0, 5});
    SetBlock(A, 1, 2, {-2, 0, 0, 0, -1, 0.3f, 0, 0.3f, -1});
    SetBlock(A, 2, 2, {9, 0, 0, 0, 4, 1, 0, 1, 6});
}

}  // namespace

TEST(MathsIntStack, PushPopAndLimits) {
    tIntStack s(3);
    EXPECT_TRUE(s.IsEmpty());
    // An empty stack answers -1, so a stored -1 could not be told from an empty stack by Pop
    // alone.
    EXPECT_EQ(s.Pop(), -1);
    EXPECT_TRUE(s.Push(4));
    EXPECT_TRUE(s.Push(5));
    EXPECT_TRUE(s.Push(6));
    // A push onto a full stack is refused and changes nothing: head stays at 3 and the next Pop
    // returns 6, not 7.
    EXPECT_FALSE(s.Push(7));
    EXPECT_EQ(s.head, 3);
    EXPECT_EQ(s.Pop(), 6);
    EXPECT_EQ(s.Pop(), 5);
    EXPECT_EQ(s.Pop(), 4);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(MathsMacroVector, ArithmeticIgnoresWOnlyInDot) {
    tMacroVector a, b, out;
    a.Init(2);
    b.Init(2);
    out.Init(2);
    a[0] = bVector4(1, 2, 3, 100);
    a[1] = bVector4(-1, 0, 2, 100);
    b[0] = bVector4(2, 0, 1, 100);
    b[1] = bVector4(4, 1, 1, 100);
    // The w lanes of 100 would add 10000 for each vector if they were counted. The expected sum is
    // 5 - 2 = 3.
    EXPECT_FLOAT_EQ(Dot(a, b), 2 + 3 + (-4 + 2));
    EXPECT_FLOAT_EQ(Length(a), std::sqrt(14.0f + 5.0f));
    Add(out, a, b);
    EXPECT_EQ(out[1].x, 3.0f);
    // Add and the scaling below work on all four lanes, so w is carried along and must not be
    // taken for padding that stays put.
    EXPECT_EQ(out[1].w, 200.0f);
    Mult(out, a, 2.0f);
    EXPECT_EQ(out[0].z, 6.0f);
    EXPECT_EQ(out[0].w, 200.0f);
    out.ResetToZeroVector();
    EXPECT_EQ(out[0].w, 0.0f);
    EXPECT_EQ(out[1].y, 0.0f);

    bVector4 storage[2];
    tMacroVector borrowed;
    // With storage passed in, the vector uses the caller's array and does not own it, so the array
    // has to outlive the vector.
    borrowed.Init(2, storage);
    EXPECT_EQ(borrowed.pVecArray, storage);
    EXPECT_FALSE(borrowed.bOwnsArray);
}

TEST(MathsSparse, BlocksAreAllocatedOnce) {
    tSparseSymmetricMatrix A;
    A.Init(4, 3);
    tSubMatrix* b = A.AllocateSubMatrix(1, 2);
    // A second request for the same position returns the existing block and takes no further pool
    // entry.
    EXPECT_EQ(A.AllocateSubMatrix(1, 2), b);
    EXPECT_EQ(A.nSubMatrixIndex, 1);
    EXPECT_EQ(b->i, 1);
    EXPECT_EQ(b->j, 2);
    EXPECT_EQ(A.GetSubMatrix(1, 2), b);
    // The lookup does not swap the indices. A caller who wants the mirror block must ask for (1,
    // 2) and transpose it.
    EXPECT_EQ(A.GetSubMatrix(2, 1), nullptr);
    EXPECT_EQ(A.GetSubMatrix(0, 0), nullptr);
    // A new block starts at zero, so contributions can be added to it without clearing it first.
    EXPECT_EQ(b->m.m22, 0.0f);
}

TEST(MathsSparseDeathTest, FullPoolStops) {
    // The statement runs in a child process, because the second block overflows the pool of one
    // and ends the program. The text is matched against the child's error output.
    EXPECT_DEATH(
        {
            tSparseSymmetricMatrix A;
            A.Init(3, 1);
            A.AllocateSubMatrix(0, 0);
            A.AllocateSubMatrix(1, 1);
        },
        "more blocks than the pool holds");
}

TEST(MathsSparse, MultiplyMatchesTheDenseMatrix) {
    tSparseSymmetricMatrix A;
    BuildChain(A);
    float dense[81];
    Dense(A, dense);
    tMacroVector x, y;
    x.Init(3);
    y.Init(3);
    x[0] = bVector4(1, -2, 0.5f, 0);
    x[1] = bVector4(3, 0, -1, 0);
    x[2] = bVector4(-0.5f, 2, 1, 0);
    A.MultRHS(y, x);
    // The vectors are read as one run of floats with four to a vector. Column c is lane c % 3 of
    // vector c / 3, so column 5 is xs[6], the z of x[1], and the w lanes are skipped.
    const float* xs = &x[0].x;
    for (int row = 0; row < 9; ++row) {
        float expect = 0.0f;
        for (int c = 0; c < 9; ++c)
            expect += dense[row * 9 + c] * xs[(c / 3) * 4 + c % 3];
        // For row 0 the terms are 6 - 2 - 3 = 1. Rows 3 to 8 also need the mirrored blocks, so a
        // product that used the stored blocks alone would fail.
        EXPECT_NEAR((&y[row / 3].x)[row % 3], expect, 1e-4f) << row;
    }
}

TEST(MathsSparse, ScaleAddAndIdentityMinus) {
    tSparseSymmetricMatrix A, B;
    BuildChain(A);
    BuildChain(B);
    B.Mult(2.0f);
    // Doubling a float is exact, so plain equality holds here.
    EXPECT_EQ(B.GetSubMatrix(1, 2)->m.m23, 0.6f);
    A.Add(B);  // A = 3 x chain
    EXPECT_FLOAT_EQ(A.GetSubMatrix(0, 0)->m.m11, 18.0f);
    EXPECT_FLOAT_EQ(A.GetSubMatrix(0, 1)->m.m12, 0.6f);
    // The argument 0.5 puts 2 on the diagonal. Off-diagonal elements merely change sign: the -3 in
    // block (0, 1) becomes 3.
    A.IdentityMinus(0.5f);  // 2 I - 3 x chain
    EXPECT_FLOAT_EQ(A.GetSubMatrix(0, 0)->m.m11, 2.0f - 18.0f);
    EXPECT_FLOAT_EQ(A.GetSubMatrix(0, 0)->m.m12, -3.0f);
    EXPECT_FLOAT_EQ(A.GetSubMatrix(0, 1)->m.m11, 3.0f);
    EXPECT_FLOAT_EQ(A.GetSubMatrix(2, 2)->m.m33, 2.0f - 18.0f);
    EXPECT_EQ(A.GetSubMatrix(2, 2)->m.pad3, 0.0f);
    A.ResetToZeroMatrix();
    // Resetting clears the values but keeps the blocks, so the lookup still finds this one.
    EXPECT_EQ(A.GetSubMatrix(1, 1)->m.m13, 0.0f);
}

TEST(MathsSparse, PreconditionerPassesZeroDiagonalsThrough) {
    tSparseSymmetricMatrix A;
    A.Init(2, 2);
    SetBlock(A, 0, 0, {2, 7, 7, 7, 0, 7, 7, 7, 4});
    tMacroVector r, z;
    r.Init(2);
    z.Init(2);
    r[0] = bVector4(1, 3, 2, 0);
    r[1] = bVector4(5, 6, 7, 0);  // no diagonal block at all
    // Each component of r is divided by its diagonal element: 1 / 2 and 2 / 4. Where the diagonal
    // is zero or the block is absent the component is passed on unchanged, which avoids a division
    // by zero. The sevens off the diagonal must have no effect.
    A.Solve(r, z);
    EXPECT_EQ(z[0].x, 0.5f);
    EXPECT_EQ(z[0].y, 3.0f);
    EXPECT_EQ(z[0].z, 0.5f);
    EXPECT_EQ(z[1].x, 5.0f);
    EXPECT_EQ(z[1].z, 7.0f);
}

TEST(MathsSolver, DiagonalSystemConvergesInOneIteration) {
    tSparseSymmetricMatrix A;
    A.Init(2, 2);
    SetBlock(A, 0, 0, {2, 0, 0, 0, 4, 0, 0, 0, 8});
    SetBlock(A, 1, 1, {1, 0, 0, 0, 5, 0, 0, 0, 10});
    tMacroVector b, x;
    b.Init(2);
    x.Init(2);
    b[0] = bVector4(2, 4, 8, 0);
    b[1] = bVector4(3, 10, -20, 0);
    // The solver starts from the x it is given, so x has to be set before the call.
    x.ResetToZeroVector();
    int iterations = -1;
    float error = -1.0f;
    A.LinearConjugateGradientSolveB(b, x, 0.01f, 6, &iterations, &error);
    // For a diagonal matrix the preconditioner is the exact inverse, so the first search direction
    // already leads to the solution, for example 10 / 5 = 2.
    EXPECT_EQ(iterations, 1);
    EXPECT_LE(error, 1e-6f);
    EXPECT_FLOAT_EQ(x[0].x, 1.0f);
    EXPECT_FLOAT_EQ(x[0].z, 1.0f);
    EXPECT_FLOAT_EQ(x[1].x, 3.0f);
    EXPECT_FLOAT_EQ(x[1].y, 2.0f);
    EXPECT_FLOAT_EQ(x[1].z, -2.0f);
}

TEST(MathsSolver, NoIterationsOnlyReportsTheStartingError) {
    tSparseSymmetricMatrix A;
    BuildChain(A);
    tMacroVector b, x;
    b.Init(3);
    x.Init(3);
    b.ResetToZeroVector();
    b[1] = bVector4(0, 3, 0, 0);
    x.ResetToZeroVector();
    int iterations = -1;
    float error = -1.0f;
    A.LinearConjugateGradientSolveB(b, x, 0.01f, 0, &iterations, &error);
    EXPECT_EQ(iterations, 0);
    // b has length 3, yet 1 is reported: the error is relative to b.
    EXPECT_FLOAT_EQ(error, 1.0f);  // x = 0: the residual is b itself
    EXPECT_EQ(x[1].y, 0.0f);
}

TEST(MathsSolver, CoupledSystemReachesTheDenseSolution) {
    tSparseSymmetricMatrix A;
    BuildChain(A);
    tMacroVector b, x, check;
    b.Init(3);
    x.Init(3);
    check.Init(3);
    b[0] = bVector4(1, 2, 3, 0);
    b[1] = bVector4(-1, 0.5f, 2, 0);
    b[2] = bVector4(0, -3, 1, 0);
    x.ResetToZeroVector();
    int iterations = 0;
    float error = 0.0f;
    A.LinearConjugateGradientSolveB(b, x, 1e-6f, 50, &iterations, &error);
    EXPECT_GT(iterations, 1);
    EXPECT_LE(iterations, 9);  // exact in at most n steps, give or take rounding
    // Multiplying back checks the solution without needing a stored answer.
    A.MultRHS(check, x);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(check[i].x, b[i].x, 1e-4f);
        EXPECT_NEAR(check[i].y, b[i].y, 1e-4f);
        EXPECT_NEAR(check[i].z, b[i].z, 1e-4f);
    }
    // Starting at the answer costs nothing.
    int again = -1;
    // x still holds the solution, and the looser tolerance leaves room for its remaining error, so
    // the test for convergence must come before the first step.
    A.LinearConjugateGradientSolveB(b, x, 1e-3f, 50, &again, &error);
    EXPECT_EQ(again, 0);
}

TEST(MathsSolver, ZeroRightHandSideGivesZeroWithoutNaN) {
    tSparseSymmetricMatrix A;
    BuildChain(A);
    tMacroVector b, x;
    b.Init(3);
    x.Init(3);
    b.ResetToZeroVector();
    // With b = 0 a relative error would be 0 / 0. The nonzero start shows that x is really set to
    // zero and not just left as it was.
    x[0] = bVector4(5, 5, 5, 0);
    x[1] = bVector4(5, 5, 5, 0);
    x[2] = bVector4(5, 5, 5, 0);
    int iterations = -1;
    float error = -1.0f;
    A.LinearConjugateGradientSolveB(b, x, 0.01f, 6, &iterations, &error);
    EXPECT_EQ(error, 0.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(x[i].x, 0.0f);
        EXPECT_EQ(x[i].z, 0.0f);
    }
}

TEST(MathsSparse, ScratchFormKeepsEverythingInTheGivenArea) {
    // Room for the pool of two blocks followed by the solver's three work vectors p, r and z, with
    // three block entries each.
    alignas(16) unsigned char scratch[2 * sizeof(tSubMatrix) + 3 * 3 * sizeof(bVector4)];
    unsigned char* end = scratch + sizeof(scratch);
    {
        tSparseSymmetricMatrix A;
        A.Init(3, 2, scratch);
        EXPECT_EQ(static_cast<void*>(A.pSubMatrixArray), static_cast<void*>(scratch));
        for (tMacroVector* v : {&A.p, &A.r, &A.z}) {
            auto* first = reinterpret_cast<unsigned char*>(v->pVecArray);
            EXPECT_GE(first, scratch + 2 * sizeof(tSubMatrix));
            EXPECT_LE(first + 3 * sizeof(bVector4), end);
        }
        SetBlock(A, 0, 0, {2, 0, 0, 0, 2, 0, 0, 0, 2});
        SetBlock(A, 2, 2, {4, 0, 0, 0, 4, 0, 0, 0, 4});
        tMacroVector b, x;
        b.Init(3);
        x.Init(3);
        b.ResetToZeroVector();
        x.ResetToZeroVector();
        // Block row 1 has no block at all, but b and x are zero there, so it adds nothing to the
        // residual. The solution in row 2 is 8 / 4 = 2.
        b[2] = bVector4(8, 0, 0, 0);
        int iterations = 0;
        float error = 0.0f;
        A.LinearConjugateGradientSolveB(b, x, 0.01f, 6, &iterations, &error);
        EXPECT_FLOAT_EQ(x[2].x, 2.0f);
    }  // the destructor must not free the scratch area
}

TEST(MathsSparse, SetUpAgainAndDestructionGiveAllMemoryBack) {
    // Counted before any object exists. The inner scope ends before the second count, so the
    // destructors have run by then.
    int before = bCountFreeMemory(0);
    {
        tSparseSymmetricMatrix A;
        A.Init(4, 6);
        A.AllocateSubMatrix(0, 0);
        // Setting up again must release the first arrays and forget their blocks, so the count
        // returns to 0 and (0, 0) is gone.
        A.Init(8, 10);
        EXPECT_EQ(A.nSubMatrixIndex, 0);
        EXPECT_EQ(A.GetSubMatrix(0, 0), nullptr);
        A.AllocateSubMatrix(7, 7);
        tMacroVector v;
        v.Init(5);
        v.Init(9);
    }
    EXPECT_EQ(bCountFreeMemory(0), before);
}
