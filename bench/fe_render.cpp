// The front end's drawing. First a menu screen's whole frame, as the
// program runs it: the engine moves the screen on, the game's interface hands every object to the
// front-end renderer, the renderer builds the display list, and the host GS
// draws it on one thread. The screen is a full-screen background, 40
// pictures and 20 lines of 30 characters, its pictures and fonts from the
// test disc's permanent bundles.
//
// BM_MenuWholeFrame times the whole frame (the figure to keep under four
// milliseconds) and reports the part before the list is sent as "list_us"
// (to keep under half a millisecond).
// BM_FrontEndImages is the renderer alone: 20 group contexts and 200
// images into the display list.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FERender.h"
#include "Global/src/fe/FEng.h"
#include "Global/src/fe/resources/ResMan.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsBands.h"
#include "host/iop/iop.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tools/mkdisc/FEPackageBuilder.h"
#include "bench/common/ReferenceLoop.h"

namespace {

// Wraps one key in a track with no interpolation and a hold action, so the value it sets stays put
// and every measured frame poses the object the same way.
FEBuildTrack Track(uint8_t type, uint8_t size, FEBuildKey key)
{
    return FEBuildTrack{type, size, FE_INTERP_NONE, FE_ACTION_HOLD, 1, {key}};
}

// Builds the one-key "Init" script that places an object. The tracks follow the field order of the
// object's data: colour, a zero vector, position, rotation, size. The two image corners come last,
// so the order of the pushes matters as much as their values.
FEBuildScript Place(FEColor c, FEVector3 pos, FEVector3 size, bool image)
{
    FEBuildScript s;
    s.name = "Init";
    // The colour key takes its integers as blue, green, red, alpha, not in the r, g, b, a order of
    // the field names.
    s.length = 1;
    s.tracks = {Track(FE_PARAM_COLOR, 16, FEBuildKey::Ints(0, {c.b, c.g, c.r, c.a})),
                Track(FE_PARAM_VECTOR3, 12, FEBuildKey::Floats(0, {0, 0, 0})),
                Track(FE_PARAM_VECTOR3, 12, FEBuildKey::Floats(0, {pos.x, pos.y, pos.z})),
                Track(FE_PARAM_QUATERNION, 16, FEBuildKey::Floats(0, {0, 0, 0, 1})),
                Track(FE_PARAM_VECTOR3, 12, FEBuildKey::Floats(0, {size.x, size.y, size.z}))};
    // Only images carry the corner tracks. (0, 0) to (1, 1) shows the whole picture, and a string,
    // whose data is a plain FEObjData, has no such fields to write.
    if (image) {
        s.tracks.push_back(Track(FE_PARAM_VECTOR2, 8, FEBuildKey::Floats(0, {0, 0})));
        s.tracks.push_back(Track(FE_PARAM_VECTOR2, 8, FEBuildKey::Floats(0, {1, 1})));
    }
    return s;
}

Bytes MenuPackage()
{
    FEPackageBuilder b("bench_menu.fng", "bench_menu.fng");
    // These sizes must agree with the tracks Place gives each type: images need the larger
    // structure for their two corners.
    b.SetTypeSize(FE_Image, sizeof(FEImageData));
    b.SetTypeSize(FE_String, sizeof(FEObjData));
    const uint32_t panel = b.AddResource("white_panel_16x16", 1, FE_RES_IMAGE);
    const uint32_t arrow = b.AddResource("arrow_32", 2, FE_RES_IMAGE);
    const uint32_t font = b.AddResource("font_small", 3, FE_RES_FONT);
    uint32_t guid = 1;
    b.AddObject(FE_Image, guid++, "background", 0, panel)
        .AddScript(Place(FEColor(30, 50, 110, 255), {0, 0, 100}, {640, 480, 1}, true));
    for (int i = 0; i < 40; ++i) {
        // Eight columns by five rows, 40 apart, for pictures 32 wide. Picture 13 is in column 5 of
        // row 1, so x = -280 + 200 = -80 and y = -200 + 40 = -160.
        const float x = -280.0f + static_cast<float>(i % 8) * 40.0f;
        const float y = -200.0f + static_cast<float>(i / 8) * 40.0f;
        // Odd and even pictures use different textures, so neighbours in a row never share one.
        b.AddObject(FE_Image, guid++, "picture_" + std::to_string(i), 0, i % 2 ? arrow : panel)
            .AddScript(Place(FEColor(255, 255, 255, 255), {x, y, 50}, {32, 32, 1}, true));
    }
    for (int line = 0; line < 20; ++line) {
        FEBuildObject& text = b.AddObject(FE_String, guid++, "line_" + std::to_string(line), 0, font);
        text.data.LookupType(0).Justification(0).Text(u"MENU ITEM 12 - Play a new game");
        text.AddScript(Place(FEColor(255, 255, 255, 255), {40, -220.0f + line * 22.0f, 10}, {1, 1, 1}, false));
    }
    return b.Build();
}

// The game's interface with the screen's package held in memory; resources
// and drawing take the program's own path.
class MenuGame : public cFEng {
public:
    Bytes package = MenuPackage();
    // Answers any name with the same package. The bytes stay owned by this object, hence mustFree
    // is false, and package must not be resized while the engine may still hold the pointer.
    unsigned char* GetPackageData(const char*, unsigned char** buffer, bool& mustFree, unsigned int& size) override
    {
        if (buffer)
            *buffer = package.data();
        mustFree = false;
        size = static_cast<unsigned int>(package.size());
        return package.data();
    }
};

struct MenuFrame {
    tTextureManager* textures = nullptr;
    cResMan* rm = nullptr;
    cFEManager feManager;
    FEngine engine;
    MenuGame game;
    bool ready = false;

