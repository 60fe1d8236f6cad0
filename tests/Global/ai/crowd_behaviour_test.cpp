// The fans' behaviour on a handful of hand-placed spectators: moods at
// their thresholds, each person's fixed choice from the tables, the change
// of posture, the decay of the mood, the alternating halves, the wave,
// towels in the playoffs, leaning over the boards, the replay's scrub and
// packets, and the hat pool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "Global/src/ai/CrowdGroups.h"
#include "Global/src/ai/CrowdManager.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "bWare/inc/bMath.h"

namespace {

// Animation lengths of our own: every row a different length, none zero.
int16_t LengthOfRow(int a) { return static_cast<int16_t>(16 * (8 + a)); }

class CrowdBehaviour : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int a = 0; a < NUM_CROWD_ANIMS; ++a) {
            saved[a] = AnimInfo[a].NumFrames;
            AnimInfo[a].NumFrames = LengthOfRow(a);
        }
        bSetRandomSeed(77, &bDefaultSeed);
    }
    void TearDown() override
    {
        RemoveCrowdMemory();
        for (int a = 0; a < NUM_CROWD_ANIMS; ++a)
            AnimInfo[a].NumFrames = saved[a];
        HomeFans.fExcitement = AwayFans.fExcitement = 0.0f;
        HomeFans.WaveTime = AwayFans.WaveTime = 0;
        HomeFans.InFlagWavingMode = false;
        cDefaultCrowdGroupController::FreezeCrowd = false;
    }

    // Spectators at the given seats (metres), of the given sides, set up as
    // the crowd renderer sets them up.
    void Seat(const std::vector<bVector3>& at, const std::vector<int>& sides)
    {
        const int n = static_cast<int>(at.size());
        AllocateCrowdMemory(n);
        pPersonMatrix = new bMatrix4x4[n]();
        for (int i = 0; i < n; ++i) {
            g_pCrowdPersons[i].Index = static_cast<uint16_t>(i);
            g_pCrowdPersons[i].iTeam = static_cast<uint16_t>(sides[i]);
            pPersonMatrix[i].m11 = pPersonMatrix[i].m22 = pPersonMatrix[i].m33 = pPersonMatrix[i].m44 = 1.0f;
            pPersonMatrix[i].m41 = at[i].x;
            pPersonMatrix[i].m42 = at[i].y;
            pPersonMatrix[i].m43 = at[i].z;
        }
        InitCrowdAI();
    }
    // A ring of n home fans around the rink, 30 m out.
    void Ring(int n)
    {
        std::vector<bVector3> at;
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
            at.push_back(bVector3(30.0f * std::cos(a), 30.0f * std::sin(a), 1.0f));
        }
        Seat(at, std::vector<int>(static_cast<size_t>(n), 0));
    }
    // The frame's clock of a 30-per-second frame without a puck.
    static void Frame() { UpdateCrowdExcitement(1.0f / 30.0f); }

    int16_t saved[NUM_CROWD_ANIMS] = {};
};

TEST(CrowdMood, ThresholdsOfTheFiveMoods)
{
    const struct {
        float e;
        CrowdState state;
    } cases[] = {
        {8.5f, cs_Ecstatic},  {8.0f, cs_Happy},     {4.01f, cs_Happy},  {4.0f, cs_Passive},
        {0.0f, cs_Passive},   {-4.0f, cs_Passive},  {-4.01f, cs_Disappointed},
        {-8.0f, cs_Disappointed}, {-8.01f, cs_Angry}, {-30.0f, cs_Angry},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CrowdStateOf(c.e), c.state) << c.e;
}

TEST_F(CrowdBehaviour, EachPersonTakesItsOwnEntryOfTheMoodsTable)
{
    Ring(1);
    cCrowdPerson& p = g_pCrowdPersons[0];
    for (uint16_t r : {0, 1, 2, 3, 7, 9998}) {
        p.RandomValue = r;
        // Calm: never standing (the push is at most 3.2), the seated table.
        for (int k = 0; k < 20; ++k)
            EXPECT_EQ(p.ChooseNewAnimation(0.0f, ca_Idle1, false, false), AnimChoices[cs_Passive][0].pChoices[r % 3]);
        // Far out either way: always on their feet.
        EXPECT_EQ(p.ChooseNewAnimation(20.0f, ca_Idle1, false, false), AnimChoices[cs_Ecstatic][1].pChoices[r % 3]);
        EXPECT_EQ(p.ChooseNewAnimation(-20.0f, ca_Idle1, false, false), AnimChoices[cs_Angry][1].pChoices[r % 5]);
    }
}

