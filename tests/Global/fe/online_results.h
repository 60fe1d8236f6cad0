// The online interface's results as the screens hear them: posted as it
// posts them (ET_FE_PS2ONLINE, the code in SubType) and delivered at once.
#pragma once

#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/PKManager.h"
#include <cstdlib>

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/src/dunmarnet/AppUser.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "tests/Global/fe/scr_Fixture.h"

namespace onlinetest {

// False when no event could be made.
inline bool Deliver(int code, int count = 0)
{
    tEvent* event = pEventManager ? pEventManager->MakeEvent(ET_FE_PS2ONLINE) : nullptr;
    if (!event)
        return false;
    event->SubType = code;
    event->SubType2 = count;
    tEventManager::SendAllPostedEvents(nullptr, 0, 0);
    return true;
}

// The online interface installs the runtime's and the kit's allocation
// before any online screen is reached; a test that reaches one without it
// installs plain heap hooks for as long as it lives.
class KitAllocation {
public:
    KitAllocation()
    {
        cMemoryManager::s_fcnMalloc = cMemoryManager::s_fcnOnlineKitMalloc = Malloc;
        cMemoryManager::s_fcnRealloc = cMemoryManager::s_fcnOnlineKitRealloc = Realloc;
        cMemoryManager::s_fcnFree = cMemoryManager::s_fcnOnlineKitFree = Free;
    }
    ~KitAllocation()
    {
        cMemoryManager::s_fcnMalloc = malloc_[0];
        cMemoryManager::s_fcnOnlineKitMalloc = malloc_[1];
        cMemoryManager::s_fcnRealloc = realloc_[0];
        cMemoryManager::s_fcnOnlineKitRealloc = realloc_[1];
        cMemoryManager::s_fcnFree = free_[0];
        cMemoryManager::s_fcnOnlineKitFree = free_[1];
    }
    KitAllocation(const KitAllocation&) = delete;
    KitAllocation& operator=(const KitAllocation&) = delete;

private:
    static void* Malloc(unsigned int size) { return std::malloc(size ? size : 1); }
    static void* Realloc(void* block, unsigned int size) { return std::realloc(block, size ? size : 1); }
    static void Free(void* block) { std::free(block); }
    cMemoryManager::tMalloc malloc_[2] = {cMemoryManager::s_fcnMalloc, cMemoryManager::s_fcnOnlineKitMalloc};
    cMemoryManager::tRealloc realloc_[2] = {cMemoryManager::s_fcnRealloc, cMemoryManager::s_fcnOnlineKitRealloc};
    cMemoryManager::tFree free_[2] = {cMemoryManager::s_fcnFree, cMemoryManager::s_fcnOnlineKitFree};
};

// The online screens' fixture: events and a game database of the test's
// own, the interface idle with an empty local record; the screens go first
// at the end, then what the test lent the interface (ReleaseLent).
class OnlineScreenTest : public scrtest::ScrTest {
protected:
    void SetUp() override
    {
        ScrTest::SetUp();
        savedEvents = pEventManager;
        events = new tEventManager;
        savedDatabase = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &db;
        cDunmarNetInterface::m_eApplicationState = cDunmarNetInterface::APPLICATION_IDLE;
        cDunmarNetInterface::m_LocalUser.Clear();
    }
    void TearDown() override
    {
        cPKManager::Shutdown();
        engine.PackList.Packages.DeleteAll();
        engine.IdleList.DeleteAll();
        cPKManager::Initialize();
        ReleaseLent();
        cDunmarNetInterface::m_LocalUser.Clear();
        cDunmarNetInterface::m_eApplicationState = cDunmarNetInterface::APPLICATION_DISCONNECTED;
        delete events;
        pEventManager = savedEvents;
        cDBGame::mDBGameInstance = savedDatabase;
        ScrTest::TearDown();
    }
    virtual void ReleaseLent() {}
    // A result as the interface posts it, delivered, and the frames for the
    // screens to act on it.
    void Result(int code, int count = 0)
    {
        ASSERT_TRUE(Deliver(code, count));
        Tick(1.0f / 60);
        Tick(1.0f / 60);
    }
    // A press of pad 0, and a frame after it.
    void Press(uint32_t bits)
    {
        Tap(0, bits);
        Tick(1.0f / 60);
    }

    tEventManager* events = nullptr;
    tEventManager* savedEvents = nullptr;
    cDBGame db;
    cDBGame* savedDatabase = nullptr;
};

}  // namespace onlinetest
