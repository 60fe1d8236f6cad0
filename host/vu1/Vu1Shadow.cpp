// "shad_VU1_code" (program 6): the players' shadows (see Vu1Programs.h for
// the memory it reads). Each limb of the stick figure is projected from the
// light onto the plane along the rays through its two points, widened
// across by its half-widths and run on past its ends, and drawn as one quad
// of the strip with its quarter of the shadow texture and the shadow's
// strength as its grey.
#include <cmath>
#include <cstdint>

#include "host/vu1/Vu1Programs.h"
#include "host/vu1/Vu1Vertex.h"

namespace {

constexpr uint32_t kPoints = 22;
constexpr uint32_t kSegments = 17;
constexpr uint32_t kVertices = 4 * kSegments;

struct Vec {
    float x, y, z;
};

Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

Vec ReadVec(uint32_t address)
{
    const float* f = vu1Float(address);
    return {f[0], f[1], f[2]};
}

// Where the ray from the light through p meets the plane. A point level
// with the light or above it throws no ray down: it is dropped straight onto
// the plane instead.
Vec Project(Vec p, Vec light, Vec normal, Vec planePoint)
{
    const float towards = Dot(normal, p - light);
    if (!(towards < -1.0e-4f))
        return p - normal * Dot(normal, p - planePoint);
    return light + (p - light) * (Dot(normal, planePoint - light) / towards);
}

// A unit vector along the plane in the direction of d (or any direction in
// the plane when d has none).
Vec AlongPlane(Vec d, Vec normal)
{
    d = d - normal * Dot(normal, d);
    float length = std::sqrt(Dot(d, d));
    if (!(length > 1.0e-6f)) {
        d = Cross(normal, {1.0f, 0.0f, 0.0f});
        if (Dot(d, d) < 1.0e-6f)
            d = Cross(normal, {0.0f, 1.0f, 0.0f});
        length = std::sqrt(Dot(d, d));
    }
    return d * (1.0f / length);
}

void DrawShadow()
{
    const uint32_t buffer = vu1Itop();
    Vec normal = ReadVec(buffer);
    const float n = std::sqrt(Dot(normal, normal));
    normal = n > 0.0f ? normal * (1.0f / n) : Vec{0.0f, 0.0f, 1.0f};
    // The shadow lies a little above the plane, so that the plane itself,
    // drawn by other programs at its own depth, does not hide it.
    const Vec planePoint = ReadVec(buffer + 1) + normal * VU1_SHADOW_LIFT;
    const Vec light = ReadVec(buffer + 2);
    const uint32_t* info = vu1Word(buffer + 3);
    const uint32_t pointBuffer = info[0];
    const float grey = static_cast<float>(info[1] > 255 ? 255 : info[1]);

    Vec ground[kPoints];
    for (uint32_t i = 0; i < kPoints; ++i)
        ground[i] = Project(ReadVec(pointBuffer + i), light, normal, planePoint);

    const uint32_t tagAddress = buffer + VU1_SHADOW_TAG;
    uint32_t* tag = vu1Word(tagAddress);
    tag[0] = (tag[0] & ~0x7FFFu) | 0x8000u | kVertices;
    // The texture table lies where the strip's ST goes: kept to be put back.
    float uv[kVertices][2];
    for (uint32_t v = 0; v < kVertices; ++v) {
        const float* st = vu1Float(tagAddress + 1 + 3 * v);
        uv[v][0] = st[0];
        uv[v][1] = st[1];
    }
    const Vu1Matrix clipMatrix = vu1ReadMatrix(VU1_SHADOW_CLIP);
    const Vu1Matrix screen = vu1ReadMatrix(VU1_SHADOW_SCREEN);

    Vu1StripClipper clipper(tag, true, Vu1Depth::Full32);
    Vu1StripCursor cursor;
    for (uint32_t k = 0; k < kSegments; ++k) {
        const uint32_t* limb = vu1Word(VU1_SHADOW_LIMBS + 2 * k);
        const float* shape = vu1Float(VU1_SHADOW_LIMBS + 1 + 2 * k);
        const Vec a = ground[limb[0] % kPoints], b = ground[limb[1] % kPoints];
        const Vec along = AlongPlane(b - a, normal);
        const Vec across = Cross(normal, along);
        const Vec start = a - along * shape[2];
        const Vec end = b - along * shape[3];
        const Vec corners[4] = {start - across * shape[0], start + across * shape[0], end - across * shape[1],
                                end + across * shape[1]};
        for (uint32_t c = 0; c < 4; ++c) {
            const uint32_t v = 4 * k + c;
            const float local[4] = {corners[c].x, corners[c].y, corners[c].z, 1.0f};
            Vu1ClipVertex& vertex = clipper.Next(cursor);
            float* attr = vertex.attr;
            vu1Transform(attr + VU1_SCREEN_X, local, screen);
            vu1Transform(vertex.clip, local, clipMatrix);
            attr[VU1_S] = uv[v][0];
            attr[VU1_T] = uv[v][1];
            attr[VU1_Q] = 1.0f;
            attr[VU1_RED] = attr[VU1_GREEN] = attr[VU1_BLUE] = grey;
            attr[VU1_ALPHA] = 128.0f;
            // Each limb is a quad of its own: its first two corners close
            // no triangle with the limb before.
            const bool draws = clipper.Close(cursor, c < 2);
            vu1WriteVertex(vu1Word(tagAddress + 1 + 3 * v), vu1Word(tagAddress + 2 + 3 * v),
                           vu1Word(tagAddress + 3 + 3 * v), attr, draws, false, Vu1Depth::Full32);
        }
    }
    vu1Kick(tagAddress);
    clipper.Kick();
    for (uint32_t v = 0; v < kVertices; ++v) {
        float* st = vu1Float(tagAddress + 1 + 3 * v);
        st[0] = uv[v][0];
        st[1] = uv[v][1];
        st[2] = 1.0f;
        st[3] = 0.0f;
    }
}

} // namespace

void vu1Shadow(uint32_t entry)
{
    if (entry == VU1_SHADOW_ENTRY)
        DrawShadow();
}
