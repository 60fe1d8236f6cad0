// Passes through whole frames of the real rink: the pass animation's
// release frame, the puck's flight to where the receiver meets it, his
// skate there, his reach and the stick that takes it; a computer's pass, a
// human's pass off pad 0, a won draw passed back and a locked pad calling
// for the puck.
#include <algorithm>
#include <cmath>
#include <string>

#include "Global/src/db/DBGame.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/SceneFixture.h"
#include "tests/Global/ai/ScenePads.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

float Planar(const bVector4& v) { return std::hypot(v.x, v.y); }

class PassScene : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        savedGame = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &game;
    }
    void TearDown() override
    {
        scenePads.End(scene.get());
        SceneFixture::TearDown();
        cDBGame::mDBGameInstance = savedGame;
    }

    // The scene with the home side's two skaters where the test wants them:
    // the carrier with the puck at his blade, held long enough to pass.
    Scene& Ice()
    {
        Scene& s = Build(2, 3);
        // The other side well out of the way.
        Scene::Place(*s.skaters[1][0], -9.0f, 18.0f, 0xC000, ANM_STAND);
        Scene::Place(*s.skaters[1][1], 9.0f, 18.0f, 0xC000, ANM_STAND);
        return s;
    }
    void Carry(Scene& s, tPlayer& p, float x, float y, unsigned short heading)
    {
        Scene::Place(p, x, y, heading, ANM_STAND);
        s.Frame();
        const bVector3 blade = p.GetStickBladeInWorldSpace();
        s.puck->Teleport(bVector3(blade.x, blade.y, tDrawablePuck::rHalfHeight));
        s.puck->SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
        ASSERT_TRUE(p.PickupPuck(s.puck, true));
        // Held past the side's hold time.
        s.Run(40);
    }

    // Frames until the receiver holds the puck; the frame of the release
    // and of the catch, -1 when they did not come.
    struct Flow {
        int released = -1, caught = -1;
        float speed = 0.0f;  // of the puck just after it left
        float meet = 0.0f;   // from the puck then to where the receiver meets it
        bool reached = false;
        bool received = false;
    };
    Flow Follow(Scene& s, tPlayer& passer, tPlayer& receiver, int frames)
    {
        Flow f;
        for (int i = 0; i < frames && f.caught < 0; ++i) {
            s.Frame();
            if (f.released < 0 && !passer.HasPuck()) {
                f.released = i;
                f.speed = Planar(s.puck->Current().v4Velocity);
                const bVector4& at = s.puck->Current().v4Position;
                f.meet = std::hypot(receiver.m_v2ActionXY.x - at.x, receiver.m_v2ActionXY.y - at.y);
            }
            f.received |= receiver.m_eCurrentAction == A_RECEIVEPASS;
            f.reached |= receiver.m_eCurrentAction == A_REACH_FOR_PUCK;
            if (receiver.HasPuck())
                f.caught = i;
        }
        return f;
    }
    // Whether the first event of `first` was delivered before the first of `then`.
    bool Before(tEventType first, tEventType then) const
    {
        const auto a = std::find(heard.begin(), heard.end(), first);
        const auto b = std::find(heard.begin(), heard.end(), then);
        return a != heard.end() && b != heard.end() && a < b;
    }

    // The pads playing `script`, pad 0 for the home side, handed to the
    // home centre.
    void StartPads(const std::string& script)
    {
        std::string error;
        ASSERT_TRUE(scenePads.Start(script, "pass.pads", &error)) << error;
        for (int i = 0; i < 5; ++i)
            PadFrame();
        ASSERT_TRUE(scenePads.pads->m_aPads[0]->IsValid());
        scene->teams[0].ClaimControllers();
        scene->teams[0].AssignFreeControllers();
    }
    void PadFrame() { scenePads.Frame(*scene); }
    void PadRunTo(int scriptFrame)
    {
        while (scenePads.frame < scriptFrame)
            PadFrame();
    }

    cDBGame game;
    cDBGame* savedGame = nullptr;
    aitest::ScenePads scenePads;
};

