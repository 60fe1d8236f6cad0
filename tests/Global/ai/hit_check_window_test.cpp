// A body check's contact: in the frames of its impact window any touch of
// the checker lands, from whichever quarter he threw it; a check that lands
// puts the man down with the contact's force and the checker's share, both
// men when they check each other; and a check on a man without the puck, or
// on the goalie, is ruled on.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/skater.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/physics/CollisionContact.h"
#include "tests/Global/ai/hit_fixture.h"

namespace aitest {
namespace {

class CheckWindow : public HitTest {
protected:
    // The checker at `frame` of a regular check (table entry `quarter`) at
    // the man, facing him across a metre of ice.
    void Checking(tPlayer& checker, tPlayer& target, int quarter, float frame)
    {
        checker.m_eCurrentAction = A_THROWCHECK;
        checker.m_pActionOpponent = &target;
        checker.m_pGlue = gRegularBodyChecks;
        checker.NewAnimState(gRegularBodyChecks[quarter].aniPhaseLeft, true, false);
        tAnimation* slot = checker.pAnimations[0];
        ASSERT_NE(slot->pAASQActive, nullptr);
        slot->fTvalue = slot->fPrevTvalue = frame / slot->pAASQActive->Interval.end;
    }
    void FaceOff(tPlayer& a, tPlayer& b)
    {
        Stand(a, -0.5f, 0.0f, 0);
        Stand(b, 0.5f, 0.0f, 0x8000);
        Forget();
    }
    float Share(tPlayer& checker)
    {
        return 1000.0f * settings().advanced.hittingPower * static_cast<float>(checker.AdjustAttribute(eATTRIB_CHECKING)) /
               100.0f;
    }
};

TEST_F(CheckWindow, InTheWindowAnyTouchLands)
{
    // The first entry's window (frames 0 to 11) counts whichever quarter
    // the check went to; the impulse is the closing speed itself here.
    struct Case {
        bool checking;
        int quarter;
        float frame;
        float normalSpeed;
        int responses;
        bool hit;
        float impulse;
    } cases[] = {
        {true, 0, 5.0f, -1.5f, 0, true, 1.5f},
        {true, 0, 5.0f, -1.0f, 0, false, 1.0f},
        // Separating bodies count too, by the size of the impulse.
        {true, 0, 5.0f, 2.0f, 0, true, -2.0f},
        {true, 3, 11.0f, -1.5f, 0, true, 1.5f},
        {true, 3, 11.5f, -1.5f, 0, false, 1.5f},
        {true, 3, 11.5f, -30.0f, 0, true, 30.0f},
        // Already answered this frame: no hit, the impulse all the same.
        {true, 0, 5.0f, -30.0f, 1, false, 30.0f},
        {false, 0, 5.0f, -1.5f, 0, false, 1.5f},
    };
    for (bool checkerFirst : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (checkerFirst ? "checker first " : "man first ") << c.quarter
                                            << " frame " << c.frame << " speed " << c.normalSpeed);
            tSkater& checker = skater(0, 0);
            tSkater& man = skater(1, 0);
            FaceOff(checker, man);
            if (c.checking)
                Checking(checker, man, c.quarter, c.frame);
            tCollisionContact contact;
            contact.rNormalSpeed = c.normalSpeed;
            contact.nResponseCount = c.responses;
            float impulse = 0.0f;
            tPlayer& first = checkerFirst ? static_cast<tPlayer&>(checker) : man;
            tPlayer& second = checkerFirst ? static_cast<tPlayer&>(man) : checker;
            EXPECT_EQ(first.TriggerContactEvent(&second, &contact, 1.1f, 0.1f, impulse), c.hit);
            EXPECT_NEAR(impulse, c.impulse, 1e-4f);
            checker.m_eCurrentAction = A_NONE;
        }
    }
}