TEST_F(CrowdBehaviour, APersonChangesPostureOnlyFromAnAnimationThatKeepsIt)
{
    Ring(1);
    cCrowdPerson& p = g_pCrowdPersons[0];
    p.RandomValue = 4;
    // Seated and thrilled: stands up first.
    EXPECT_EQ(p.ChooseNewAnimation(20.0f, ca_Idle1, true, false), ca_StandUp);
    // Standing and calm: sits down first.
    EXPECT_EQ(p.ChooseNewAnimation(0.0f, ca_UpIdle1, true, false), ca_SitDown);
    // Keeping the posture: the table of the posture it is in.
    EXPECT_EQ(p.ChooseNewAnimation(20.0f, ca_Idle1, true, true), AnimChoices[cs_Ecstatic][0].pChoices[4 % 2]);
    // Standing up ends standing: the standing table, no change of posture.
    EXPECT_EQ(p.ChooseNewAnimation(0.0f, ca_StandUp, true, false), AnimChoices[cs_Passive][1].pChoices[4 % 9]);
    // Sitting down ends seated.
    EXPECT_EQ(p.ChooseNewAnimation(20.0f, ca_SitDown, true, false), AnimChoices[cs_Ecstatic][0].pChoices[4 % 2]);
}

TEST_F(CrowdBehaviour, AnAnimationThatRunsOutStartsTheNextFromTheClocksStart)
{
    Ring(1);
    cCrowdPerson& p = g_pCrowdPersons[0];
    p.RandomValue = 1;
    p.StartAnimation(ca_Idle1);
    p.Clock().AnimTime = 999;
    p.ChangeAnimation(0.0f, true);
    EXPECT_EQ(p.Anim, AnimChoices[cs_Passive][0].pChoices[1]);
    EXPECT_EQ(p.Clock().AnimTime, 0);
    EXPECT_EQ(p.Clock().AnimLen, LengthOfRow(p.Anim));
    // Repeats left: the same animation again, one repeat fewer.
    p.NumCyclesLeft = 2;
    const uint8_t anim = p.Anim;
    p.ChangeAnimation(-20.0f, true);
    EXPECT_EQ(p.Anim, anim);
    EXPECT_EQ(p.NumCyclesLeft, 1);
}

TEST_F(CrowdBehaviour, TheFansOfEachSideFormTheirGroupInArrayOrder)
{
    Seat({{30, 0, 1}, {0, 30, 1}, {-30, 0, 1}, {0, -30, 1}, {20, 20, 1}}, {0, 1, 0, 0, 1});
    ASSERT_EQ(HomeFans.GroupSize, 3);
    ASSERT_EQ(AwayFans.GroupSize, 2);
    EXPECT_EQ(HomeFans.pPeople[0], &g_pCrowdPersons[0]);
    EXPECT_EQ(HomeFans.pPeople[1], &g_pCrowdPersons[2]);
    EXPECT_EQ(HomeFans.pPeople[2], &g_pCrowdPersons[3]);
    EXPECT_EQ(AwayFans.pPeople[1], &g_pCrowdPersons[4]);
    // Every person its own clock entry, each group's entries together, and
    // a phase inside its animation.
    std::set<int> entries;
    for (int i = 0; i < 5; ++i) {
        const cCrowdPerson& p = g_pCrowdPersons[i];
        entries.insert(p.IndexInCash);
        EXPECT_LT(p.RandomValue, 10000);
        EXPECT_GE(p.Clock().AnimTime, 0);
        EXPECT_LT(p.Clock().AnimTime, p.Clock().AnimLen);
    }
    EXPECT_EQ(entries.size(), 5u);
    EXPECT_EQ(HomeFans.CashedInfoPos, 0);
    EXPECT_EQ(AwayFans.CashedInfoPos, 3);
    EXPECT_EQ(g_pCrowdPersons[1].IndexInCash, 3);
}

