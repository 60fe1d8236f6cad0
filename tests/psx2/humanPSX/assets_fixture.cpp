/*
 * Builds and dismantles the global state that each asset test runs in. The body, referee and
 * texture holders are blanked around every test, and the event and texture managers live from
 * set-up to tear-down. A test opens the disc first and then runs the load, which services the file
 * system until no request is outstanding.
 */
#include "tests/psx2/humanPSX/assets_fixture.h"

#include "Global/src/human/FaceLoaders.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "host/iop/iop.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "tests/common/TestDiscTree.h"
#include "tests/psx2/texture/vram_fixture.h"

namespace assetstest {

DadiTexture* IndexedTexture(int width, int height, uint32_t seed)
{
    return vramtest::MakeTexture(PSMT8, width, height, true, seed);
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
        // The same empty mark that SetdownTeams leaves behind.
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
    InstallStandardLoadersOnce();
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
    // Blanked before the inventories are flushed, so that no global goes on pointing at a flushed
    // texture.
    ClearHumanAssets();
    theInventory.FlushAllInventories();
    textures->FreeAllVRAM();
    for (DadiTexture* t : owned)
        delete t;
    owned.clear();
    delete textures;
    // The handler has to be taken out before the event manager is deleted.
    RemoveHumanEventHandler(Human);
    delete events;
    FileSystemTest::TearDown();
}

void AssetsTest::UseTestDisc()
{
    OpenTestDiscTree();
    ASSERT_EQ(theInventory.LoadFile("textures.ps2", "textures", 0x40), 1);
}

bool AssetsTest::RunStartUpLoad()
{
    Human.BeginFileLoad();
    for (int frame = 0; Human.FileLoadStatus(); ++frame) {
        // A load that never settles fails after 1000 services instead of hanging the run.
        if (frame == 1000)
            return false;
        bServiceFileSystem();
    }
    Human.FinishFileLoad();
    return true;
}

} // namespace assetstest
