/*
 * Places and draws the players and coaches on the two benches. Initialize loads a few shared
 * figures, gives each seat a matrix and a figure through RebuildBenchPositions, and sets the flag
 * that lets RenderBenches draw. Because many seats share one figure, RenderBenches puts the side's
 * textures on it just before drawing. Destroy releases the figures and clears the flag, so nothing
 * is drawn until Initialize runs again.
 */
#include "Global/src/gRender/BenchSystem.h"

#include "Global/src/ai/Game.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/src/humanPSX/FantasyHandler.h"
#include "psx2/src/humanPSX/HumanAssets.h"
#include "psx2/src/humanPSX/HumanHelper.h"
#include "psx2/src/humanPSX/HumanPSX.h"

#include <cstdio>

benchGeo benchGeometry[4];
benchGeo coachGeometry;
benchGeo lowBenchGeometry;
tBenchObject benchSet[2][BENCH_SEATS];
tBenchObject coachSet[2];
unsigned char bBenchVisible[2] = {0, 0};
unsigned char bBenchInitialized = 0;
int nBenchCount = BENCH_SEATS;
float benchPlayerRadius = 0.5f;
float ambMulOverride[3] = {-10.0f, -10.0f, -10.0f};

namespace {

// Three quarters of a turn: the figures face the ice from the bench side.
constexpr unsigned short kBenchAngle = 0xC000;
// Both sides use the same x values and differ only in the sign of y, so the benches lie in one
// line, mirrored about y = 0. The coach stands 1.0 further out than the seats.
constexpr float kSeatX = 12.65f;
constexpr float kCoachX = 13.65f;
constexpr float kFirstSeatY = 0.75f;
constexpr float kSeatSpacing = 0.9f;
constexpr float kBenchZ = 0.3f;

void Place(tBenchObject& object, benchGeo* geo, float x, float y, float z)
{
    bMatrix4x4& m = object.WorldMatrix;
    // Starts as the identity, then the upper left is turned about z and the fourth row takes the
    // position. At three quarters of a turn the cosine is about 0 and the sine about -1, so m12 is
    // about -1 and m21 about 1.
    m = bMatrix4x4{};
    m.m11 = m.m22 = m.m33 = m.m44 = 1.0f;
    const float c = bCos(kBenchAngle), s = bSin(kBenchAngle);
    m.m11 = c;
    m.m12 = s;
    m.m21 = -s;
    m.m22 = c;
    m.m41 = x;
    m.m42 = y;
    m.m43 = z;
    object.pBenchGeo = geo;
}

void LoadFigure(const char* file, benchGeo* geo)
{
    // A figure that fails to load is reported and the others still load.
    if (!PlatLoadBenchPlayer(file, geo))
        bPrintf("Benches: %s could not be loaded; its figures are not drawn\n", file);
}

bool InReplay(int state)
{
    return state == nTS_USERREPLAY || state == nTS_AUTOREPLAY;
}

} // namespace

void RebuildBenchPositions()
{
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? -1.0f : 1.0f;
        for (int seat = 0; seat < BENCH_SEATS; ++seat) {
            // The four figures take turns along both benches, side 1
            // carrying on the cycle where side 0 left it.
            benchGeo* geo = &benchGeometry[(side * BENCH_SEATS + seat) % 4];
            // Seat 0 is at y = 0.75 and seat 1 at 0.75 + 0.9 = 1.65, negated for side 0. The coach
            // shares seat 0's y.
            Place(benchSet[side][seat], geo, kSeatX, sign * (kFirstSeatY + kSeatSpacing * static_cast<float>(seat)),
                  kBenchZ);
        }
        Place(coachSet[side], &coachGeometry, kCoachX, sign * kFirstSeatY, kBenchZ);
    }
}

