/*
 * Keeps the models for the puck, two trophies, the bottle and the arrow, and turns goal net meshes
 * into triangle strips. The init functions fill the global model pointers, the draw functions read
 * them, and the destroy functions free and null them. Puck and bottle take their placement from
 * the matrix system's arL2W and are drawn a second time with z negated for the reflection in the
 * ice. The nets use buffers that survive between frames: texture coordinates and colours are
 * written once, positions on every draw.
 */
#include "psx2/dadi/inc/DadiRigidModelProps.h"

#include <cstring>

#include "bWare/inc/bMemory.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/RenderGame.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/src/texture/tTextureManager.h"
#include "host/gs/libgraph.h"

geomSOLID* puck_SOLID = nullptr;
geomSOLID* dunmar_SOLID = nullptr;
geomSOLID* velmont_SOLID = nullptr;
geomSOLID* bottle_SOLID = nullptr;
geomSOLID* arrow_SOLID = nullptr;
bVector3 moonPuck(0.0f, 0.0f, 900.0f);

namespace {

constexpr const char* kInventory = "textures";
constexpr uint64_t kAlphaNormal = 0x44;
constexpr uint64_t kAlphaAdditive = 0x8000000029ull;
constexpr int kEnvAlpha = 20;
// Teams numbered from here on are not of the league.
constexpr uint32_t kFirstNonLeagueTeam = 30;

geomSOLID* LoadProp(const char* file, bool wholeChain)
{
    geomSOLID* model = loadSOLID(file, 0, LM_DIRECTIONAL);
    setSOLIDinvNameall(model, kInventory);
    if (wholeChain)
        LoadSOLIDTexturesall(model, 0);
    else
        LoadSOLIDTextures(model, 0);
    return model;
}

// Takes the pointer by reference so that the global itself becomes null, which PuckDraw relies on
// when it chooses between the trophies.
void Free(geomSOLID*& model)
{
    removeSOLID(model);
    model = nullptr;
}

// Both team numbers must be below 30: teams 5 and 31 give false. With no game in place the answer
// is true.
bool LeagueTeamsOnly()
{
    const cDBGame* game = cDBGame::mDBGameInstance;
    if (!game)
        return true;
    return game->mGameTeams[0] < kFirstNonLeagueTeam && game->mGameTeams[1] < kFirstNonLeagueTeam;
}

// Without a front end manager the area counts as eFE_NO_AREA and takes the default branch, so the
// league trophy is wanted.
bool WantsLeagueTrophy()
{
    switch (pFEManager ? pFEManager->mFEArea : eFE_NO_AREA) {
    case eFE_SEASON:
    case eFE_PLAYOFF:
        return LeagueTeamsOnly();
    case eFE_FRANCHISE:
    case eFE_TOURNEY:
        return false;
    default:
        return true;
    }
}

void SetAlpha(uint64_t value)
{
    if (pTextureManager)
        pTextureManager->SendGSad(GS_ALPHA_1, value, true);
}

// Views the matrix as four rows of four floats without copying, so a write through the result
// changes m itself.
float (*Rows(bMatrix4x4& m))[4] { return reinterpret_cast<float (*)[4]>(&m); }

// The same placement seen in the ice: z mirrored.
bMatrix4x4 Reflected(const bMatrix4x4& m)
{
    bMatrix4x4 r = m;
    float(*rows)[4] = Rows(r);
    // Negating the third column mirrors the axes and the translation alike about z = 0: a model
    // placed at (3, 4, 5) lands at (3, 4, -5).
    for (int i = 0; i < 4; ++i)
        rows[i][2] = -rows[i][2];
    return r;
}

void DrawTrophy(geomSOLID* model, bMatrix4x4& m)
{
    RenderSOLIDinplace(model, Rows(m), nullptr, LM_DIRECTIONAL, 0);
    RenderSOLIDenvinplace(model, Rows(m), kEnvAlpha);
}

} // namespace

// Loads just one of the two trophies, so the other pointer stays null. Pair each call with
// PuckDestroy, because the pointers are overwritten here.
void PuckInit(int arena)
{
    moonPuck = bVector3(0.0f, 0.0f, 900.0f);
    if (WantsLeagueTrophy())
        velmont_SOLID = LoadProp("models\\vcup.SLD", false);
    else
        dunmar_SOLID = LoadProp("models\\dcup.SLD", false);
    puck_SOLID = LoadProp(arena == PUCK_BALL_ARENA ? "models\\hball.SLD" : "models\\puck2.SLD", false);
}

void PuckDestroy()
{
    Free(puck_SOLID);
    Free(dunmar_SOLID);
    Free(velmont_SOLID);
}

