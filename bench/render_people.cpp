// Frame time of skinned people through the whole drawing path at 512 x 448:
// 15 posed bipeds with heads (a face shape and an expression on every head)
// and 10 ice reflections, their pose and cluster packets in the display
// list, DMA and VIF1, the player program on VU1 and the GS rasteriser.
// The second run sends the GS nothing, to show what the rasteriser costs.
// The third is a match's worth of people dressed by the people renderer
// itself: ten skaters and two goalies of two sides and the referee queued
// and drawn through Human.Draw, with their heads, reflections, sticks,
// helmets, visors, masks and the shine pass.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "host/dma/GifPath.h"
#include "host/gs/GsSynthesizer.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/human/ReferenceHead.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/src/humanPSX/HumanAssets.h"
#include "psx2/src/humanPSX/HumanPSX.h"
#include "psx2/src/humanPSX/HumanProps.h"
#include "tests/psx2/humanPSX/vu1_figure.h"
#include "tools/mkdisc/ModelFiles.h"

using namespace peoplefigure;

namespace {

// Draws crowds of people in two ways. RenderPeople poses and renders one shared body mesh and one
// head mesh directly, moving them from place to place by swapping their matrix pointers.
// BM_RenderPeopleDressed instead fills the people renderer's global tables with generated meshes,
// textures and rigid pieces, builds thirteen bipeds and lets the renderer choose what to draw,
// while two observers count what it sends. Both send the display list and wait for the transfer
// within each timed frame. The dressed run lends local objects to globals, so its teardown has to
// unhook them before they are destroyed.
constexpr int kBipeds = 15;
constexpr int kReflections = 10;

// Takes the GIF data and drops it, so the work before the GS is still done and timed.
void DiscardGif(const void*, int, int) {}

void RenderPeople(benchmark::State& state, bool raster)
{
    tTextureManager* manager = new tTextureManager;
    DadiView* view = new DadiView;
    Dadi2PointCamera* camera = StartPeopleScene(bVector3(0.0f, -11.0f, 4.5f), bVector3(0.0f, 0.0f, 0.6f));
    HumanMaterials::Initialize();

    std::vector<std::vector<uint32_t>> texels;
    std::vector<DadiTexture*> textures;
    const char* dressed[] = {"Jersey", "Pants", "Socks", "Skates", "Sleeves", "RightHand", "LeftHand", "Face", "Hair"};
    // Each material gets its own texture with a different first colour: 0xC02020 for the jersey,
    // 0xD03030 for the pants.
    for (size_t m = 0; m < sizeof dressed / sizeof dressed[0]; ++m) {
        textures.push_back(CheckedTexture(manager, texels, 0xC02020u + static_cast<uint32_t>(m) * 0x101010u, 0xF0F0F0u, 4));
        HumanMaterials::SetMaterialTexture(static_cast<signed char>(HumanMaterials::GetMaterialIndex(dressed[m])),
                                           textures.back());
    }
    PolySkel* body = MakeFigure(kSkaterMaterials, 0.07f);
    // Built once before the timing; the mirrored draws in the loop, which pass true as the last
    // argument, come after it.
    body->BuildReflection(0);
    Head head = MakeHead();

    // Five across, three deep, every other one striding.
    std::vector<std::vector<bMatrix4x4>> poses = {PoseOf(Standing()), PoseOf(Striding())};
    std::vector<bMatrix4x4> worlds, mirrors;
    for (int i = 0; i < kBipeds; ++i) {
        // Columns are 1.6 apart and rows 2.0 apart: biped 7 is in column 2 of row 1, at x = 0, y =
        // 0.5.
        bMatrix4x4 w = Translate(-3.2f + 1.6f * static_cast<float>(i % 5), -1.5f + 2.0f * static_cast<float>(i / 5), 0);
        worlds.push_back(w);
        // The upright matrix is already stored in worlds, so changing this copy affects only the
        // reflection.
        w.m33 = -1.0f;
        mirrors.push_back(w);
    }

    // The old sink is kept only when it was replaced; with raster on, the sink is never touched,
    // and nothing is put back after the loop.
    const GifSink previous = raster ? nullptr : gifPathSetSink(DiscardGif);
    for (auto _ : state) {
        DadiDevice::BeginFrame(0);
        BeginPeople();
        for (int i = 0; i < kBipeds; ++i) {
            std::vector<bMatrix4x4>& pose = poses[static_cast<size_t>(i % 2)];
            // The mesh only borrows the pose and world matrices. One body serves all fifteen
            // bipeds, so both pointers must be set before each SetPose and Render.
            body->pJM = pose.data();
            body->pWM = &worlds[static_cast<size_t>(i)];
            body->SetPose(0.0f);
            body->Render(nullptr, 3, false);
            if (i < kReflections) {
                body->pWM = &mirrors[static_cast<size_t>(i)];
                // The pose is set again because the world matrix has changed; otherwise the
                // reflection would go out with the upright body's pose.
                body->SetPose(0.0f);
                body->Render(nullptr, 1, true);
            }
            // The head takes the same joints and world matrix as the body just drawn, which keeps
            // it on the neck.
            head.mesh->pJM = pose.data();
            head.mesh->pWM = &worlds[static_cast<size_t>(i)];
            // Points into the head's own shape and expression arrays, which outlive the loop.
            PolySkelMorph morph{{reinterpret_cast<const uint8_t*>(head.shape.data()),
                                 reinterpret_cast<const uint8_t*>(head.expression.data())}};
            head.mesh->SetPose(0.5f);
            head.mesh->Render(&morph, 3, false);
        }
        EndPeople();
        RenderVUdb();
        WaitForDataTransfer();
        DadiDevice::argxEndFrame(0);
    }
    if (!raster)
        gifPathSetSink(previous);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

    delete body;
    delete head.mesh;
    TearDownPeopleScene(manager, textures, camera, view);
}

// What the people renderer sent in the dressed frames.
long gBodiesSent = 0;
// The observers are handed only the draw itself, so the totals are kept at file scope.
long gPiecesSent = 0;
void CountBody(const tBodyDraw&) { ++gBodiesSent; }
void CountPiece(const tEquipmentDraw&) { ++gPiecesSent; }

// A rigid piece from clusters, each its own texture slot.
geomSOLID* Piece(const char* name, std::vector<SLDClusterDesc> clusters)
{
    SLDBlockDesc block;
    SLDObjectDesc object{name, {}};
    for (size_t c = 0; c < clusters.size(); ++c) {
        // Cluster c always uses texture slot c, whatever material its descriptor came with. The
        // clusters are taken by value, so the caller's are not changed.
        clusters[c].material = static_cast<int>(c);
        object.clusters.push_back(clusters[c]);
        // Slots are named a, b, c in order; the helmet, with three clusters, uses all of them.
        block.textures.push_back(c == 0 ? "a" : c == 1 ? "b" : "c");
    }
    block.objects.push_back(object);
    Bytes file = WriteSLDBlock(block);
    return loadSOLIDSFromBuffer(file.data(), static_cast<int>(file.size()), LM_DIRECTIONAL, name);
}

void BM_RenderPeopleDressed(benchmark::State& state)
{
    tTextureManager* manager = new tTextureManager;
    DadiView* view = new DadiView;
    Dadi2PointCamera* camera = StartPeopleScene(bVector3(0.0f, -12.0f, 5.0f), bVector3(0.0f, 0.0f, 0.6f));
    view->SetCamera(camera);
    // Kept to be put back at the end, since the view installed here is destroyed with the scene.
    DadiView* const previousView = DadiDevice::pView;
    DadiDevice::pView = view;
    // Lives on the stack, so pFEManager must stop pointing at it before the function returns.
    cFEManager frontEnd;
    cFEManager* const previousFrontEnd = pFEManager;
    pFEManager = &frontEnd;
    HumanMaterials::Initialize();

    std::vector<std::vector<uint32_t>> texels;
    std::vector<DadiTexture*> textures;
    // The vector holds pointers, so those returned stay good as it grows. It also lists each
    // texture once for the teardown, however many table entries share it.
    auto checked = [&](uint32_t a, uint32_t b) {
        textures.push_back(CheckedTexture(manager, texels, a, b, 4));
        return textures.back();
    };
    DadiTexture* const home = checked(0xC02020u, 0xF0F0F0u);
    DadiTexture* const away = checked(0x2030C0u, 0xF0F0F0u);
    DadiTexture* const face = checked(0xD8A880u, 0xC89870u);
    pDefaultFaceTexture = face;
    HumanPLAYER.pSKATE_TEXTURES_P[0] = checked(0x101010u, 0x404040u);
    HumanPLAYER.pGLOVE_TEX_PH = home;
    HumanPLAYER.pGLOVE_TEX_PA = away;
    HumanPLAYER.pHELMET_TEX_PH = checked(0xA01010u, 0x200000u);
    HumanPLAYER.pHELMET_TEX_PA = checked(0x1010A0u, 0x000020u);
    HumanPLAYER.pVISOR_TEXTURES_P[0] = checked(0x909090u, 0x606060u);
    HumanPLAYER.pSTICK_TEXTURES_P[0] = checked(0x806040u, 0x201008u);
    // The masks reuse the helmets' textures, and the pads, blockers and trappers reuse the
    // jerseys'.
    HumanGOALIE.pHome_maskTexture = HumanPLAYER.pHELMET_TEX_PH;
    HumanGOALIE.pAway_maskTexture = HumanPLAYER.pHELMET_TEX_PA;
    HumanGOALIE.pHome_padTexture = home;
    HumanGOALIE.pAway_padTexture = away;
    HumanGOALIE.pHome_blockerTexture = HumanGOALIE.pHome_trapperTexture = home;
    HumanGOALIE.pAway_blockerTexture = HumanGOALIE.pAway_trapperTexture = away;
    HumanGOALIE.pHome_bladeTexture = HumanGOALIE.pAway_bladeTexture = HumanPLAYER.pSTICK_TEXTURES_P[0];
    HumanGOALIE.pHome_shaftTexture = HumanGOALIE.pAway_shaftTexture = HumanPLAYER.pSTICK_TEXTURES_P[0];
    HumanREF.pJERSEY_TEX_R = checked(0x101010u, 0xF0F0F0u);
    SetEnvMap(checked(0xFFFFFFu, 0x808080u));

    PolySkel* skater = MakeFigure(kSkaterMaterials, 0.07f);
    PolySkel* goalie = MakeFigure(kGoalieMaterials, 0.1f);
    skater->BuildReflection(0);
    goalie->BuildReflection(1);
    // All three levels share one mesh, so the cost does not depend on which of them the renderer
    // picks. The referee uses it too, and it is deleted only once.
    for (int level = 1; level <= 3; ++level)
        HumanPLAYER.pPlayerPolySkel[level] = skater;
    HumanGOALIE.pGoaliePolySkel[3] = goalie;
    HumanREF.pRefPolySkel[0] = skater;
    Head head = MakeHead();
    // Borrowed: the head stays owned here, and the pointer is cleared before the mesh is deleted.
    referenceHead.m_PolySkel = head.mesh;

    // A helmet dome with a visor band, a stick, a goalie's cage.
    geomSOLID* helmet = Piece("Helmet0", {LatheCluster(0, {{0.0f, 0.14f}, {0.09f, 0.1f}, {0.12f, 0.0f}}, 10, 128, 128, 128),
                                          LatheCluster(1, {{0.12f, 0.0f}, {0.12f, -0.02f}}, 10, 128, 128, 128),
                                          TubeCluster(2, {{-0.1f, -0.1f, -0.03f, 0}, {0.1f, -0.1f, -0.03f, 0}}, 0.02f, 4)});
    // One bent tube: 1.4 down for the shaft, then 0.3 across for the blade.
    geomSOLID* stick = Piece("stick0", {TubeCluster(0, {{0.0f, 0.0f, 0.0f, 0}, {0.0f, 0.0f, -1.4f, 0}, {0.3f, 0.0f, -1.45f, 0}},
                                                    0.02f, 4)});
    geomSOLID* mask = Piece("helmet2", {LatheCluster(0, {{0.0f, 0.15f}, {0.11f, 0.08f}, {0.12f, -0.12f}}, 10, 128, 128, 128),
                                        TubeCluster(1, {{-0.08f, -0.12f, 0.0f, 0}, {0.08f, -0.12f, 0.0f, 0}}, 0.01f, 4)});
    HumanPLAYER.pHELMETS[0] = helmet;
    HumanPLAYER.pSTICKS[0] = stick;
    HumanGOALIE.pSTICKS[0] = stick;
    HumanGOALIE.pGMASKS[0] = mask;

    // Two lines facing off, goalies at either end, the referee between.
    std::vector<tFEPlayer> records(13);
    std::vector<tDrawableBiped*> people;
    std::vector<bMatrix4x4> pose = PoseOf(Striding());
    for (int i = 0; i < 13; ++i) {
        const bool ref = i == 12;
        // Indices 0 to 4 are one side's skaters and 5 its goalie, 6 to 10 and 11 the other side's,
        // and 12 is the referee.
        const bool isGoalie = i == 5 || i == 11;
        auto* b = new tDrawableBiped(ref ? REFEREE : isGoalie ? GOALIE : SKATER);
        const int side = i < 6 ? 0 : 1;
        b->nTeamType = ref ? -1 : side;
        b->nRosterNumber = static_cast<int16_t>(i % 6);
        tFEPlayer& r = records[static_cast<size_t>(i)];
        r.position = isGoalie ? 0 : 2;
        r.visor = static_cast<uint8_t>(i % 2);
        r.jerseyNum = static_cast<uint8_t>(10 + i);
        // The biped keeps a pointer into records, which is why that vector has its full size from
        // the start and must not grow. The referee has no entry.
        b->pRosterEntry = ref ? nullptr : &r;
        b->bHandedness = static_cast<uint8_t>(i % 3 == 0);
        // Skaters stand 1.2 apart: number 8 is third in its line, at x = 0, y = 1.5. The goalies
        // are beyond the line ends at 3.6 either way.
        const float x = isGoalie ? (side == 0 ? -3.6f : 3.6f) : ref ? 0.0f : -2.4f + 1.2f * static_cast<float>(i % 6);
        const float y = isGoalie || ref ? 0.5f : side == 0 ? -1.0f : 1.5f;
        *b->WorldMatrix = Translate(x, y, 0.0f);
        for (int j = 0; j < NUM_BIPED_JOINTS; ++j) {
            // The figure's pose has only kJoints matrices, so the biped's further joints get one
            // fixed place instead of reading past the end of pose.
            const bMatrix4x4 m = j < kJoints ? pose[static_cast<size_t>(j)] : Translate(0.2f, -0.1f, 1.6f);
            // The physics and joint buffers get the same pose, so it does not matter which of the
            // two is read.
            b->PhysicsMatrixBuffers[b->nJointBufferIndexT1][j] = m;
            b->JointMatrixBuffers[b->nJointBufferIndexT1][j] = m;
        }
        people.push_back(b);
    }

    const bool wasInitialized = bHumansInitialized;
    const int wasFullgeom = fullgeom;
    // The renderer's tables were filled by hand above, so the flag is set by hand too; its old
    // value returns after the loop.
    bHumansInitialized = true;
    fullgeom = 1;
    // The library may call this function several times while it settles on an iteration count, so
    // each call has to start from zero.
    gBodiesSent = gPiecesSent = 0;
    gBodyDrawObserver = CountBody;
    gEquipmentDrawObserver = CountPiece;
    for (auto _ : state) {
        DadiDevice::BeginFrame(0);
        // The sides' jerseys as the frame's start would take them from the
        // jersey loader.
        Human.EmptyHumanDrawList();
        HumanPLAYER.pHomeTexture = home;
        HumanPLAYER.pAwayTexture = away;
        for (tDrawableBiped* b : people) {
            // Run every frame before queueing, as part of the measured time, although nobody
            // moves.
            b->CheckBipedIsClipped();
            Human.QueueForDrawing(b);
        }
        // Drawing only fills the display list; nothing is transferred until RenderVUdb.
        Human.Draw();
        Human.DrawEnd();
        RenderVUdb();
        WaitForDataTransfer();
        DadiDevice::argxEndFrame(0);
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["people"] = static_cast<double>(people.size());
    // Bodies, heads and reflections, and rigid pieces, per frame.
    const double frames = static_cast<double>(state.iterations() ? state.iterations() : 1);
    // A mean per frame: the total divided by the iterations, or by 1 if there were none.
    state.counters["meshes"] = static_cast<double>(gBodiesSent) / frames;
    state.counters["pieces"] = static_cast<double>(gPiecesSent) / frames;
    // Left in place, the observers would go on counting in whatever is drawn next.
    gBodyDrawObserver = nullptr;
    gEquipmentDrawObserver = nullptr;

    // Emptied before the bipeds are deleted, so the list keeps no pointer to a dead one.
    Human.EmptyHumanDrawList();
    bHumansInitialized = wasInitialized;
    fullgeom = wasFullgeom;
    for (tDrawableBiped* b : people)
        delete b;
    // The stick is in both the players' and the goalies' tables but is removed once.
    for (geomSOLID* g : {helmet, stick, mask})
        removeSOLID(g);
    referenceHead.m_PolySkel = nullptr;
    // Fresh objects replace the tables, dropping their pointers to the meshes and textures before
    // those are destroyed below.
    HumanPLAYER = cHumanPlayer();
    HumanGOALIE = cHumanGoalie();
    HumanREF = cHumanRef();
    pDefaultFaceTexture = nullptr;
    SetEnvMap(nullptr);
    pFEManager = previousFrontEnd;
    DadiDevice::pView = previousView;
    delete skater;
    delete goalie;
    delete head.mesh;
    // Textures, camera and view go last, when no table or global set here refers to them any more.
    TearDownPeopleScene(manager, textures, camera, view);
}

void BM_RenderPeople(benchmark::State& state) { RenderPeople(state, true); }
void BM_RenderPeopleWithoutRaster(benchmark::State& state) { RenderPeople(state, false); }
// Benchmarks run in the order registered, in one process, so whatever global state one leaves
// behind is there for the next.
BENCHMARK(BM_RenderPeople)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPeopleWithoutRaster)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPeopleDressed)->Unit(benchmark::kMillisecond);

} // namespace
