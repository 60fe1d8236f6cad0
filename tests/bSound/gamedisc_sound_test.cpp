// The game's sound data on the test disc, read back through the library's
// own readers: every region the game loads, the samples it finds by name,
// the sound events and groups the game plays, the room the regions of a
// match take in sound memory, and the categories and tunes of the music and
// crowd cartridges.
#include "SoundLibraryFixture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "bSound/src/Psx2/bGroup.h"
#include "bSound/src/Psx2/bJukebox.h"
#include "bWare/inc/bVector.h"
#include "host/iop/sound/Adpcm.h"

namespace {

using sndtest::SoundLibraryTest;

class GameSoundDiscTest : public SoundLibraryTest {
protected:
    // Every sample of every loaded region stopped, so the next case starts
    // from silence.
    void StopAll()
    {
        for (int r = 0; r < bSnd->m_nNumLoadedRegions; ++r) {
            bRegion* region = bSnd->regions[r];
            for (int i = 0; i < region->NumSamples(); ++i)
                region->SampleAt(i)->Stop();
        }
        // The voices come free once the driver has stopped them.
        Frame(2);
    }
    // The names of the samples of loaded regions that are playing.
    std::set<std::string> Playing()
    {
        std::set<std::string> names;
        for (int r = 0; r < bSnd->m_nNumLoadedRegions; ++r) {
            bRegion* region = bSnd->regions[r];
            for (int i = 0; i < region->NumSamples(); ++i) {
                if (region->SampleAt(i)->IsPlaying())
                    names.insert(region->SampleAt(i)->GetName());
            }
        }
        return names;
    }
    bool LoadGroups()
    {
        bSnd->BeginLoad(nullptr, nullptr, kSoundGroupFile);
        for (int i = 0; i < 100 && !Received(BSOUND_MSG_GROUPS_READ, reinterpret_cast<uintptr_t>(bSnd)); ++i)
            Frame();
        if (!Received(BSOUND_MSG_GROUPS_READ, reinterpret_cast<uintptr_t>(bSnd)))
            return false;
        bSnd->LoadGroupAll();
        return true;
    }
};

TEST_F(GameSoundDiscTest, EveryRegionLoadsWithASamplePerSoundBoundToItsRecord)
{
    for (const std::string& name : GameSoundRegionNames()) {
        SCOPED_TRACE(name);
        const std::vector<GameSound> sounds = GameSoundRegion(name);
        ASSERT_FALSE(sounds.empty());
        // A region made where an unloaded one lay has its address: only this
        // load's message counts.
        messages.clear();
        bRegion* region = LoadRegion(name.c_str());
        ASSERT_NE(region, nullptr);
        ASSERT_EQ(region->NumSamples(), static_cast<int>(sounds.size()));
        for (int i = 0; i < region->NumSamples(); ++i) {
            bSample* s = region->SampleAt(i);
            const BSOUND_SAMPLE_DATA_EX& record = sounds[i].record;
            EXPECT_STREQ(s->GetName(), sounds[i].sound.name.c_str());
            ASSERT_NE(s->m_pSampleDataEx, nullptr) << s->GetName();
            EXPECT_EQ(s->m_pSampleDataEx->nEvent, record.nEvent) << s->GetName();
            EXPECT_EQ(s->m_pSampleDataEx->nGroup, record.nGroup) << s->GetName();
            EXPECT_EQ(s->m_Category, record.nCategoryTmp) << s->GetName();
            EXPECT_EQ(s->m_pSource != nullptr, (record.nFlags & BSOUND_FLAG_POSITIONED) != 0) << s->GetName();
        }
        bSnd->UnloadRegion(name.c_str());
        Frame();
    }
}

TEST_F(GameSoundDiscTest, TheSamplesTheGameLooksUpByNameOrPrefixAreThere)
{
    const struct {
        const char* region;
        std::vector<const char*> names;
    } kByName[] = {
        {"ArenaCommon", {"pucktravel_02", "puckonfire_04", "puckboards1", "puckboards2", "puckboards3", "puckboards4"}},
        {"ArenaSkating",
         {"SkateTurnShort01", "SkateTurnShort02", "SkateStopShort01", "SkateStopShort02", "SkateStopLong01",
          "SkateStopLong02"}},
        {"FE_NotInGame", {"FE_DoWorkLoop", "FlameL", "FlameOn"}},
        {"LoadingSample0", {"LoadingSample0"}},
        {"LoadingSample1", {"LoadingSample1"}},
        {"LoadingSample2", {"LoadingSample2"}},
        {"LoadingSample3", {"LoadingSample3"}},
        {"LoadingSample4", {"LoadingSample4"}},
    };
    for (const auto& c : kByName) {
        messages.clear();
        bRegion* region = LoadRegion(c.region);
        ASSERT_NE(region, nullptr) << c.region;
        for (const char* name : c.names)
            EXPECT_NE(region->Sample(name), nullptr) << c.region << " " << name;
        bSnd->UnloadRegion(c.region);
    }

    // The crowd banks: a league crowd loops its anticipation, an outdoor one
    // cheers it; both loop excitement and pleasure and have cheers and groans.
    const struct {
        const char* region;
        bool league;
    } kCrowds[] = {
        {"LargeCrowd", true}, {"SmallCrowd", true}, {"PondCrowd", false}, {"ParkCrowd", false},
        {"RollerCrowd", false},
    };
    for (const auto& c : kCrowds) {
        SCOPED_TRACE(c.region);
        const std::vector<GameSound> sounds = GameSoundRegion(c.region);
        messages.clear();
        bRegion* region = LoadRegion(c.region);
        ASSERT_NE(region, nullptr);
        // The first sample of each prefix is the one a bank takes.
        auto first = [&](const char* prefix) -> int {
            for (int i = 0; i < region->NumSamples(); ++i) {
                if (std::strncmp(region->SampleAt(i)->GetName(), prefix, std::strlen(prefix)) == 0)
                    return i;
            }
            return -1;
        };
        auto count = [&](const char* prefix) {
            int n = 0;
            for (int i = 0; i < region->NumSamples(); ++i)
                n += std::strncmp(region->SampleAt(i)->GetName(), prefix, std::strlen(prefix)) == 0;
            return n;
        };
        for (const char* loop : {"excited", "pleased"}) {
            ASSERT_GE(first(loop), 0) << loop;
            EXPECT_TRUE(sounds[first(loop)].sound.loop) << loop;
        }
        ASSERT_GE(first("anti"), 0);
        EXPECT_EQ(sounds[first("anti")].sound.loop, c.league);
        for (const char* oneShot : {"cheer", "dis"}) {
            ASSERT_GE(first(oneShot), 0) << oneShot;
            EXPECT_FALSE(sounds[first(oneShot)].sound.loop) << oneShot;
            EXPECT_GE(count(oneShot), 2) << oneShot;
        }
        for (int i = 0; i < region->NumSamples(); ++i)
            EXPECT_EQ(region->SampleAt(i)->m_Category, static_cast<uint32_t>(CT_CROWD)) << i;
        bSnd->UnloadRegion(c.region);
    }
}

TEST_F(GameSoundDiscTest, TheGamesSoundEventsPlayTheirSamplesBySoftAndHardWindows)
{
    for (const char* name : {"Common", "FE_Generic", "ArenaSkating", "FightClub", "ArenaCommon"})
        ASSERT_NE(LoadRegion(name), nullptr) << name;

    // Event, intensity, the samples that sound (none: the event is silent
    // at that intensity).
    const struct {
        uint32_t event;
        uint32_t intensity;
        std::set<std::string> plays;
    } kCases[] = {
        {36, 0, {"Whistle"}},
        {150, 0, {"PeriodSiren"}},
        {20, 0, {"GoalHorn"}},
        {1, 3, {"NetHitBoards"}},
        {2, 5, {"PuckBoardsLowSoft"}},
        {2, 9, {"PuckBoardsLowHard"}},
        {476, 7, {"PuckBoardsHighSoft"}},
        {476, 30, {"PuckBoardsHighHard"}},
        {3, 2, {"PuckGlassSoft"}},
        {3, 12, {"PuckGlassHard"}},
        {5, 4, {}},
        {5, 6, {"PuckIceSoft"}},
        {5, 15, {"PuckIceHard"}},
        {6, 3, {"PuckNet"}},
        {7, 3, {}},
        {7, 4, {"PuckPost"}},
        {123, 9, {"PuckPostSoft"}},
        {77, 3, {"PuckGoaliePadSoft"}},
        {79, 9, {"PuckGloveHard"}},
        {80, 5, {"PuckBlocker"}},
        {81, 5, {"PuckChest"}},
        {82, 5, {"PuckGoalieStick"}},
        {12, 5, {"PuckMask"}},
        {474, 2, {"PuckStickSoft"}},
        {478, 5, {"BlockShot"}},
        {473, 5, {"BlockPass"}},
        {23, 150, {"BodyHitSoft"}},
        {23, 900, {"BodyHitHard"}},
        {52, 500, {"BigHit2Front"}},
        {59, 500, {"BigHit1Back"}},
        {62, 100, {"SmallHitF"}},
        {65, 100, {"SmallHitR"}},
        {60, 300, {"HitBoardsFront"}},
        {61, 300, {"HitBoardsBack"}},
        {33, 0, {"SlapShot"}},
        {33, 127, {"SlapShotLoud"}},
        {207, 0, {"WristShot"}},
        {207, 127, {"WristShotLoud"}},
        {208, 0, {"Backhand"}},
        {209, 0, {"OneTimer"}},
        {209, 127, {"OneTimerLoud"}},
        {29, 3, {"PassReleased"}},
        {27, 0, {"PassCompleted"}},
        {280, 0, {"PuckDropped"}},
        {211, 20, {"SkateStride"}},
        {286, 20, {"TurboStride"}},
        {472, 0, {"DoorClose"}},
        {400, 0, {"MenuUp"}},
        {401, 0, {"MenuDown"}},
        {402, 0, {"MenuLeft"}},
        {403, 0, {"MenuRight"}},
        {404, 0, {"MenuAccept"}},
        {405, 0, {"MenuBack"}},
        {512, 0, {"FightBell"}},
        {43, 0, {"PunchBlocked"}},
        {203, 0, {"Manhole"}},
        {287, 0, {"ClockCountTone"}},
        // Samples found by name and group members do not answer "no sound".
        {0, 0, {}},
    };
    bVector3 at(1.0f, 2.0f, 0.0f);
    for (const auto& c : kCases) {
        StopAll();
        bSnd->PlaySampleEvent(c.event, c.intensity, &at);
        EXPECT_EQ(Playing(), c.plays) << "event " << c.event << " at " << c.intensity;
    }

    // A soft contact grows louder across its window; a hard one is full.
    bRegion* arena = bSnd->Region("ArenaCommon");
    StopAll();
    bSnd->PlaySampleEvent(3, 0, &at);
    const float gentle = arena->Sample("PuckGlassSoft")->m_fCurrentVolume;
    StopAll();
    bSnd->PlaySampleEvent(3, 6, &at);
    const float firmer = arena->Sample("PuckGlassSoft")->m_fCurrentVolume;
    EXPECT_GT(gentle, 0.2f);
    EXPECT_LT(gentle, firmer);
    StopAll();
    bSnd->PlaySampleEvent(3, 50, &at);
    EXPECT_EQ(arena->Sample("PuckGlassHard")->m_fCurrentVolume, 1.0f);
    // The whistle is heard wherever the camera is; contacts are placed.
    EXPECT_EQ(arena->Sample("Whistle")->m_pSource, nullptr);
    EXPECT_NE(arena->Sample("PuckGlassHard")->m_pSource, nullptr);
}

TEST_F(GameSoundDiscTest, TheGamesGroupsPlayOneOfTheirMembers)
{
    for (const char* name : {"FE_Generic", "FightClub", "ArenaCommon"})
        ASSERT_NE(LoadRegion(name), nullptr) << name;
    ASSERT_TRUE(LoadGroups());
    ASSERT_EQ(bSnd->m_uGroupCount, SoundGroups().size());

    const struct {
        uint32_t event;
        std::set<std::string> members;
    } kGroups[] = {
        {259, {"StickClack1", "StickClack2", "StickClack3"}},
        {9, {"BodyBoards1", "BodyBoards2", "BodyBoards3"}},
        {45, {"Punch1", "Punch2", "Punch3"}},
        {442, {"Cursor1", "Cursor2"}},
    };
    bVector3 at(0.0f, 0.0f, 0.0f);
    for (const auto& g : kGroups) {
        std::set<std::string> heard;
        for (size_t i = 0; i < 2 * g.members.size(); ++i) {
            StopAll();
            bSnd->PlayGroupEvent(g.event, 500, &at);
            const std::set<std::string> playing = Playing();
            ASSERT_EQ(playing.size(), 1u) << "event " << g.event;
            heard.insert(*playing.begin());
        }
        // Every member takes its turn.
        EXPECT_EQ(heard, g.members) << "event " << g.event;
    }
}

TEST_F(GameSoundDiscTest, TheLibrarysTestDataAnswersNoGameEvent)
{
    // The game's events run below 522; the library's test samples and
    // groups must never sound for one of them.
    for (const char* region : {kSoundTestRegion, kSoundTestSecondRegion}) {
        for (const BSOUND_SAMPLE_DATA_EX& r : SoundTestSampleInfo(region))
            EXPECT_TRUE(r.nEvent >= 522 || (r.nEvent == 0 && r.nGroup != BSOUND_NO_GROUP)) << region;
    }
    const std::vector<BSOUND_GROUP_DATA> groups = SoundGroups();
    for (uint32_t g = 0; g < kSoundFirstGameGroup; ++g)
        EXPECT_GE(groups[g].uEventID, 522u) << g;
    // And the game's own data answers only game events.
    for (uint32_t g = kSoundFirstGameGroup; g < groups.size(); ++g)
        EXPECT_LT(groups[g].uEventID, 522u) << g;
    for (const std::string& name : GameSoundRegionNames()) {
        for (const GameSound& s : GameSoundRegion(name)) {
            EXPECT_TRUE(s.record.nEvent == kSoundNoEvent || (s.record.nEvent > 0 && s.record.nEvent < 522))
                << name << " " << s.sound.name;
            EXPECT_TRUE(s.record.nGroup == BSOUND_NO_GROUP ||
                        (s.record.nGroup >= kSoundFirstGameGroup && s.record.nGroup < groups.size()))
                << name << " " << s.sound.name;
        }
    }
}

TEST_F(GameSoundDiscTest, TheRegionsOfTheFrontEndAndOfAMatchFitSoundMemoryTogether)
{
    // The most ever loaded at once: the start-up regions, and a match's
    // with the largest crowd and load-screen sample, before the load screen
    // lets its sample and the front end's go.
    std::vector<std::string> together = {"Common", "FE_Generic", "FE_NotInGame", "LargeCrowd",
                                         "ArenaSkating", "FightClub", "ArenaCommon"};
    size_t largestLoading = 0;
    std::string loading;
    for (int n = 0; n < 5; ++n) {
        const std::string name = "LoadingSample" + std::to_string(n);
        std::vector<SoundBankSound> sounds;
        for (GameSound& s : GameSoundRegion(name))
            sounds.push_back(s.sound);
        const size_t bytes = WriteSoundBank(sounds, 4).body.size();
        if (bytes > largestLoading) {
            largestLoading = bytes;
            loading = name;
        }
    }
    together.push_back(loading);

    size_t bytes = 0;
    for (const std::string& name : together) {
        std::vector<SoundBankSound> sounds;
        for (GameSound& s : GameSoundRegion(name))
            sounds.push_back(s.sound);
        bytes += WriteSoundBank(sounds, 4).body.size();
        EXPECT_NE(LoadRegion(name.c_str()), nullptr) << name;
    }
    // Half of the 2 MB stays free for streams and whatever an arena adds.
    EXPECT_LT(bytes, 1024u * 1024u);
    EXPECT_EQ(bSnd->m_nNumLoadedRegions, static_cast<int>(together.size()));
}

TEST_F(GameSoundDiscTest, NoTwoSoundsOfTheDiscAreAlike)
{
    std::vector<std::pair<std::string, const std::vector<int16_t>*>> all;
    std::vector<std::vector<GameSound>> regions;
    for (const std::string& name : GameSoundRegionNames())
        regions.push_back(GameSoundRegion(name));
    for (const std::vector<GameSound>& region : regions) {
        for (const GameSound& s : region)
            all.push_back({s.sound.name, &s.sound.channels[0]});
    }
    // The crowd regions share names (the banks find them by prefix), never
    // sounds.
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_NE(*all[i].second, *all[j].second) << all[i].first << " and " << all[j].first;
    }
    EXPECT_GT(all.size(), 150u);
}