void PuckDraw(bVector4* at, int, int flags)
{
    // The draw calls reset the world transform: work on a copy.
    bMatrix4x4 m = DadiMatrixSystem::arL2W;
    if (flags & PUCK_DRAW_LEAGUE_TROPHY) {
        // Only one trophy was loaded, so each branch falls back to the other model. If both flags
        // are set, this one wins.
        DrawTrophy(velmont_SOLID ? velmont_SOLID : dunmar_SOLID, m);
        return;
    }
    if (flags & PUCK_DRAW_MAKER_CUP) {
        DrawTrophy(dunmar_SOLID ? dunmar_SOLID : velmont_SOLID, m);
        return;
    }
    // Only the presence of a position matters: the puck is then not drawn and moonPuck keeps its
    // last value. The trophy branches above ignore it.
    if (at)
        return;
    const float(*rows)[4] = Rows(m);
    // Row 3 of the matrix is the translation, so this records where the puck was last drawn.
    moonPuck = bVector3(rows[3][0], rows[3][1], rows[3][2]);
    RenderSOLIDinplace(puck_SOLID, Rows(m), nullptr, LM_DIRECTIONAL, 0);
    bMatrix4x4 mirrored = Reflected(m);
    RenderSOLIDinplace(puck_SOLID, Rows(mirrored), nullptr, LM_DIRECTIONAL, 0);
}

void BottleInit()
{
    bottle_SOLID = LoadProp("models\\wbottle.SLD", true);
    arrow_SOLID = LoadProp("models\\arrow.SLD", true);
}

void BottleDestroy()
{
    Free(bottle_SOLID);
    Free(arrow_SOLID);
}

// Nothing is left to do here, since BottleInit loads the arrow together with the bottle.
void LoadArrowGeometry() {}

void DrawWaterBottle(bMatrix4x4& world)
{
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, world);
    bMatrix4x4 m = DadiMatrixSystem::arL2W;
    RenderSOLIDinplace(bottle_SOLID, Rows(m), nullptr, LM_DIRECTIONAL, 0);
    // The environment pass needs additive blending. Normal blending is put back at once, or the
    // mirrored bottle below would be blended additively too.
    if (fullgeom) {
        SetAlpha(kAlphaAdditive);
        RenderSOLIDenvinplace(bottle_SOLID, Rows(m), kEnvAlpha);
        SetAlpha(kAlphaNormal);
    }
    bMatrix4x4 mirrored = Reflected(m);
    RenderSOLIDinplace(bottle_SOLID, Rows(mirrored), nullptr, LM_DIRECTIONAL, 0);
}

// Uses the caller's matrix as it is, not arL2W, and sets its own blend mode instead of relying on
// what was drawn before.
void DrawArrow(bMatrix4x4& m)
{
    SetAlpha(kAlphaNormal);
    RenderSOLIDinplace(arrow_SOLID, Rows(m), nullptr, LM_DIRECTIONAL, 0);
}

// ---- Goal nets ----------------------------------------------------------------

const int NetTopStripLength[NET_TOP_STRIPS] = {19, 21, 22, 22};
// Each row zigzags between two rows of the mesh. Repeated indices, such as the leading 7s, make
// triangles without area. The first two rows are shorter than 22; NetTopStripLength keeps their
// zero padding from being read. The highest index is 48, so a top mesh needs at least 49 vertices.
const int NetTopStripIndex[NET_TOP_STRIPS][22] = {
    {7, 7, 7, 7, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 15},
    {16, 16, 7, 17, 8, 18, 9, 19, 10, 20, 11, 21, 12, 22, 13, 23, 14, 24, 15, 25, 26},
    {27, 16, 28, 17, 29, 18, 30, 19, 31, 20, 32, 21, 33, 22, 34, 23, 35, 24, 36, 25, 37, 26},
    {38, 27, 39, 28, 40, 29, 41, 30, 42, 31, 43, 32, 44, 33, 45, 34, 46, 35, 47, 36, 48, 37},
};

NetStripSender renderNetStripFull = nullptr;
NetStripSender renderNetStripFast = nullptr;