    MenuFrame()
    {
        bSetFilePathRoot("KREXPRO\\");
        iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
        bFileInit();
        // The handlers go into a global list, so they are installed only if it is empty, and
        // before SetBundles asks for any resources.
        if (theInventory.loadCallbackList.IsEmpty())
            theInventory.InstallStandardLoadHandlers();
        gsBandsSetThreads(1);
        textures = new tTextureManager;
        gsReset();
        StartBuildingDisplayLists();
        SetRefreshScreen(true);
        DadiDevice::argxSetBackgroundColor(0);
        cResMan::ResManagerInit();
        rm = cResMan::mResManagerInstance;
        rm->SetBundles();
        rm->SetAsynchBundles();
        cFERender::FERenderInit();
        pFEManager = &feManager;
        feManager.mFEng = &engine;
        feManager.mContext = eFE_FRONT_END;
        // PushPackage below gets its bytes through this interface, so it has to be set first.
        engine.pInterface = &game;
        engine.SetNumJoyPads(8);
        engine.SetInitialState();
        engine.SetExecution(true);
        ready = engine.PushPackage("bench_menu.fng", 0, 0xFF, nullptr) != nullptr;
        // The list is sent from the frames after the switch to lists.
        for (int frame = 0; frame < 3 && ready; ++frame) {
            BuildList();
            SendAndDraw();
        }
    }

    ~MenuFrame()
    {
        // The screen goes first, while the resources its objects use are still loaded; the bundles
        // are then reset in the reverse of the order they were set.
        engine.PackList.Packages.DeleteAll();
        pFEManager = nullptr;
        rm->ResetAsynchBundles();
        rm->ResetBundles();
        ParallelRenderOff();
        SetRefreshScreen(false);
        delete textures;
        pTextureManager = nullptr;
    }

    // Advances the screen and fills the display list without sending it; SendAndDraw must follow
    // to finish the frame that BeginFrame opens.
    void BuildList()
    {
        cFERender* render = cFERender::mFERenderInstance;
        DadiDevice::BeginFrame(0);
        // A fixed step, whatever the real time taken, so a slow machine measures the same
        // animation as a fast one.
        engine.Update(20);
        rm->Update();
        render->PlatDrawBegin();
        render->DrawBegin();
        engine.Render();
        render->DrawEnd();
        render->PlatDrawEnd();
    }