TEST_F(PassScene, AComputerPassLeavesAtTheReleaseFrameAndTheMateReachesAndTakesIt)
{
    Scene& s = Ice();
    tSkater& passer = *s.skaters[0][0];
    tSkater& mate = *s.skaters[0][1];
    Scene::Place(mate, 2.0f, 2.0f, 0xC000, ANM_STAND);
    // The best passer passes at 22.5 m/s.
    s.rosters[0][1].passing[0] = 100;
    Carry(s, passer, -4.0f, -8.0f, 0x4000);
    heard.clear();
    passer.m_pPassTarget = &mate;
    ASSERT_TRUE(passer.StartCompPass(false, false, false));
    ASSERT_EQ(passer.m_eCurrentAction, A_PASSING);
    const Flow f = Follow(s, passer, mate, 240);
    ASSERT_GE(f.released, 0) << "released";
    // The pass row's release frame is its fifth, at 30 frames a second;
    // the speed is his, give or take the half metre by which the puck's
    // travel may miss the meeting point (and the frame it has flown).
    EXPECT_GE(f.released, 9);
    EXPECT_LE(f.released, 12);
    const float flight = f.meet / f.speed + 1.0f / 60.0f;
    EXPECT_LE(std::fabs(f.speed - 22.5f) * flight, 0.5f + 0.01f);
    EXPECT_TRUE(f.received);
    EXPECT_TRUE(f.reached);
    ASSERT_GE(f.caught, 0) << "taken";
    s.Frame();
    EXPECT_EQ(Heard(ET_PASSRELEASED), 1);
    EXPECT_EQ(Heard(ET_PASSCOMPLETED), 1);
    EXPECT_TRUE(Before(ET_PASSRELEASED, ET_PASSCOMPLETED));
    EXPECT_EQ(Heard(ET_PASSFAILED), 0);
    const Posted* e = Last(ET_PASSRELEASED);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->player0, passer.nRosterNumber);
    EXPECT_EQ(e->player1, mate.nRosterNumber);
}

TEST_F(PassScene, ALeadPassFindsTheMateSkatingUpTheIceAheadOfHim)
{
    Scene& s = Ice();
    tSkater& passer = *s.skaters[0][0];
    tSkater& mate = *s.skaters[0][1];
    Carry(s, passer, -4.0f, -10.0f, 0x4000);
    // The mate breaks up the ice on the other side.
    Scene::Place(mate, 4.0f, -6.0f, 0x4000, ANM_STAND);
    Scene::SkateOff(mate, 6.0f, 0x4000);
    s.Run(45);
    const float startY = mate.Current().a.v4Position.y;
    ASSERT_GT(mate.Current().fSpeed, 3.0f) << "under way";
    heard.clear();
    ASSERT_EQ(passer.m_pPassTarget, nullptr);
    ASSERT_TRUE(passer.StartCompPass(true, false, false));
    EXPECT_EQ(passer.m_pPassTarget, &mate) << "the man ahead";
    const Flow f = Follow(s, passer, mate, 240);
    ASSERT_GE(f.released, 0);
    EXPECT_TRUE(f.received);
    ASSERT_GE(f.caught, 0) << "met on the move and taken";
    EXPECT_GT(mate.Current().a.v4Position.y, startY + 2.0f) << "up the ice from where he was";
    s.Frame();
    EXPECT_EQ(Heard(ET_PASSCOMPLETED), 1);
}