TEST_F(CheckWindow, ALandingCheckPutsTheManDownWithTheCheckersShare)
{
    struct Case {
        float frame;
        bool lands;
    } cases[] = {{4.0f, true}, {11.0f, true}, {12.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        scene->rosters[0][1].checking[0] = 60;
        tSkater& checker = skater(0, 0);
        tSkater& man = skater(1, 0);
        FaceOff(checker, man);
        Checking(checker, man, 0, c.frame);
        man.CollidedWithPlayer(&checker, 150.0f);
        checker.CollidedWithPlayer(&man, 150.0f);
        Deliver();
        EXPECT_EQ(man.m_eCurrentAction == A_FALLDOWN, c.lands);
        EXPECT_EQ(checker.m_eCurrentAction, A_THROWCHECK);
        if (c.lands) {
            const Posted* e = Last(ET_HIT_CAUSED_STUMBLE) != nullptr ? Last(ET_HIT_CAUSED_STUMBLE) : Last(ET_HIT_SUCCEEDED);
            ASSERT_NE(e, nullptr);
            EXPECT_FLOAT_EQ(e->intensity, 150.0f + Share(checker));
        }
        checker.m_eCurrentAction = man.m_eCurrentAction = A_NONE;
        checker.m_pActionOpponent = nullptr;
    }
}

TEST_F(CheckWindow, TwoMenCheckingEachOtherBothGoDown)
{
    scene->rosters[0][1].checking[0] = 80;
    scene->rosters[1][1].checking[0] = 30;
    tSkater& a = skater(0, 0);
    tSkater& b = skater(1, 0);
    FaceOff(a, b);
    Checking(a, b, 0, 5.0f);
    Checking(b, a, 0, 5.0f);
    const float shareA = Share(a), shareB = Share(b);
    // The handler calls the first man's side of the contact, then the
    // second's.
    tEvent* e = Make(ET_PERSONHITPERSON);
    e->Players[0] = Word(a);
    e->Players[1] = Word(b);
    e->Intensity = 200.0f;
    Deliver();
    EXPECT_EQ(a.m_eCurrentAction, A_FALLDOWN);
    EXPECT_EQ(b.m_eCurrentAction, A_FALLDOWN);
    // Each went down with the contact and the other's share, the other man
    // first: b by a's check, then a by b's.
    std::vector<const Posted*> hits;
    for (const Posted& p : posted)
        if (p.type == ET_HIT_SUCCEEDED || p.type == ET_HIT_CAUSED_STUMBLE)
            hits.push_back(&p);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]->player0, Word(b));
    EXPECT_FLOAT_EQ(hits[0]->intensity, 200.0f + shareA);
    EXPECT_EQ(hits[1]->player0, Word(a));
    EXPECT_FLOAT_EQ(hits[1]->intensity, 200.0f + shareB);
}

TEST_F(CheckWindow, ACheckOffThePuckIsRuledOn)
{
    struct Case {
        const char* name;
        bool carrying;      // the man has the puck
        bool passTarget;    // the loose puck is passed to him
        float sinceFaceoff;
        bool lostJustNow;   // he lost the puck a moment ago
        float meter;        // of the checking side after
    } cases[] = {
        {"the carrier", true, false, 30.0f, false, 0.0f},
        {"away from a loose puck", false, false, 30.0f, false, g_fInfractionAmountLoosePuckInterference},
        {"the pass target", false, true, 30.0f, false, g_fInfractionAmountPassInterference},
        {"off the faceoff", false, false, 0.5f, false, 0.0f},
        {"who just lost it", false, false, 30.0f, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tSkater& checker = skater(0, 0);
        tSkater& man = skater(1, 0);
        FaceOff(checker, man);
        scene->teams[0].m_fInfractionMeter = 0.0f;
        if (c.carrying || c.lostJustNow)
            Carry(man);
        if (c.lostJustNow)
            scene->puck->ClearOwner(RT_KNOCKEDLOOSE);
        else
            man.m_pCleanCheckClock->Stop();
        if (!c.carrying && scene->puck->pOwner != nullptr)
            scene->puck->ClearOwner(RT_PASS);
        scene->puck->m_pPassTarget = c.passTarget ? &man : nullptr;
        game->m_fLastFaceOffTime = tGame::pGameClock->counter + c.sinceFaceoff;
        Checking(checker, man, 0, 5.0f);
        man.CollidedWithPlayer(&checker, 150.0f);
        ASSERT_EQ(man.m_eCurrentAction, A_FALLDOWN);
        EXPECT_FLOAT_EQ(scene->teams[0].m_fInfractionMeter, c.meter);
        checker.m_eCurrentAction = man.m_eCurrentAction = A_NONE;
        checker.m_pActionOpponent = nullptr;
        if (scene->puck->pOwner != nullptr)
            scene->puck->ClearOwner(RT_KNOCKEDLOOSE);
    }
}

TEST_F(CheckWindow, HittingTheGoalieIsRecorded)
{
    tSkater& checker = skater(1, 0);
    tGoalie& g = goalie(0);
    // Out near the blue line, away from his crease: a minor foul, not the
    // penalty for running him in his net.
    Stand(g, -0.5f, -8.0f, 0);
    Stand(checker, 0.5f, -8.0f, 0x8000);
    g.m_bIsOutofCrease = true;
    scene->teams[1].m_fInfractionMeter = 0.0f;
    Checking(checker, g, 0, 5.0f);
    g.CollidedWithPlayer(&checker, 150.0f);
    Deliver();
    EXPECT_EQ(g.m_eCurrentAction, A_FALLDOWN);
    int noPenalty = 0;
    for (const Posted& p : posted)
        noPenalty += p.type == ET_COMMENTARY_GENERIC && p.subType == eCOMMENT_CC_NoPenalty_HitTheGoalie;
    EXPECT_EQ(noPenalty, 1);
}

}  // namespace
}  // namespace aitest