class GameCartridgeTest : public SoundLibraryTest {
protected:
    void TearDown() override
    {
        player.Close();
        SoundLibraryTest::TearDown();
    }
    // The category whose name, folded to lower case, begins with the prefix.
    const tJukeboxCategory* ByPrefix(const char* prefix) const
    {
        for (uint32_t c = 0; c < player.m_nNumCategories; ++c) {
            std::string name = player.m_pCategory[c]->szName;
            for (char& ch : name)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (name.rfind(prefix, 0) == 0)
                return player.m_pCategory[c];
        }
        return nullptr;
    }
    int Matching(const char* prefix) const
    {
        int n = 0;
        for (uint32_t c = 0; c < player.m_nNumCategories; ++c) {
            std::string name = player.m_pCategory[c]->szName;
            for (char& ch : name)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            n += name.rfind(prefix, 0) == 0;
        }
        return n;
    }
    std::string TuneName(const tJukeboxCategory* c, uint32_t position) const
    {
        return player.m_pTune[c->pTuneIndex[position]].szName;
    }
    cJukeboxPlayer player;
};

TEST_F(GameCartridgeTest, TheMusicCartridgeHasEveryCueOfTheFrontEndAndTheMatch)
{
    player.LoadCartridge(kSoundMusicCartridge, false);
    ASSERT_NE(player.m_pFile, nullptr);
    EXPECT_EQ(player.m_nNumCategories, static_cast<uint32_t>(JUKEBOX_MAX_CATEGORIES));
    for (const char* name :
         {"AwayGoal", "HomeGoal", "AwayPenalty", "HomePenalty", "StartPeriod", "EndPeriod", "Organ", "PostWhistle",
          "Licensed", "CP", "IntroCP", "IntroRZ", "IntroPark", "IntroPond", "IntroRoller", "Rock"}) {
        bool found = false;
        for (uint32_t c = 0; c < player.m_nNumCategories; ++c) {
            if (std::strcmp(player.m_pCategory[c]->szName, name) == 0) {
                found = true;
                EXPECT_GE(player.m_pCategory[c]->nNumTunes, 1u) << name;
            }
        }
        EXPECT_TRUE(found) << name;
    }
    // Every tune its own, each with data of its own in the file.
    std::set<uint32_t> offsets;
    std::set<std::string> names;
    for (uint32_t t = 0; t < player.m_nNumTunes; ++t) {
        offsets.insert(player.m_pTune[t].nOffset);
        names.insert(player.m_pTune[t].szName);
        EXPECT_EQ(player.m_pTune[t].nSize % (2 * kCartridgeTrackBytes), 0u);
    }
    EXPECT_EQ(offsets.size(), player.m_nNumTunes);
    EXPECT_EQ(names.size(), player.m_nNumTunes);
}

