// A league crowd over the real sound library: a small crowd region and a
// crowd cartridge written into an in-memory disc, the library running
// headless against the sound module, a game clock and live game data that
// the test sets as the match would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/sound/CrowdSound.h"
#include "Global/src/taskman/TaskMan.h"
#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bRegion.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSound.h"
#include "bWare/inc/bDebug.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bPlatformFile.h"
#include "host/cdvd/cdvd.h"
#include "host/iop/iop.h"
#include "host/iop/sound/SoundModule.h"
#include "tests/bWare/FileTestSupport.h"
#include "tools/mkdisc/SoundFiles.h"
#include "tools/mkdisc/mkdisc.h"

namespace crowdtest {

// A category of the crowd cartridge and its tunes' names.
struct Category {
    std::string name;
    // The order is the tune's number within its category, which is what GetTuneName is asked for
    // later.
    std::vector<std::string> tunes;
};

// The cartridge every test starts from unless it names its own: each league
// category, the goal songs of two teams ("AAA" first) and five period-end tunes.
inline std::vector<Category> LeagueCartridge()
{
    return {
        {"Amb", {"amb_a", "amb_b"}},
        {"IntroHome", {"introhome_a"}},
        {"IntroAway", {"introaway_a"}},
        {"GoalHome", {"BBB_goal", "AAA_goal"}},
        {"GoalAway", {"goalaway_a", "goalaway_b"}},
        {"Rally", {"rally_a", "rally_b", "rally_c"}},
        {"Period", {"per_0", "per_1", "per_2", "per_3", "per_4"}},
        {"GoalOtHome", {"AAA_big", "BBB_big"}},
        {"MildAnger", {"anger_a"}},
        {"Organ", {"organ_a"}},
        {"HeckleHit", {"hh_a", "hh_b"}},
        {"HeckleShoot", {"hs_a"}},
        {"HeckleClear", {"hc_a"}},
        {"HeckleGeneric", {"hg_a"}},
    };
}

// The crowd region's samples, in bank order.
inline std::vector<std::string> CrowdRegionSamples()
{
    // The first three start with the prefixes that SetUp marks as loops; the rest play once. There
    // are two cheers and two groans because the tests let two cheers sound together and find the
    // last groan by counting modulo 2.
    return {"Excited01", "Pleased01", "Anticipate01", "Cheer01", "Cheer02", "Dis01", "Dis02", "Other"};
}

constexpr const char* kRegion = "LargeCrowd";
// With the path root set in Boot, this has to name the same file that Boot writes as
// KREXPRO/sound/lrgCrowd.jbc, so change both together.
constexpr const char* kCartridge = "sound\\lrgCrowd.jbc";

class CrowdTest : public ::testing::Test {
protected:
    // Boot is separate from SetUp so that a derived fixture can start the same world from a
    // cartridge of its own.
    void SetUp() override { Boot(LeagueCartridge()); }

    // Builds everything from the disc upwards, and the order matters: the files must be on the
    // disc before the file system starts, the region must be loaded before the crowd asks for its
    // samples, and the game data and clock must be in place before the crowd is made.
    void Boot(const std::vector<Category>& categories)
    {
        // Volume events write to this global table, so it is copied before anything can change it
        // and put back in TearDown.
        savedVolumes.assign(gStreamVolumes, gStreamVolumes + eCJ_SIZE);
        bFileSystemResetForTests();
        cdvdEjectImage();
        iopSetHostDirectory(nullptr);
        iopReset();
        bSetFilePathRoot("KREXPRO\\");

        filetest::DiscFiles files;
        std::vector<SoundBankSound> sounds;
        std::vector<BSOUND_SAMPLE_DATA_EX> records;
        for (const std::string& name : CrowdRegionSamples()) {
            SoundBankSound s;
            s.name = name;
            s.channels = {SoundTestTone(56, 28 * 40, 8000)};
            // A search with rfind from position 0 can only match at the start, so this asks
            // whether the name begins with the prefix: "Excited01" gives 0 and loops, "Cheer01"
            // gives npos and does not.
            s.loop = name.rfind("Excited", 0) == 0 || name.rfind("Pleased", 0) == 0 || name.rfind("Anti", 0) == 0;
            sounds.push_back(s);
            BSOUND_SAMPLE_DATA_EX r{};
            r.nGroup = BSOUND_NO_GROUP;
            r.nVolCurve = BSOUND_NO_VOLUME_CURVE;
            r.nCategoryTmp = CT_CROWD;
            // One record is pushed for each sound, in the same order, so that the n-th record
            // describes the n-th sample.
            records.push_back(r);
        }
        const SoundBankFiles bank = WriteSoundBank(sounds, 4);
        // The header, body and sample information share the region's name, which is all that
        // LoadRegion is given.
        files.emplace_back(std::string("KREXPRO/sound/") + kRegion + ".msh", bank.header);
        files.emplace_back(std::string("KREXPRO/sound/") + kRegion + ".msb", bank.body);
        files.emplace_back(std::string("KREXPRO/sound/") + kRegion + ".mse", WriteSampleInfo(records));

        Cartridge cartridge;
        for (const Category& c : categories) {
            CartridgeCategory category{c.name, {}};
            for (const std::string& t : c.tunes) {
                // Tune numbers run through the whole cartridge, and the size before the push is
                // the next free one. With the league cartridge, Amb gets 0 and 1, IntroHome 2,
                // IntroAway 3 and GoalHome 4 and 5.
                category.tunes.push_back(static_cast<int>(cartridge.tunes.size()));
                // The audio is all zero bytes, since the tests look at names and player states and
                // not at the sound.
                cartridge.tunes.push_back({t, {}, Bytes(2 * kCartridgeTrackBytes, 0)});
            }
            cartridge.categories.push_back(category);
        }
        files.emplace_back("KREXPRO/sound/lrgCrowd.jbc", WriteCartridge(cartridge));
        filetest::InsertImage(filetest::MakeImage(files));
        bFileInit();

        sndModuleStart();
        bSnd->Initialize(nullptr, 0, 256, 50, 0, 3, 3, 0x10000);
        bSnd->SetPath(kSoundFolder);
        ASSERT_EQ(bSnd->LoadRegion(kRegion, BSND_NEXT_REGION), 1);
        // The load finishes over later frames. The limit of 600 turns a load that never ends into
        // a failed assertion instead of a hang.
        for (int i = 0; i < 600 && (bSnd->Region(kRegion) == nullptr || bSnd->m_bLoading); ++i)
            Frame();
        ASSERT_NE(bSnd->Region(kRegion), nullptr);

        // A fixed seed makes whatever is drawn from bDefaultSeed come out the same on each run.
        bSetRandomSeed(1234, &bDefaultSeed);
        pGameData = &gameData;
        gameData = tGameData{};
        gameData.period = 1;
        clock = std::make_unique<tGameClock>(1200.0f, 0.0f, -1.0f, nTS_INGAME, nullptr, false);
        clock->m_fPeriodLen = 1200.0f;
        tGame::pGameClock = clock.get();

        // The switch is static and an event can turn it off, so it is set again for each new
        // crowd.
        tCrowdSound::m_bCrowdOn = true;
        crowd = std::make_unique<tCrowdSound>();
        crowd->InitializeTKBCrowd(kCartridge, kRegion, nullptr);
    }