TEST_F(PassScene, AReceiverGivesUpAPassThatNoLongerComesOrWillMissHisStick)
{
    // After the release the puck is turned: sent back the way it came
    // (the receiver can no longer take it: a failed pass is posted), or
    // by a few degrees (the look-ahead sees it miss the meeting point by
    // more than half a metre: he lets it go without a word).
    struct Case {
        const char* what;
        int turn;  // 16-bit angle added to the puck's heading
        bool failedEvent;
    };
    const Case cases[] = {{"sent back", 0x8000, true}, {"turned aside", 0x0600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Ice();
        tSkater& passer = *s.skaters[0][0];
        tSkater& mate = *s.skaters[0][1];
        Scene::Place(mate, 2.0f, 4.0f, 0xC000, ANM_STAND);
        Carry(s, passer, -4.0f, -8.0f, 0x4000);
        passer.m_pPassTarget = &mate;
        ASSERT_TRUE(passer.StartCompPass(false, false, false));
        for (int i = 0; i < 30 && passer.HasPuck(); ++i)
            s.Frame();
        ASSERT_FALSE(passer.HasPuck());
        ASSERT_EQ(mate.m_eCurrentAction, A_RECEIVEPASS);
        heard.clear();
        const bVector4& v = s.puck->Current().v4Velocity;
        const float speed = Planar(v);
        const unsigned short heading = static_cast<unsigned short>(bATan(v.x, v.y) + c.turn);
        s.puck->SetVelocityVector(bVector3(speed * bCos(heading), speed * bSin(heading), 0.0f));
        int frames = 0;
        while (frames < 90 && mate.m_eCurrentAction == A_RECEIVEPASS) {
            s.Frame();
            ++frames;
        }
        EXPECT_EQ(mate.m_eCurrentAction, A_NONE);
        EXPECT_FALSE(mate.HasPuck());
        EXPECT_EQ(s.puck->m_pPassTarget, nullptr) << "the puck is nobody's pass any more";
        s.Frame();
        EXPECT_EQ(Heard(ET_PASSFAILED), c.failedEvent ? 1 : 0);
        if (c.failedEvent) {
            const Posted* e = Last(ET_PASSFAILED);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->player0, passer.nRosterNumber + 256 * passer.nTeamType);
        }
    }
}

TEST_F(PassScene, APassThatStopsAtHisStickIsPickedUpThere)
{
    Scene& s = Ice();
    tSkater& passer = *s.skaters[0][0];
    tSkater& mate = *s.skaters[0][1];
    Scene::Place(mate, 2.0f, 4.0f, 0xC000, ANM_STAND);
    Carry(s, passer, -4.0f, -8.0f, 0x4000);
    passer.m_pPassTarget = &mate;
    ASSERT_TRUE(passer.StartCompPass(false, false, false));
    for (int i = 0; i < 30 && passer.HasPuck(); ++i)
        s.Frame();
    ASSERT_EQ(mate.m_eCurrentAction, A_RECEIVEPASS);
    // The puck dies at his blade.
    const bVector3 blade = mate.GetStickBladeInWorldSpace();
    s.puck->Teleport(bVector3(blade.x, blade.y, tDrawablePuck::rHalfHeight));
    s.puck->SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
    heard.clear();
    s.Frame();
    EXPECT_TRUE(mate.HasPuck());
    EXPECT_EQ(mate.m_eCurrentAction, A_NONE);
    s.Frame();
    EXPECT_EQ(Heard(ET_PASSCOMPLETED), 1);
    EXPECT_EQ(Heard(ET_PASSFAILED), 0);
}

