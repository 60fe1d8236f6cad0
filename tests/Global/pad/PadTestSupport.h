// A console with its pads: the event bus, the scheduler, the clocks, the
// pad library opened by PadInit and a fresh pad manager. Each Frame() runs
// what the frame's tasks would, in their priority order: the clocks (2),
// "HardwarePads" and "Update Pads" (3), then the event delivery (52).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "host/ee/ee.h"
#include "host/iop/pad/PadHost.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/src/demo/PSX2DemoParameters.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "psx2/src/pad/PlatPad.h"

struct SeenEvent {
    int type;
    int subType;
    int subType2;
};

inline std::vector<SeenEvent> gSeenEvents;

inline int RecordPadEvent(tEvent* event)
{
    if (event->m_type == ET_CONTROLLER_STATUS_CHANGED || event->m_type == ET_EXIT_DEMO)
        gSeenEvents.push_back({static_cast<int>(event->m_type), event->SubType, event->SubType2});
    return 0;
}

class PadFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.125f;  // exact in binary, so timings add up exactly

    void SetUp() override
    {
        gSeenEvents.clear();
        padHostReset();
        cNetPadManager::m_bConnected = false;
        cSession::m_role = 0;
        DemoParams.Init(0, nullptr);
        events = new tEventManager();
        tasks = new tTaskManager(nTS_FRONTEND);
        tClockManager::Initialize();
        pEventManager->AddEventHandler(RecordPadEvent, 100, -1, 1);
    }

    void TearDown() override
    {
        delete manager;
        delete tasks;
        delete events;
        padHostReset();
        cNetPadManager::m_bConnected = false;
        cSession::m_role = 0;
    }

    // Start-up's share: the library, then the manager and its pads.
    void StartPads()
    {
        PadInit();
        manager = new tGlobalPadManager();
    }

    void Frame(float dt = kFrame)
    {
        eeWaitVBlank();
        tClockManager::Update(nullptr, 0.0f, dt);
        PadUpdate(nullptr, 0.0f, dt);
        tGlobalPadManager::Update(nullptr, 0.0f, dt);
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, dt);
    }

    void Frames(int n, float dt = kFrame)
    {
        for (int i = 0; i < n; ++i)
            Frame(dt);
    }

    // Runs frames until hardware pad `index` is configured and its game pad
    // has stopped ignoring input; false when it never gets there.
    bool RunUntilReady(int index, int limit = 100)
    {
        for (int i = 0; i < limit; ++i) {
            if (HardwarePads[index].nAttribState == PAD_ATTRIB_READY && Pad(index)->IsConnected() &&
                Pad(index)->m_nIgnoreCount == 0)
                return true;
            Frame();
        }
        return false;
    }

    tPlatPad* Pad(int n) { return static_cast<tPlatPad*>(manager->m_aPads[n]); }

    void Press(int pad, uint16_t buttons, uint8_t lx = 128, uint8_t ly = 128, uint8_t rx = 128, uint8_t ry = 128)
    {
        PadHostInput input;
        input.buttons = buttons;
        input.leftX = lx;
        input.leftY = ly;
        input.rightX = rx;
        input.rightY = ry;
        padHostDefaultPressure(&input);
        padHostSetInput(pad, input);
    }

    int CountEvents(int type, int subType, int subType2) const
    {
        int n = 0;
        for (const SeenEvent& e : gSeenEvents)
            n += e.type == type && e.subType == subType && e.subType2 == subType2;
        return n;
    }

    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
    tGlobalPadManager* manager = nullptr;
};
