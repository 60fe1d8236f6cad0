#include "tests/system/spine/SpineSupport.h"

#include "psx2/src/demo/PSX2DemoParameters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/resources/ResMan.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/main/main.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "host/cdvd/cdvd.h"
#include "host/ee/ee.h"

void StartTheProgram()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    char error[512] = {};
    ASSERT_TRUE(cdvdInsertImage(KREXPRO_TEST_DISC, error, sizeof error)) << error;
    bSetFilePathRoot("KREXPRO\\");
    // The start-up installs the standard chunk loaders itself. Left from a
    // fixture that ran before, each would be offered every chunk twice, and
    // a loader that lets the walk go on runs twice: an animation's node
    // chunks would count its joints twice and its keys be refused.
    while (!theInventory.loadCallbackList.IsEmpty())
        delete theInventory.loadCallbackList.RemoveHead();
    // Without a demo disc's idle and play time-outs: they would end the
    // matches the tests play without a pad, through the pause frame, as
    // they end a visitor's.
    DemoParams.mGameplayTimeout = 0;
    DemoParams.mInactiveTimeout = 0;
    mainINIT();
}

void RunFrames(int frames)
{
    for (int n = 0; n < frames; ++n)
        pTaskManager->RunAllTasks();
}

namespace {

// The boot's legal screen stays up for two seconds of real time; a step of
// the flow may wait for the disc or for sound. No road here takes more.
constexpr int kMaxFlowFrames = 20000;

bool PackageLoaded(const char* name)
{
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    return pk != nullptr && pk->FindPackage(name) != nullptr;
}

// The disc's reads run beside the program; the screens' pictures and the
// boot's initial load come in after however many frames the host takes.
// Each frame of the flow waits for what it started, so that the front end
// takes the same frames, and the match starts at the same console time, on
// every machine and load.
void WaitForTheReads()
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(bIsAsyncDone(nullptr) && (cResBundle::mPendingReads == nullptr || cResBundle::mPendingReads->IsEmpty()))) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ADD_FAILURE() << "the disc's reads still queued after a minute";
            return;
        }
        std::this_thread::yield();
    }
}

// Runs frames until `done` holds; false when it never did.
}  // namespace

void RunFlowFrame()
{
    pTaskManager->RunAllTasks();
    // The main loop ends every pass so: at least one field a frame.
    eeMainLoopShouldExit();
    WaitForTheReads();
}

namespace {

template <typename Done>
bool RunFlowUntil(Done done)
{
    for (int n = 0; n < kMaxFlowFrames && !done(); ++n)
        RunFlowFrame();
    return done();
}

}  // namespace

bool AtTheMenus()
{
    return pFEManager != nullptr && pFEManager->mState == eFE_RUNNING && pFEManager->mContext == eFE_FRONT_END &&
           pFEManager->mGameContext == eFE_NO_GAME && PackageLoaded("background.fng");
}

bool InTheMatch()
{
    // A hockey-school lesson keeps the context the menus left.
    return pFEManager != nullptr && pFEManager->mState == eFE_RUNNING && pTaskManager->GetState() == nTS_INGAME;
}

void RunUntilMenus()
{
    if (AtTheMenus())
        return;
    if (pFEManager->mGameContext == eFE_POST_GAME) {
        ReturnToMenus();
        return;
    }
    // The boot: the legal screen, then the title in the booting context.
    ASSERT_TRUE(RunFlowUntil([] {
        return pFEManager->mState == eFE_RUNNING && PackageLoaded("title.fng") && !PackageLoaded("z_tkb_legal.fng");
    })) << "the boot never reached the title; flow state " << FEStateName(pFEManager->mState);
    // The title leaves the boot screens as a press of start does.
    pFEManager->SetState(eFE_EXIT_BOOTING);
    ASSERT_TRUE(RunFlowUntil(AtTheMenus)) << "the menus never came up; flow state "
                                          << FEStateName(pFEManager->mState);
}

void EnterMatchFromMenus()
{
    ReturnToMenus();
    ASSERT_TRUE(AtTheMenus());
    pFEManager->SetState(eFE_EXIT_FRONT);
    ASSERT_TRUE(RunFlowUntil(InTheMatch)) << "the loading chain stopped in flow state "
                                          << FEStateName(pFEManager->mState);
}

void LeaveMatchToPostGame()
{
    pFEManager->SetState(eFE_EXIT_GAME);
    ASSERT_TRUE(RunFlowUntil([] { return pFEManager->mState == eFE_RUNNING || AtTheMenus(); }))
        << "the match was never left; flow state " << FEStateName(pFEManager->mState);
}

void ReturnToMenus()
{
    if (AtTheMenus())
        return;
    // The post-game screens go back to the menus; pick-up-and-play went on
    // by itself.
    if (pFEManager->mGameContext == eFE_POST_GAME && pFEManager->mState == eFE_RUNNING)
        pFEManager->SetState(eFE_EXIT_POSTGAME);
    ASSERT_TRUE(RunFlowUntil(AtTheMenus)) << "the menus never came back; flow state "
                                          << FEStateName(pFEManager->mState);
}

void LeaveMatchToMenus()
{
    LeaveMatchToPostGame();
    ReturnToMenus();
}

std::vector<std::string> TaskNames(const bList* list)
{
    std::vector<std::string> names;
    for (const bNode* node = list->GetHead(); node != list->EndOfList(); node = node->GetNext())
        names.emplace_back(static_cast<const tTask*>(node)->szName);
    return names;
}

namespace {
tTask* FindIn(bList* list, const char* name)
{
    for (bNode* node = list->GetHead(); node != list->EndOfList(); node = node->GetNext()) {
        tTask* task = static_cast<tTask*>(node);
        if (std::strcmp(task->szName, name) == 0)
            return task;
    }
    return nullptr;
}

int CountIn(const bList* list, const char* name)
{
    int count = 0;
    for (const bNode* node = list->GetHead(); node != list->EndOfList(); node = node->GetNext())
        count += std::strcmp(static_cast<const tTask*>(node)->szName, name) == 0 ? 1 : 0;
    return count;
}
}  // namespace

tTask* FindTask(const char* name)
{
    tTask* task = FindIn(pTaskManager->ActiveList, name);
    return task != nullptr ? task : FindIn(pTaskManager->InactiveList, name);
}

int CountTasks(const char* name)
{
    return CountIn(pTaskManager->ActiveList, name) + CountIn(pTaskManager->InactiveList, name);
}

long PoolZeroSize()
{
    long size = 0;
    for (int n = 0; n < MemoryPools[0].NumRanges; ++n)
        size += MemoryPools[0].Ranges[n].Size;
    return size;
}
