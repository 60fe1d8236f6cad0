// A screen package built in the test, loaded and run by the engine and
// drawn by the front-end renderer into a display list that the host GS
// draws, on both video standards: a backdrop, a turned group of two images
// (one of them see-through), a repeated checker, the missing-texture
// placeholder and a list box clipped by its view.
#include "tests/Global/fe/render_Fixture.h"

#include <cmath>
#include <map>
#include <string>

#include "Global/src/FEng/FEListBox.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEngine.h"
#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "psx2/src/render/DMAC.h"
#include "tests/Global/FEng/QuietGame.h"
#include "tools/mkdisc/FEPackageBuilder.h"

namespace {

// The game's side as far as drawing goes: package data from the test, the
// textures by resource name, contexts and objects to the renderer.
class DrawingGame : public QuietGame {
public:
    cFERender* render = nullptr;
    Bytes package;
    std::map<std::string, DadiTexture*> textures;

    bool LoadResources(FEPackage*, int count, FEResourceRequest* requests) override
    {
        for (int i = 0; i < count; ++i) {
            auto t = textures.find(requests[i].pFilename ? requests[i].pFilename : "");
            requests[i].Handle = t == textures.end() ? 0 : reinterpret_cast<uintptr_t>(t->second);
        }
        return true;
    }
    unsigned char* GetPackageData(const char*, unsigned char**, bool& mustFree, unsigned int& size) override
    {
        mustFree = false;
        size = static_cast<unsigned int>(package.size());
        return package.data();
    }
    void GenerateRenderContext(unsigned short context, FEObject* group) override
    {
        render->GenerateRenderContext(context, group);
    }
    void RenderObject(FEObject* obj) override
    {
        switch (obj->Type) {
        case FE_Image:
            render->RenderImage(static_cast<FEImage*>(obj));
            break;
        case FE_List:
            render->RenderListBox(static_cast<FEListBox*>(obj));
            break;
        default:
            break;
        }
    }
};

FEBuildTrack Track(uint8_t type, uint8_t size, FEBuildKey key)
{
    return FEBuildTrack{type, size, FE_INTERP_NONE, FE_ACTION_HOLD, 1, {key}};
}

// The "Init" script that places an object: colour, pivot, position,
// rotation (a turn about z in degrees), size, and for images the texture
// rectangle.
FEBuildScript Place(FEColor c, FEVector3 pos, FEVector3 size, float degrees = 0.0f, bool image = true,
                    FEVector2 lowerRight = {1.0f, 1.0f})
{
    const float half = degrees * 3.14159265f / 360.0f;
    FEBuildScript s;
    s.name = "Init";
    s.length = 1;
    s.tracks = {Track(FE_PARAM_COLOR, 16, FEBuildKey::Ints(0, {c.b, c.g, c.r, c.a})),
                Track(FE_PARAM_VECTOR3, 12, FEBuildKey::Floats(0, {0, 0, 0})),
                Track(FE_PARAM_VECTOR3, 12, FEBuildKey::Floats(0, {pos.x, pos.y, pos.z})),
                Track(FE_PARAM_QUATERNION, 16, FEBuildKey::Floats(0, {0, 0, std::sin(half), std::cos(half)})),
                Track(FE_PARAM_VECTOR3, 12, FEBuildKey::Floats(0, {size.x, size.y, size.z}))};
    if (image) {
        s.tracks.push_back(Track(FE_PARAM_VECTOR2, 8, FEBuildKey::Floats(0, {0, 0})));
        s.tracks.push_back(Track(FE_PARAM_VECTOR2, 8, FEBuildKey::Floats(0, {lowerRight.x, lowerRight.y})));
    }
    return s;
}

Bytes ScenePackage()
{
    FEPackageBuilder b("Scene", "scene.fng");
    b.SetTypeSize(FE_Image, sizeof(FEImageData));
    b.SetTypeSize(FE_Group, sizeof(FEObjData));
    b.SetTypeSize(FE_List, sizeof(FEObjData));
    const uint32_t white = b.AddResource("white.tex", 1, 1);
    const uint32_t checker = b.AddResource("checker.tex", 2, 1);
    // Farther objects (larger z) are drawn first.
    b.AddObject(FE_Image, 1, "Backdrop", 0, white).AddScript(Place(FEColor(40, 60, 120, 255), {0, 0, 200}, {520, 360, 1}));
    b.AddObject(FE_Group, 2, "Panel").AddScript(Place(FEColor(255, 220, 160, 255), {-120, -50, 50}, {1, 1, 1}, 15, false));
    b.AddObject(FE_Image, 3, "Card", 0, white, 2).AddScript(Place(FEColor(255, 255, 255, 255), {0, 0, 40}, {140, 90, 1}));
    b.AddObject(FE_Image, 4, "Glass", 0, white, 2).AddScript(Place(FEColor(255, 0, 0, 128), {50, 30, 30}, {80, 60, 1}));
    FEBuildObject& tiles = b.AddObject(FE_Image, 5, "Tiles", 0, checker);
    tiles.data.ImageFlags(3);
    tiles.AddScript(Place(FEColor(255, 255, 255, 255), {140, -80, 40}, {120, 80, 1}, 0, true, {3, 2}));
    b.AddObject(FE_Image, 6, "Missing", 0, 0xFFFF).AddScript(Place(FEColor(255, 255, 255, 255), {-160, 110, 40}, {60, 40, 1}));
    FEBuildObject& grid = b.AddObject(FE_List, 7, "Grid");
    grid.data.ListDimensions(3, 2).Column(50, 0).Column(50, 1).Column(50, 0).Row(30, 0).Row(30, 8).View(130, 60);
    const uint32_t colours[6] = {0xFFFFFFFF, 0xFF80FF80, 0xFFFF8080, 0xFF8080FF, 0xFFFFFF00, 0xFF00FFFF};
    for (uint32_t c : colours)
        grid.data.CellColor(c).CellScale(40, 20).CellResource(checker).CellType(FE_CELL_IMAGE).CellRect(0, 0, 1, 1);
    grid.AddScript(Place(FEColor(255, 255, 255, 255), {120, 100, 40}, {1, 1, 1}, 0, false));
    return b.Build();
}

class FERenderGoldenTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetRefreshScreen(false);
        ParallelRenderOff();
        IAMPAL = 1;
    }
};

