// A skater's quick reactions on the real rink: when he turns to skate
// backwards and when he faces forwards again, blocking and ducking out of
// shots, reaching for a loose puck, deking a check and how long a deke
// protects him. Positions, bearings and closing speeds come from the match's
// position table, as in play.
#include <cstdint>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/control.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/tutorial/Tutorial.h"
#include "Global/src/zones/PositionTable.h"
#include "tests/Global/ai/PlayerFixture.h"
#include "tests/Global/ai/SceneFixture.h"
#include "bWare/inc/bMath.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

constexpr unsigned short kUp = 0x4000;    // +y: the home side's attack
constexpr unsigned short kDown = 0xC000;  // -y: the home side's own end

constexpr unsigned short Turned(unsigned a, int by) { return static_cast<unsigned short>(static_cast<int>(a) + by); }

// The next draw of the match's stream, leaving the stream where it was.
int PeekRandom(int range)
{
    const unsigned saved = g_unGameRandomSeed;
    const int value = GameRandomDebug(range, __FILE__, __LINE__);
    g_unGameRandomSeed = saved;
    return value;
}

// A seed whose next draw out of `range` satisfies `want`.
template <typename Want>
unsigned SeedDrawing(int range, Want want)
{
    for (unsigned seed = 1;; ++seed) {
        g_unGameRandomSeed = seed;
        if (want(PeekRandom(range)))
            return seed;
    }
}

// A seed whose next two draws, out of `range1` and then `range2`, satisfy
// `want`.
template <typename Want>
unsigned SeedDrawingTwo(int range1, int range2, Want want)
{
    for (unsigned seed = 1;; ++seed) {
        g_unGameRandomSeed = seed;
        const int first = GameRandomDebug(range1, __FILE__, __LINE__);
        const int second = GameRandomDebug(range2, __FILE__, __LINE__);
        if (want(first, second)) {
            g_unGameRandomSeed = seed;
            return seed;
        }
    }
}

class ReactiveTest : public SceneFixture {
public:
    static void Put(tPlayer& p, float x, float y, unsigned short facing = kUp)
    {
        Scene::Place(p, x, y, facing, ANM_STAND);
    }
    static void PuckAt(float x, float y, float z = 0.0f)
    {
        pPuck->Teleport(bVector3(x, y, z));
        pPuck->Current().v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // The puck on his blade, `ahead` metres in front of his body.
    static void Carry(tPlayer& carrier, float ahead = 0.8f)
    {
        const bVector4& at = carrier.Current().a.v4Position;
        const unsigned short facing = carrier.m_aCurrentBodyDirection;
        PuckAt(at.x + ahead * bCos(facing), at.y + ahead * bSin(facing));
        pPuck->pOwner = &carrier;
        carrier.pMyPuck = pPuck;
    }

    tController pad{0};

protected:
    void TearDown() override
    {
        gHomeSkaterHandicap = savedHandicap;
        SceneFixture::TearDown();
    }

    // Everybody parked deep in the corners, out of each other's way; the
    // puck loose at centre ice and nobody carrying it.
    Scene& Ice(int skatersPerSide = 2)
    {
        Scene& s = Build(skatersPerSide);
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < skatersPerSide; ++i)
                Put(*s.skaters[side][i], -12.0f + 4.0f * static_cast<float>(i), side == 0 ? -20.0f : 20.0f,
                    side == 0 ? kUp : kDown);
        PuckAt(0.0f, 0.0f);
        return s;
    }
    // The table answers afresh once the match step moves on a cycle.
    static void Settle() { ++tPositionTable::VectorCacheCycle; }
    // The home side's difficulty, through the home handicap about level 10:
    // the away side's is then 20 minus it.
    void Difficulty(int home)
    {
        pTheGame->nDifficultyLevel = 10;
        gHomeSkaterHandicap = home - 10;
    }
    static void RunClocks(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += Scene::FRAME)
            tClockManager::Update(nullptr, 0.0f, Scene::FRAME);
    }

private:
    int savedHandicap = gHomeSkaterHandicap;
};

// ---------------------------------------------------------------------------
// Skating backwards.

// The bands with the puck loose: he turns to skate backwards when his course
// lies within about 30 degrees of straight back to his own end and turns
// forwards again beyond about 60 degrees; in between he keeps what he does.
struct BandCase {
    unsigned short course;  // in the home side's frame: 0xC000 is straight back
    bool enters, leaves;
};

TEST_F(ReactiveTest, EntryAndExitBandsWithTheLooseOrOpposingPuck)
{
    const BandCase cases[] = {
        {0xC000, true, false},  {0xAAA9, true, false},  {0xAAA8, false, false}, {0xA000, false, false},
        {0x9554, false, false}, {0x9553, false, true},  {0xD551, true, false},  {0xD552, false, false},
        {0xEAA6, false, false}, {0xEAA7, false, true},  {kUp, false, true},     {0x0000, false, true},
    };
    for (bool opponentCarries : {false, true}) {
        for (int side = 0; side < 2; ++side) {
            for (const BandCase& c : cases) {
                SCOPED_TRACE(testing::Message() << "side " << side << " course 0x" << std::hex << c.course
                                                << (opponentCarries ? " puck carried" : " puck loose"));
                Scene& s = Ice();
                const float d = side == 0 ? 1.0f : -1.0f;
                tSkater& me = *s.skaters[side][0];
                Put(me, 0.0f, -5.0f * d);
                PuckAt(3.0f, 10.0f * d);
                if (opponentCarries) {
                    tSkater& them = *s.skaters[1 - side][0];
                    Put(them, 3.0f, 10.0f * d);
                    Carry(them);
                }
                // The away side reads the same band turned round.
                me.m_aDesiredDirection = side == 0 ? c.course : static_cast<unsigned short>(-c.course);
                Settle();
                EXPECT_EQ(me.ShouldSkateBackwards(), c.enters);
                me.m_bBackwards = 1;
                EXPECT_EQ(me.ShouldExitSkateBackwards(), c.leaves);
            }
        }
    }
}

// With his own side on the puck a computer skater backs off only while
// heading for his own end with the puck more than 101.3 degrees off his
// course, and faces forwards again once it comes within 78.75 degrees.
TEST_F(ReactiveTest, BandsWithHisOwnSideOnThePuck)
{
    struct Case {
        int off;  // the puck's bearing minus his course
        bool enters, leaves;
    };
    const Case cases[] = {
        {0x4801, true, false}, {0x4800, false, false}, {0x3801, false, false}, {0x3800, false, true},
        {0x6000, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "off 0x" << std::hex << c.off);
        Scene& s = Ice();
        tSkater& me = *s.skaters[0][0];
        tSkater& mate = *s.skaters[0][1];
        Put(me, 0.0f, -5.0f);
        Put(mate, 4.0f, 0.0f);
        Carry(mate);
        Settle();
        const unsigned short toPuck = pVtab->GetEntry(me.m_VThandle, scene->puck->m_VThandle)->a;
        me.m_aDesiredDirection = Turned(toPuck, -c.off);
        EXPECT_EQ(me.ShouldSkateBackwards(), c.enters);
        me.m_bBackwards = 1;
        EXPECT_EQ(me.ShouldExitSkateBackwards(), c.leaves);

        // A human skater never backs off for his side's carrier and turns
        // forwards at once.
        me.m_pController = &pad;
        EXPECT_FALSE(me.ShouldSkateBackwards());
        EXPECT_TRUE(me.ShouldExitSkateBackwards());
        me.m_pController = nullptr;
    }
}

