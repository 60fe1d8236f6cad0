// A small jointed figure and head made in memory as converted skinned meshes,
// and the scene they are drawn in, for the people pictures and the people
// benchmark: tubes skinned to ten
// joints (legs bending with two joints at hips and knees, shoulders blending
// three), a ball of a head on the neck with "Face" and "Hair", and the
// head's face-shape and expression streams laid out in strip order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "bWare/inc/bMemory.h"
#include "host/gs/GsSynthesizer.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"

namespace peoplefigure {

// ---- A small figure ------------------------------------------------------------

// Joints: 0 spine, 1-2 left thigh and shin, 3-4 right thigh and shin, 5-6
// left upper arm and forearm, 7-8 right upper arm and forearm, 9 neck.
constexpr int kJoints = 10;
constexpr int kParent[kJoints] = {-1, 0, 1, 0, 3, 0, 5, 0, 7, 0};
constexpr float kPivot[kJoints][3] = {{0, 0, 0.9f},      {0.1f, 0, 0.9f},   {0.1f, 0, 0.5f},  {-0.1f, 0, 0.9f},
                                      {-0.1f, 0, 0.5f},  {0.26f, 0, 1.45f}, {0.26f, 0, 1.15f}, {-0.26f, 0, 1.45f},
                                      {-0.26f, 0, 1.15f}, {0, 0, 1.55f}};

inline bMatrix4x4 Identity() { return bMatrix4x4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

inline bMatrix4x4 Translate(float x, float y, float z)
{
    bMatrix4x4 m = Identity();
    m.m41 = x, m.m42 = y, m.m43 = z;
    return m;
}

// Row-vector rotations by `a` radians about x, y or z.
inline bMatrix4x4 Rotate(int axis, float a)
{
    bMatrix4x4 m = Identity();
    float(*r)[4] = reinterpret_cast<float(*)[4]>(&m);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    r[i][i] = std::cos(a), r[i][j] = std::sin(a);
    r[j][i] = -std::sin(a), r[j][j] = std::cos(a);
    return m;
}

inline bMatrix4x4 Mul(const bMatrix4x4& a, const bMatrix4x4& b)
{
    const float(*x)[4] = reinterpret_cast<const float(*)[4]>(&a);
    const float(*y)[4] = reinterpret_cast<const float(*)[4]>(&b);
    bMatrix4x4 out;
    float(*o)[4] = reinterpret_cast<float(*)[4]>(&out);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            o[r][c] = x[r][0] * y[0][c] + x[r][1] * y[1][c] + x[r][2] * y[2][c] + x[r][3] * y[3][c];
    return out;
}

// The posed joint matrices for local turns (axis, angle) of each joint: a
// joint turns about its own pivot and carries its children along.
inline std::vector<bMatrix4x4> PoseOf(const std::vector<std::pair<int, float>>& turns)
{
    std::vector<bMatrix4x4> global(kJoints);
    for (int j = 0; j < kJoints; ++j) {
        const int p = kParent[j];
        const float* at = kPivot[j];
        bMatrix4x4 local = Rotate(turns[static_cast<size_t>(j)].first, turns[static_cast<size_t>(j)].second);
        if (p < 0) {
            global[static_cast<size_t>(j)] = Mul(local, Translate(at[0], at[1], at[2]));
        } else {
            const float* pp = kPivot[p];
            global[static_cast<size_t>(j)] =
                Mul(Mul(local, Translate(at[0] - pp[0], at[1] - pp[1], at[2] - pp[2])), global[static_cast<size_t>(p)]);
        }
    }
    return global;
}

inline std::vector<std::pair<int, float>> Standing() { return std::vector<std::pair<int, float>>(kJoints, {0, 0.0f}); }

inline std::vector<std::pair<int, float>> Striding()
{
    auto t = Standing();
    t[0] = {2, 0.35f};    // the body turns
    t[1] = {0, 0.5f};     // left thigh forward
    t[2] = {0, -1.1f};    // left knee bent
    t[3] = {0, -0.3f};    // right thigh back
    t[5] = {1, -1.3f};    // left arm raised sideways
    t[6] = {1, -0.6f};
    t[7] = {0, 0.7f};     // right arm forward
    t[8] = {0, 0.9f};
    t[9] = {2, -0.4f};    // the head turns back a little
    return t;
}

inline uint32_t PackNormal(float x, float y, float z)
{
    const float l = std::sqrt(x * x + y * y + z * z);
    if (l > 0)
        x /= l, y /= l, z /= l;
    const uint32_t px = static_cast<uint32_t>(static_cast<int32_t>(std::lround(x * 1023.0f))) & 0x7FF;
    const uint32_t py = static_cast<uint32_t>(static_cast<int32_t>(std::lround(y * 1023.0f))) & 0x7FF;
    const uint32_t pz = static_cast<uint32_t>(static_cast<int32_t>(std::lround(z * 511.0f))) & 0x3FF;
    return px | py << 11 | pz << 22;
}

// One ring of a tube: its centre, radius and the (up to three) joints that
// carry it.
struct Ring {
    float centre[3];
    float radius;
    int joints[3];
    float weights[3];
    int bones;
};

struct Cluster {
    int material;
    std::vector<uint16_t> strip;
};

// Vertices and clusters per bone count, as the mesh's three packets.
struct FigureBuilder {
    std::vector<_SkelVertex4> vertices[3];
    std::vector<Cluster> clusters[3];

    uint16_t Add(int packet, const Ring& r, float angle, float v)
    {
        _SkelVertex4 s{};
        const float dx = std::cos(angle), dy = std::sin(angle);
        s.Vert[0] = r.centre[0] + r.radius * dx;
        s.Vert[1] = r.centre[1] + r.radius * dy;
        s.Vert[2] = r.centre[2];
        for (int k = 0; k < 3; ++k) {
            const bool used = k <= packet;
            s.BoneIndex[k] = static_cast<int8_t>(3 * (used && k < r.bones ? r.joints[k] : r.joints[0]));
            s.Weight[k] = static_cast<int16_t>(used && k < r.bones ? std::lround(r.weights[k] * 32767.0f) : 0);
        }
        s.Norm = PackNormal(dx, dy, 0.0f);
        s.uv[0] = angle / 6.2831853f;
        s.uv[1] = v;
        vertices[packet].push_back(s);
        return static_cast<uint16_t>(vertices[packet].size() - 1);
    }

    // A tube section between two rings as one strip of `material`, in the
    // packet of the larger bone count of its rings.
    void Tube(int material, const Ring& a, const Ring& b, int segments = 10)
    {
        const int packet = std::max(a.bones, b.bones) - 1;
        Cluster c{material, {}};
        for (int s = 0; s <= segments; ++s) {
            const float angle = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
            c.strip.push_back(Add(packet, a, angle, 0.0f));
            c.strip.push_back(Add(packet, b, angle, 1.0f));
        }
        clusters[packet].push_back(c);
    }
};

inline Ring R(float x, float y, float z, float radius, int j0, int j1 = -1, float w0 = 1.0f, int j2 = -1, float w1 = 0.0f)
{
    Ring r{{x, y, z}, radius, {j0, j1 < 0 ? j0 : j1, j2 < 0 ? j0 : j2}, {w0, 1.0f - w0 - w1, w1}, 1};
    r.bones = j2 >= 0 ? 3 : j1 >= 0 ? 2 : 1;
    if (r.bones == 3)
        r.weights[1] = w1, r.weights[2] = 1.0f - w0 - w1;
    return r;
}

// Material entries of the figure, by name.
inline const char* const kSkaterMaterials[] = {"Jersey", "Pants", "Socks", "Skates", "Sleeves", "RightHand", "LeftHand"};
inline const char* const kGoalieMaterials[] = {"Jersey", "Pants", "Pads", "Skates", "Sleeves", "Blocker", "Glove"};
enum { M_BODY, M_THIGH, M_SHIN, M_FOOT, M_ARM, M_RHAND, M_LHAND, M_COUNT };

// A mesh with the named material entries (each bound to its human material)
// and the figure's joints, each driven by the skeleton joint of its number;
// a mesh joint takes a vertex from the bind pose to its joint's pivot.
inline PolySkel* NewMesh(const char* const* names, int materials)
{
    PolySkel* mesh = new PolySkel;
    mesh->NumMaterials = materials;
    mesh->pMatTable = static_cast<_MatEntry*>(bMalloc(materials * static_cast<int>(sizeof(_MatEntry)), 0));
    for (int m = 0; m < materials; ++m) {
        mesh->pMatTable[m] = {};
        std::strncpy(mesh->pMatTable[m].szMatName, names[m], sizeof mesh->pMatTable[m].szMatName - 1);
        mesh->pMatTable[m].nMaterialIndex = HumanMaterials::GetMaterialIndex(names[m]);
    }
    mesh->NumJoints = kJoints;
    mesh->pJoint = static_cast<bMatrix4x4*>(bMalloc(kJoints * static_cast<int>(sizeof(bMatrix4x4)), 0));
    mesh->pJointIndex = static_cast<int32_t*>(bMalloc(kJoints * static_cast<int>(sizeof(int32_t)), 0));
    for (int j = 0; j < kJoints; ++j) {
        mesh->pJoint[j] = Translate(-kPivot[j][0], -kPivot[j][1], -kPivot[j][2]);
        mesh->pJointIndex[j] = j;
    }
    return mesh;
}

// The figure as a converted mesh: the legs bend with two joints at hips and
// knees, the shoulders blend three.
inline PolySkel* MakeFigure(const char* const* names, float shinRadius)
{
    FigureBuilder f;
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? 0.1f : -0.1f;
        const int thigh = side == 0 ? 1 : 3, shin = thigh + 1;
        f.Tube(M_THIGH, R(x, 0, 0.92f, 0.09f, 0, thigh, 0.5f), R(x, 0, 0.7f, 0.085f, thigh));
        f.Tube(M_THIGH, R(x, 0, 0.7f, 0.085f, thigh), R(x, 0, 0.5f, 0.075f, thigh, shin, 0.5f));
        f.Tube(M_SHIN, R(x, 0, 0.5f, shinRadius, thigh, shin, 0.5f), R(x, 0, 0.12f, shinRadius, shin));
        f.Tube(M_FOOT, R(x, 0, 0.12f, 0.07f, shin), R(x, 0.05f, 0.02f, 0.06f, shin));
        const float ax = side == 0 ? 0.26f : -0.26f;
        const int upper = side == 0 ? 5 : 7, fore = upper + 1;
        f.Tube(M_ARM, R(ax, 0, 1.47f, 0.06f, 0, upper, 0.3f, fore, 0.5f), R(ax, 0, 1.15f, 0.055f, upper, fore, 0.5f));
        f.Tube(M_ARM, R(ax, 0, 1.15f, 0.055f, upper, fore, 0.5f), R(ax, 0, 0.9f, 0.045f, fore));
        f.Tube(side == 0 ? M_LHAND : M_RHAND, R(ax, 0, 0.9f, 0.045f, fore), R(ax, 0, 0.8f, 0.04f, fore));
    }
    f.Tube(M_BODY, R(0, 0, 0.85f, 0.2f, 0), R(0, 0, 1.2f, 0.19f, 0));
    f.Tube(M_BODY, R(0, 0, 1.2f, 0.19f, 0), R(0, 0, 1.5f, 0.22f, 0));
    f.Tube(M_BODY, R(0, 0, 1.5f, 0.22f, 0), R(0, 0, 1.56f, 0.06f, 0, 9, 0.5f));

    PolySkel* mesh = NewMesh(names, M_COUNT);
    for (int p = 0; p < 3; ++p) {
        auto& group = mesh->bonePacket[p];
        group.count = static_cast<int>(f.clusters[p].size());
        group.clusters =
            static_cast<BonePacketCluster**>(bMalloc(group.count * static_cast<int>(sizeof(BonePacketCluster*)), 0));
        for (int c = 0; c < group.count; ++c) {
            const Cluster& from = f.clusters[p][static_cast<size_t>(c)];
            auto* cluster = new BodyPacketCluster(static_cast<unsigned>(from.strip.size()), from.material,
                                                  static_cast<unsigned>(p + 1));
            cluster->ConvertCluster(from.strip.data(), f.vertices[p].data(), static_cast<unsigned>(p + 1));
            group.clusters[c] = cluster;
        }
    }
    mesh->converted = 1;
    return mesh;
}

// The head: a ball on the neck joint with its chin blended into the spine,
// "Face" all round and "Hair" on top. Its expression streams in strip order.
struct Head {
    PolySkel* mesh = nullptr;
    std::vector<float> shape, expression;   // x, y, z per expanded vertex, padded per cluster
};

constexpr int kHeadRings = 7, kHeadSegments = 12;

inline void AppendStream(std::vector<float>& out, const std::vector<uint16_t>& strip, const std::vector<HeadVertex>& v,
                  bool expression)
{
    // Strips of 48 sharing two vertices, as the head's clusters are cut.
    std::vector<uint16_t> expanded;
    for (size_t start = 0;; start += 46) {
        const size_t end = std::min(strip.size(), start + 48);
        expanded.insert(expanded.end(), strip.begin() + static_cast<long>(start), strip.begin() + static_cast<long>(end));
        if (end == strip.size())
            break;
    }
    for (uint16_t i : expanded) {
        const HeadVertex& h = v[i];
        const float z = h.pos[2] - 1.72f;
        if (expression) {
            // The mouth opens: the lower front of the face drops.
            const bool front = h.pos[1] < -0.04f;
            out.push_back(0.0f);
            out.push_back(0.0f);
            out.push_back(front && z < -0.02f ? -0.03f : 0.0f);
        } else {
            // A long face with a jutting nose.
            const bool nose = h.pos[1] < -0.08f && std::fabs(z) < 0.03f && std::fabs(h.pos[0]) < 0.04f;
            out.push_back(0.0f);
            out.push_back(nose ? -0.04f : 0.0f);
            out.push_back(z * 0.25f);
        }
    }
    while (out.size() % 4 != 0)
        out.push_back(0.0f);
}

inline Head MakeHead()
{
    std::vector<HeadVertex> v;
    for (int r = 0; r <= kHeadRings; ++r) {
        const float polar = 3.1415926f * static_cast<float>(r) / kHeadRings;
        for (int s = 0; s <= kHeadSegments; ++s) {
            const float a = 6.2831853f * static_cast<float>(s) / kHeadSegments;
            HeadVertex h{};
            const float n[3] = {std::sin(polar) * std::cos(a), std::sin(polar) * std::sin(a), std::cos(polar)};
            h.pos[0] = 0.1f * n[0], h.pos[1] = 0.11f * n[1], h.pos[2] = 1.72f + 0.12f * n[2];
            h.Norm = PackNormal(n[0], n[1], n[2]);
            h.u = static_cast<int16_t>(std::lround(512.0f * static_cast<float>(s) / kHeadSegments));
            h.v = static_cast<int16_t>(std::lround(512.0f * static_cast<float>(r) / kHeadRings));
            // Joint 9 (the neck) and, low on the head, the spine.
            const float neck = r < kHeadRings - 1 ? 1.0f : 0.6f;
            h.joint[0] = 9, h.joint[1] = 0, h.joint[2] = 0;
            h.Weights = PackNormal(0, 0, 0) | (static_cast<uint32_t>(std::lround(neck * 1023.0f)) & 0x7FF) |
                        (static_cast<uint32_t>(std::lround((1.0f - neck) * 1023.0f)) & 0x7FF) << 11;
            v.push_back(h);
        }
    }
    // Cluster 0, the face: every band but the top one; cluster 1, the hair.
    std::vector<uint16_t> strips[2];
    for (int r = 0; r < kHeadRings; ++r) {
        std::vector<uint16_t>& s = strips[r == 0 ? 1 : 0];
        if (!s.empty()) {   // join bands with two repeated vertices
            s.push_back(s.back());
            s.push_back(static_cast<uint16_t>(r * (kHeadSegments + 1)));
        }
        for (int k = 0; k <= kHeadSegments; ++k) {
            s.push_back(static_cast<uint16_t>(r * (kHeadSegments + 1) + k));
            s.push_back(static_cast<uint16_t>((r + 1) * (kHeadSegments + 1) + k));
        }
    }
    Head head;
    const char* const names[2] = {"Face", "Hair"};
    PolySkel* mesh = NewMesh(names, 2);
    mesh->bonePacket[0].count = 2;
    mesh->bonePacket[0].clusters = static_cast<BonePacketCluster**>(bMalloc(2 * sizeof(BonePacketCluster*), 0));
    for (int m = 0; m < 2; ++m) {
        auto* cluster = new HeadPacketCluster(static_cast<unsigned>(strips[m].size()), m);
        cluster->ConvertCluster(strips[m].data(), v.data(), 2);
        mesh->bonePacket[0].clusters[m] = cluster;
        AppendStream(head.shape, strips[m], v, false);
        AppendStream(head.expression, strips[m], v, true);
    }
    mesh->converted = 1;
    head.mesh = mesh;
    return head;
}

// ---- The scene both draw in ---------------------------------------------------

// 0xRRGGBB as a texel: the GS keeps red in the low byte; alpha 128 opaque.
inline uint32_t Texel(uint32_t rgb) { return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16 | 0x80000000u; }

// A square texture resident in video memory; `texels` keeps its pixels.
inline DadiTexture* ResidentTexture(tTextureManager* manager, std::vector<std::vector<uint32_t>>& texels,
                                    std::vector<uint32_t> pixels, int16_t size, int16_t log2)
{
    DadiTextureData header{-1, 1, PSMCT32, size, size, log2, log2, 0};
    texels.push_back(std::move(pixels));
    DadiTexture* t = new DadiTexture(&header, texels.back().data(), false);
    DadiTexture probe(&header, nullptr, false);
    t->data.sizeOver64 = static_cast<int16_t>(tTextureManager::CalcVramBlocksRequired(&probe));
    manager->CopyToVram(t, false);
    return t;
}

// A 32 x 32 texture of two colours in squares `stripe` texels wide.
inline DadiTexture* CheckedTexture(tTextureManager* manager, std::vector<std::vector<uint32_t>>& texels, uint32_t a,
                                   uint32_t b, int stripe)
{
    std::vector<uint32_t> full(32 * 32);
    for (int i = 0; i < 32 * 32; ++i)
        full[static_cast<size_t>(i)] = Texel(((i % 32) / stripe + (i / 32) / stripe) % 2 ? a : b);
    return ResidentTexture(manager, texels, std::move(full), 32, 5);
}

// The device drawing display lists, a new camera looking from `eye` at
// `target` (z up) and the people's lights as the lighting code leaves them:
// directions towards the light, colours in channel units, the ambient
// biased by 2^23.
inline Dadi2PointCamera* StartPeopleScene(bVector3 eye, bVector3 target)
{
    gsReset();
    // Every frame starts from a cleared screen: nothing left of the last
    // picture or of the start-up's splash.
    SetRefreshScreen(true);
    StartBuildingDisplayLists();
    // Made after the device so that its projection has the device's aspect.
    Dadi2PointCamera* camera = new Dadi2PointCamera;
    camera->SetPosition(&eye);
    camera->SetTarget(&target);
    camera->UpdateMatrix();
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera->W2C);
    bMatrix4x4 world = Identity();
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, world);
    DadiMatrixSystem::RebuildCTM(0);
    const float lights[3][4] = {{-0.5f, -0.7f, 0.5f, 1}, {0.8f, 0.2f, 0.3f, 1}, {0, 0, 0, 0}};
    const float colours[4][4] = {{110, 105, 95, 0}, {40, 45, 70, 0}, {0, 0, 0, 0},
                                 {8388608.0f + 60, 8388608.0f + 60, 8388608.0f + 66, 8388608.0f + 128}};
    std::memcpy(&normal_light, lights, 48);
    std::memcpy(&light_color, colours, 64);
    return camera;
}