TEST_F(FERenderGoldenTest, PackageDrawnOnBothStandards)
{
    const struct {
        int pal;
        int height;
        const char* golden;
    } cases[] = {{0, 448, "fe_scene_ntsc.png"}, {1, 512, "fe_scene_pal.png"}};
    for (const auto& c : cases) {
        tTextureManager* manager = new tTextureManager;
        gsReset();
        StartBuildingDisplayLists();
        if (c.pal) {
            IAMPAL = 1;
            _DADI_INIT init{};
            DadiDevice::argxInit(&init);
            ParallelRenderOn();
        }
        // Texels are 0xAABBGGRR with 0x80 for opaque, in the game's memory,
        // which the DMA controller reaches.
        uint32_t* whiteTexels = static_cast<uint32_t*>(bMalloc(64 * 4, 0x40));
        uint32_t* checkerTexels = static_cast<uint32_t*>(bMalloc(64 * 4, 0x40));
        for (int i = 0; i < 64; ++i) {
            whiteTexels[i] = 0x80FFFFFFu;
            checkerTexels[i] = ((i / 8 + i % 8) / 4) % 2 ? 0x80FFFFFFu : 0x80404040u;
        }
        DadiTextureData header{};
        header.vramOver64 = -1;
        header.widthOver64 = 1;
        header.pixelFormat = PSMCT32;
        header.width = 8;
        header.height = 8;
        header.log2width = 3;
        header.log2height = 3;
        DadiTexture white(&header, whiteTexels, false);
        DadiTexture checker(&header, checkerTexels, false);
        // As the loaders do: the blocks each texture needs in video memory.
        tTextureManager::CalcVramBlocksRequired(&white);
        tTextureManager::CalcVramBlocksRequired(&checker);

        cFERender render;
        DrawingGame game;
        game.render = &render;
        game.package = ScenePackage();
        game.textures = {{"white.tex", &white}, {"checker.tex", &checker}};
        FEngine* engine = new FEngine;
        engine->pInterface = &game;
        engine->SetNumJoyPads(8);
        engine->SetInitialState();
        engine->SetExecution(true);
        ASSERT_NE(engine->PushPackage("scene.fng", 0, 0xFF, nullptr), nullptr);
        engine->Update(20);

        BeginFrameOverTheClearColour(0x00000000u);
        render.PlatDrawBegin();
        render.DrawBegin();
        engine->Render();
        render.DrawEnd();
        render.PlatDrawEnd();
        EXPECT_EQ(render.mSkippedContexts, 0u);
        EXPECT_EQ(manager->mRefusedUploads, 0u);
        EXPECT_EQ(manager->mDroppedListPackets, 0u);
        EXPECT_EQ(RenderVUdb(), 1);
        WaitForDataTransfer();
        EXPECT_EQ(dmaFaultCount(), 0u);
        const GoldenPicture p = GoldenDrawBuffer(512, c.height);
        DadiDevice::argxEndFrame(0);

        // The backdrop's colour, halved by the renderer and doubled back by
        // the GS's modulation, fills the screen beside the panel.
        const uint32_t corner = p.at(40, c.height / 2) & 0xFFFFFF;
        EXPECT_NEAR(static_cast<int>(corner & 0xFF), 40, 2);
        EXPECT_NEAR(static_cast<int>(corner >> 8 & 0xFF), 60, 2);
        EXPECT_NEAR(static_cast<int>(corner >> 16 & 0xFF), 120, 2);
        ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, c.golden);

        delete engine;
        bFree(whiteTexels);
        bFree(checkerTexels);
        ParallelRenderOff();
        delete manager;
        pTextureManager = nullptr;
    }
}

}  // namespace