TEST_F(CrowdBehaviour, ACalmGroupDriftsBelowZeroAndAFrozenOneDoesNot)
{
    Ring(4);
    Frame();
    // No puck: nobody owns it, so the decay is doubled.
    EXPECT_EQ(iPuckTeam, -1);
    EXPECT_FLOAT_EQ(fExciteModifier, 2.0f * 0.8f / 30.0f);
    EXPECT_FLOAT_EQ(HomeFans.fExcitement, -fExciteModifier);
    // Below zero it decays upwards, and may pass zero.
    HomeFans.fExcitement = -0.01f;
    Frame();
    EXPECT_FLOAT_EQ(HomeFans.fExcitement, -0.01f + fExciteModifier);
    // Frozen, nothing moves: not the mood, not the clock.
    cDefaultCrowdGroupController::FreezeCrowd = true;
    const float mood = HomeFans.fExcitement;
    const uint32_t time = HomeFans.TimeFixed;
    Frame();
    EXPECT_EQ(HomeFans.fExcitement, mood);
    EXPECT_EQ(HomeFans.TimeFixed, time);
    // The arena script holding the mood: the clock runs, the mood stays.
    cDefaultCrowdGroupController::FreezeCrowd = false;
    HomeFans.DontUpdateExcitement = true;
    Frame();
    EXPECT_EQ(HomeFans.fExcitement, mood);
    EXPECT_EQ(HomeFans.TimeFixed, time + 16u);
    HomeFans.DontUpdateExcitement = false;
}

TEST_F(CrowdBehaviour, AGroupOfFiveStepsItsHalvesInTurn)
{
    Ring(5);
    auto clocks = [] {
        std::vector<int> t;
        for (int m = 0; m < HomeFans.GroupSize; ++m)
            t.push_back(HomeFans.pPeople[m]->Clock().AnimTime);
        return t;
    };
    for (int m = 0; m < 5; ++m)
        HomeFans.pPeople[m]->Clock().AnimTime = 0;
    tDeltaFixed = 16;
    HomeFans.UpdateStep = 2;
    HomeFans.UpdateCrowdMembers();
    EXPECT_EQ(clocks(), (std::vector<int>{16, 16, 0, 0, 0}));
    HomeFans.UpdateStep = 3;
    HomeFans.UpdateCrowdMembers();
    EXPECT_EQ(clocks(), (std::vector<int>{16, 16, 16, 16, 16}));
}

TEST_F(CrowdBehaviour, TheWaveRunsTwoLapsHoldingTheMoodAtZero)
{
    Ring(64);
    // Everybody seated on an animation long enough not to end by itself.
    for (int m = 0; m < HomeFans.GroupSize; ++m) {
        HomeFans.pPeople[m]->StartAnimation(ca_Idle1);
        HomeFans.pPeople[m]->RandomValue = static_cast<uint16_t>(m + 1);
    }
    HomeFans.fExcitement = 6.0f;
    HomeFans.StartWave();
    EXPECT_EQ(HomeFans.WaveTime, 1);
    std::set<int> flagged, signs;
    int frames = 0;
    while (HomeFans.WaveTime != 0 && frames < 2000) {
        Frame();
        ++frames;
        if (HomeFans.WaveTime != 0) {
            EXPECT_EQ(HomeFans.fExcitement, 0.0f) << frames;
            EXPECT_EQ(HomeFans.WaveAngle,
                      static_cast<uint16_t>(HomeFans.WaveTime * 65536 / WAVE_LAP + WAVE_START_ANGLE));
        }
        for (int m = 0; m < HomeFans.GroupSize; ++m) {
            if (HomeFans.pPeople[m]->WaveFlag)
                flagged.insert(m);
            if (HomeFans.pPeople[m]->Anim == ca_ShowSign)
                signs.insert(m);
        }
    }
    // Two laps of 9600 units at 16 a frame.
    EXPECT_EQ(frames, WAVE_LENGTH / 16);
    // The front passed every seat and the passed ones showed their signs.
    EXPECT_EQ(flagged.size(), 64u);
    EXPECT_GT(signs.size(), 32u);
    // The wave's last frame decays from zero.
    EXPECT_FLOAT_EQ(HomeFans.fExcitement, -fExciteModifier);
    // A second request while one runs is ignored.
    HomeFans.StartWave();
    HomeFans.WaveTime = 500;
    HomeFans.StartWave();
    EXPECT_EQ(HomeFans.WaveTime, 500);
}