TEST_F(GameCartridgeTest, EachCrowdCartridgeServesItsStreamSetsByPrefix)
{
    const char* kLeague[] = {"amb",      "goalhome", "goalaway", "introhome", "introaway", "ral",      "per",
                             "goalothome", "mildanger", "organ",  "hecklehit", "hecklesh", "hecklecl", "hecklegen"};
    const char* kOutdoor[] = {"amb", "goalhome", "goalaway", "ral"};
    const std::vector<std::string> carts = GameCrowdCartridgeNames();
    ASSERT_EQ(carts.size(), 4u);
    for (const std::string& path : carts) {
        SCOPED_TRACE(path);
        player.Close();
        player.LoadCartridge(path.c_str(), false);
        ASSERT_NE(player.m_pFile, nullptr);
        const bool league = path == "sound\\lrgCrowd.jbc";
        if (league) {
            for (const char* prefix : kLeague) {
                const tJukeboxCategory* c = ByPrefix(prefix);
                ASSERT_NE(c, nullptr) << prefix;
                EXPECT_GE(c->nNumTunes, 1u) << prefix;
                // One set per category: no two categories answer a prefix.
                EXPECT_EQ(Matching(prefix), 1) << prefix;
            }
            EXPECT_EQ(ByPrefix("per")->nNumTunes, 5u);
            // A goal song for every team, found by the team's abbreviation.
            const std::vector<std::string> teams = GoalSongAbbreviations();
            EXPECT_GE(teams.size(), 20u);
            for (const char* songs : {"goalhome", "goalothome"}) {
                const tJukeboxCategory* c = ByPrefix(songs);
                for (const std::string& abbr : teams) {
                    int found = -1;
                    for (uint32_t t = 0; t < c->nNumTunes && found < 0; ++t) {
                        if (TuneName(c, t).rfind(abbr, 0) == 0)
                            found = static_cast<int>(t);
                    }
                    ASSERT_GE(found, 0) << songs << " " << abbr;
                    // The first tune with the prefix is the team's own.
                    EXPECT_EQ(TuneName(c, found), abbr + "_GoalSong");
                }
            }
        } else {
            for (const char* prefix : kOutdoor) {
                const tJukeboxCategory* c = ByPrefix(prefix);
                ASSERT_NE(c, nullptr) << prefix;
                EXPECT_GE(c->nNumTunes, 1u) << prefix;
            }
            // The rally chants start at random: two at least.
            EXPECT_GE(ByPrefix("ral")->nNumTunes, 2u);
        }
    }
}

