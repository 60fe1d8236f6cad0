// A fresh event bus and scheduler for every test, torn down afterwards so
// that the next test starts clean. Frames are made of headless vertical
// blanks, so every frame lasts exactly one field.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bSlotPool.h"
#include "host/ee/ee.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

// One run of a task as the task saw it.
struct TaskRun {
    int id;
    float time;
    float dt;
};

class SchedulerTest : public ::testing::Test {
public:
    static inline std::vector<TaskRun> runs;

    static double FieldSeconds() { return 1.0 / eeFieldRate(); }

    // Records its run under the id in its first parameter word.
    static void Record(tTask* task, float time, float dt)
    {
        runs.push_back({static_cast<int>(task->lTaskParameter[0]), time, dt});
    }

protected:
    void SetUp() override { Start(nTS_FRONTEND); }

    void TearDown() override
    {
        delete tasks;
        delete events;
        EXPECT_EQ(pTaskManager, nullptr);
        pTheGame = nullptr;
        tGame::ePlaySubState = PSS_SETUP_PLAYER_INTRO;
        cDBGame::mDBGameInstance = nullptr;
        pFEManager = nullptr;
        cNetPadManager::m_bSendingEvents = false;
        g_fDeterministicFrameTime = 0.025f;
        runs.clear();
    }

    // Rebuilds both managers with the scheduler in the given state.
    void Start(int state)
    {
        if (tasks) {
            delete tasks;
            delete events;
        }
        events = new tEventManager();
        tasks = new tTaskManager(state);
        runs.clear();
    }

    tTask* Make(int id, int priority, int validStates, tTaskFunction func = Record)
    {
        tTask* task = tasks->CreateTask(func, "test task", priority, validStates);
        task->lTaskParameter[0] = static_cast<uint64_t>(id);
        return task;
    }

    // The task "Send all Posted Events", where the program has it.
    tTask* MakeDelivery() { return tasks->CreateTask(tEventManager::SendAllPostedEvents, "Send all Posted Events", 52, -1); }

    static void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); }

    // Requests a state and lets the bus deliver it at once.
    void ChangeState(int state, int purge = 0)
    {
        tasks->NewState(state, 65535, purge);
        Deliver();
    }

    void Frame()
    {
        eeWaitVBlank();
        tasks->RunAllTasks();
    }

    std::vector<int> RunOrder() const
    {
        std::vector<int> ids;
        for (const TaskRun& run : runs)
            ids.push_back(run.id);
        return ids;
    }

    // A match in live play at the given speed setting.
    void LivePlay(int speed)
    {
        settings = {};
        settings.speed = static_cast<uint8_t>(speed);
        database.mGameSettings = &settings;
        cDBGame::mDBGameInstance = &database;
        pTheGame = &game;
        tGame::ePlaySubState = PSS_GAME_PLAY;
    }

    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
    tNormalGame game;
    cDBGame database;
    tGameSettings settings = {};
    cFEManager frontEnd;
};

// True when the node is linked in the list.
inline bool InList(const bList* list, const bNode* node) { return list->TraversebList(node) != 0; }