TEST_F(PassScene, ADefenderReadsTheLaneFromTheCarrierToTheMatesBlade)
{
    Scene& s = Ice();
    tSkater& carrier = *s.skaters[0][0];
    tSkater& mate = *s.skaters[0][1];
    tSkater& defender = *s.skaters[1][0];
    Scene::Place(mate, 0.0f, 8.0f, 0xC000, ANM_STAND);
    Carry(s, carrier, 0.0f, -6.0f, 0x4000);
    Scene::Place(defender, 2.0f, 1.0f, 0xC000, ANM_STAND);
    s.Run(12);
    bVector2 offset(0.0f, 0.0f), dir(0.0f, 0.0f);
    ASSERT_TRUE(defender.CalcDistance2PassCorridor(offset, dir));
    const bVector3 blade = mate.GetStickBladeInWorldSpace();
    const bVector2 from = s.puck->m_v2DampenedPosition;
    EXPECT_NEAR(dir.x, blade.x - from.x, 1e-4f);
    EXPECT_NEAR(dir.y, blade.y - from.y, 1e-4f);
    // The offset takes him onto the lane: at right angles to it, and the
    // point it reaches lies on the line through the puck.
    EXPECT_NEAR(offset.x * dir.x + offset.y * dir.y, 0.0f, 1e-3f);
    EXPECT_GT(std::hypot(offset.x, offset.y), 1.0f);
    // Out past the mate there is no lane to read.
    Scene::Place(defender, 2.0f, 14.0f, 0xC000, ANM_STAND);
    s.Run(2);
    EXPECT_FALSE(defender.CalcDistance2PassCorridor(offset, dir));
}

TEST_F(PassScene, PadZeroPicksUpTheDroppedPuckAndPassesToTheMateHisStickPointsAt)
{
    Build(3, 7);
    Scene& s = *scene;
    Scene::Place(*s.skaters[1][0], -9.0f, 18.0f, 0xC000, ANM_STAND);
    Scene::Place(*s.skaters[1][1], 9.0f, 18.0f, 0xC000, ANM_STAND);
    Scene::Place(*s.skaters[1][2], 0.0f, 20.0f, 0xC000, ANM_STAND);
    // Up onto the puck lying ahead, let go; then the pass button with the
    // stick pushed to the right, towards the mate on that side.
    StartPads("0   0 -\n"
              "90  0 - 128 0 128 128\n"
              "130 0 -\n"
              "200 0 cross 255 128 128 128\n"
              "204 0 -\n");
    tSkater& centre = *s.skaters[0][0];
    ASSERT_EQ(centre.m_pController, s.teams[0].m_aControllers[0]);
    tSkater& left = *s.skaters[0][1];
    tSkater& right = *s.skaters[0][2];
    Scene::Place(centre, 0.0f, -12.0f, 0x4000, ANM_STAND);
    Scene::Place(left, -8.0f, -2.0f, 0xC000, ANM_STAND);
    Scene::Place(right, 8.0f, -2.0f, 0xC000, ANM_STAND);
    s.puck->Teleport(bVector3(0.0f, -9.0f, tDrawablePuck::rHalfHeight));
    PadRunTo(199);
    ASSERT_TRUE(centre.HasPuck()) << "skated onto it";
    heard.clear();
    posted.clear();
    int released = -1;
    while (scenePads.frame < 400 && !right.HasPuck()) {
        PadFrame();
        if (released < 0 && !centre.HasPuck()) {
            released = scenePads.frame;
            EXPECT_EQ(s.puck->m_pPassTarget, &right) << "the mate in the stick's cone";
            EXPECT_GE(Planar(s.puck->Current().v4Velocity), 14.0f);
            EXPECT_EQ(right.m_eCurrentAction, A_RECEIVEPASS);
        }
    }
    ASSERT_GT(released, 200);
    EXPECT_LE(released, 214) << "at the pass row's release frame";
    ASSERT_TRUE(right.HasPuck()) << "he met it and took it";
    EXPECT_FALSE(left.HasPuck());
    PadFrame();
    EXPECT_EQ(Heard(ET_PASSRELEASED), 1);
    EXPECT_EQ(Heard(ET_PASSCOMPLETED), 1);
    EXPECT_TRUE(Before(ET_PASSRELEASED, ET_PASSCOMPLETED));
    const Posted* e = Last(ET_PASSRELEASED);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->player1, right.nRosterNumber);
    EXPECT_EQ(e->bytes[0], centre.GetUserNumber()) << "pad 0's user";
}

