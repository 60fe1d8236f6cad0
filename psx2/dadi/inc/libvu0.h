// The vector-unit-0 maths the render code calls, as plain C++. Matrices are
// used with row vectors like every matrix of the game. Sums are taken in the
// order the vector unit accumulates them (row 0 first), so that results are
// the same on every build.
#pragma once

using sceVu0FVECTOR = float[4];
using sceVu0IVECTOR = int[4];
using sceVu0FMATRIX = float[4][4];

// out = a x b (a applied first). out may be a or b.
void sceVu0MulMatrix(sceVu0FMATRIX out, const sceVu0FMATRIX a, const sceVu0FMATRIX b);

// Projects the position v (its w taken as 1) through m and divides by the
// resulting w. Mode 0 gives x, y, depth and w in 12.4 fixed point; mode 1
// gives x and y in 12.4 fixed point and depth and w as integers. The
// conversions truncate toward zero and saturate as the vector unit's do.
void sceVu0RotTransPers(sceVu0IVECTOR out, const sceVu0FMATRIX m, const sceVu0FVECTOR v, int mode);

// Each component to 12.4 fixed point (truncated, saturated).
void sceVu0FTOI4Vector(sceVu0IVECTOR out, const sceVu0FVECTOR v);

// out = v x m: component j is the dot product of v with column j of m, so a
// transposed rotation turns v into the rotated frame. out may be v.
void sceVu0ApplyMatrix(sceVu0FVECTOR out, const sceVu0FMATRIX m, const sceVu0FVECTOR v);

// The lit programs' light-direction matrix: rows 0-2 the three directions
// (towards each light) made unit length, w 0; a zero direction stays zero so
// that an unused light adds nothing. Row 3 is zero.
void sceVu0NormalLightMatrix(sceVu0FMATRIX m, const sceVu0FVECTOR l0, const sceVu0FVECTOR l1,
                             const sceVu0FVECTOR l2);

// The lit programs' light-colour matrix: the three light colours in rows 0-2
// and the ambient colour in row 3, as given.
void sceVu0LightColorMatrix(sceVu0FMATRIX m, const sceVu0FVECTOR c0, const sceVu0FVECTOR c1,
                            const sceVu0FVECTOR c2, const sceVu0FVECTOR a);
