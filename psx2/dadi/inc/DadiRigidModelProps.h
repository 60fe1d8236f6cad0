// The small rigid objects of a match: the puck (or the street arena's ball),
// the two trophies shown in presentations, the water bottle on the goal and
// the hockey school's pointer arrow. Each is drawn with its reflection in the
// ice where the game shows one.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiRigidModel.h"

// Null while not loaded.
extern geomSOLID* puck_SOLID;
extern geomSOLID* dunmar_SOLID;    // the maker-named cup
extern geomSOLID* velmont_SOLID;   // the league's championship trophy
extern geomSOLID* bottle_SOLID;
extern geomSOLID* arrow_SOLID;
// The puck's last drawn position; (0, 0, 900) until it is first drawn.
extern bVector3 moonPuck;

// The arena whose puck is a ball.
constexpr int PUCK_BALL_ARENA = 83;
// PuckDraw's flags: the league trophy, the maker-named cup.
constexpr int PUCK_DRAW_LEAGUE_TROPHY = 0x20;
constexpr int PUCK_DRAW_MAKER_CUP = 0x40;

// Loads the trophy the coming match can show and the puck of the arena.
void PuckInit(int arena);
void PuckDestroy();
// Draws with the current world transform (arL2W): a trophy by the flags, or
// with a null `at` the puck and its reflection; a non-null `at` (the effects
// pass) draws nothing.
void PuckDraw(bVector4* at, int, int flags);

void BottleInit();
void BottleDestroy();
void LoadArrowGeometry();
// The water bottle at `world` (the prop's world matrix), with its additive
// environment pass in full geometry, then its reflection.
void DrawWaterBottle(bMatrix4x4& world);
void DrawArrow(bMatrix4x4& m);

// ---- Goal nets ----------------------------------------------------------------

// One vertex of a net strip as the strip senders read it.
struct tNetStripVertex {
    float s, t, q, pad;
    float r, g, b;
    uint32_t a;          // the float 8388736.0: alpha 128 in the low bits
    float x, y, z, w;
};
static_assert(sizeof(tNetStripVertex) == 48, "a strip vertex is three quadwords");

// The top netting: 49 vertices in rows of 7, 9, 11, 11 and 11, drawn as
// four strips; the back-and-sides netting: 6 rows of 17, five strips.
constexpr int NET_TOP_VERTS = 49;
constexpr int NET_SIDE_ROWS = 6;
constexpr int NET_SIDE_COLUMNS = 17;
constexpr int NET_TOP_STRIPS = 4;
constexpr int NET_SIDE_STRIPS = 5;
constexpr int NET_SIDE_STRIP_VERTS = 2 * NET_SIDE_COLUMNS;
extern const int NetTopStripLength[NET_TOP_STRIPS];
extern const int NetTopStripIndex[NET_TOP_STRIPS][22];

// Sends one prepared strip in the current display list; `first` 1 starts a
// batch. The arena renderer provides them: the full form with full geometry
// and the fast form otherwise. Null: the strips are prepared but not sent.
using NetStripSender = void (*)(void* strip, int count, int first, int);
extern NetStripSender renderNetStripFull;
extern NetStripSender renderNetStripFast;

// Draws one netting panel from its cloth mesh's vertices, then its
// reflection in the ice. The third argument is not used.
void DrawNetMesh(bVector3* verts, bool isTop, bool);
void OldDrawNetMesh(bVector3* verts, bool isTop, bool);
// The strip buffers of a goal end (0: y <= 0, 1: y > 0), for tests and tools.
const tNetStripVertex* GetNetStrips(int end, bool isTop, bool reflected);