TEST_F(CrowdBehaviour, TheWaveFrontReachesASeatWhenItsAngleComesRound)
{
    Ring(8);
    cCrowdPerson& p = *HomeFans.pPeople[2];    // a quarter turn round: 16384 + its dispersion
    for (int m = 0; m < 8; ++m) {
        HomeFans.pPeople[m]->StartAnimation(ca_Idle1);
        HomeFans.pPeople[m]->Clock().AnimLen = 30000;
    }
    HomeFans.StartWave();
    int flaggedAt = -1;
    for (int f = 0; f < 700 && flaggedAt < 0; ++f) {
        Frame();
        if (p.WaveFlag)
            flaggedAt = HomeFans.WaveAngle;
    }
    ASSERT_GE(flaggedAt, 0);
    int gap = static_cast<int>((p.AnglePos - flaggedAt) & 0xFFFF);
    gap = gap >= 32768 ? gap - 65536 : gap;
    EXPECT_LT(std::abs(gap), WAVE_ANGLE_DISPERSION + 2 * 16 * 65536 / WAVE_LAP);
}

TEST_F(CrowdBehaviour, TowelsComeOutOnlyInThePlayoffsAndOnlyAtHome)
{
    std::vector<bVector3> at;
    std::vector<int> sides;
    for (int i = 0; i < 200; ++i) {
        at.push_back(bVector3(30.0f, static_cast<float>(i) * 0.1f, 1.0f));
        sides.push_back(i % 5 == 0 ? 1 : 0);
    }
    Seat(at, sides);
    cFEManager* savedFE = pFEManager;
    cFEManager fe;
    pFEManager = &fe;
    tEvent start{};
    start.m_type = ET_ANIM_CROWD_FLAGWAVE_START;
    auto towels = [] {
        int n = 0;
        for (int i = 0; i < g_NumberOfCrowdPersons; ++i)
            n += g_pCrowdPersons[i].Anim == ca_UpTowel;
        return n;
    };
    fe.mFEArea = eFE_SEASON;
    EXPECT_EQ(CrowdEventHandler(&start), 0);
    EXPECT_EQ(towels(), 0);
    fe.mFEArea = eFE_PLAYOFF;
    CrowdEventHandler(&start);
    int expected = 0;
    for (int i = 0; i < g_NumberOfCrowdPersons; ++i) {
        const cCrowdPerson& p = g_pCrowdPersons[i];
        const bool waving = p.iTeam == 0 && p.RandomValue % 100 < 80;
        expected += waving;
        EXPECT_EQ(p.Anim == ca_UpTowel, waving) << i;
        if (waving) {
            EXPECT_EQ(p.NumCyclesLeft, 255);
            EXPECT_EQ(p.Clock().AnimTime, p.RandomValue % p.Clock().AnimLen);
        }
    }
    EXPECT_EQ(towels(), expected);
    EXPECT_NEAR(static_cast<double>(expected) / HomeFans.GroupSize, 0.8, 0.1);
    // The end of a cinematic puts them away.
    tEvent ended{};
    ended.m_type = ET_ANIMATIC_ENDED;
    CrowdEventHandler(&ended);
    EXPECT_EQ(towels(), 0);
    EXPECT_FALSE(HomeFans.InFlagWavingMode);
    pFEManager = savedFE;
}

TEST_F(CrowdBehaviour, FansNearAHitAtTheBoardsLeanOverOrStandUp)
{
    // Each at its distance from the point (0, 0, 1), standing or seated.
    const struct {
        float d;
        bool standing;
        uint16_t random;
        CrowdAnim after;
    } cases[] = {
        {2.4f, true, 5, ca_UpOverBoard1},   {2.4f, false, 6, ca_StandUp},   {2.4f, false, 8, ca_UpOverBoard2},
        {2.4f, true, 6, ca_UpOverBoard2},   {3.9f, false, 7, ca_StandUp},   {3.9f, true, 7, ca_UpIdle1},
        {4.1f, false, 8, ca_Idle1},
    };
    std::vector<bVector3> at;
    for (const auto& c : cases)
        at.push_back(bVector3(c.d, 0.0f, 1.0f));
    Seat(at, std::vector<int>(at.size(), 0));
    for (size_t i = 0; i < at.size(); ++i) {
        g_pCrowdPersons[i].RandomValue = cases[i].random;
        g_pCrowdPersons[i].StartAnimation(cases[i].standing ? ca_UpIdle1 : ca_Idle1);
    }
    HomeFans.Overboard(bVector3(0.0f, 0.0f, 1.0f));
    for (size_t i = 0; i < at.size(); ++i) {
        const cCrowdPerson& p = g_pCrowdPersons[i];
        EXPECT_EQ(p.Anim, cases[i].after) << i;
        if (p.Anim != (cases[i].standing ? ca_UpIdle1 : ca_Idle1)) {
            EXPECT_EQ(p.Clock().AnimTime, p.RandomValue % p.Clock().AnimLen) << i;
        }
    }
}