    // Waits for the transfer and flushes the bands before ending the frame, so that this work is
    // charged to the frame that caused it.
    static void SendAndDraw()
    {
        RenderVUdb();
        WaitForDataTransfer();
        gsBandsFlush();
        DadiDevice::argxEndFrame(0);
    }
};

// Google Benchmark may call a benchmark function several times while it settles the iteration
// count, so the costly setup is done on the first call and kept for the rest of the process.
MenuFrame* Menu()
{
    static MenuFrame* menu = new MenuFrame;
    return menu;
}

// The whole frame, with the part before the list is sent timed on its own
// and reported as "list_us" (microseconds a frame).
void BM_MenuWholeFrame(benchmark::State& state)
{
    MenuFrame* menu = Menu();
    if (!menu->ready) {
        state.SkipWithError("the menu could not be set up from the test disc");
        return;
    }
    double listSeconds = 0, frameSeconds = 0;
    cReferenceLoop reference;
    int64_t frames = 0;
    for (auto _ : state) {
        // Sampled before the start time is taken, so the reference loop adds nothing to either
        // sum.
        reference.SampleBetween(state, frames++);
        const auto start = std::chrono::steady_clock::now();
        menu->BuildList();
        const auto sent = std::chrono::steady_clock::now();
        listSeconds += std::chrono::duration<double>(sent - start).count();
        MenuFrame::SendAndDraw();
        // Measured from the same start as the list, so this sum includes the list's part: 0.3 ms
        // of building and 2.7 ms of drawing add 3.0 ms here.
        frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // kAvgIterations divides by the iteration count: 0.05 s over 100 frames is reported as 500.
    state.counters["list_us"] = benchmark::Counter(listSeconds * 1e6, benchmark::Counter::kAvgIterations);
    if (frames > 0)
        reference.Report(state, frameSeconds * 1e6 / static_cast<double>(frames));
}
BENCHMARK(BM_MenuWholeFrame)->Unit(benchmark::kMicrosecond);

void BM_FrontEndImages(benchmark::State& state)
{
    IAMPAL = 0;
    _DADI_INIT init{};
    DadiDevice::argxInit(&init);
    ParallelRenderOn();
    tTextureManager* manager = new tTextureManager;
    DadiDevice::BeginFrame(0);
    // The list's write position after the frame's opening, to which each iteration returns.
    uint64_t* start = CURdbP;

    DadiTextureData header{};
    header.pixelFormat = PSMCT32;
    header.width = 8;
    header.height = 8;
    DadiTexture texture(&header, nullptr, false);
    // Marked as already in video memory, since the texture has a header but no pixels to upload.
    texture.isInCore = 0;
    texture.isInVram = 1;

    std::vector<FEGroup*> groups;
    std::vector<FEImage*> images;
    for (int g = 0; g < 20; ++g) {
        FEGroup* group = new FEGroup;
        // The data is sized before anything is written through pData. The rotation set next is
        // about z: a sine of 0.1 for the half angle makes roughly 11.5 degrees.
        group->SetDataSize(sizeof(FEObjData));
        *group->pData = FEObjData{FEColor(200, 200, 255, 255), {0, 0, 0}, {g * 10.0f, 0, 0}, {0, 0, 0.1f, 0.995f}, {1, 1, 1}};
        groups.push_back(group);
        for (int i = 0; i < 10; ++i) {
            FEImage* image = new FEImage;
            image->SetDataSize(sizeof(FEImageData));
            FEImageData* d = static_cast<FEImageData*>(image->pData);
            *static_cast<FEObjData*>(d) =
                FEObjData{FEColor(255, 255, 255, 255), {0, 0, 0}, {i * 20.0f, 0, 1}, {0, 0, 0, 1}, {16, 16, 1}};
            d->UpperLeft = {0, 0};
            d->LowerRight = {1, 1};
            // The handle is the bare address of the local texture, which therefore has to outlive
            // every RenderImage call.
            image->Handle = reinterpret_cast<uintptr_t>(&texture);
            // Contexts are numbered from 1, matching the g + 1 given to GenerateRenderContext; the
            // images of group 5 use context 6.
            image->RenderContext = static_cast<unsigned short>(g + 1);
            images.push_back(image);
        }
    }

    cFERender render;
    for (auto _ : state) {
        // Rewinding makes each iteration overwrite the same stretch of list; without it the list
        // would grow until it ran past its buffer.
        CURdbP = start;
        // Every context is generated before the images that refer to it by number.
        for (int g = 0; g < 20; ++g)
            render.GenerateRenderContext(static_cast<unsigned short>(g + 1), groups[g]);
        for (FEImage* image : images)
            render.RenderImage(image);
        benchmark::DoNotOptimize(CURdbP);
    }
    // Counts images only, 200 an iteration; the cost of the 20 contexts is spread over them.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(images.size()));

    for (FEImage* image : images)
        delete image;
    for (FEGroup* group : groups)
        delete group;
    ParallelRenderOff();
    delete manager;
    pTextureManager = nullptr;
}
BENCHMARK(BM_FrontEndImages);

}  // namespace