// What each cartridge of the disc streams, decoded channel by channel as
// the module plays a stereo pair (blocks of the track size, left then
// right): every tune as loud on the right as on the left, with no silence
// inside it; and a crowd's bed, which starts again only once it has ended
// (a read of the disc, a few fields of silence), longer than a period of
// the disc's matches (some 75 s with 1-minute periods).
TEST_F(GameCartridgeTest, EveryTuneIsEvenOnBothSidesWithoutAGap)
{
    std::vector<std::string> cartridges = GameCrowdCartridgeNames();
    cartridges.push_back(kSoundMusicCartridge);
    for (const std::string& path : cartridges) {
        SCOPED_TRACE(path);
        player.Close();
        player.LoadCartridge(path.c_str(), false);
        ASSERT_NE(player.m_pFile, nullptr);
        const bool crowd = path != kSoundMusicCartridge;
        // Every crowd has its bed.
        const tJukeboxCategory* bed = crowd ? ByPrefix("amb") : nullptr;
        ASSERT_TRUE(!crowd || bed != nullptr);
        const uint32_t rate = player.m_FormHeader.nSampleRate;
        for (uint32_t t = 0; t < player.m_nNumTunes; ++t) {
            const tJukeboxTune& tune = player.m_pTune[t];
            SCOPED_TRACE(tune.szName);
            ASSERT_EQ(tune.nSize % (2 * kCartridgeTrackBytes), 0u);
            // Where the jukebox starts the stream.
            const uint32_t pad = tune.nSyncSize ? (tune.nSyncSize & ~0x7FFu) + 2048 : 0;
            std::vector<uint8_t> sound(tune.nSize);
            bSeek(player.m_pFile, static_cast<int>(tune.nOffset + pad + 48), 0);
            bRead(player.m_pFile, sound.data(), static_cast<int>(sound.size()));
            std::vector<uint8_t> channel[2];
            for (size_t at = 0; at < sound.size(); at += kCartridgeTrackBytes) {
                const size_t side = (at / kCartridgeTrackBytes) % 2;
                channel[side].insert(channel[side].end(), sound.begin() + static_cast<long>(at),
                                     sound.begin() + static_cast<long>(at + kCartridgeTrackBytes));
            }
            const std::vector<int16_t> left = adpcmDecode(channel[0].data(), channel[0].size());
            const std::vector<int16_t> right = adpcmDecode(channel[1].data(), channel[1].size());
            ASSERT_EQ(left.size(), right.size());
            double energy[2] = {0, 0};
            size_t silent = 0, longestSilence = 0;
            // The tune's own fades at its two ends aside.
            for (size_t i = 256; i + 256 < left.size(); ++i) {
                energy[0] += double(left[i]) * left[i];
                energy[1] += double(right[i]) * right[i];
                silent = (left[i] == 0 && right[i] == 0) ? silent + 1 : 0;
                longestSilence = std::max(longestSilence, silent);
            }
            ASSERT_GT(energy[1], 0.0);
            const double leftOverRight = 10.0 * std::log10(energy[0] / energy[1]);
            EXPECT_LT(std::fabs(leftOverRight), 0.5) << "the left side louder by " << leftOverRight << " dB";
            EXPECT_LT(longestSilence, static_cast<size_t>(rate / 100)) << "a gap inside the tune";
            const bool isBed = bed != nullptr && std::find(bed->pTuneIndex, bed->pTuneIndex + bed->nNumTunes, t) !=
                                                     bed->pTuneIndex + bed->nNumTunes;
            if (isBed) {
                EXPECT_GE(left.size(), static_cast<size_t>(rate) * 90) << "the bed is shorter than a period";
            }
        }
    }
}

TEST_F(GameCartridgeTest, ATuneOfTheMusicCartridgeStreams)
{
    player.LoadCartridge(kSoundMusicCartridge, false);
    ASSERT_NE(player.m_pFile, nullptr);
    uint32_t intro = JUKEBOX_MAX_CATEGORIES;
    for (uint32_t c = 0; c < player.m_nNumCategories; ++c) {
        player.m_pCategory[c]->bUse = std::strcmp(player.m_pCategory[c]->szName, "IntroRZ") == 0;
        if (player.m_pCategory[c]->bUse)
            intro = c;
    }
    ASSERT_LT(intro, static_cast<uint32_t>(JUKEBOX_MAX_CATEGORIES));
    player.Start(intro, 0, 0);
    bool playing = false;
    for (int i = 0; i < 120 && !playing; ++i) {
        Frame();
        player.Update();
        playing = player.m_StatePlay == JUKEBOX_PLAYING && player.m_pPlayingSample->IsPlaying();
    }
    EXPECT_TRUE(playing);
}

} // namespace