// A person with a known past: idle, boo, cheer, standing up, ... and the
// clock at 100 in the last of them.
class CrowdScrub : public CrowdBehaviour {
protected:
    void SetUp() override
    {
        CrowdBehaviour::SetUp();
        Ring(1);
        p = &g_pCrowdPersons[0];
        const uint8_t past[CROWD_HISTORY] = {ca_Idle1, ca_Boo1, ca_Cheer1, ca_StandUp, ca_UpCheer1, ca_UpIdle1, ca_UpBoo1};
        std::memcpy(p->AnimHistory.Anims, past, sizeof past);
        p->AnimHistory.ReplayIndex = CROWD_HISTORY - 1;
        p->Anim = ca_UpBoo1;
        p->Clock().AnimLen = LengthOfRow(ca_UpBoo1);
        p->Clock().AnimTime = 100;
    }
    cCrowdPerson* p = nullptr;
};

TEST_F(CrowdScrub, BackAndForthThroughThePast)
{
    // Within the animation: only the clock moves.
    p->AnimHistory.SearchTroughTime(50, 100, p);
    EXPECT_EQ(p->Anim, ca_UpBoo1);
    EXPECT_EQ(p->Clock().AnimTime, 50);
    // Back past its start into the one before, by that one's length.
    p->AnimHistory.SearchTroughTime(0, 60, p);
    EXPECT_EQ(p->Anim, ca_UpIdle1);
    EXPECT_EQ(p->AnimHistory.ReplayIndex, 5);
    EXPECT_EQ(p->Clock().AnimTime, LengthOfRow(ca_UpIdle1) - 10);
    EXPECT_EQ(p->Clock().AnimLen, LengthOfRow(ca_UpIdle1));
    // Forward again into the newest.
    p->AnimHistory.SearchTroughTime(20, 0, p);
    EXPECT_EQ(p->Anim, ca_UpBoo1);
    EXPECT_EQ(p->AnimHistory.ReplayIndex, 6);
    EXPECT_EQ(p->Clock().AnimTime, 10);
    // Far into the past: the oldest entry, the clock kept inside it.
    p->AnimHistory.SearchTroughTime(0, 20000, p);
    EXPECT_EQ(p->AnimHistory.ReplayIndex, 0);
    EXPECT_EQ(p->Anim, ca_Idle1);
    EXPECT_GE(p->Clock().AnimTime, 0);
    EXPECT_LT(p->Clock().AnimTime, p->Clock().AnimLen);
    // Far ahead: the newest, at its last unit.
    p->AnimHistory.SearchTroughTime(20000, 0, p);
    EXPECT_EQ(p->AnimHistory.ReplayIndex, 6);
    EXPECT_GE(p->Clock().AnimTime, 0);
    EXPECT_LE(p->Clock().AnimTime, p->Clock().AnimLen - 1);
}

TEST_F(CrowdScrub, AZeroLengthAnimationEndsTheScrubAtOnce)
{
    for (int a = 0; a < NUM_CROWD_ANIMS; ++a)
        AnimInfo[a].NumFrames = 0;
    p->AnimHistory.SearchTroughTime(0, 5000, p);
    EXPECT_EQ(p->Clock().AnimTime, 0);
    p->Clock().AnimLen = 0;
    p->AnimHistory.SearchTroughTime(5000, 0, p);
    EXPECT_EQ(p->Clock().AnimTime, 0);
}

tPacketBuffer Packet(float home, uint32_t homeTime, float away, uint32_t awayTime)
{
    tPacketBuffer b{};
    const tReplayBuf r = {{home, homeTime}, {away, awayTime}, {0.0f, 0}};
    std::memcpy(b.aData, &r, sizeof r);
    b.uSize = sizeof r;
    return b;
}

