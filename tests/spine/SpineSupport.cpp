/*
 * Boots the program on the test disc once per process, then drives it by running the task
 * manager's tasks, one pass a frame. StartTheProgram has to come first, because the other helpers
 * read globals such as pTaskManager. Tests in one process share the running program, so each finds
 * it as the last one left it.
 */
#include "tests/spine/SpineSupport.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/fe/FEManager.h"
#include "Global/src/main/main.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "host/cdvd/cdvd.h"

void StartTheProgram()
{
    static bool started = false;
    if (started)
        return;
    // Set before the boot is tried, so a failed disc insert is not retried: later calls return at
    // once without a started program.
    started = true;
    char error[512] = {};
    ASSERT_TRUE(cdvdInsertImage(KREXPRO_TEST_DISC, error, sizeof error)) << error;
    bSetFilePathRoot("KREXPRO\\");
    mainINIT();
}

void RunFrames(int frames)
{
    for (int n = 0; n < frames; ++n)
        pTaskManager->RunAllTasks();
}

void RunUntilMenus()
{
    // The state is tested before each frame, so nothing runs if the menus are already up. The
    // limit of 120 turns a stalled load into a failure.
    for (int n = 0; n < 120 && pFEManager->mState != eFES_FRONT_END; ++n)
        pTaskManager->RunAllTasks();
    ASSERT_EQ(pFEManager->mState, eFES_FRONT_END) << "the boot's initial load never finished";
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
    // An active task wins over an inactive one of the same name; CountTasks shows such duplicates.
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
