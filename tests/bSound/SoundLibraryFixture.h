// A sound library on the test disc, through the real driver and the
// in-process sound module: every test starts with a fresh file system,
// module, driver and library, and runs frames the way the game does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bRegion.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSound.h"
#include "bSound/src/Psx2/bVoiceMgr.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bPlatformFile.h"
#include "host/cdvd/cdvd.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "host/iop/sound/SoundModule.h"
#include "tools/mkdisc/SoundFiles.h"

namespace sndtest {

struct Message {
    uint32_t message;
    uintptr_t object;
};

class SoundLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        messages.clear();
        reasons.clear();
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
        sndModuleStart();
        bSnd->Initialize(ClientCallback, reinterpret_cast<uintptr_t>(this), 256, 50, 0, 3, 3, 0x10000);
        bSnd->SetPath(kSoundFolder);
    }

    void TearDown() override
    {
        bSnd->ResetForTests();
        bSnd_ResetForTests();
        sndModuleReset();
        bFileSystemResetForTests();
        cdvdEjectImage();
        iopReset();
    }

    static void ClientCallback(uint32_t message, uintptr_t object, uintptr_t self)
    {
        reinterpret_cast<SoundLibraryTest*>(self)->messages.push_back({message, object});
    }

    // One frame of the game: the file system, the library, a field of sound.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            bServiceFileSystem();
            bSnd->Update();
            sndModuleOnField();
        }
    }

    bool Received(uint32_t message, uintptr_t object) const
    {
        for (const Message& m : messages)
            if (m.message == message && m.object == object)
                return true;
        return false;
    }

    // Loads the region and runs frames until the library reports it ready.
    bRegion* LoadRegion(const char* name)
    {
        EXPECT_EQ(bSnd->LoadRegion(name, BSND_NEXT_REGION), 1) << name;
        for (int i = 0; i < 600; ++i) {
            Frame();
            bRegion* region = bSnd->Region(name);
            if (region && Received(BSOUND_MSG_REGION_READY, reinterpret_cast<uintptr_t>(region)))
                return region;
        }
        ADD_FAILURE() << "region " << name << " never became ready";
        return nullptr;
    }

    // A sample's callback that records its reasons in `reasons`.
    void RecordReasons(bSample* sample)
    {
        sample->Initialize(
            [](uint32_t reason, uintptr_t, uintptr_t self) {
                reinterpret_cast<SoundLibraryTest*>(self)->reasons.push_back(reason);
            },
            reinterpret_cast<uintptr_t>(this));
    }

    std::vector<Message> messages;
    std::vector<uint32_t> reasons;
};

} // namespace sndtest