void BenchSystem::Initialize()
{
    for (int i = 0; i < 4; ++i) {
        std::snprintf(benchGeometry[i].invName, sizeof benchGeometry[i].invName, "invBench%02d", i + 1);
        benchGeo& g = benchGeometry[i];
        // No texture slot is known and no geometry is held until the load below.
        g.nFace = g.nGloves = g.nStick = g.nJersey = g.nSkates = g.nHelmet = -1;
        g.pGeometry = nullptr;
    }
    std::snprintf(coachGeometry.invName, sizeof coachGeometry.invName, "invCoach01");
    std::snprintf(lowBenchGeometry.invName, sizeof lowBenchGeometry.invName, "invLowBench01");

    for (int side = 0; side < 2; ++side) {
        for (tBenchObject& seat : benchSet[side]) {
            seat.nRosterID = 1;
            seat.nTeam = side;
        }
        bBenchVisible[side] = 1;
    }

    LoadFigure("player/bench/bench01.BIN", &benchGeometry[0]);
    LoadFigure("player/bench/bench02.BIN", &benchGeometry[1]);
    LoadFigure("player/bench/bench03.BIN", &benchGeometry[2]);
    LoadFigure("player/bench/bench04.BIN", &benchGeometry[3]);
    LoadFigure("player/bench/coach.BIN", &coachGeometry);
    LoadFigure("player/bench/bench_gp.BIN", &lowBenchGeometry);

    RebuildBenchPositions();
    // Set last, once figures and matrices are in place, because RenderBenches draws nothing while
    // it is 0.
    bBenchInitialized = 1;
}

void BenchSystem::Destroy()
{
    for (benchGeo& g : benchGeometry)
        PlatReleaseBenchPlayer(&g);
    PlatReleaseBenchPlayer(&coachGeometry);
    PlatReleaseBenchPlayer(&lowBenchGeometry);
    bBenchInitialized = 0;
}

void BenchSystem::HideBenchPlayers(int side)
{
    if (side == 0 || side == 1)
        bBenchVisible[side] = 0;
}

void BenchSystem::ShowBenchPlayers(int side)
{
    if (side == 0 || side == 1)
        bBenchVisible[side] = 1;
}

void BenchSystem::RenderBenches()
{
    const int state = pTaskManager != nullptr ? pTaskManager->nPendingState : 0;
    // Leaves before PlatRenderBenchBegin, so that each begin is matched by the end at the bottom.
    if (state == nTS_USERPAUSE || g_FantasyHandler.m_bFantasyDescValid || !bBenchInitialized)
        return;
    PlatRenderBenchBegin();

    // During play the benches are far from the camera: one light figure
    // does for every seat.
    const bool lowDetail = state == nTS_INGAME && tGame::ePlaySubState != PSS_NIS;
    DadiTexture* face = RenderTweak::UseLowResFace() ? pTexLowResFace : pDefaultFaceTexture;

    // The seated figures are shared by both sides, so each is dressed just
    // before it is drawn.
    for (int side = 0; side < 2; ++side) {
        // A replay shows both benches even when one has been hidden.
        if (!InReplay(state) && !bBenchVisible[side])
            continue;
        DadiTexture* jersey = jerseyLoader.GetTexture(side, bt_PlayerJersey);
        DadiTexture* helmet = jerseyLoader.GetTexture(side, bt_Helmet);
        // Without the side's jersey or helmet its whole bench is skipped, coach included, and the
        // other side is still tried.
        if (jersey == nullptr || helmet == nullptr)
            continue;

        DadiTexture* coach = HumanHelper::GetCoachTexture(side);
        PlatSetAllTexturesOnGeo(&coachGeometry, face, face, nullptr, coach, coach, nullptr);
        PlatRenderBenchPlayer(coachSet[side].pBenchGeo, coachSet[side].WorldMatrix);

        // nBenchCount is a global that can be changed, so BENCH_SEATS also bounds the loop and
        // keeps it inside benchSet.
        for (int seat = 0; seat < nBenchCount && seat < BENCH_SEATS; ++seat) {
            tBenchObject& object = benchSet[side][seat];
            // Only the figure is swapped in low detail; the seat keeps its own matrix, so
            // positions do not change.
            benchGeo* geo = lowDetail ? &lowBenchGeometry : object.pBenchGeo;
            PlatSetAllTexturesOnGeo(geo, face, HumanPLAYER.pGLOVE_TEX_P, HumanPLAYER.pSTICK_TEX_P, jersey,
                                    HumanPLAYER.pSKATE_TEX_P, helmet);
            PlatRenderBenchPlayer(geo, object.WorldMatrix);
        }
    }
    PlatRenderBenchEnd();
}
