// The Graphics Synthesizer's drawing engine: turns one primitive (point,
// line, triangle or sprite) into pixels of local memory, with the state of
// the register file at the drawing kick.
//
// Rasterisation rules (all integer, so every run draws the same pixels):
// - Vertex positions are 12.4 fixed point; XYOFFSET of the primitive's
//   context is subtracted first, giving window coordinates.
// - Pixel (px, py) is sampled at the window point (px, py) exactly (its
//   top-left corner in 12.4 terms: 16*px, 16*py).
// - Triangles cover a pixel when its sample point lies inside; a sample on
//   an edge belongs to the triangle only if the edge is a top or a left edge
//   (rows: ytop <= y < ybottom; within a row: xleft <= x < xright). Two
//   triangles sharing an edge therefore never both draw, nor both miss, a
//   pixel on it.
// - Sprites cover ceil(x0) <= x < ceil(x1), ceil(y0) <= y < ceil(y1), with
//   the corners sorted; texture coordinates follow their own vertex.
// - Lines walk the major axis: every pixel whose major coordinate lies in
//   [start, end) (the end vertex is left for the next segment of a strip);
//   the minor coordinate is the line's value there, rounded to nearest
//   (halves go down/right).
// - Points draw the pixel nearest to the vertex (halves go down/right).
// - Attributes (colour, Z, fog, S/T/Q, U/V) are interpolated linearly in
//   window space at the sample point; flat shading and sprites take the
//   colour of the last vertex, sprites also its Z, fog and Q.
// - Texel centres lie at +0.5 texel: nearest sampling takes floor(U), the
//   bilinear filter mixes the four texels around U - 0.5 with 1/16 weights.
//   S/T/Q give U = S / Q * width (perspective), UV gives U directly.
// - Texturing samples mip level 0 only; TEX1's LOD (K, or log2(1/Q) << L
//   plus K) still chooses the filter: LOD > 0 minifies, otherwise magnifies.
//   Antialiasing (AA1) is not drawn: an antialiased primitive is drawn as a
//   plain one.
// - TEST with ZTE = 0 draws as if the depth test were ALWAYS (ZMSK still
//   decides whether Z is written); a 24-bit frame has no alpha to test, so
//   DATE does nothing there and blending reads its Ad as 0x80.
//
// Most primitives take a fast pixel loop (32-bit frame without a mask, no
// destination alpha test or fog, any alpha test, untextured or PSMCT32, PSMT8
// or PSMT4 textures) that works on four pixels at a time; everything else takes the
// general loop. Both give the same bits.
#pragma once

#include <cstdint>

#include "host/gs/GsState.h"

// Draws one primitive. primAttributes is a PRIM-format value whose bits 3-10
// (IIP, TME, FGE, ABE, AA1, FST, CTXT, FIX) apply (PRIM or PRMODE, as
// PRMODECONT selects); primType is the GsPrimType (strips and fans arrive
// already broken into GS_LINE and GS_TRIANGLE). vertices holds 1 (point),
// 2 (line, sprite) or 3 (triangle) vertices in kick order.
void gsDrawPrimitive(const GsRegs& regs, uint64_t primAttributes, int primType, const GsVertex* vertices);

// Draws the triangles of a strip of `count` vertices in kick order (at most
// 66) as gsDrawPrimitive() would draw them one by one with these registers:
// triangle i, of vertices i, i + 1 and i + 2, where bit i of `drawn` is set.
// The state is looked up and the set-up readied once for all of them.
void gsDrawTriangleStrip(const GsRegs& regs, uint64_t primAttributes, const GsVertex* vertices, int count,
                         uint64_t drawn);

// Called by the register writer after every write of TEX0_1/TEX0_2 (and of
// TEX2_1/TEX2_2, with the TEX0 value the merge produced): loads the CLUT
// buffer from local memory as the value's CLD field asks. regs must already
// hold the current TEXCLUT.
void gsTex0Written(const GsRegs& regs, int context, uint64_t tex0);

// Clears the CLUT buffer and the CBP0/CBP1 load registers (GS reset).
void gsRasterReset();

