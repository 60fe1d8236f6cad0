#include "host/vu1/Vu1Clip.h"

#include <cstring>
#include <initializer_list>

#include "host/vu1/Vu1.h"
#include "host/gs/libgraph.h"

namespace {

// The signed distance of a point from one clipping plane: not negative on
// the inner side. Planes 0-5 in the order of the outcode bits, 6 is w >= the
// smallest w.
constexpr int kPlanes = 7;
// The near face first: it is the one that matters close up, and cutting
// there before anything else keeps its cut points exact.
constexpr int kPlaneOrder[kPlanes] = {5, 6, 0, 1, 2, 3, 4};

float Distance(int plane, const float c[4])
{
    switch (plane) {
    case 0: return c[3] - c[0];
    case 1: return c[3] + c[0];
    case 2: return c[3] - c[1];
    case 3: return c[3] + c[1];
    case 4: return c[3] - c[2];
    case 5: return c[3] + c[2];
    default: return c[3] - VU1_CLIP_MIN_W;
    }
}

// The point where the edge from `in` (inside) to `out` (outside) meets the
// plane. Always walked from the inside corner, whichever way round the
// polygon runs, so that shared edges are cut identically.
void Cut(const Vu1ClipVertex& in, float dIn, const Vu1ClipVertex& out, float dOut, int attributes,
         Vu1ClipVertex* result)
{
    const float t = dIn / (dIn - dOut);
    for (int i = 0; i < 4; ++i)
        result->clip[i] = in.clip[i] + t * (out.clip[i] - in.clip[i]);
    for (int i = 0; i < attributes; ++i)
        result->attr[i] = in.attr[i] + t * (out.attr[i] - in.attr[i]);
}

void Copy(const Vu1ClipVertex& from, int attributes, Vu1ClipVertex* to)
{
    std::memcpy(to->clip, from.clip, sizeof to->clip);
    std::memcpy(to->attr, from.attr, sizeof(float) * static_cast<size_t>(attributes));
}

bool IsNumber(float f) { return f == f; }

} // namespace

int vu1ClipTriangle(const Vu1ClipVertex& a, const Vu1ClipVertex& b, const Vu1ClipVertex& c, int attributes,
                    Vu1ClipVertex out[VU1_CLIP_MAX_POLYGON])
{
    if (attributes < 0)
        attributes = 0;
    if (attributes > VU1_CLIP_MAX_ATTRIBUTES)
        attributes = VU1_CLIP_MAX_ATTRIBUTES;
    for (const Vu1ClipVertex* v : {&a, &b, &c})
        for (float f : v->clip)
            if (!IsNumber(f))
                return 0;

    Vu1ClipVertex scratch[VU1_CLIP_MAX_POLYGON];
    Vu1ClipVertex* from = out;
    Vu1ClipVertex* to = scratch;
    Copy(a, attributes, &from[0]);
    Copy(b, attributes, &from[1]);
    Copy(c, attributes, &from[2]);
    int count = 3;

    for (const int plane : kPlaneOrder) {
        float d[VU1_CLIP_MAX_POLYGON];
        bool anyOut = false;
        for (int i = 0; i < count; ++i) {
            d[i] = Distance(plane, from[i].clip);
            anyOut |= d[i] < 0.0f;
        }
        if (!anyOut)
            continue;
        // Each corner keeps itself when inside; each edge that crosses the
        // plane adds its cut point. A convex polygon cut by a plane gains
        // at most one corner.
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const int j = i + 1 == count ? 0 : i + 1;
            const bool inI = d[i] >= 0.0f, inJ = d[j] >= 0.0f;
            if (inI)
                Copy(from[i], attributes, &to[kept++]);
            // A corner on the plane is its own cut point: no duplicate.
            if (inI != inJ && kept < VU1_CLIP_MAX_POLYGON) {
                if (inI && d[i] > 0.0f)
                    Cut(from[i], d[i], from[j], d[j], attributes, &to[kept++]);
                else if (inJ && d[j] > 0.0f)
                    Cut(from[j], d[j], from[i], d[i], attributes, &to[kept++]);
            }
        }
        count = kept;
        if (count < 3)
            return 0;
        Vu1ClipVertex* swap = from;
        from = to;
        to = swap;
    }
    if (from != out)
        for (int i = 0; i < count; ++i)
            Copy(from[i], attributes, &out[i]);
    return count;
}

// ---- The triangle-list packet -----------------------------------------------

Vu1TriangleList::Vu1TriangleList(uint64_t stripTagLow, uint64_t stripTagHigh)
    : prim_(gsGet(stripTagLow, GS_GIFTAG_PRIM)), regs_(stripTagHigh)
{
    nreg_ = static_cast<int>(gsGet(stripTagLow, GS_GIFTAG_NREG));
    if (nreg_ == 0)
        nreg_ = 16;
    // Without PRIM in the strip's tag the GS's PRIM is not known here: the
    // list then carries the tag's field and nothing is put back.
    restore_ = gsGet(stripTagLow, GS_GIFTAG_PRE) != 0;
}

uint32_t* Vu1TriangleList::triangle()
{
    const size_t perTriangle = 3 * static_cast<size_t>(nreg_);
    // The tag, the triangles, and the two quadwords that put PRIM back.
    if (1 + (static_cast<size_t>(pending_) + 1) * perTriangle + 2 > kQuadwords)
        kick();
    uint32_t* at = buffer_ + 4 * (1 + static_cast<size_t>(pending_) * perTriangle);
    ++pending_;
    ++total_;
    return at;
}

void Vu1TriangleList::kick()
{
    if (pending_ == 0)
        return;
    const uint64_t listPrim = (prim_ & ~GS_PRIM_TYPE.mask()) | GS_TRIANGLE;
    const uint64_t tag =
        gsGifTag(static_cast<uint32_t>(pending_) * 3, !restore_, GS_GIF_PACKED, nreg_, true, listPrim);
    std::memcpy(buffer_, &tag, 8);
    std::memcpy(buffer_ + 2, &regs_, 8);
    size_t quadwords = 1 + static_cast<size_t>(pending_) * 3 * static_cast<size_t>(nreg_);
    if (restore_) {
        const uint64_t q[4] = {gsGifTag(1, true, GS_GIF_PACKED, 1), GS_AD, prim_, GS_PRIM};
        std::memcpy(buffer_ + 4 * quadwords, q, sizeof q);
        quadwords += 2;
    }
    vu1KickBuffer(buffer_, quadwords);
    pending_ = 0;
}
