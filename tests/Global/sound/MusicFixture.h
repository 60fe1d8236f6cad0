// The music manager over a real jukebox: the sound library and module run
// headless, and the cartridges the tests write sit in a host folder, so that
// each test names exactly the categories it needs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/sound/MusicManager.h"
#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bSound.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bPlatformFile.h"
#include "host/cdvd/cdvd.h"
#include "host/iop/iop.h"
#include "host/iop/sound/SoundModule.h"
#include "tests/bWare/FileTestSupport.h"
#include "tools/mkdisc/SoundFiles.h"

namespace musictest {

// A cartridge whose categories hold the given numbers of tunes; every tune
// is one of the test disc's short stereo tunes.
inline Cartridge MakeCartridge(const std::vector<std::pair<std::string, int>>& categories)
{
    const Cartridge source = SoundTestCartridge();
    Cartridge c;
    for (const auto& [name, tunes] : categories) {
        CartridgeCategory category{name, {}};
        for (int t = 0; t < tunes; ++t) {
            CartridgeTune tune = source.tunes[c.tunes.size() % source.tunes.size()];
            tune.name = name + "_" + std::to_string(t);
            category.tunes.push_back(static_cast<int>(c.tunes.size()));
            c.tunes.push_back(tune);
        }
        c.categories.push_back(category);
    }
    return c;
}

// The categories the manager looks for, with tunes enough to tell picks apart.
inline Cartridge GameCartridge()
{
    return MakeCartridge({{"Rock", 2},
                          {"CP", 3},
                          {"IntroRZ", 1},
                          {"IntroCP", 1},
                          {"licensed", 3},  // the soundtrack, in other letters
                          {"HomeGoal", 1},
                          {"AwayGoal", 1},
                          {"IntroPark", 1},
                          {"IntroPond", 1},
                          {"INTROROLLER", 1},
                          {"PUNK", 2},
                          {"Organ", 1}});
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedEvents = pEventManager;
        savedFE = pFEManager;
        savedMusic = g_pMusicManager;
        savedPickup = gDebugPickupAndPlayMode;
        events = new tEventManager;
        pFEManager = &frontEnd;

        bFileSystemResetForTests();
        cdvdEjectImage();
        iopReset();
        folder.Write("KREXPRO/sound/Game.jbc", WriteCartridge(GameCartridge()));
        iopSetHostDirectory(folder.path.string().c_str());
        bSetFilePathRoot("KREXPRO\\");
        bFileInit();
        sndModuleStart();
        bSnd->Initialize(nullptr, 0, 256, 50, 0, 3, 3, 0x10000);
        bSnd->SetPath(kSoundFolder);
    }

    void TearDown() override
    {
        Remake();
        g_pMusicManager = savedMusic;
        bSnd->ResetForTests();
        bSnd_ResetForTests();
        sndModuleReset();
        bFileSystemResetForTests();
        iopSetHostDirectory(nullptr);
        iopReset();
        delete events;
        pEventManager = savedEvents;
        pFEManager = savedFE;
        gDebugPickupAndPlayMode = savedPickup;
    }

    // The manager the sound system would make, on a cartridge of the folder.
    cKrexMusicManager& Make(const char* cartridge = "sound\\Game.jbc")
    {
        music = new cKrexMusicManager;
        music->Initialize(cartridge, false);
        music->SetCategory(CT_FRONTENDMUSIC);
        music->SetFrontEndVolume(0.8f);
        music->SetInGameVolume(0.9f);
        return *music;
    }

    // Drops the manager, silent first, for a test's next case.
    void Remake()
    {
        if (music == nullptr)
            return;
        music->Stop();
        Frame(2);
        music->Close();
        delete music;
        music = nullptr;
    }

    // One frame of the game: files, library, a field of sound, the jukebox.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            bServiceFileSystem();
            bSnd->Update();
            sndModuleOnField();
            music->Update();
        }
    }

    // Frames until the condition holds; the number run, or the limit.
    template <typename Condition>
    int RunUntil(Condition done, int limit = 600)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return i;
            Frame();
        }
        return limit;
    }

    static int Posted(tEventType type)
    {
        int n = 0;
        for (tEvent* e = tEventManager::PostedEventList.GetHead(); e != tEventManager::PostedEventList.EndOfList();
             e = e->GetNext())
            n += e->m_type == type;
        return n;
    }
    static int IntroBegun() { return Posted(ET_INTRO_MUSIC_BEGUN); }

    // The cartridge's number of the named category (the names are unique).
    unsigned int Category(const char* name)
    {
        unsigned int index = 0xDEADu;
        EXPECT_TRUE(music->FindCategoryByName(name, index)) << name;
        return index;
    }
    std::string PlayingCategoryName() { return music->m_pCategory[music->m_nCurCatNum]->szName; }
    std::vector<std::string> CategoriesOn()
    {
        std::vector<std::string> on;
        for (unsigned int c = 0; c < music->m_nNumCategories; ++c)
            if (music->m_pCategory[c]->bUse)
                on.push_back(music->m_pCategory[c]->szName);
        return on;
    }

    filetest::TempFolder folder;
    cFEManager frontEnd;
    cKrexMusicManager* music = nullptr;
    tEventManager* events = nullptr;

private:
    tEventManager* savedEvents = nullptr;
    cFEManager* savedFE = nullptr;
    cKrexMusicManager* savedMusic = nullptr;
    uint32_t savedPickup = 0;
};

} // namespace musictest
