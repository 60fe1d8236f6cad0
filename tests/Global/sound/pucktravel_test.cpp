/*
 * Checks the sounds of a moving puck: the whoosh of a shot and the scrape along the boards. The
 * fixture gives cPuckTravelSound known samples, and a test places the puck with SetPuck, calls
 * StartTravel or Update, then reads the active sample, its volume and its voice. StartTravel picks
 * the whoosh; Update moves it with the puck, ends it, and decides on its own whether the puck is
 * scraping. The whoosh also leaves replay records, which Records() hands over and clears, so a
 * test reads them after each step it wants to judge alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/sound/PuckTravelSound.h"
#include "bSound/src/Psx2/bSource.h"
#include "tests/Global/sound/sfx_library_fixture.h"

namespace sfxtest {
namespace {

// Puts chosen samples in place of the region's, so that a test can tell by pointer which one was
// played.
class PuckTravel : public SfxLibraryTest {
protected:
    void SetUp() override
    {
        // The base set-up must run first, because sfx and Sample() are used right after it.
        SfxLibraryTest::SetUp();
        travel = sfx->m_pPuckTravelSound;
        normal = Sample("TonePositioned");
        onFire = Sample("ToneLoud");
        travel->m_pPuckTravelNormalSample = normal;
        travel->m_pPuckTravelOnFireSample = onFire;
        const char* boards[] = {"RotateA", "RotateB", "RotateC", "OrderA"};
        for (int i = 0; i < 4; ++i)
            travel->m_pPuckBoardHitSample[i] = Sample(boards[i]);
        // The board samples were stored directly, without GetPuckTravelReferences, which normally
        // sets this flag. While it is false no scrape starts.
        travel->m_bPBHInitialized = true;
    }

    // A point `gap` metres from the side boards (the rink's width is along x)
    // and the direction along them.
    void NearTheBoards(float gap, bVector3& at, bVector3& along)
    {
        bVector3 normal(0.0f, 0.0f, 0.0f);
        const bVector3 start(10.0f, 0.0f, 0.0f);
        const int zone = tCollisionEngine::CalculateCollisionZone(start, 4.5f);
        // A fatal check inside a helper leaves only the helper, so the calling test would go on
        // with the vectors it passed in.
        ASSERT_NE(zone, 4) << "the test's start must see the boards";
        // The call fills in the boards' normal, a local that hides the sample member of the same
        // name, and returns the distance still free between puck and boards.
        const float clearance =
            tCollisionEngine::CalculateBoardContactInformation(normal, start, zone, tDrawablePuck::rRadius);
        // Moving against the normal goes toward the boards. With a clearance of 5 and a gap of
        // 0.03 the puck moves 4.97 and stops 0.03 short.
        const float move = clearance - gap;
        at = bVector3(start.x - normal.x * move, start.y - normal.y * move, 0.0f);
        // The normal turned by a quarter: (-1, 0) gives (0, 1). It keeps the normal's length, so a
        // test can multiply it by a speed.
        along = bVector3(normal.y, -normal.x, 0.0f);
    }

    cPuckTravelSound* travel = nullptr;
    bSample* normal = nullptr;
    bSample* onFire = nullptr;
};

// At 33.5 m/s the level is 0.5: which sample, how loud, and how the start
// is recorded, by release and flame.
TEST_F(PuckTravel, AShotsWhooshByReleaseAndFlame)
{
    struct Case {
        tReleaseType release;
        bool fire;
        bool fireSample;
        float volume;
        unsigned int marker;
    };
    // Flame alone does not choose the fire sample: with RT_NONE it only raises the volume of the
    // normal one from 0.75 to 0.9. A slapshot or wraparound on fire changes the sample, and the
    // start marker changes with it.
    const Case cases[] = {
        {RT_SLAPSHOT, false, false, 1.35f, SOUND_REPLAY_TRAVEL_START},
        {RT_SLAPSHOT, true, true, 1.3f, SOUND_REPLAY_TRAVEL_START_ON_FIRE},
        {RT_NONE, false, false, 0.75f, SOUND_REPLAY_TRAVEL_START},
        {RT_NONE, true, false, 0.9f, SOUND_REPLAY_TRAVEL_START},
        {RT_WRAPAROUND, true, true, 1.3f, SOUND_REPLAY_TRAVEL_START_ON_FIRE},
        {RT_PASS, false, false, 0.75f, SOUND_REPLAY_TRAVEL_START},
    };
    SetPuck(bVector3(0.0f, 0.0f, 0.0f), bVector3(33.5f, 0.0f, 0.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "release " << c.release << (c.fire ? " on fire" : ""));
        bSample* other = c.fireSample ? normal : onFire;
        bSample* chosen = c.fireSample ? onFire : normal;
        travel->StartTravel(c.release, c.fire);
        EXPECT_EQ(travel->m_pActivePuckTravelSample, chosen);
        EXPECT_TRUE(travel->m_bPuckSampleOn);
        ASSERT_NE(chosen->m_pVoice, nullptr);
        EXPECT_FLOAT_EQ(chosen->m_fCurrentVolume, c.volume);
        EXPECT_EQ(other->m_pVoice, nullptr) << "the last whoosh stopped";
        const std::vector<_structReplaySound> r = Records();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].EventType, c.marker);
        // The record keeps the volume scaled by SOUND_REPLAY_VOLUME_SCALE, and the tolerance of 1
        // allows for rounding.
        EXPECT_NEAR(r[0].Intensity, c.volume * SOUND_REPLAY_VOLUME_SCALE, 1.0f);
        chosen->Stop();
    }
}

TEST_F(PuckTravel, NoWhooshWithoutAPuckOrBothSamples)
{
    SetPuck(bVector3(0.0f, 0.0f, 0.0f), bVector3(30.0f, 0.0f, 0.0f));
    // A normal slapshot would not use the fire sample, yet its absence is enough to prevent the
    // whoosh: both must be present.
    travel->m_pPuckTravelOnFireSample = nullptr;
    travel->StartTravel(RT_SLAPSHOT, false);
    EXPECT_FALSE(travel->m_bPuckSampleOn);
    travel->m_pPuckTravelOnFireSample = onFire;
    pPuck = nullptr;
    travel->StartTravel(RT_SLAPSHOT, false);
    travel->Update();
    // The puck is put back before the checks, so a failure cannot leave the global pointer null
    // for the code that runs afterwards.
    pPuck = puck;
    EXPECT_FALSE(travel->m_bPuckSampleOn);
    EXPECT_EQ(normal->m_pVoice, nullptr);
    EXPECT_TRUE(Records().empty());
}

// The whoosh follows the puck until it touches something or is picked up,
// then fades out, and the stop is recorded.
TEST_F(PuckTravel, TheWhooshFollowsThePuckUntilATouchOrAnOwner)
{
    tPlayer* const someone = reinterpret_cast<tPlayer*>(&buffer);  // only ever compared, never used
    for (int ending = 0; ending < 2; ++ending) {
        SCOPED_TRACE(ending == 0 ? "touch" : "owner");
        // Both endings are cleared at the start of each round, or the touch of the first round
        // would end the second whoosh too early.
        puck->m_nCollidedSinceRelease = 0;
        puck->pOwner = nullptr;
        SetPuck(bVector3(0.0f, 0.0f, 0.0f), bVector3(25.0f, 0.0f, 0.0f));
        travel->StartTravel(RT_WRISTSHOT, false);
        // Throws away the start record, so that the next read holds just the position written by
        // Update.
        Records();
        SetPuck(bVector3(5.0f, -1.0f, 0.5f), bVector3(25.0f, 0.0f, 0.0f));
        travel->Update();
        EXPECT_EQ(normal->m_pSource->m_position.x, 5.0f);
        EXPECT_EQ(normal->m_pSource->m_position.y, -1.0f);
        std::vector<_structReplaySound> r = Records();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].EventType, SOUND_REPLAY_TRAVEL_POSITION);
        // Replay positions are whole numbers at 64 to the unit, so x = 5 is stored as 320.
        EXPECT_EQ(r[0].PosX, 5 * 64);

        if (ending == 0)
            puck->m_nCollidedSinceRelease = 1;
        else
            puck->pOwner = someone;
        travel->Update();
        EXPECT_FALSE(travel->m_bPuckSampleOn);
        // The whoosh is not cut off. It gets a target volume of 0 and a negative step, which is
        // why the round has to stop the sample itself at the end.
        EXPECT_EQ(normal->m_fFadeTargetVolume, 0.0f);
        EXPECT_LT(normal->m_fFadeUpdateAdjust, 0.0f) << "fading out";
        r = Records();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].EventType, SOUND_REPLAY_TRAVEL_STOP);
        travel->Update();
        EXPECT_TRUE(Records().empty()) << "once stopped, nothing more";
        normal->Stop();
    }
    puck->pOwner = nullptr;
}

// A loose puck sliding along the boards scrapes them, louder the faster it
// goes; each new scrape takes the next of the four samples.
TEST_F(PuckTravel, APuckSlidingAlongTheBoardsScrapesThem)
{
    bVector3 at, along;
    NearTheBoards(0.03f, at, along);
    SetPuck(at, bVector3(along.x * 5.0f, along.y * 5.0f, 0.0f));
    travel->Update();
    // The scrape index moves on before it is used, so a fresh object starts with sample 1 and not
    // with sample 0.
    bSample* first = travel->m_pPuckBoardHitSample[1];
    ASSERT_EQ(travel->m_pActivePuckOnBoardSample, first);
    ASSERT_NE(first->m_pVoice, nullptr);
    // The scrape volume is a tenth of the speed here: 5 gives 0.5, and 8 gives 0.8 below.
    EXPECT_FLOAT_EQ(first->m_fCurrentVolume, 0.5f);
    // One frame lets the voice really start, so the faster slide below meets a scrape already
    // playing and should only change its volume.
    Frame();
    ASSERT_TRUE(first->IsPlaying());

    // Faster: louder, same sample.
    SetPuck(at, bVector3(along.x * 8.0f, along.y * 8.0f, 0.0f));
    travel->Update();
    EXPECT_EQ(travel->m_pActivePuckOnBoardSample, first);
    EXPECT_NEAR(first->m_fCurrentVolume, 0.8f, 1e-5f);

    // Nearly stopped: it fades and is forgotten; the next scrape is the next
    // sample.
    SetPuck(at, bVector3(along.x * 0.3f, along.y * 0.3f, 0.0f));
    travel->Update();
    EXPECT_EQ(travel->m_pActivePuckOnBoardSample, nullptr);
    EXPECT_EQ(first->m_fFadeTargetVolume, 0.0f);
    SetPuck(at, bVector3(along.x * 5.0f, along.y * 5.0f, 0.0f));
    travel->Update();
    EXPECT_EQ(travel->m_pActivePuckOnBoardSample, travel->m_pPuckBoardHitSample[2]);
}

TEST_F(PuckTravel, NoScrapeAwayFromTheBoardsAcrossThemOrOutsidePlay)
{
    bVector3 at, along;
    NearTheBoards(0.03f, at, along);
    // Turning the direction along the boards by another quarter gives the normal reversed, which
    // points straight into them.
    const bVector3 across(along.y, -along.x, 0.0f);
    struct Case {
        const char* what;
        bVector3 position, velocity;
        int state;
    };
    // The rows copy the position 0.03 from the boards, so the call below that moves it to 0.2 does
    // not change them. The "into the boards" and "too slow" rows are therefore close enough to
    // scrape and fail for their own reason.
    const Case cases[] = {
        {"mid-ice", bVector3(0.0f, 0.0f, 0.0f), bVector3(5.0f, 0.0f, 0.0f), nTS_INGAME},
        {"into the boards", at, bVector3(across.x * 5.0f, across.y * 5.0f, 0.0f), nTS_INGAME},
        {"too slow", at, bVector3(along.x * 0.5f, along.y * 0.5f, 0.0f), nTS_INGAME},
        {"in a replay", at, bVector3(along.x * 5.0f, along.y * 5.0f, 0.0f), nTS_USERREPLAY},
    };
    NearTheBoards(0.2f, at, along);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tasks->nCurrentState = c.state;
        SetPuck(c.position, c.velocity);
        travel->Update();
        EXPECT_EQ(travel->m_pActivePuckOnBoardSample, nullptr);
    }
    // Too far from the boards, however it slides.
    tasks->nCurrentState = nTS_INGAME;
    SetPuck(at, bVector3(along.x * 5.0f, along.y * 5.0f, 0.0f));
    travel->Update();
    EXPECT_EQ(travel->m_pActivePuckOnBoardSample, nullptr);
    // Without all four samples there is no scrape.
    NearTheBoards(0.03f, at, along);
    // The puck is back within scraping distance, so only the flag stands in the way.
    travel->m_bPBHInitialized = false;
    SetPuck(at, bVector3(along.x * 5.0f, along.y * 5.0f, 0.0f));
    travel->Update();
    EXPECT_EQ(travel->m_pActivePuckOnBoardSample, nullptr);
}

// The region hands over what it has; the board scrape needs all four.
TEST_F(PuckTravel, TheRegionsSamplesAreLookedUpByName)
{
    // Set by hand to show that fetching new samples also forgets a whoosh that was on.
    travel->m_bPuckSampleOn = true;
    travel->GetPuckTravelReferences(common);
    EXPECT_FALSE(travel->m_bPuckSampleOn);
    EXPECT_EQ(travel->m_pPuckTravelNormalSample, common->Sample("pucktravel_02"));
    EXPECT_EQ(travel->m_pPuckTravelOnFireSample, common->Sample("puckonfire_04"));
    // The test does not assume that the region has the four board samples. It requires the flag to
    // agree with what was found, so one missing sample must turn it off.
    bool all = true;
    for (int i = 0; i < 4; ++i)
        all = all && travel->m_pPuckBoardHitSample[i] != nullptr;
    EXPECT_EQ(travel->m_bPBHInitialized, all);
    // Without a region the old pointers must go as well as the flag, or they would go on pointing
    // at samples of the region that was there before.
    travel->GetPuckTravelReferences(nullptr);
    EXPECT_FALSE(travel->m_bPBHInitialized);
    EXPECT_EQ(travel->m_pPuckTravelNormalSample, nullptr);
    EXPECT_EQ(travel->m_pPuckBoardHitSample[0], nullptr);
}

TEST_F(PuckTravel, PausingHoldsBothWhooshesResumingLeavesThem)
{
    SetPuck(bVector3(0.0f, 0.0f, 0.0f), bVector3(30.0f, 0.0f, 0.0f));
    travel->StartTravel(RT_SLAPSHOT, false);
    ASSERT_NE(normal->m_pVoice, nullptr);
    Frame();
    ASSERT_TRUE(normal->IsPlaying());
    // Taken before pausing, so both checks look at the same driver voice. Resuming must leave it
    // paused.
    const SOUND_VOICE_INFO& voice = bSndDrv.m_aVoice[normal->m_pVoice->m_VoiceId];
    travel->Pause(true);
    EXPECT_TRUE(voice.Paused);
    travel->Pause(false);
    EXPECT_TRUE(voice.Paused) << "the next shot starts it again";
}

// Going away silences the whoosh.
TEST_F(PuckTravel, GoingAwayStopsTheWhoosh)
{
    bSample* tone = Sample("Tone440");
    // A separate object is made so that deleting it leaves the fixture's own one alone.
    auto* own = new cPuckTravelSound;
    own->m_pPuckTravelNormalSample = tone;
    own->m_pPuckTravelOnFireSample = onFire;
    own->m_pActivePuckTravelSample = tone;
    // Played directly and not through StartTravel, so no puck is needed: the destructor has to
    // stop whatever the active pointer names.
    own->m_pActivePuckTravelSample->Play(1.0f, 0.0f, 0.0f);
    ASSERT_NE(tone->m_pVoice, nullptr);
    delete own;
    EXPECT_EQ(tone->m_pVoice, nullptr);
}

}  // namespace
}  // namespace sfxtest