// The people's part of a frame: program 3 and the double buffer at 114 / 455
// before, the rigid models' 0 / 512 after.
inline void BeginPeople()
{
    CURdbP = LinkVU1Program(VU1_PLAYER, CURdbP);
    CURdbP = SetDBinplace(CURdbP, 114, 455);
}

inline void EndPeople() { CURdbP = SetDBinplace(CURdbP, 0, 512); }

// Undoes what the scene changed of the device's settings.
inline void EndPeopleScene()
{
    ParallelRenderOff();
    SetRefreshScreen(false);
}

// Ends the scene and gives back what it made: the material table left bare,
// the textures out of video memory, the camera, view and texture manager.
inline void TearDownPeopleScene(tTextureManager*& manager, std::vector<DadiTexture*>& textures,
                                Dadi2PointCamera*& camera, DadiView*& view)
{
    EndPeopleScene();
    for (int m = 0; m < materialCount; ++m)
        humanMaterials[m].m_uFlags = 0, humanMaterials[m].m_pTexture = nullptr;
    for (DadiTexture* t : textures) {
        manager->FreeSpace(t);
        delete t;
    }
    textures.clear();
    delete camera;
    delete view;
    delete manager;
    camera = nullptr;
    view = nullptr;
    manager = nullptr;
    pTextureManager = nullptr;
}

} // namespace peoplefigure
