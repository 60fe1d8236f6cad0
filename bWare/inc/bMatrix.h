// 4x4 matrices used with row vectors: p' = p x M, translation in row 3.
#pragma once

#include "bWare/inc/bVector.h"

bMatrix4* bIdentity(bMatrix4* m);
// Inverse of an affine matrix (rotation/scale in the upper 3x3, translation in
// row 3). A singular matrix is not detected. dst may be src.
bMatrix4* bInvertMatrix(bMatrix4* dst, const bMatrix4* src);
// dst = b x a: transforming by dst is transforming by b and then by a.
// dst may be a or b.
bMatrix4* bMulMatrix(bMatrix4* dst, const bMatrix4* a, const bMatrix4* b);
// Transforms the point p (w taken as 1) by m. dst may be p.
bVector3* bMulMatrix(bVector3* dst, const bMatrix4* m, const bVector3* p);