TEST_F(ReactiveTest, CourseMustHeadForHisOwnEndWhileHisSideCarries)
{
    // The puck straight up-ice, his course swung about: only courses from
    // 0x8801 to 0xF7FF in his side's frame head for his own end.
    const struct {
        unsigned short course;
        bool enters;
    } cases[] = {{0x8800, false}, {0x8801, true}, {0xF7FF, true}, {0xF800, false}, {0x2000, false}};
    for (int side = 0; side < 2; ++side) {
        Scene& s = Ice();
        const float d = side == 0 ? 1.0f : -1.0f;
        tSkater& me = *s.skaters[side][0];
        tSkater& mate = *s.skaters[side][1];
        Put(me, 0.0f, -5.0f * d);
        Put(mate, 0.0f, 5.0f * d);
        Carry(mate, 0.0f);
        Settle();
        for (const auto& c : cases) {
            me.m_aDesiredDirection = side == 0 ? c.course : static_cast<unsigned short>(-c.course);
            EXPECT_EQ(me.ShouldSkateBackwards(), c.enters) << "side " << side << std::hex << " course 0x" << c.course;
        }
    }
}

// Nobody turns backwards without live play on the puck or when he is told
// not to; the disabling clock binds only the computer's skaters.
TEST_F(ReactiveTest, BackwardSkatingRefusals)
{
    struct Case {
        const char* what;
        void (*set)(ReactiveTest&, tSkater&);
        bool enters;
    };
    const Case cases[] = {
        {"all clear", [](ReactiveTest&, tSkater&) {}, true},
        {"backwards disabled", [](ReactiveTest&, tSkater& me) { me.m_bDisableBackwards = 1; }, false},
        {"disabling clock on",
         [](ReactiveTest&, tSkater& me) {
             me.m_pDisableBackwardsClock->Reset(0.0f, 1.0f, 1.0f);
             me.m_pDisableBackwardsClock->Start();
         },
         false},
        {"disabling clock on, human",
         [](ReactiveTest& t, tSkater& me) {
             me.m_pController = &t.pad;
             me.m_pDisableBackwardsClock->Reset(0.0f, 1.0f, 1.0f);
             me.m_pDisableBackwardsClock->Start();
         },
         true},
        {"faceoff", [](ReactiveTest&, tSkater&) { tGame::ePlaySubState = PSS_DOING_FACEOFF; }, false},
        {"mini games", [](ReactiveTest&, tSkater&) { pFEManager->mFEArea = eFE_MINI_GAMES; }, false},
        {"no puck", [](ReactiveTest&, tSkater&) { pPuck = nullptr; }, false},
        {"up-ice of the puck", [](ReactiveTest& t, tSkater&) { t.PuckAt(0.0f, -8.0f); }, false},
        {"past the blue line", [](ReactiveTest&, tSkater& me) { Put(me, 0.0f, 7.5f); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Ice();
        tSkater& me = *s.skaters[0][0];
        Put(me, 0.0f, -5.0f);
        PuckAt(0.0f, 15.0f);
        me.m_aDesiredDirection = kDown;
        c.set(*this, me);
        Settle();
        EXPECT_EQ(me.ShouldSkateBackwards(), c.enters);
        pPuck = s.puck;
    }
    // Without live play or a puck he always faces forwards again.
    Scene& s = Ice();
    tSkater& me = *s.skaters[0][0];
    Put(me, 0.0f, -5.0f);
    me.m_aDesiredDirection = kDown;
    me.m_bBackwards = 1;
    Settle();
    EXPECT_FALSE(me.ShouldExitSkateBackwards());
    tGame::ePlaySubState = PSS_POST_WHISTLE;
    EXPECT_TRUE(me.ShouldExitSkateBackwards());
    tGame::ePlaySubState = PSS_GAME_PLAY;
    me.m_bDisableBackwards = 1;
    EXPECT_TRUE(me.ShouldExitSkateBackwards());
}

// A carrier backs in at the blue line when he wants to stand, and otherwise
// backs up only heading for his own end with the puck between the blue line
// and five metres into the zone. A computer carrier also backs up, as any of
// his side, heading home with the puck on his blade well off his course.
TEST_F(ReactiveTest, TheCarrierBacksInAtTheBlueLine)
{
    struct Case {
        const char* what;
        bool human;
        float y;
        unsigned short course;
        bool nearBlueLine;
        float wanted, speed;
        bool enters, leaves;
    };
    const Case cases[] = {
        {"standing at the line", true, 7.0f, kUp, true, 0.0f, 0.0f, true, false},
        {"skating at the line", true, 7.0f, kUp, true, 3.0f, 1.0f, false, true},
        {"in the band, heading back", true, 9.0f, kDown, false, 3.0f, 2.0f, true, false},
        {"in the band, 22.5 degrees off", true, 9.0f, Turned(kDown, 0x1000), false, 3.0f, 2.0f, false, false},
        {"in the band, 45 degrees off", true, 9.0f, Turned(kDown, -0x2000), false, 3.0f, 2.0f, false, true},
        {"deep in the zone", true, 12.5f, kDown, false, 3.0f, 2.0f, false, false},
        {"in his own half", true, -3.0f, kDown, false, 3.0f, 2.0f, false, true},
        {"heading up-ice", true, 9.0f, kUp, false, 3.0f, 2.0f, false, true},
        {"computer, deep in the zone", false, 12.5f, kDown, false, 3.0f, 2.0f, true, false},
        {"computer, in his own half", false, -3.0f, kDown, false, 3.0f, 2.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Ice();
        tSkater& me = *s.skaters[0][0];
        if (c.human)
            me.m_pController = &pad;
        Put(me, 0.0f, c.y, kUp);
        Carry(me);
        me.m_bNearBlueline = c.nearBlueLine;
        me.m_fDesiredSpeed = c.wanted;
        me.SetVelocity(bVector3(0.0f, c.speed, 0.0f));
        me.m_aDesiredDirection = c.course;
        Settle();
        EXPECT_EQ(me.ShouldSkateBackwards(), c.enters);
        me.m_bBackwards = 1;
        EXPECT_EQ(me.ShouldExitSkateBackwards(), c.leaves);
        me.m_pController = nullptr;
    }
}

// A fast carrier cutting sharply across his path never turns backwards.
TEST_F(ReactiveTest, AFastCarrierCuttingHardStaysForwards)
{
    Scene& s = Ice();
    tSkater& me = *s.skaters[0][0];
    Put(me, 0.0f, 7.0f);
    Carry(me);
    me.m_bNearBlueline = true;
    me.m_fDesiredSpeed = 0.0f;
    me.m_aDesiredDirection = kDown;
    me.SetVelocity(bVector3(5.0f, 0.0f, 0.0f));  // across the ice, 90 degrees off
    Settle();
    EXPECT_FALSE(me.ShouldSkateBackwards());
    me.SetVelocity(bVector3(4.0f, 0.0f, 0.0f));  // slow enough to back in
    EXPECT_TRUE(me.ShouldSkateBackwards());
}

// Turning forwards again, he says which way to turn first: towards the man
// he attacks, the opponent closing on a human, or a puck that got past him.
TEST_F(ReactiveTest, TheTurnHintPointsAtWhatHeTurnsFor)
{
    for (int sideOfIt : {1, -1}) {
        SCOPED_TRACE(sideOfIt);
        const int hint = 4 * sideOfIt;
        // Facing his own end (-y), +x lies on his left: a counter-clockwise
        // (positive) turn.
        const float x = 2.0f * static_cast<float>(sideOfIt);
        {
            Scene& s = Ice();
            tSkater& me = *s.skaters[0][0];
            tSkater& target = *s.skaters[1][0];
            Put(me, 0.0f, -5.0f, kDown);
            Put(target, x, -4.0f);
            PuckAt(0.0f, 10.0f);
            me.m_aDesiredDirection = kDown;
            me.m_bBackwards = 1;
            me.m_eCurrentDesire = D_ATTACK_PLAYER;
            me.m_pAttackTarget = &target;
            Settle();
            EXPECT_TRUE(me.ShouldExitSkateBackwards());
            EXPECT_EQ(me.m_nTurnHint, hint);
        }
        {
            Scene& s = Ice();
            tSkater& me = *s.skaters[0][0];
            Put(me, 0.0f, -5.0f, kDown);
            PuckAt(x, -7.0f);
            me.m_aDesiredDirection = kDown;
            me.m_bBackwards = 1;
            Settle();
            EXPECT_TRUE(me.ShouldExitSkateBackwards());
            EXPECT_EQ(me.m_nTurnHint, hint);
        }
        {
            Scene& s = Ice();
            tSkater& me = *s.skaters[0][0];
            tSkater& them = *s.skaters[1][0];
            me.m_pController = &pad;
            Put(me, 0.0f, -5.0f, kDown);
            Put(them, 0.5f * x, -8.0f);
            PuckAt(0.0f, 10.0f);
            me.m_aDesiredDirection = kDown;
            me.m_bBackwards = 1;
            me.m_nTurnHint = 0;
            Settle();
            EXPECT_TRUE(me.ShouldExitSkateBackwards());
            EXPECT_EQ(me.m_nTurnHint, hint);
            // Facing a man rather than backing off is only for a human.
            EXPECT_FALSE(me.ShouldSkateBackwards());
            me.m_pController = nullptr;
            EXPECT_TRUE(me.ShouldSkateBackwards());
        }
    }
}

// Through the match's frames: a computer skater holding a point straight
// back towards his own end, with the puck loose up the ice, turns to skate
// backwards; swung 45 degrees off straight back he keeps skating backwards,
// and at 70 degrees he faces forwards again.
TEST_F(ReactiveTest, ThroughTheFramesTheBandsTurnHimAboutOnce)
{
    Scene& s = Ice();
    tSkater& me = *s.skaters[0][0];
    Put(me, 0.0f, -2.0f, kUp);
    PuckAt(0.0f, 10.0f);
    // Where he is sent: 15 m off along `bearing`, kept ahead of him.
    auto holdTowards = [&](unsigned short bearing, int frames) {
        int switches = 0;
        for (int i = 0; i < frames; ++i) {
            const bool before = me.m_bBackwards != 0;
            const bVector4& at = me.Current().a.v4Position;
            me.m_vDesiredXY = bVector2(at.x + 15.0f * bCos(bearing), at.y + 15.0f * bSin(bearing));
            me.m_eCurrentDesire |= D_STAY_IN_RING;
            s.Frame();
            switches += (me.m_bBackwards != 0) != before;
        }
        return switches;
    };
    EXPECT_EQ(holdTowards(kDown, 90), 1);
    EXPECT_TRUE(me.m_bBackwards);
    EXPECT_EQ(me.m_eCurrentStateMachine, SM_BACKWARDSKATING);
    EXPECT_EQ(holdTowards(Turned(kDown, 0x2000), 60), 0);
    EXPECT_TRUE(me.m_bBackwards);
    EXPECT_EQ(holdTowards(Turned(kDown, 0x3200), 90), 1);
    EXPECT_FALSE(me.m_bBackwards);
    EXPECT_EQ(me.m_eCurrentStateMachine, SM_FORWARDSKATING);
}

// A human turns to face an opponent only while the puck is more than 3 m
// away and the man is within 4 m.
TEST_F(ReactiveTest, AHumanFacesAnOpponentOnlyAwayFromThePuck)
{
    struct Case {
        const char* what;
        float opponentY, puckY;
        bool leaves;
    };
    const Case cases[] = {
        {"opponent 3 m off, puck far", -8.0f, 10.0f, true},
        {"opponent 4.1 m off", -9.1f, 10.0f, false},
        {"puck within 3 m", -8.0f, -3.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Ice();
        tSkater& me = *s.skaters[0][0];
        tSkater& them = *s.skaters[1][0];
        me.m_pController = &pad;
        Put(me, 0.0f, -5.0f, kDown);
        Put(them, 0.0f, c.opponentY, kUp);
        PuckAt(0.5f, c.puckY);
        me.m_aDesiredDirection = kDown;
        me.m_bBackwards = 1;
        Settle();
        EXPECT_EQ(me.ShouldExitSkateBackwards(), c.leaves);
        me.m_pController = nullptr;
    }
}

// ---------------------------------------------------------------------------
// The shot's corridor.

TEST_F(ReactiveTest, ShotCorridorOffsets)
{
    struct Case {
        const char* what;
        float x, y;
        bool carried;
        bool answers;
        float ox, oy;
    };
    // The puck at (0, 5): carried by a home skater it heads for the +y net
    // straight up the ice; loose it slides along +x.
    const Case cases[] = {
        {"beside the line", 1.0f, 10.0f, true, true, -1.0f, 0.0f},
        {"the other side", -0.5f, 15.0f, true, true, 0.5f, 0.0f},
        {"on it", 0.0f, 12.0f, true, true, 0.0f, 0.0f},
        {"behind the shooter", 1.0f, 0.0f, true, false, -1.0f, 0.0f},
        {"63 degrees off", 2.0f, 6.0f, true, false, -2.0f, 0.0f},
        {"loose, ahead of it", 4.0f, 6.0f, false, true, 0.0f, -1.0f},
        {"loose, behind it", -4.0f, 6.0f, false, false, 0.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Ice();
        tSkater& shooter = *s.skaters[0][1];
        tSkater& me = *s.skaters[1][0];
        Put(shooter, 0.0f, 5.0f);
        if (c.carried) {
            Carry(shooter);
        } else {
            PuckAt(0.0f, 5.0f);
            s.puck->Current().v4Velocity = bVector4(8.0f, 0.0f, 0.0f, 0.0f);
        }
        Put(me, c.x, c.y);
        bVector2 offset(99.0f, 99.0f);
        EXPECT_EQ(me.CalcDistance2ShotCorridor(offset), c.answers);
        EXPECT_NEAR(offset.x, c.ox, 1e-3f);
        EXPECT_NEAR(offset.y, c.oy, 1e-3f);
    }
}

TEST_F(ReactiveTest, AStillLoosePuckHasNoCorridor)
{
    Scene& s = Ice();
    tSkater& me = *s.skaters[1][0];
    Put(me, 1.0f, 3.0f);
    PuckAt(0.0f, 0.0f);
    bVector2 offset(7.0f, 7.0f);
    EXPECT_FALSE(me.CalcDistance2ShotCorridor(offset));
    EXPECT_EQ(offset.x, 7.0f);
    EXPECT_EQ(offset.y, 7.0f);
    pPuck = nullptr;
    EXPECT_FALSE(me.CalcDistance2ShotCorridor(offset));
    pPuck = s.puck;
}

// ---------------------------------------------------------------------------
// Blocking a shot.

class BlockShotTest : public ReactiveTest {
protected:
    // A home defender in front of his net between the goalie and an away
    // shooter winding up at the top of the circle, the shot line straight
    // through him. The hardest sides, so the draw always agrees.
    Scene& Shot()
    {
        Scene& s = Ice(3);
        gHomeSkaterHandicap = 0;
        pTheGame->nDifficultyLevel = 20;
        Put(*s.goalies[0], 0.0f, -22.5f);
        Put(*s.skaters[0][0], 0.0f, -20.0f, kUp);
        Put(*s.skaters[1][0], 0.0f, -10.0f, kDown);
        Carry(*s.skaters[1][0]);
        s.skaters[1][0]->m_eCurrentAction = A_WRISTSHOT;
        Settle();
        return s;
    }
};

TEST_F(BlockShotTest, OneChangeFromABlockableShot)
{
    struct Case {
        const char* what;
        void (*set)(BlockShotTest&, Scene&);
        bool blocks;
    };
    const Case cases[] = {
        {"all clear", [](BlockShotTest&, Scene&) {}, true},
        {"a slap shot", [](BlockShotTest&, Scene& s) { s.skaters[1][0]->m_eCurrentAction = A_SLAPSHOT; }, true},
        {"facing away from the puck", [](BlockShotTest&, Scene& s) { Put(*s.skaters[0][0], 0.0f, -20.0f, kDown); },
         false},
        {"facing 90 degrees off", [](BlockShotTest&, Scene& s) { Put(*s.skaters[0][0], 0.0f, -20.0f, 0x0000); },
         true},
        {"the shooter only carries", [](BlockShotTest&, Scene& s) { s.skaters[1][0]->m_eCurrentAction = A_NONE; },
         false},
        {"a team-mate's shot", [](BlockShotTest&, Scene& s) { s.puck->pOwner = s.skaters[0][1]; }, false},
        {"too easy a side",
         [](BlockShotTest&, Scene&) {
             pTheGame->nDifficultyLevel = 10;
             gHomeSkaterHandicap = 0;
         },
         false},
        {"the least side that blocks",
         [](BlockShotTest&, Scene&) {
             pTheGame->nDifficultyLevel = 11;
             gHomeSkaterHandicap = 0;
             g_unGameRandomSeed = SeedDrawing(20, [](int r) { return r <= 11; });
         },
         true},
        {"a team-mate already blocking",
         [](BlockShotTest&, Scene& s) { s.skaters[0][1]->m_eCurrentAction = A_BLOCKSHOT; }, false},
        {"a human team-mate blocking",
         [](BlockShotTest& t, Scene& s) {
             s.skaters[0][1]->m_eCurrentAction = A_BLOCKSHOT;
             s.skaters[0][1]->m_pController = &t.pad;
         },
         true},
        {"out at the blue line", [](BlockShotTest&, Scene& s) { Put(*s.skaters[0][0], 0.0f, -12.0f); }, false},
        {"behind his goalie",
         [](BlockShotTest&, Scene& s) { Put(*s.skaters[0][0], 1.0f, -23.2f); }, false},
        {"there, with his goalie pulled",
         [](BlockShotTest&, Scene& s) {
             Put(*s.skaters[0][0], 1.0f, -23.2f);
             s.teams[0].m_nNumOnIcePlayers = s.teams[0].m_nNumOnIceSkaters;
         },
         true},
        {"3.9 m off the line", [](BlockShotTest&, Scene& s) { Put(*s.skaters[0][0], 3.9f, -22.0f); }, true},
        {"4.1 m off the line", [](BlockShotTest&, Scene& s) { Put(*s.skaters[0][0], 4.1f, -22.0f); }, false},
        {"the clock runs",
         [](BlockShotTest&, Scene& s) {
             s.skaters[0][0]->m_pBlockShotClock->Reset(0.0f, 1.0f, 1.0f);
             s.skaters[0][0]->m_pBlockShotClock->Start();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Shot();
        c.set(*this, s);
        Settle();
        EXPECT_EQ(s.skaters[0][0]->ShouldBlockShot(), c.blocks);
    }
}

// The decision is made at most once each 0.75 s, and only when the geometry
// fits; the draw then compares with the shooting side's difficulty.
TEST_F(BlockShotTest, TheDrawIsTakenOncePerPeriod)
{
    Scene& s = Shot();
    tSkater& me = *s.skaters[0][0];
    EXPECT_TRUE(me.ShouldBlockShot());
    EXPECT_EQ(me.m_pBlockShotClock->eStatus, CLOCK_ON);
    const unsigned seed = g_unGameRandomSeed;
    EXPECT_FALSE(me.ShouldBlockShot());
    EXPECT_EQ(g_unGameRandomSeed, seed);
    RunClocks(0.7f);
    EXPECT_FALSE(me.ShouldBlockShot());
    RunClocks(0.1f);
    EXPECT_TRUE(me.ShouldBlockShot());

    // Against an easy shooting side the draw mostly says no.
    Difficulty(20);  // home 20, away 0
    me.m_pBlockShotClock->Stop();
    g_unGameRandomSeed = SeedDrawing(20, [](int r) { return r > 0; });
    EXPECT_FALSE(me.ShouldBlockShot());
    EXPECT_EQ(me.m_pBlockShotClock->eStatus, CLOCK_ON);
    me.m_pBlockShotClock->Stop();
    g_unGameRandomSeed = SeedDrawing(20, [](int r) { return r == 0; });
    EXPECT_TRUE(me.ShouldBlockShot());
}

// A released shot is blocked while fresh, untouched and still 2.5 m off.
TEST_F(BlockShotTest, AReleasedShot)
{
    struct Case {
        const char* what;
        float puckY, age;
        int collided;
        bool opponentShot;
        bool blocks;
    };
    const Case cases[] = {
        {"fresh", -10.0f, 0.1f, 0, true, true},
        {"a second old", -10.0f, 1.0f, 0, true, false},
        {"deflected", -10.0f, 0.1f, 1, true, false},
        {"2.4 m off", -17.6f, 0.1f, 0, true, false},
        {"a team-mate's", -10.0f, 0.1f, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Shot();
        tPuck& puck = *s.puck;
        s.skaters[1][0]->pMyPuck = nullptr;
        puck.pOwner = nullptr;
        puck.m_pPrevOwner = c.opponentShot ? s.skaters[1][0] : s.skaters[0][1];
        PuckAt(0.0f, c.puckY);
        puck.Current().v4Velocity = bVector4(0.0f, -30.0f, 0.0f, 0.0f);
        puck.m_pShotClock->Reset(c.age, 5.0f, 1.0f);
        puck.m_pShotClock->Start();
        puck.m_nCollidedSinceRelease = c.collided;
        Settle();
        EXPECT_EQ(s.skaters[0][0]->ShouldBlockShot(), c.blocks);
    }
}

// ---------------------------------------------------------------------------
// Getting out of a team-mate's shot.

class AvoidShotTest : public ReactiveTest {
protected:
    // A home skater shooting from the point up the ice; two team-mates stand
    // in its line ahead of him, one each side of it.
    Scene& Shot()
    {
        Scene& s = Ice(3);
        Put(*s.skaters[0][0], 0.0f, 8.0f, kUp);
        Carry(*s.skaters[0][0]);
        s.skaters[0][0]->m_eCurrentAction = A_SLAPSHOT;
        Put(*s.skaters[0][1], 0.5f, 15.0f, kUp);
        Put(*s.skaters[0][2], -0.6f, 18.0f, kUp);
        Settle();
        return s;
    }
};

TEST_F(AvoidShotTest, HeDucksAwayFromTheLine)
{
    struct Case {
        const char* what;
        float x;
        unsigned short facing;
        tAvoidType expected;
    };
    // The line is to his left facing up-ice when he stands at +x.
    const Case cases[] = {
        {"line on his left", 0.5f, kUp, AT_AVOID_RIGHT},
        {"line on his right", -0.5f, kUp, AT_AVOID_LEFT},
        {"facing the shooter", 0.5f, kDown, AT_AVOID_LEFT},
        {"0.69 m off", 0.69f, kUp, AT_AVOID_RIGHT},
        {"0.71 m off", 0.71f, kUp, AT_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Shot();
        Put(*s.skaters[0][1], c.x, 15.0f, c.facing);
        EXPECT_EQ(s.skaters[0][1]->ShouldAvoidShot(), c.expected);
    }
}

TEST_F(AvoidShotTest, OnlyATeamMatesRealShot)
{
    struct Case {
        const char* what;
        void (*set)(Scene&);
    };
    const Case cases[] = {
        {"a wrist shot still counts", nullptr},
        {"just carrying", [](Scene& s) { s.skaters[0][0]->m_eCurrentAction = A_NONE; }},
        {"passing", [](Scene& s) { s.skaters[0][0]->m_eCurrentAction = A_PASSING; }},
        {"loose puck",
         [](Scene& s) {
             s.puck->pOwner = nullptr;
             s.skaters[0][0]->pMyPuck = nullptr;
         }},
        {"an opponent shooting",
         [](Scene& s) {
             Put(*s.skaters[1][0], 0.0f, 8.0f, kUp);
             s.skaters[0][0]->pMyPuck = nullptr;
             Carry(*s.skaters[1][0]);
             s.skaters[1][0]->m_eCurrentAction = A_SLAPSHOT;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Shot();
        if (c.set == nullptr)
            s.skaters[0][0]->m_eCurrentAction = A_WRISTSHOT;
        else
            c.set(s);
        Settle();
        EXPECT_EQ(s.skaters[0][1]->ShouldAvoidShot() != AT_NONE, c.set == nullptr);
    }
}

// One skater ducks once; nobody else on his side ducks while he plays it,
// and he does not duck again for 2 s.
TEST_F(AvoidShotTest, OnceAndOneAtATime)
{
    Scene& s = Shot();
    tSkater& first = *s.skaters[0][1];
    tSkater& second = *s.skaters[0][2];
    ASSERT_EQ(second.ShouldAvoidShot(), AT_AVOID_LEFT);
    const tAvoidType type = first.ShouldAvoidShot();
    ASSERT_EQ(type, AT_AVOID_RIGHT);
    first.m_bTurboAction = 1;
    first.InitiateAvoidShot(type);
    EXPECT_EQ(first.pAnimations[0]->pAnimInfo->eAnimId, ANM_AVOID_SHOT_RIGHT);
    EXPECT_EQ(first.m_eCurrentAction, A_INCIDENTALANIM);
    EXPECT_EQ(first.m_bTurboAction, 0);
    EXPECT_EQ(first.m_eCurrentStateMachine, SM_NONE);
    EXPECT_EQ(first.m_pAvoidShotClock->eStatus, CLOCK_ON);

    EXPECT_EQ(second.ShouldAvoidShot(), AT_NONE);
    first.NewAnimState(ANM_STAND, true, false);
    EXPECT_EQ(second.ShouldAvoidShot(), AT_AVOID_LEFT);
    EXPECT_EQ(first.ShouldAvoidShot(), AT_NONE);
    RunClocks(1.9f);
    EXPECT_EQ(first.ShouldAvoidShot(), AT_NONE);
    RunClocks(0.15f);
    EXPECT_EQ(first.ShouldAvoidShot(), AT_AVOID_RIGHT);

    second.InitiateAvoidShot(AT_AVOID_LEFT);
    EXPECT_EQ(second.pAnimations[0]->pAnimInfo->eAnimId, ANM_AVOID_SHOT_LEFT);
    EXPECT_EQ(first.ShouldAvoidShot(), AT_NONE);
}

// Through the match's frames: the duck ends at its link and leaves him free
// to skate on; while it shows nobody else on his side ducks, and he himself
// does not again before 2 s are up.
TEST_F(AvoidShotTest, TheDuckPlaysOutThroughTheFrames)
{
    Scene& s = Shot();
    tSkater& first = *s.skaters[0][1];
    tSkater& second = *s.skaters[0][2];
    // Through the windup the carried puck rides the shooter's blade, half a
    // metre right of his line: he stands that much left, so that the shot
    // from the blade comes up the middle between the two.
    tSkater& shooter = *s.skaters[0][0];
    Put(shooter, -0.46f, 8.0f, kUp);
    Carry(shooter);
    shooter.m_eCurrentAction = A_SLAPSHOT;
    Settle();
    first.NewStateMachine(SM_FORWARDSKATING, 0);
    first.InitiateAvoidShot(first.ShouldAvoidShot());
    ASSERT_EQ(first.m_eCurrentAction, A_INCIDENTALANIM);

    int ducking = 0;
    for (int frame = 0; frame < 110; ++frame) {  // under 2 s
        s.Frame();
        ducking += first.m_eCurrentAction == A_INCIDENTALANIM;
        const bool showing = first.pAnimations[0]->pAnimInfo->eAnimId == ANM_AVOID_SHOT_RIGHT;
        EXPECT_EQ(second.ShouldAvoidShot() == AT_NONE, showing) << frame;
        EXPECT_EQ(first.ShouldAvoidShot(), AT_NONE) << frame;
    }
    EXPECT_GT(ducking, 0);
    EXPECT_EQ(first.m_eCurrentAction, A_NONE);

    // His skating takes over the body again.
    first.NewAnimState(ANM_SKATE, true, true);
    EXPECT_EQ(second.ShouldAvoidShot(), AT_AVOID_LEFT);
    s.Run(12);
    EXPECT_EQ(first.ShouldAvoidShot(), AT_AVOID_RIGHT);
}

// ---------------------------------------------------------------------------
// Reaching for a loose puck.

class ReachTest : public ReactiveTest {
protected:
    // A home skater 1.8 m from a still, loose puck on the ice. His side has a
    // pad and the other side is the easiest, so the draw always agrees.
    Scene& Loose()
    {
        Scene& s = Ice();
        Difficulty(20);  // home 20, away 0
        s.teams[0].m_nNumberControllers = 1;
        Put(*s.skaters[0][0], 0.0f, -1.8f);
        PuckAt(0.0f, 0.0f);
        Settle();
        return s;
    }
};

TEST_F(ReachTest, AtMostFiveTestsASecond)
{
    Scene& s = Loose();
    tSkater& me = *s.skaters[0][0];
    int tests = 0, reaches = 0;
    for (int frame = 0; frame < 60; ++frame) {
        const bool waiting = me.m_pReachForPuckClock->eStatus == CLOCK_ON;
        const tReachType r = me.ShouldReachForPuck();
        tests += !waiting && me.m_pReachForPuckClock->eStatus == CLOCK_ON;
        reaches += r != RCH_NONE;
        if (waiting) {
            EXPECT_EQ(r, RCH_NONE);
        }
        tClockManager::Update(nullptr, 0.0f, Scene::FRAME);
        Settle();
    }
    EXPECT_EQ(tests, 5);
    EXPECT_EQ(reaches, 5);
}

TEST_F(ReachTest, TheReachBand)
{
    struct Case {
        const char* what;
        float distance, height;
        tReachType expected;
        bool tested;
    };
    const Case cases[] = {
        {"1.0 m: close enough to take", 1.0f, 0.0f, RCH_NONE, true},
        {"1.2 m", 1.2f, 0.0f, RCH_PICKUP, true},
        {"2.4 m", 2.4f, 0.0f, RCH_PICKUP, true},
        {"2.6 m", 2.6f, 0.0f, RCH_NONE, true},
        {"0.25 m up", 1.8f, 0.25f, RCH_NONE, false},
        {"0.15 m up", 1.8f, 0.15f, RCH_PICKUP, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Loose();
        tSkater& me = *s.skaters[0][0];
        PuckAt(0.0f, c.distance - 1.8f, c.height);
        Settle();
        EXPECT_EQ(me.ShouldReachForPuck(), c.expected);
        EXPECT_EQ(me.m_pReachForPuckClock->eStatus == CLOCK_ON, c.tested);
    }
}

// Positions are judged 0.2 s ahead: a puck sliding into the band counts,
// unless it comes at him at 30 m/s or more.
TEST_F(ReachTest, TheBandIsJudgedAFifthOfASecondAhead)
{
    struct Case {
        float distance, speed;  // the puck's, towards him
        tReachType expected;
    };
    const Case cases[] = {
        {3.3f, 0.0f, RCH_NONE},
        {3.3f, 5.0f, RCH_PICKUP},
        {7.6f, 29.0f, RCH_PICKUP},
        {8.8f, 35.0f, RCH_NONE},
        {1.8f, -5.0f, RCH_NONE},  // 2.8 m off by then: sliding out of reach
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " m at " << c.speed << " m/s");
        Scene& s = Loose();
        tSkater& me = *s.skaters[0][0];
        PuckAt(0.0f, c.distance - 1.8f);
        s.puck->Current().v4Velocity = bVector4(0.0f, -c.speed, 0.0f, 0.0f);
        Settle();
        EXPECT_EQ(me.ShouldReachForPuck(), c.expected);
    }
}

TEST_F(ReachTest, NotForACarriedPuckNorWhenHeCannotPickItUp)
{
    Scene& s = Loose();
    tSkater& me = *s.skaters[0][0];
    Carry(*s.skaters[1][0]);
    PuckAt(0.0f, 0.0f);
    EXPECT_EQ(me.ShouldReachForPuck(), RCH_NONE);
    EXPECT_NE(me.m_pReachForPuckClock->eStatus, CLOCK_ON);

    s.puck->pOwner = nullptr;
    me.SetDisablePickup(1.0f, true);
    EXPECT_EQ(me.ShouldReachForPuck(), RCH_NONE);
    EXPECT_EQ(me.m_pReachForPuckClock->eStatus, CLOCK_ON);  // tested all the same
}

// A computer side reaches only from difficulty 12.
TEST_F(ReachTest, AComputerSideReachesFromDifficultyTwelve)
{
    for (int level : {11, 12}) {
        SCOPED_TRACE(level);
        Scene& s = Loose();
        s.teams[0].m_nNumberControllers = 0;
        Difficulty(level);
        // c = the side's own level against a draw out of 30.
        g_unGameRandomSeed = SeedDrawing(30, [](int r) { return r == 0; });
        EXPECT_EQ(s.skaters[0][0]->ShouldReachForPuck(), level >= 12 ? RCH_PICKUP : RCH_NONE);
    }
}

// A pass under way: with no interception setting a weak side with a pad
// must first win a draw out of ten, while a computer side of 12 or more
// gains ten on its chance.
TEST_F(ReachTest, APassUnderWay)
{
    struct Case {
        const char* what;
        bool human;
        int level;
        bool pass;
        bool (*draws)(int first, int second);  // the next two draws out of 10 and 30, or of 30 alone
        tReachType expected;
    };
    const Case cases[] = {
        {"computer 12, no pass, chance 21", false, 12, false, [](int r, int) { return r == 21; }, RCH_NONE},
        {"computer 12, pass, chance 21", false, 12, true, [](int r, int) { return r == 21; }, RCH_PICKUP},
        {"computer 12, pass, chance 23", false, 12, true, [](int r, int) { return r == 23; }, RCH_NONE},
        {"pad 10, pass, first draw 1", true, 10, true, [](int a, int) { return a == 1; }, RCH_NONE},
        {"pad 10, pass, first draw 0", true, 10, true, [](int a, int b) { return a == 0 && b == 0; }, RCH_PICKUP},
        {"pad 12, pass: no first draw", true, 12, true, [](int r, int) { return r == 22; }, RCH_PICKUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Loose();
        s.teams[0].m_nNumberControllers = c.human ? 1 : 0;
        Difficulty(c.level);
        if (c.pass) {
            // Its receiver is right by it and can take it.
            Put(*s.skaters[1][1], 1.5f, 0.0f);
            Settle();
            s.puck->m_pPassTarget = s.skaters[1][1];
            s.puck->m_eReleaseType = RT_PASS;
            s.puck->m_pPassClock->Reset(0.0f, 2.0f, 1.0f);
            s.puck->m_pPassClock->Start();
        }
        const bool twoDraws = c.human && c.pass && c.level < 12;
        if (twoDraws)
            SeedDrawingTwo(10, 30, c.draws);
        else
            g_unGameRandomSeed = SeedDrawing(30, [&](int r) { return c.draws(r, 0); });
        EXPECT_EQ(s.skaters[0][0]->ShouldReachForPuck(), c.expected);
    }
}

// A rebound near the net he attacks is swiped at: the band becomes 0 to 3 m
// and the reach clock is stopped so the next frame may try again.
TEST_F(ReachTest, AReboundNearTheNetIsShotAtOnce)
{
    struct Case {
        const char* what;
        float puckY, distance;
        bool rebound;
        tReachType expected;
        bool swipe;  // the reach clock is stopped
    };
    const Case cases[] = {
        {"rebound, 0.5 m off", 21.0f, 0.5f, true, RCH_SHOOT, true},
        {"rebound, 2.9 m off", 21.0f, 2.9f, true, RCH_SHOOT, true},
        {"rebound, 3.1 m off", 21.0f, 3.1f, true, RCH_NONE, true},
        {"no rebound, 0.5 m off", 21.0f, 0.5f, false, RCH_NONE, false},
        {"rebound in his own end", -21.0f, 2.0f, true, RCH_PICKUP, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Loose();
        tSkater& me = *s.skaters[0][0];
        PuckAt(0.0f, c.puckY);
        Put(me, 0.0f, c.puckY - c.distance);
        if (c.rebound) {
            s.puck->m_pReboundClock->Reset(0.0f, 2.0f, 1.0f);
            s.puck->m_pReboundClock->Start();
        }
        Settle();
        EXPECT_EQ(me.ShouldReachForPuck(), c.expected);
        EXPECT_EQ(me.m_pReachForPuckClock->eStatus == CLOCK_ON, !c.swipe);
    }
}

// ---------------------------------------------------------------------------
// Deking.

class DekeTest : public ReactiveTest {
protected:
    // A home carrier with the puck at his feet, cutting across the ice at
    // 5 m/s, and an away defender standing `gap` metres up-ice of him, facing
    // him: neither closes on the other. The hardest home side, so no
    // reaction delay.
    Scene& Rush(float gap)
    {
        Scene& s = Ice();
        Difficulty(20);
        tSkater& me = *s.skaters[0][0];
        Put(me, 0.0f, 0.0f, kUp);
        me.SetVelocity(bVector3(5.0f, 0.0f, 0.0f));
        Carry(me, 0.0f);
        Put(*s.skaters[1][0], 0.0f, gap, kDown);
        Settle();
        return s;
    }
    static void Body() { g_unGameRandomSeed = SeedDrawing(100, [](int r) { return r == 0; }); }
    static void Stick() { g_unGameRandomSeed = SeedDrawing(100, [](int r) { return r == 99; }); }
};

TEST_F(DekeTest, TheNearestThreatDecides)
{
    struct Case {
        const char* what;
        float gap;
        void (*set)(ReactiveTest&, Scene&);
        tDekeType body, stick;
    };
    const Case cases[] = {
        {"1.9 m", 1.9f, nullptr, DT_DEKE_BODYCHECK, DT_DEKE_STICKCHECK},
        {"2.1 m: near enough for a stick only", 2.1f, nullptr, DT_NONE, DT_DEKE_STICKCHECK},
        {"2.4 m", 2.4f, nullptr, DT_NONE, DT_NONE},
        {"2.4 m closing at 3 m/s", 2.4f,
         [](ReactiveTest&, Scene& s) { s.skaters[1][0]->SetVelocity(bVector3(0.0f, -3.0f, 0.0f)); },
         DT_DEKE_BODYCHECK, DT_DEKE_STICKCHECK},
        {"backing off as fast as he comes on", 2.4f,
         [](ReactiveTest&, Scene& s) {
             s.skaters[0][0]->SetVelocity(bVector3(0.0f, 5.0f, 0.0f));
             s.skaters[1][0]->m_bBackwards = 1;
             s.skaters[1][0]->SetVelocity(bVector3(0.0f, 5.0f, 0.0f));
         },
         DT_DEKE_BODYCHECK, DT_DEKE_STICKCHECK},
        {"turned away", 1.0f, [](ReactiveTest&, Scene& s) { Put(*s.skaters[1][0], 0.0f, 1.0f, kUp); }, DT_NONE,
         DT_NONE},
        {"turned away, but a human", 1.0f,
         [](ReactiveTest& t, Scene& s) {
             Put(*s.skaters[1][0], 0.0f, 1.0f, kUp);
             s.skaters[1][0]->m_pController = &t.pad;
         },
         DT_DEKE_BODYCHECK, DT_DEKE_STICKCHECK},
        {"down on the ice", 1.0f, [](ReactiveTest&, Scene& s) { s.skaters[1][0]->m_eCurrentAction = A_FALLDOWN; },
         DT_NONE, DT_NONE},
        {"poking", 1.0f, [](ReactiveTest&, Scene& s) { s.skaters[1][0]->m_eCurrentAction = A_POKING; },
         DT_DEKE_BODYCHECK, DT_DEKE_STICKCHECK},
        {"poke follow-through", 1.0f,
         [](ReactiveTest&, Scene& s) {
             s.skaters[1][0]->m_eCurrentAction = A_POKING;
             s.skaters[1][0]->m_nActionSubState = 1;
         },
         DT_NONE, DT_NONE},
        {"a team-mate close by", 5.0f, [](ReactiveTest&, Scene& s) { Put(*s.skaters[0][1], 0.0f, 1.0f, kDown); },
         DT_NONE, DT_NONE},
        {"no opposing side: his own side counts", 5.0f,
         [](ReactiveTest&, Scene& s) {
             s.teams[0].m_pOtherTeam = nullptr;
             Put(*s.skaters[0][1], 0.0f, 1.0f, kDown);
         },
         DT_DEKE_BODYCHECK, DT_DEKE_STICKCHECK},
        {"a second opponent nearer", 5.0f,
         [](ReactiveTest&, Scene& s) { Put(*s.skaters[1][1], 1.0f, 1.0f, kDown); }, DT_DEKE_BODYCHECK,
         DT_DEKE_STICKCHECK},
    };
    for (const Case& c : cases) {
        for (bool body : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (body ? ", body" : ", stick"));
            Scene& s = Rush(c.gap);
            if (c.set != nullptr)
                c.set(*this, s);
            Settle();
            body ? Body() : Stick();
            EXPECT_EQ(s.skaters[0][0]->ShouldDeke(), body ? c.body : c.stick);
        }
    }
}

// After an answer he waits before deking again, longer on an easy side;
// after none he looks again within his reaction time.
TEST_F(DekeTest, TheDekeClock)
{
    struct Case {
        int level;
        float gap;
        float pause;
    };
    const Case cases[] = {{20, 1.0f, 0.75f}, {10, 1.0f, 2.875f}, {20, 5.0f, 0.1f}, {10, 5.0f, 1.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " gap " << c.gap);
        Scene& s = Rush(c.gap);
        Difficulty(c.level);
        tSkater& me = *s.skaters[0][0];
        Body();
        me.ShouldDeke();
        ASSERT_EQ(me.m_pDekeClock->eStatus, CLOCK_ON);
        EXPECT_NEAR(me.m_pDekeClock->end, c.pause, 1e-4f);
        const unsigned seed = g_unGameRandomSeed;
        EXPECT_EQ(me.ShouldDeke(), DT_NONE);
        EXPECT_EQ(g_unGameRandomSeed, seed);
    }
}

// An easy side needs time on the puck before it sees the check coming; a
// guard needs speed. Neither holds the deke clock.
TEST_F(DekeTest, WhatStopsADekeBeforeTheThreatIsLookedFor)
{
    {
        Scene& s = Rush(1.0f);
        Difficulty(8);  // reaction time 2.5 - 0.4 x 2.4 = 1.54 s
        tSkater& me = *s.skaters[0][0];
        s.puck->m_pPossessionClock->Reset(1.5f, 100.0f, 1.0f);
        Body();
        EXPECT_EQ(me.ShouldDeke(), DT_NONE);
        EXPECT_NE(me.m_pDekeClock->eStatus, CLOCK_ON);
        s.puck->m_pPossessionClock->Reset(1.6f, 100.0f, 1.0f);
        EXPECT_EQ(me.ShouldDeke(), DT_DEKE_BODYCHECK);
    }
    {
        Scene& s = Rush(1.0f);
        tSkater& me = *s.skaters[0][0];
        me.SetVelocity(bVector3(0.0f, 3.9f, 0.0f));
        Stick();
        EXPECT_EQ(me.ShouldDeke(), DT_NONE);
        EXPECT_NE(me.m_pDekeClock->eStatus, CLOCK_ON);
        Body();
        EXPECT_EQ(me.ShouldDeke(), DT_DEKE_BODYCHECK);
    }
    for (tSmackAction idea : {tSmackAction(actSHOOT), tSmackAction(actPASS), tSmackAction(actONETIMERSHOT)}) {
        Scene& s = Rush(1.0f);
        tSkater& me = *s.skaters[0][0];
        me.m_eCurrentSmackAction = idea;
        Body();
        EXPECT_EQ(me.ShouldDeke(), DT_NONE) << idea;
    }
    {
        Scene& s = Rush(1.0f);
        tSkater& me = *s.skaters[0][0];
        me.pMyPuck = nullptr;
        Body();
        EXPECT_EQ(me.ShouldDeke(), DT_NONE);
    }
}

TEST_F(DekeTest, IsDekeEffectiveEarlyInTheDeke)
{
    struct Case {
        const char* what;
        eAction action;
        float t;
        bool theyAreOnFire;
        bool effective;
    };
    const Case cases[] = {
        {"start", A_DEKE, 0.0f, false, true},     {"0.6", A_DEKE, 0.6f, false, true},
        {"0.61", A_DEKE, 0.61f, false, false},    {"not deking", A_GUARD_PUCK, 0.3f, false, false},
        {"they are on fire", A_DEKE, 0.3f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Rush(5.0f);
        tSkater& me = *s.skaters[0][0];
        me.m_eCurrentAction = c.action;
        me.pAnimations[0]->fTvalue = c.t;
        s.teams[1].m_bOnFire = c.theyAreOnFire;
        EXPECT_EQ(me.IsDekeEffective(), c.effective);
    }
    Scene& s = Rush(5.0f);
    tSkater& me = *s.skaters[0][0];
    me.m_eCurrentAction = A_DEKE;
    me.pAnimations[0]->fTvalue = 0.3f;
    s.teams[1].m_bOnFire = 1;
    g_nOnFireDefeatsDeke = 0;
    EXPECT_TRUE(me.IsDekeEffective());
    g_nOnFireDefeatsDeke = 1;
}

// ---------------------------------------------------------------------------
// The hockey school: nobody dekes or ducks out of a shot there.

class SchoolTest : public aitest::PlayerFixture {};

TEST_F(SchoolTest, NoDekeNoAvoidingInTheHockeySchool)
{
    tSkater& carrier = *skaters[0][0];  // at (0, 2)
    tSkater& mate = *skaters[0][1];     // at (0, 4), in his shot's line
    tSkater& defender = *skaters[1][0];
    defender.Teleport(bVector3(0.0f, 3.0f, 0.0f));
    defender.SetOrientationT0(kDown);
    defender.SetOrientationT1(kDown);
    carrier.SetVelocity(bVector3(0.0f, 5.0f, 0.0f));
    carrier.pMyPuck = puck;
    puck->pOwner = &carrier;
    puck->Teleport(bVector3(0.0f, 2.0f, 0.0f));
    carrier.m_eCurrentAction = A_WRISTSHOT;
    mate.Teleport(bVector3(0.3f, 6.0f, 0.0f));

    for (bool school : {false, true}) {
        SCOPED_TRACE(school ? "hockey school" : "match");
        InGame([school] { return school ? static_cast<tGame*>(new tTutorial) : new tNormalGame; },
               [&] {
                   CreateNets();
                   carrier.m_pDekeClock->Stop();
                   mate.m_pAvoidShotClock->Stop();
                   EXPECT_EQ(carrier.ShouldDeke() != DT_NONE, !school);
                   EXPECT_EQ(mate.ShouldAvoidShot() != AT_NONE, !school);
                   DestroyNets();
               });
    }
}

}  // namespace