// Called by the register writer after every write to `live`, its register
// file, that may change the drawing state (any register but PRIM and the
// vertex ones). Until the next call, a primitive drawn on the writer's
// thread with `live` finds the state it decoded last without comparing the
// registers it comes from; drawing threads, which draw with copies, always
// compare.
void gsRasterStateWritten(const GsRegs& live);

// Draws everything through the general pixel pipeline instead of the fast
// one the common state takes; both give the same pixels, which tests check.
void gsRasterUseGeneralPath(bool on);

// Sets triangles up with the plain double-precision code (every attribute's
// plane, a general sort, divisions per row) that the quick set-up must match
// pixel for pixel, which tests check.
void gsRasterUseReferenceSetup(bool on);

// Lets the triangle set-up work out the rows of the smallest triangles (a
// few rows and columns) from their edge functions, as it does by default
// where the machine has AVX2, or makes it walk their edges as it walks every
// other triangle's (the same pixels, which tests check).
void gsRasterUseTinyTriangles(bool on);

// Lets a tiny triangle of the commonest states have its rows drawn in one
// call, their spans started there and the short ones in line, as it does by
// default, or hands its rows to the span loops one by one (the same pixels,
// which tests check).
void gsRasterDrawTinyRowsTogether(bool on);

// Makes the span starts, the triangle planes, the steps and the common
// states' fast loops take the SSE2 code even where the machine runs the
// AVX2 one (tests draw through both).
void gsRasterForceSse(bool on);

// Primitives drawn so far by each pipeline on the calling thread (drawing
// threads keep their own counts); flat fills count in neither. shortSpans
// counts the fast pipeline's spans that lay inside one group of four pixels
// and took its short pass.
struct GsRasterStats {
    uint64_t fastPrimitives = 0;
    uint64_t generalPrimitives = 0;
    uint64_t shortSpans = 0;
    uint64_t plainSpans = 0;   // spans drawn by the loops compiled for one state (the common ones, the copies)
    uint64_t wideSpans = 0;    // of those, the common states' spans drawn by their AVX2 loops
    uint64_t wideCopySpans = 0;   // and the copies' spans drawn by theirs
    uint64_t tinyTriangles = 0;   // triangles whose rows came from their edge functions (gsRasterUseTinyTriangles)
    uint64_t stripRuns = 0;       // strips' runs of triangles drawn together (gsDrawTriangleStrip)
    uint64_t hiddenTriangles = 0; // of the tiny ones, those the depth buffer was seen to hide before their set-up
    uint64_t tinyRowsTogether = 0;   // of the tiny ones, those whose rows were drawn in one call (gsRasterDrawTinyRowsTogether)
    uint64_t tinyQuadFetches = 0;    // of those, the ones whose short rows' texels came from one fetch (gsTexelFetchQuads)
    uint64_t copiedSpans = 0;        // plain spans whose texels were taken from the texture's copy as they were drawn
};
GsRasterStats gsRasterStats();

// A thread takes up drawing where others may have drawn or read since it
// last drew (a stripe of a batch, a fence passed, a batch drawn on the
// kicking thread): copies made of memory are checked again, and the buffers
// of the state it next draws with are stamped as drawn when it draws, even
// where that state is current already (see gsMemoryWritten).
void gsRasterNewBatch();

// Read-only view of the CLUT buffer: 512 16-bit halves; a 32-bit entry i
// (0-255) keeps its low half at [i] and its high half at [i + 256].
const uint16_t* gsClutBuffer();
// Counts the CLUT buffer's contents: changes with every load that may change
// them (and whenever decoded state must be thrown away), so equal versions
// mean equal contents.
uint32_t gsClutVersion();
// Sets the buffer's contents (512 halves) without changing its version: a
// load made into a copy of it on a drawing thread, taken back once done.
void gsClutTake(const uint16_t* halves);

// Makes the calling thread decode palettes from `clut` (512 halves, a copy
// of the buffer when its version was `version`) instead of the live buffer;
// null returns to the live one. Drawing threads draw queued primitives with
// the CLUT they were kicked with while the live buffer takes new loads.
void gsRasterDrawWithClut(const uint16_t* clut, uint32_t version);