TEST_F(CrowdBehaviour, TheReplayFollowsThePacketsAndLiveResumesAfter)
{
    Ring(6);
    cCrowdReplayHandler* handler = pCrowdReplayHandler;
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->UseHuffman());
    HomeFans.fExcitement = 3.0f;
    HomeFans.TimeFixed = 5000;
    AwayFans.fExcitement = -1.0f;
    AwayFans.TimeFixed = 5000;
    handler->EnterReplay();
    EXPECT_TRUE(HomeFans.BeginningOfReplay);
    // The first pair builds every member's past and scrubs back to it.
    const tPacketBuffer a = Packet(2.0f, 4000, 1.0f, 4000), b = Packet(4.0f, 4400, -3.0f, 3600);
    handler->HandlePacket(0, &a, &b, 0.25f);
    EXPECT_FALSE(HomeFans.BeginningOfReplay);
    EXPECT_FLOAT_EQ(HomeFans.fExcitement, 2.5f);
    EXPECT_EQ(HomeFans.TimeFixed, 4100u);
    EXPECT_FLOAT_EQ(AwayFans.fExcitement, 0.0f);
    EXPECT_EQ(AwayFans.TimeFixed, 3900u);
    for (int m = 0; m < HomeFans.GroupSize; ++m) {
        const cCrowdPerson& q = *HomeFans.pPeople[m];
        EXPECT_GE(q.Clock().AnimTime, 0);
        EXPECT_LT(q.Clock().AnimTime, q.Clock().AnimLen);
        EXPECT_EQ(q.Anim, q.AnimHistory.Anims[q.AnimHistory.ReplayIndex]);
    }
    // The next pair moves every member by the packets' difference.
    cCrowdPerson& q = *HomeFans.pPeople[0];
    q.AnimHistory.ReplayIndex = 6;
    q.Anim = q.AnimHistory.Anims[6];
    q.Clock().AnimLen = LengthOfRow(q.Anim);
    q.Clock().AnimTime = 10;
    handler->HandlePacket(0, &a, &b, 0.5f);
    EXPECT_EQ(HomeFans.TimeFixed, 4200u);
    EXPECT_EQ(q.Clock().AnimTime, 110);
    // Short packets say nothing.
    tPacketBuffer cut = a;
    cut.uSize = 8;
    handler->HandlePacket(0, &cut, &b, 1.0f);
    EXPECT_EQ(HomeFans.TimeFixed, 4200u);
    // Back to live play: the mood and the clock of before the replay.
    handler->ExitReplay();
    EXPECT_FLOAT_EQ(HomeFans.fExcitement, 3.0f);
    EXPECT_EQ(HomeFans.TimeFixed, 5000u);
    EXPECT_FLOAT_EQ(AwayFans.fExcitement, -1.0f);
}

TEST(CrowdHats, APoolOfFiftyFallsLandsAndSlides)
{
    cHatSystem hats(50);
    for (int i = 0; i < 50; ++i)
        ASSERT_NE(hats.Emit(), nullptr) << i;
    EXPECT_EQ(hats.Emit(), nullptr);
    EXPECT_EQ(hats.ActiveCount(), 50);
    hats.ReturnAll();
    EXPECT_EQ(hats.ActiveCount(), 0);
    GCHatPart* hat = hats.Emit();
    hat->vPos = bVector3(0.0f, 0.0f, 2.0f);
    hat->vVel = bVector3(5.0f, 0.0f, 0.0f);
    hat->AngVel = 1000;
    for (int f = 0; f < 60; ++f)
        hats.Update(1.0f / 30.0f);
    // Fallen to the ice and resting on it, still sliding, slowing down,
    // spinning less.
    EXPECT_EQ(hat->vPos.z, 0.0f);
    EXPECT_EQ(hat->vVel.z, 0.0f);
    EXPECT_GT(hat->vPos.x, 2.0f);
    EXPECT_LT(hat->vVel.x, 5.0f);
    EXPECT_GT(hat->vVel.x, 0.0f);
    EXPECT_LT(hat->AngVel, 1000);
    EXPECT_NE(hat->Angle, 0);
}

TEST_F(CrowdBehaviour, NoHatsFlyUnlessSomethingStartsThem)
{
    Ring(10);
    ASSERT_NE(pHatSys, nullptr);
    for (int f = 0; f < 30; ++f)
        UpdateCrowdAI(1.0f / 30.0f);
    EXPECT_EQ(pHatSys->ActiveCount(), 0);
    // Started: a hat for each 1/60 s while the emission lasts.
    bHatsActive = true;
    fHatEmitTime = 0.05f;
    UpdateCrowdAI(0.045f);
    EXPECT_EQ(pHatSys->ActiveCount(), 3);
    const GCHatPart* hat = pHatSys->pActive;
    EXPECT_GT(hat->vPos.z, 1.0f);
    // Thrown inwards.
    EXPECT_LT(hat->vPos.x * hat->vVel.x + hat->vPos.y * hat->vVel.y, 0.0f);
    bHatsActive = false;
    fHatEmitTime = 0.0f;
}

} // namespace