TEST_F(PassScene, ALockedPadsSelectDrawsAPassFromTheComputerCarrier)
{
    Scene& s = Ice();
    StartPads("0   0 -\n"
              "150 0 cross\n"
              "154 0 -\n");
    tSkater& human = *s.skaters[0][0];
    tSkater& carrier = *s.skaters[0][1];
    ASSERT_EQ(human.m_pController, s.teams[0].m_aControllers[0]);
    scenePads.pads->m_aPads[0]->m_Locked = 1;
    Scene::Place(human, 3.0f, 3.0f, 0xC000, ANM_STAND);
    Carry(s, carrier, -3.0f, -9.0f, 0x4000);
    scenePads.frame += 41;
    ASSERT_TRUE(carrier.HasPuck());
    ASSERT_EQ(carrier.m_pController, nullptr) << "his pad stays on its own man";
    // Unasked, the computer does not pass to a man whose pad is locked.
    carrier.m_pPassTarget = &human;
    EXPECT_FALSE(carrier.StartCompPass(false, false, false));
    carrier.m_pPassTarget = nullptr;
    heard.clear();
    PadRunTo(149);
    EXPECT_EQ(carrier.m_eCurrentAction, A_NONE) << "nothing before the button";
    while (scenePads.frame < 400 && !human.HasPuck())
        PadFrame();
    ASSERT_TRUE(human.HasPuck()) << "the pass came to him and he took it";
    PadFrame();
    EXPECT_EQ(Heard(ET_PASSRELEASED), 1);
    EXPECT_EQ(Heard(ET_PASSCOMPLETED), 1);
    EXPECT_EQ(human.m_pController, s.teams[0].m_aControllers[0]);
    // The release names the computer passer (no pad) and the human's pad.
    const Posted* e = Last(ET_PASSRELEASED);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->player0, carrier.nRosterNumber);
    EXPECT_EQ(e->player1, human.nRosterNumber);
    EXPECT_EQ(e->bytes[0], 8);
    EXPECT_EQ(e->bytes[1], human.GetUserNumber());
    EXPECT_NE(human.GetUserNumber(), 8);
}

TEST_F(PassScene, AWonDrawIsPassedBackToTheDefencemanWhoTakesIt)
{
    Scene& s = Ice();
    tSkater& centre = *s.skaters[0][0];
    tSkater& defence = *s.skaters[0][1];
    // The centre squared up a little to his left: the draw, his heading
    // mirrored, goes back past his right side to the defenceman there.
    Scene::Place(defence, 3.0f, -6.0f, 0x4000, ANM_STAND);
    Scene::Place(centre, 0.0f, -0.4f, 0x3000, ANM_STAND);
    // A good passer's draw slips through the skates, his own among them.
    s.rosters[0][1].passing[0] = 80;
    s.Frame();
    const bVector3 blade = centre.GetStickBladeInWorldSpace();
    s.puck->Teleport(bVector3(blade.x, blade.y, tDrawablePuck::rHalfHeight));
    s.puck->SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
    tGame::ePlaySubState = PSS_DOING_FACEOFF;
    centre.m_eCurrentAction = A_FACEOFF_DRAW;
    centre.m_pActionClock->Stop();
    heard.clear();
    const Flow f = Follow(s, centre, defence, 240);
    ASSERT_GE(f.released, 0);
    EXPECT_EQ(Heard(ET_WINS_DRAW), 1);
    const Posted* draw = Last(ET_WINS_DRAW);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->players[2], defence.nRosterNumber + 256 * defence.nTeamType) << "the draw names its receiver";
    EXPECT_EQ(s.puck->m_pPrevOwner, &centre);
    EXPECT_TRUE(f.received) << "the defenceman went to meet it";
    ASSERT_GE(f.caught, 0) << "and took it";
    s.Frame();
    EXPECT_EQ(Heard(ET_PASSCOMPLETED), 1);
    EXPECT_TRUE(Before(ET_WINS_DRAW, ET_PASSCOMPLETED));
}

}  // namespace
