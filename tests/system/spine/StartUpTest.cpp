// Start-up: every service that lives for the whole run is made once, in a
// fixed order, and the global pointers name them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Global/src/camera/CameraManager.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/debug/TextBox.h"
#include "Global/src/debug/Tweaker.h"
#include "Global/src/effects/EffectDirector.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/View.h"
#include "Global/src/human/FaceLoaders.h"
#include "Global/src/human/ReferenceHead.h"
#include "Global/src/jerseys/ItemLoader.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "Global/src/lights/LightManager.h"
#include "Global/src/main/main.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/replay/LockedReplayManager.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "Global/src/replay/ReplayInterface.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bDebug.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/platmain/PlatMain.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/system/spine/SpineSupport.h"

// The trace mainINIT leaves is compared whole, so a step added, dropped, repeated or moved fails
// as surely as a wrong name. A new start-up step needs its name in the list at the place where it
// runs.
TEST(StartUp, RunsEveryStepInOrder)
{
    StartTheProgram();
    const std::vector<std::string> expected = {
        "platReboot", "bWareInit", "bInitTasks", "bLoadDirectoryFile", "bPListInit",
        "tTextureManager", "InstallStandardLoadHandlers",
        "platStartUp", "bFileInit", "sceDmaReset", "PSX2AssertCallback", "LoadFECodeOverlay", "PadInit", "cMC::MCInit",
        "USBKeyboardManager::Initialize", "DADI::Startup",
        "cFERender::FERenderInit", "SetDB",
        "tEventManager", "tTaskManager", "tGlobalPadManager", "resident bus tasks", "debug managers",
        "cReplayBuffer", "cLockedReplayManager",
        "tSound", "cDBManager", "tReplayInterface", "cFEManager", "tLightManager", "tEffectDirector",
        "mainStartUp", "cView", "postRender", "resident tasks", "tCameraManager", "LoadReferenceHead", "head loaders",
        "WaitForDataTransfer", "SetUpStadiumEvents", "SetUpVUdb", "cDunmarNetInterface::Initialize",
        "tClockManager::Initialize", "Update Sound", "tJumboTron::Initialize", "tSound::Initialize",
    };
    // The trace is copied into strings so that the two lists compare by text and by length.
    std::vector<std::string> steps;
    for (int n = 0; n < mainTraceCount(); ++n)
        steps.emplace_back(mainTraceAt(n));
    EXPECT_EQ(steps, expected);
}

TEST(StartUp, GlobalManagersExist)
{
    StartTheProgram();
    struct Case { const char* name; const void* pointer; };
    // The table copies each pointer's value as it is built, so it has to come after
    // StartTheProgram; built earlier, it would hold what the globals were before start-up.
    const Case cases[] = {
        {"pTextureManager", pTextureManager}, {"pEventManager", pEventManager}, {"pTaskManager", pTaskManager}, {"pPadManager", pPadManager},
        {"pTextBoxFactory", pTextBoxFactory}, {"pTweaker", pTweaker}, {"pReplayProfiler", pReplayProfiler},
        {"pNewReplayBuffer", pNewReplayBuffer}, {"pReplayLocker", pReplayLocker}, {"pSound", pSound},
        {"pDBManager", pDBManager}, {"pReplay", pReplay}, {"pFEManager", pFEManager},
        {"pLightManager", pLightManager}, {"pEffectDirector", pEffectDirector}, {"pViewONE", pViewONE},
        {"pCameraManager", pCameraManager}, {"pGlobalPadManagerTask", pGlobalPadManagerTask},
        {"pEventManagerTask", pEventManagerTask}, {"pServiceFileSystemTask", pServiceFileSystemTask},
        {"pSoundUpdateTask", pSoundUpdateTask},
    };
    // EXPECT lets the loop go on after a failure, so one run names every pointer that is null.
    for (const Case& c : cases)
        EXPECT_NE(c.pointer, nullptr) << c.name;
}

