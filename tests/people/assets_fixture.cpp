/*
 * Sets up and takes down the global state in which human assets are loaded: it makes textures of
 * repeatable noise, puts the human tables back to their unloaded values and drives a load to its
 * end. SetUp creates the event and texture managers before it clears the globals; TearDown closes
 * the loaders first and deletes the managers after the textures. UseTestDisc points the file layer
 * at the test disc, and RunStartUpLoad services the file system until the requests are done.
 */
#include "tests/people/assets_fixture.h"

#include "Global/src/human/FaceLoaders.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "bWare/inc/bMemory.h"
#include "host/iop/iop.h"
#include "psx2/src/humanPSX/HumanMaterials.h"

namespace assetstest {

DadiTexture* IndexedTexture(int width, int height, uint32_t seed)
{
    DadiTextureData h{};
    h.vramOver64 = -1;
    // Rounds up to whole blocks of 64: a width of 100 gives (100 + 63) / 64 = 2.
    h.widthOver64 = static_cast<int16_t>((width + 63) / 64);
    h.pixelFormat = PSMT8;
    h.width = static_cast<int16_t>(width);
    h.height = static_cast<int16_t>(height);
    int lw = 0, lh = 0;
    // Finds the smallest power of two that holds the width: for 100, 64 is too small and 128 is
    // enough, so lw ends at 7.
    while ((1 << lw) < width)
        ++lw;
    while ((1 << lh) < height)
        ++lh;
    h.log2width = static_cast<int16_t>(lw);
    h.log2height = static_cast<int16_t>(lh);
    const int bytes = h.TextureSize() + 16;
    uint8_t* pixels = static_cast<uint8_t*>(bMalloc(bytes, 0x10));
    for (int i = 0; i < bytes; ++i) {
        // The product wraps modulo 2^32. The top byte is taken because the low bits of such a
        // generator repeat in short cycles.
        seed = seed * 1664525u + 1013904223u;
        pixels[i] = static_cast<uint8_t>(seed >> 24);
    }
    return new DadiTexture(&h, pixels, true);
}

void ClearHumanAssets()
{
    HumanPLAYER = cHumanPlayer();
    HumanGOALIE = cHumanGoalie();
    HumanREF = cHumanRef();
    for (cDynamicTex& slot : Human.pHumanDynamicTex)
        slot = cDynamicTex();
    Human.numFileRequests = 0;
    Human.EmptyHumanDrawList();
    for (int i = 0; i < NUM_JBACK_MIPMAPS; ++i) {
        jbackmipmaps[i] = nullptr;
        jbackroster[i] = -1;
    }
    tHumanPSX::bHumanREFLOADED = false;
    bHumansInitialized = false;
    pDefaultFaceTexture = nullptr;
    pTexLowResFace = nullptr;
    rollerbladeTEX = nullptr;
    helmetLOW_SOLID = nullptr;
    refBip = nullptr;
    jerseyLoader.Callback = nullptr;
}

void AssetsTest::SetUp()
{
    FileSystemTest::SetUp();
    // The inventory is global and outlives one test, so the handlers go in only while its list is
    // empty.
    if (theInventory.loadCallbackList.IsEmpty())
        theInventory.InstallStandardLoadHandlers();
    // The meshes name their materials from the table.
    HumanMaterials::Initialize();
    events = new tEventManager;
    textures = new tTextureManager;
    ClearHumanAssets();
}

void AssetsTest::TearDown()
{
    faceGeoLoader.Close();
    faceTextureLoader.Close();
    maskTextureLoader.Close();
    // Companions of the test's own textures go before the textures.
    for (DadiTexture* t : owned)
        if (t->PseudoMipMap != nullptr && t->PseudoMipMap != t)
            textures->RemoveMipMapTexture(t->PseudoMipMap);
    ClearHumanAssets();
    theInventory.FlushAllInventories();
    textures->FreeAllVRAM();
    for (DadiTexture* t : owned)
        delete t;
    owned.clear();
    delete textures;
    RemoveHumanEventHandler(Human);
    delete events;
    FileSystemTest::TearDown();
}

void AssetsTest::UseTestDisc()
{
    iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
    bFileInit();
    ASSERT_EQ(theInventory.LoadFile("textures.ps2", "textures", 0x40), 1);
}

bool AssetsTest::RunStartUpLoad()
{
    Human.BeginFileLoad();
    for (int frame = 0; Human.FileLoadStatus(); ++frame) {
        // A load that does not end within 1000 rounds returns false instead of hanging the test
        // run.
        if (frame == 1000)
            return false;
        bServiceFileSystem();
    }
    Human.FinishFileLoad();
    return true;
}

} // namespace assetstest