namespace {

constexpr int kTopVerts = 19 + 21 + 22 + 22;
constexpr int kSideVerts = NET_SIDE_STRIPS * NET_SIDE_STRIP_VERTS;
constexpr uint32_t kStripAlpha = 0x4B000080u;   // 8388736.0: alpha 128 in the low bits

// One goal end's strips. The top and side panels keep their own buffers:
// their texture coordinates differ and are written once.
struct NetBuffers {
    alignas(16) tNetStripVertex top[kTopVerts];
    alignas(16) tNetStripVertex topReflected[kTopVerts];
    alignas(16) tNetStripVertex side[kSideVerts];
    alignas(16) tNetStripVertex sideReflected[kSideVerts];
};
// In main memory, where DMA can read them; kept for the whole run.
NetBuffers* gNets = nullptr;

// The first call allocates both ends in one block. The zero fill matters: OldDrawNetMesh takes a
// zero colour to mean that a panel's look is still to be written.
NetBuffers& Buffers(int end)
{
    if (!gNets) {
        gNets = static_cast<NetBuffers*>(bMalloc(2 * static_cast<int>(sizeof(NetBuffers)), 0));
        std::memset(static_cast<void*>(gNets), 0, 2 * sizeof(NetBuffers));
    }
    return gNets[end ? 1 : 0];
}

// The texture steps of a panel: ds is added after every second vertex, dtWithin separates the two
// edges of a strip, and dtBetween moves on to the next strip.
struct PanelShape {
    int strips;
    float ds, dtWithin, dtBetween;
    int Length(bool isTop, int strip) const { return isTop ? NetTopStripLength[strip] : NET_SIDE_STRIP_VERTS; }
};

// Maps a position in a strip to a mesh vertex. On a side panel, strip 2 and i = 5 give row 3,
// column 2.
int MeshIndex(bool isTop, int strip, int i)
{
    if (isTop)
        return NetTopStripIndex[strip][i];
    // Row strip and row strip + 1, column by column.
    return (strip + (i & 1)) * NET_SIDE_COLUMNS + i / 2;
}

void WriteLook(tNetStripVertex* strips, bool isTop, const PanelShape& shape)
{
    tNetStripVertex* v = strips;
    float t = 1.0f;
    for (int strip = 0; strip < shape.strips; ++strip) {
        float s = 0.0f;
        const int n = shape.Length(isTop, strip);
        for (int i = 0; i < n; ++i, ++v) {
            v->s = s;
            // Even vertices lie on one edge and odd ones on the other. For the top, strip 0 runs
            // from t = 1 to 1 + 1/6, where strip 1 begins, so the pattern continues across the
            // seam.
            v->t = (i & 1) ? t + shape.dtWithin : t;
            v->q = 1.0f;
            v->pad = 0.0f;
            v->r = v->g = v->b = 128.0f;
            v->a = kStripAlpha;
            if (i & 1)
                s += shape.ds;
        }
        t += shape.dtBetween;
    }
}

} // namespace

// The pointer leads into the lasting buffers, whose contents stay zero until OldDrawNetMesh has
// handled that end and panel.
const tNetStripVertex* GetNetStrips(int end, bool isTop, bool reflected)
{
    NetBuffers& b = Buffers(end);
    if (isTop)
        return reflected ? b.topReflected : b.top;
    return reflected ? b.sideReflected : b.side;
}

void OldDrawNetMesh(bVector3* verts, bool isTop, bool)
{
    if (!verts)
        return;
    // The first vertex decides the end for the whole mesh: y above zero selects set 1, and zero or
    // below selects set 0.
    NetBuffers& set = Buffers(verts[0].y > 0.0f ? 1 : 0);
    tNetStripVertex* strips = isTop ? set.top : set.side;
    tNetStripVertex* mirror = isTop ? set.topReflected : set.sideReflected;
    const int total = isTop ? kTopVerts : kSideVerts;
    const PanelShape shape = isTop ? PanelShape{NET_TOP_STRIPS, 1.0f / 15.0f, 1.0f / 6.0f, 1.0f / 6.0f}
                                   : PanelShape{NET_SIDE_STRIPS, 0.117646f, 0.1666f, 0.166666f};
    if (pTextureManager)
        pTextureManager->SendGSad(GS_CLAMP_1, 0, true);
    NetStripSender send = fullgeom ? renderNetStripFull : renderNetStripFast;

    // A buffer whose last vertex has no colour has never been used.
    if (strips[total - 1].r == 0.0f) {
        WriteLook(strips, isTop, shape);
        WriteLook(mirror, isTop, shape);
    }
    tNetStripVertex* v = strips;
    for (int strip = 0; strip < shape.strips; ++strip) {
        const int n = shape.Length(isTop, strip);
        for (int i = 0; i < n; ++i) {
            const bVector3& p = verts[MeshIndex(isTop, strip, i)];
            v[i].x = p.x;
            v[i].y = p.y;
            v[i].z = p.z;
            v[i].w = 0.0f;
        }
        // The third argument is 1 only for the first strip of the upright panel; the mirrored
        // strips below all pass 0. Without a sender the buffers are still filled.
        if (send)
            send(v, n, strip == 0 ? 1 : 0, 0);
        v += n;
    }
    // Copies the positions just written, so it must follow the loop above. Only z changes sign.
    for (int i = 0; i < total; ++i) {
        mirror[i].x = strips[i].x;
        mirror[i].y = strips[i].y;
        mirror[i].z = -strips[i].z;
        mirror[i].w = 0.0f;
    }
    v = mirror;
    for (int strip = 0; strip < shape.strips; ++strip) {
        const int n = shape.Length(isTop, strip);
        if (send)
            send(v, n, 0, 0);
        v += n;
    }
}

void DrawNetMesh(bVector3* verts, bool isTop, bool rippling) { OldDrawNetMesh(verts, isTop, rippling); }
