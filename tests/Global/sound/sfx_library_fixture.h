// The sound library on the test disc with its common region loaded, a puck,
// a task manager in the in-game state and a replay buffer that records: the
// least in which the puck's and the skates' sounds really play and are
// recorded.
#pragma once

#include <cmath>

#include "Global/src/ai/aipuck.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/sound/SFXManager.h"
#include "Global/src/sound/SoundReplayHandler.h"
#include "Global/src/taskman/TaskMan.h"
#include "tests/bSound/SoundLibraryFixture.h"
#include "tests/Global/sound/sfx_fixture.h"

namespace sfxtest {

// A derived test must run this SetUp before it uses sfx, puck or common, and must leave the saved
// pointers alone, since TearDown restores the globals from them.
class SfxLibraryTest : public sndtest::SoundLibraryTest {
protected:
    void SetUp() override
    {
        sndtest::SoundLibraryTest::SetUp();
        savedEvents = pEventManager;
        savedTasks = pTaskManager;
        savedBuffer = pNewReplayBuffer;
        savedHandler = pSoundReplayHandler;
        savedPuck = pPuck;
        savedSfx = pSndFX;
        // These two managers are not assigned to their globals here, unlike the objects below, but
        // both globals are saved and restored all the same.
        events = new tEventManager;
        tasks = new tTaskManager(nTS_INGAME);
        pNewReplayBuffer = &buffer;
        buffer.mbRecording = 1;
        handler = new cSoundReplayHandler;
        pSoundReplayHandler = handler;
        puck = new tPuck;
        pPuck = puck;
        sfx = new tSFXManager;
        pSndFX = sfx;
        common = LoadRegion(kSoundTestRegion);
        // A failure here keeps the test body from running, so tests may use common unchecked.
        // TearDown still runs, and all that it deletes has been created by this point.
        ASSERT_NE(common, nullptr);
    }
    void TearDown() override
    {
        // The global goes back before its object is deleted, so it never points at a dead manager;
        // the puck and the handler follow the same order.
        pSndFX = savedSfx;
        delete sfx;
        puck->pOwner = nullptr;
        pPuck = savedPuck;
        delete puck;
        pSoundReplayHandler = savedHandler;
        delete handler;
        pNewReplayBuffer = savedBuffer;
        delete tasks;
        pTaskManager = savedTasks;
        delete events;
        pEventManager = savedEvents;
        sndtest::SoundLibraryTest::TearDown();
    }

    bSample* Sample(const char* name)
    {
        // An unknown name fails the test but does not stop it: the fatal macros need a function
        // returning void. The caller then receives the null pointer.
        bSample* s = common->Sample(name);
        EXPECT_NE(s, nullptr) << name;
        return s;
    }
    // The records held for this frame, and a clean slate after.
    std::vector<_structReplaySound> Records()
    {
        // The copy comes before the count is cleared, so later sounds that reuse the handler's
        // array cannot change the returned records.
        std::vector<_structReplaySound> out(handler->frameReplayEvents,
                                            handler->frameReplayEvents + handler->m_nFrameReplayEventCount);
        handler->m_nFrameReplayEventCount = 0;
        return out;
    }
    void SetPuck(const bVector3& at, const bVector3& velocity)
    {
        // Writes straight into the current state, so the speed must be kept in step by hand:
        // velocity (3, 4, 0) gives rSpeed 5.
        tRigidBodyState& s = puck->Current();
        s.v4Position = bVector4(at.x, at.y, at.z, 1.0f);
        s.v4Velocity = bVector4(velocity.x, velocity.y, velocity.z, 0.0f);
        s.rSpeed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    }

    KeepingBuffer buffer;
    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
    cSoundReplayHandler* handler = nullptr;
    tPuck* puck = nullptr;
    tSFXManager* sfx = nullptr;
    bRegion* common = nullptr;

private:
    tEventManager* savedEvents = nullptr;
    tTaskManager* savedTasks = nullptr;
    cReplayBuffer* savedBuffer = nullptr;
    cSoundReplayHandler* savedHandler = nullptr;
    tPuck* savedPuck = nullptr;
    tSFXManager* savedSfx = nullptr;
};

}  // namespace sfxtest