    // The crowd goes first, while the clock, game data and sound library it works with still
    // exist. Each global pointer is then cleared so that none is left naming a destroyed object.
    void TearDown() override
    {
        crowd.reset();
        tCrowdSound::m_bCrowdOn = false;
        tGame::pGameClock = nullptr;
        clock.reset();
        pGameData = nullptr;
        pFEManager = nullptr;
        std::copy(savedVolumes.begin(), savedVolumes.end(), gStreamVolumes);
        bSnd->ResetForTests();
        bSnd_ResetForTests();
        sndModuleReset();
        bFileSystemResetForTests();
        cdvdEjectImage();
        iopReset();
    }

    // Files are serviced before the library so that data read in this frame can be picked up in
    // the same pass. The crowd itself is not updated here.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            bServiceFileSystem();
            bSnd->Update();
            sndModuleOnField();
        }
    }

    // Moves the game clock as the clock manager would, counting down.
    void RunClock(float seconds) { clock->counter -= seconds; }

    void Score(int home, int away, int period)
    {
        gameData.score[0] = home;
        gameData.score[1] = away;
        gameData.period = period;
    }

    // Calls the handler directly, without an event queue, so a test can read the reaction as soon
    // as this returns. Team 0 is the home side.
    int Send(tEventType type, int team = 0, int subType = 0, int subType2 = 0, float intensity = 0.0f)
    {
        tEvent event;
        event.m_type = type;
        event.Team = team;
        event.SubType = subType;
        event.SubType2 = subType2;
        event.Intensity = intensity;
        return tCrowdSound::EventHandler(&event);
    }

    // The cartridge category of that name on the main player, or -1.
    int CategoryNumber(const char* name) const
    {
        cJukeboxPlayer* p = crowd->m_pJukeBox;
        for (uint32_t c = 0; c < p->m_nNumCategories; ++c)
            if (std::string(p->m_pCategory[c]->szName) == name)
                return static_cast<int>(c);
        return -1;
    }

    // What the main player is streaming: "Category/tune", or "" when idle.
    std::string Streaming(cJukeboxPlayer* p = nullptr) const
    {
        if (p == nullptr)
            p = crowd->m_pJukeBox;
        // Only JUKEBOX_PLAYING counts, so a tune that is fading out already reads as idle.
        if (p->m_StatePlay != JUKEBOX_PLAYING)
            return "";
        return std::string(p->m_pCategory[p->m_nCurCatNum]->szName) + "/" +
               p->GetTuneName(p->m_nCurCatNum, p->m_nCurTuneNum);
    }

    bSample* RegionSample(const char* name) { return bSnd->Region(kRegion)->Sample(name); }

    // How many of a bank's one-shots are sounding.
    int OneShotsPlaying(eEmotionType e)
    {
        int n = 0;
        tCrowdSampleBank& bank = crowd->m_arryCrowdBank[e];
        for (unsigned int i = 0; i < bank.m_nOneShotSampleCount; ++i)
            if (bank.OneShot(i)->IsPlaying())
                ++n;
        return n;
    }

    // Silences the samples but leaves the gate between groans alone; a test that needs the gate
    // open as well calls ResetFrequencyTimers.
    void StopOneShots(eEmotionType e)
    {
        tCrowdSampleBank& bank = crowd->m_arryCrowdBank[e];
        for (unsigned int i = 0; i < bank.m_nOneShotSampleCount; ++i)
            bank.OneShot(i)->Stop();
    }

    tGameData gameData{};
    std::unique_ptr<tGameClock> clock;
    // Declared after the game data and the clock, so it is destroyed before them even without
    // TearDown.
    std::unique_ptr<tCrowdSound> crowd;
    std::vector<float> savedVolumes;
};

} // namespace crowdtest
