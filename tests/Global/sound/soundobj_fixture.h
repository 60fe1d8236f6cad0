// The game's sound object over the test disc: a fresh file system, sound
// module, driver and library for every test, and the sound object made the
// way the start-up makes it, with an event bus to catch what it posts.
#pragma once

#include "tools/mkdisc/SoundFiles.h"

#include <gtest/gtest.h>

#include <vector>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/sound/MusicManager.h"
#include "Global/src/sound/Sound.h"
#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bRegion.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSound.h"
#include "bSound/src/Psx2/bVoiceMgr.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bPlatformFile.h"
#include "host/cdvd/cdvd.h"
#include "host/iop/iop.h"
#include "host/iop/sound/SoundModule.h"

namespace soundobj {

// Records every effect asked for, in order.
class RecordingEffects : public tSFXManager {
public:
    struct Played {
        tSoundEventType type;
        bVector3 at;
        unsigned int value;
    };
    void PlaySoundEffect(tSoundEventType type, const bVector3& at, unsigned int value, int, int) override
    {
        played.push_back({type, at, value});
    }
    std::vector<Played> played;
};

class SoundObjectTest : public ::testing::Test {
protected:
    // Tests that need the library down leave the module unstarted.
    virtual bool StartModule() const { return true; }

    void SetUp() override
    {
        bFileSystemResetForTests();
        cdvdEjectImage();
        iopSetHostDirectory(nullptr);
        iopReset();
        bSetFilePathRoot("KREXPRO\\");
        char error[300];
        ASSERT_TRUE(cdvdInsertImage(KREXPRO_TEST_DISC, error, sizeof error)) << error;
        bFileInit();
        if (bIsThereACDInTheDrive() && bFileExists("KREXPRO\\DATA.BIN"))
            bLoadDirectoryFile("KREXPRO\\DIR.BIN", "KREXPRO\\DATA.BIN");
        if (StartModule())
            sndModuleStart();
        savedEvents = pEventManager;
        events = new tEventManager;
        savedEffects = pSndFX;
        pSndFX = &effects;
        tSound::ResetForTests();
        sound = new tSound;
        // The library's own test regions, whose samples the tests play, come
        // in through the same queue as the game's.
        sound->QueueRegion(kSoundTestRegion);
        sound->QueueRegion(kSoundTestSecondRegion);
        sound->RequestRegionLoad();
        sound->WaitForAllRegions();
    }

    void TearDown() override
    {
        delete sound;
        pSound = nullptr;
        tSound::ResetForTests();
        pSndFX = savedEffects;
        delete events;
        pEventManager = savedEvents;
        bSnd->ResetForTests();
        bSnd_ResetForTests();
        sndModuleReset();
        bFileSystemResetForTests();
        cdvdEjectImage();
        iopReset();
    }

    // The events posted since the bus was made, oldest first.
    static std::vector<tEventType> Posted()
    {
        std::vector<tEventType> out;
        for (tEvent* e = tEventManager::PostedEventList.GetHead(); e != tEventManager::PostedEventList.EndOfList();
             e = e->GetNext())
            out.insert(out.begin(), e->m_type);
        return out;
    }
    static int CountPosted(tEventType type)
    {
        int n = 0;
        for (tEventType t : Posted())
            n += t == type;
        return n;
    }

    // One frame of the library and the sound module.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            bServiceFileSystem();
            bSnd->Update();
            sndModuleOnField();
        }
    }

    static tEvent Event(tEventType type, int subType = 0, int subType2 = 0, float intensity = 0.0f)
    {
        tEvent e;
        e.m_type = type;
        e.SubType = subType;
        e.SubType2 = subType2;
        e.Intensity = intensity;
        e.v3Location = bVector3(3.0f, -4.0f, 0.5f);
        return e;
    }

    tEventManager* savedEvents = nullptr;
    tEventManager* events = nullptr;
    tSFXManager* savedEffects = nullptr;
    RecordingEffects effects;
    tSound* sound = nullptr;
};

} // namespace soundobj