// StartTheProgram does nothing on a second call in the same process. These values are therefore
// start-up's own only while no earlier test in the process has run frames or a match that changes
// them.
TEST(StartUp, ServicesAreSetUpAsStartUpLeavesThem)
{
    StartTheProgram();
    // The replay ring and the locked-replay slots.
    EXPECT_NE(pNewReplayBuffer->mpData, nullptr);
    EXPECT_EQ(pNewReplayBuffer->mnSize, 512000u - 8176u);
    EXPECT_EQ(pNewReplayBuffer->mbPlaybackEnabled, 1);
    EXPECT_EQ(pNewReplayBuffer->mbAlive, 1);
    EXPECT_EQ(pNewReplayBuffer->mbRecording, 0);
    // Each slot's lock id is a single bit, one place above its index: slot 0 has 2, slot 1 has 4,
    // slot 6 has 128. The value 1 belongs to no slot.
    for (int n = 0; n < cLockedReplayManager::NUM_SLOTS; ++n)
        EXPECT_EQ(pReplayLocker->mReplays[n].mnLockId, 2 << n) << "slot " << n;
    EXPECT_EQ(pReplayLocker->mReplays[6].mnLockId, 128);

    // The inert tweaker.
    EXPECT_EQ(pTweaker->m_bEnabled, 1);
    // The comparison allows four units in the last place, so a delay reached by slightly different
    // rounding still passes.
    EXPECT_FLOAT_EQ(pTweaker->m_fPadRepeatDelay, 0.26666668f);
    // The factory exists, yet this request gets no box, so code asking for one has to accept null.
    EXPECT_EQ(pTextBoxFactory->GetTextBox(0, 0, 10, 10), nullptr);

    // The view's background is black with alpha 0x80.
    EXPECT_EQ(pViewONE->m_uBackgroundColour, 0x80000000u);
    EXPECT_TRUE(pViewONE->m_bSetUp);

    // The reference head, its expressions, the head packs and their
    // default items.
    ASSERT_NE(GetReferenceHead(), nullptr);
    // The ASSERT above ends the test on a null head, because this line reads through the pointer.
    EXPECT_GE(GetReferenceHead()->matFaceIndex, 0);
    // A failure is named from expressionNames, which therefore needs an entry for every index
    // below NUM_HEAD_EXPRESSIONS.
    for (int e = 0; e < NUM_HEAD_EXPRESSIONS; ++e)
        EXPECT_NE(GetExpression(e), nullptr) << expressionNames[e];
    EXPECT_NE(faceGeoLoader.pFile, nullptr);
    EXPECT_NE(faceTextureLoader.pFile, nullptr);
    EXPECT_NE(maskTextureLoader.pFile, nullptr);
    EXPECT_EQ(faceGeoLoader.BufferCount, 19);
    EXPECT_EQ(faceTextureLoader.BufferCount, 23);
    EXPECT_EQ(maskTextureLoader.BufferCount, 4);
    EXPECT_EQ(faceGeoLoader.DefaultHashValue, JerseyLoader::GetHash("default"));
    EXPECT_EQ(faceTextureLoader.DefaultHashValue, JerseyLoader::GetHash("default"));
    // The mask loader's default is plain zero and not the hash of a name: even the empty name
    // hashes to 0xFFFFFFFF.
    EXPECT_EQ(maskTextureLoader.DefaultHashValue, 0u);

    EXPECT_TRUE(cDunmarNetInterface::m_bInitialized);
    EXPECT_TRUE(pSound->m_bInitialized);
}

// The shipped program answers an assertion quietly: start-up installs a
// callback for the base library, and it writes nothing to either stream,
// which would otherwise land in the summary line a headless run prints.
TEST(StartUp, AssertionsReachASilentCallback)
{
    StartTheProgram();
    bAssertCallbackFn callback = bGetAssertCallback();
    // This must be an ASSERT, since the callback is called directly below and a null one would
    // crash the test program.
    ASSERT_NE(callback, nullptr);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    callback("count <= MAX_COUNT", "Global/src/db/DBManager.cpp", 120);
    // Fetching the text also ends the capture. Both streams are fetched before the checks, so that
    // a failure message is not itself swallowed.
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

// GetHash is called without StartTheProgram, so this test needs no disc.
TEST(StartUp, JerseyHashFoldsCapitals)
{
    // All bits set, then h = h * 33 + lowered character.
    struct Case { const char* name; unsigned int hash; };
    // The sums wrap at 32 bits. The starting value acts as -1, so "a" gives -33 + 97 = 64 and "ab"
    // gives 64 * 33 + 98 = 2210. "1_" gives 16 * 33 + 95 = 623; its underscore must stay as it is,
    // which lowering by setting bit 0x20 on every character would break.
    const Case cases[] = {
        {"", 0xFFFFFFFFu},
        {"a", 0xFFFFFFFFu * 33u + 'a'},
        {"A", 0xFFFFFFFFu * 33u + 'a'},
        {"ab", (0xFFFFFFFFu * 33u + 'a') * 33u + 'b'},
        {"1_", (0xFFFFFFFFu * 33u + '1') * 33u + '_'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JerseyLoader::GetHash(c.name), c.hash) << '"' << c.name << '"';
    // Capitals inside a longer name fold too, so names that differ only in case share one hash.
    EXPECT_EQ(JerseyLoader::GetHash("DeFault"), JerseyLoader::GetHash("default"));
}
