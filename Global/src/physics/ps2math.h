// The matrix and vector products the vector unit runs for the physics, with
// row vectors. Unlike bMulMatrix, the 4x4 product here is a x b.
#pragma once

#include "Global/src/physics/Pmath.h"

// out = a x b. out may be a or b.
void Mult(bMatrix4x4& out, const bMatrix4x4& a, const bMatrix4x4& b);
void Mult(tMatrix3x3& out, const tMatrix3x3& a, const tMatrix3x3& b);
// out = v.x row 0 + v.y row 1 + v.z row 2 + v.w row 3.
void Mult(bVector4& out, const bVector4& v, const bMatrix4x4& m);
// Row vector times matrix; out.w = v.w.
void Mult(bVector4& out, const bVector4& v, const tMatrix3x3& m);
// Matrix times column vector; out.w = v.w.
void Mult(bVector4& out, const tMatrix3x3& m, const bVector4& v);
// out may be in.
void Transpose(tMatrix3x3& out, const tMatrix3x3& in);
