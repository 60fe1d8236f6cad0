// The decision-script opcodes: what each leaves in the player, calls and
// returns, the switches, and how a run ends.
#include <cmath>
#include <functional>
#include <string>

#include "Global/src/ai/PlayEngine.h"
#include "host/ee/ee.h"
#include "tests/Global/ai/BrainFixture.h"

namespace aitest {
namespace {

constexpr float kX = 0.23316f;  // metres per x unit
constexpr float kY = 0.27432f;  // metres per y unit

class BrainOpcodes : public BrainTest {};

TEST_F(BrainOpcodes, EachOperandOpcodeLeavesItsTargetOrDestinationInThePlayer)
{
    tSkater* const homeLW = skaters[0][1];
    tSkater* const awayC = skaters[1][0];
    tSkater* const awayLW = skaters[1][1];
    struct Case {
        std::string name;
        Image code;            // runs before `ideas STOP; end`
        int side;              // who runs it: the centre of this side
        std::function<void(tSkater&)> check;
    };
    const Case cases[] = {
        {"dest, home", {op::DEST, 10, 0xEC}, 0,
         [](tSkater& p) {
             EXPECT_FLOAT_EQ(p.m_vDesiredXY.x, 10 * kX);
             EXPECT_FLOAT_EQ(p.m_vDesiredXY.y, -20 * kY);
         }},
        {"dest is never mirrored", {op::DEST, 10, 0xEC}, 1,
         [](tSkater& p) {
             EXPECT_FLOAT_EQ(p.m_vDesiredXY.x, 10 * kX);
             EXPECT_FLOAT_EQ(p.m_vDesiredXY.y, -20 * kY);
         }},
        {"destmirror, home", {op::DESTMIRROR, 0xCE, 100}, 0,
         [](tSkater& p) {
             EXPECT_FLOAT_EQ(p.m_vDesiredXY.x, -50 * kX);
             EXPECT_FLOAT_EQ(p.m_vDesiredXY.y, 100 * kY);
         }},
        {"destmirror, attacking down", {op::DESTMIRROR, 0xCE, 100}, 1,
         [](tSkater& p) {
             EXPECT_FLOAT_EQ(p.m_vDesiredXY.x, 50 * kX);
             EXPECT_FLOAT_EQ(p.m_vDesiredXY.y, -100 * kY);
         }},
        {"attack target is an opponent", {op::ATTACKTARGET, pLeftWing}, 0,
         [&](tSkater& p) { EXPECT_EQ(p.m_pAttackTarget, awayLW); }},
        {"attack target of the away side", {op::ATTACKTARGET, pLeftWing}, 1,
         [&](tSkater& p) { EXPECT_EQ(p.m_pAttackTarget, homeLW); }},
        {"attack target nobody plays", {op::ATTACKTARGET, pRightDef}, 0,
         [](tSkater& p) { EXPECT_EQ(p.m_pAttackTarget, nullptr); }},
        {"guard targets", {op::GUARDTARGETS, pCentre, pGoal}, 0,
         [&](tSkater& p) {
             EXPECT_EQ(p.m_pGuardTarget, awayC);
             EXPECT_EQ(p.m_pGuardTargetSec, goalies[1]);
         }},
        {"pass target is a team-mate", {op::PASSTARGET, pLeftWing}, 0,
         [&](tSkater& p) { EXPECT_EQ(p.m_pPassTarget, homeLW); }},
        {"one-timer target alone", {op::ONETIMERTARGET, pGoal}, 0,
         [&](tSkater& p) {
             EXPECT_EQ(p.m_pOneTimerPassTarget, goalies[0]);
             EXPECT_EQ(homeLW->m_pPassTarget, nullptr);
         }},
        {"one-timer target through the pass target", {op::PASSTARGET, pLeftWing, op::ONETIMERTARGET, pGoal}, 0,
         [&](tSkater& p) {
             EXPECT_EQ(p.m_pOneTimerPassTarget, goalies[0]);
             EXPECT_EQ(p.m_pPassTarget, homeLW);
             EXPECT_EQ(homeLW->m_pPassTarget, goalies[0]);
         }},
        {"block clock", {op::BLOCKCLOCK, 25}, 0,
         [](tSkater& p) {
             EXPECT_EQ(p.m_pBlockClock->eStatus, CLOCK_ON);
             EXPECT_FLOAT_EQ(p.m_pBlockClock->counter, 0.0f);
             EXPECT_FLOAT_EQ(p.m_pBlockClock->end, 2.5f);
         }},
        // Skips step over their operand: the 0x05 inside is not an end.
        {"skip2 steps over its byte", {op::SKIP2, op::END}, 0,
         [](tSkater& p) { EXPECT_EQ(p.m_eCurrentSmackAction, actSTOP); }},
        {"skip3 steps over its byte", {op::SKIP3, op::END}, 0,
         [](tSkater& p) { EXPECT_EQ(p.m_eCurrentSmackAction, actSTOP); }},
        {"nops", {op::NOP, op::NOP1C, op::NOP}, 0,
         [](tSkater& p) {
             EXPECT_EQ(p.m_eCurrentSmackAction, actSTOP);
             EXPECT_FLOAT_EQ(p.m_vDesiredXY.x, 0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (tSkater* s : {skaters[0][0], skaters[0][1], skaters[1][0], skaters[1][1]}) {
            s->m_vDesiredXY = bVector2(0.0f, 0.0f);
            s->m_pAttackTarget = s->m_pGuardTarget = s->m_pGuardTargetSec = nullptr;
            s->m_pPassTarget = s->m_pOneTimerPassTarget = nullptr;
            s->m_pBlockClock->Reset(0.0f, 9.0f, 1.0f);
        }
        tSkater& runner = *skaters[c.side][0];
        Stand(runner, 0.0f, 0.0f);
        Image image = {op::LEAF};
        image.insert(image.end(), c.code.begin(), c.code.end());
        image.insert(image.end(), {op::IDEAS, Last(actSTOP), op::END});
        EXPECT_EQ(Run(image, &runner), -1);
        c.check(runner);
    }
}

TEST_F(BrainOpcodes, IdeaListsReplaceThePlayersIdeas)
{
    me->m_nNumberIdeas = 1;
    me->m_aIdeas[0] = {actDUMP, 7};
    Run({op::LEAF, op::IDEAS, actATTACK, actGETOPEN, Last(actSTOP), op::END});
    ASSERT_EQ(me->m_nNumberIdeas, 3);
    const tIdea plain[] = {{actATTACK, 100}, {actGETOPEN, 100}, {actSTOP, 100}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(me->m_aIdeas[i].Idea, plain[i].Idea);
        EXPECT_EQ(me->m_aIdeas[i].Weight, plain[i].Weight);
    }

    Run({op::LEAF, op::WEIGHTED, actATTACK, 10, actDUMP, 0, Last(actGETOPEN), 255, op::END});
    ASSERT_EQ(me->m_nNumberIdeas, 3);
    const tIdea weighted[] = {{actATTACK, 10}, {actDUMP, 0}, {actGETOPEN, 255}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(me->m_aIdeas[i].Idea, weighted[i].Idea);
        EXPECT_EQ(me->m_aIdeas[i].Weight, weighted[i].Weight);
    }

    // Six ideas fill the list.
    Run({op::LEAF, op::IDEAS, actATTACK, actDUMP, actGETOPEN, actSTOP, actFAKESHOT, Last(actLEADPASS), op::END});
    EXPECT_EQ(me->m_nNumberIdeas, 6);
    EXPECT_EQ(me->m_aIdeas[5].Idea, actLEADPASS);
}

TEST_F(BrainOpcodes, AnEndBeforeAnyLeafLeavesNoIdeas)
{
    me->m_nNumberIdeas = 1;
    me->m_aIdeas[0] = {actATTACK, 100};
    me->m_pBrainPC = reinterpret_cast<const uint8_t*>(this);
    me->m_pDesireClock->Reset(0.0f, 9.0f, 1.0f);
    me->m_pDesireClock->Start();

    EXPECT_EQ(Run({op::END}), -1);
    EXPECT_EQ(me->m_nNumberIdeas, 0);
    EXPECT_EQ(me->m_pBrainPC, nullptr);
    EXPECT_NE(me->m_pDesireClock->eStatus, CLOCK_ON);
    EXPECT_EQ(me->m_eCurrentSmackAction, actWAIT);  // he stands on his spot

    // Past a leaf the ideas it gave stand.
    me->m_pBrainPC = reinterpret_cast<const uint8_t*>(this);
    EXPECT_EQ(Run({op::LEAF, op::IDEAS, Last(actATTACK), op::END}), -1);
    EXPECT_EQ(me->m_nNumberIdeas, 1);
    EXPECT_EQ(me->m_pBrainPC, nullptr);
    EXPECT_EQ(me->m_eCurrentSmackAction, actATTACK);
    EXPECT_EQ(me->m_pDesireClock->eStatus, CLOCK_ON);
    EXPECT_FLOAT_EQ(me->m_pDesireClock->end, 1.0f);
}

TEST_F(BrainOpcodes, AnUnknownOpcodeStopsTheRunAndTheLastIdeaStands)
{
    for (uint8_t unknown : {0x01, 0x04, 0x0C, 0x0F, 0x1D, 0x21, 0x37, 0x39, 0xFF}) {
        SCOPED_TRACE(static_cast<int>(unknown));
        me->m_eCurrentSmackAction = actDUMP;
        me->m_nNumberIdeas = 0;
        EXPECT_EQ(Run({op::DEST, 4, 4, unknown, op::IDEAS, Last(actATTACK), op::END}), 0);
        EXPECT_EQ(me->m_eCurrentSmackAction, actDUMP);
        EXPECT_EQ(me->m_nNumberIdeas, 0);
        EXPECT_FLOAT_EQ(me->m_vDesiredXY.x, 4 * kX);  // what ran before it stands
    }
}

TEST_F(BrainOpcodes, ACallReturnsAfterItsOperand)
{
    const Image image = {
        op::LEAF,                     // 0
        op::CALL, 8, 0,               // 1
        op::IDEAS, Last(actATTACK),   // 4
        op::END,                      // 6
        op::END,                      // 7
        op::DEST, 32, 0,              // 8
        op::RETURN,                   // 11
    };
    EXPECT_EQ(Run(image), -1);
    EXPECT_FLOAT_EQ(me->m_vDesiredXY.x, 32 * kX);
    EXPECT_EQ(me->m_eCurrentSmackAction, actATTACK);
    EXPECT_EQ(me->m_nBrainReturnStackIndex, 0);
}

// main calls f0, each f calls the next and returns, the last only returns.
Image NestedCalls(int depth)
{
    Image image = {op::LEAF, op::CALL, 7, 0, op::IDEAS, Last(actSTOP), op::END};
    for (int k = 0; k < depth; ++k) {
        const int next = 7 + 4 * (k + 1);
        if (k + 1 < depth)
            image.insert(image.end(), {op::CALL, Lo(next), Hi(next), op::RETURN});
        else
            image.insert(image.end(), {op::RETURN, op::NOP, op::NOP, op::NOP});
    }
    return image;
}

TEST_F(BrainOpcodes, CallsNestEightDeepAndNoDeeper)
{
    me->m_eCurrentSmackAction = actDUMP;
    EXPECT_EQ(Run(NestedCalls(8)), -1);
    EXPECT_EQ(me->m_eCurrentSmackAction, actSTOP);
    EXPECT_EQ(me->m_nBrainReturnStackIndex, 0);

    me->m_eCurrentSmackAction = actDUMP;
    eeSetWarningsQuiet(true);
    EXPECT_EQ(Run(NestedCalls(9)), 0);
    eeSetWarningsQuiet(false);
    EXPECT_EQ(me->m_eCurrentSmackAction, actDUMP);
}

TEST_F(BrainOpcodes, AReturnWithNothingToReturnToWalksTheTreeAgainFromTheTop)
{
    // The first walk gives him an idea and a far destination; the second
    // meets the leaf afresh, which clears the idea, and waits on the way.
    const Image image = {
        op::LEAF,                     // 0
        op::WAITAT,                   // 1
        op::IDEAS, Last(actATTACK),   // 2
        op::DEST, 40, 0,              // 4
        op::RETURN,                   // 7
    };
    EXPECT_EQ(Run(image), -1);
    EXPECT_EQ(me->m_nNumberIdeas, 0);
    EXPECT_EQ(me->m_eCurrentSmackAction, actSKATE);
    EXPECT_EQ(me->m_pBrainPC, brain.m_pBinary + 1);
    EXPECT_EQ(me->m_pTopOfLeaf, brain.m_pBinary + 1);
}

TEST_F(BrainOpcodes, AWaitResumesInItsLeafAndAnotherLeafStartsAfresh)
{
    const Image image = {
        op::IF, cc::POSITION, pCentre, 13, 0,      // 0: wingers to leaf B
        op::LEAF,                                  // 5: leaf A
        op::IDEAS, Last(actATTACK),                // 6
        op::DEST, 40, 0,                           // 8
        op::WAITAT,                                // 11
        op::END,                                   // 12
        op::LEAF,                                  // 13: leaf B
        op::IDEAS, Last(actGETOPEN),               // 14
        op::END,                                   // 16
    };
    EXPECT_EQ(Run(image), -1);
    EXPECT_EQ(me->m_eCurrentSmackAction, actATTACK);
    EXPECT_EQ(me->m_pBrainPC, brain.m_pBinary + 11);
    EXPECT_EQ(me->m_pTopOfLeaf, brain.m_pBinary + 6);

    // The same leaf again: he goes on waiting with the ideas he has, which
    // are not built again.
    me->m_aIdeas[0].Idea = actDUMP;
    EXPECT_EQ(Run(image), -1);
    EXPECT_EQ(me->m_eCurrentSmackAction, actDUMP);
    EXPECT_EQ(me->m_pBrainPC, brain.m_pBinary + 11);

    // He has arrived: the wait is over, his desire to get there with it,
    // and the run ends past it.
    Stand(*me, 40 * kX, 0.0f);
    me->m_pDesireClock->Reset(0.0f, 9.0f, 1.0f);
    me->m_pDesireClock->Start();
    EXPECT_EQ(Run(image), -1);
    EXPECT_EQ(me->m_pBrainPC, nullptr);
    EXPECT_NE(me->m_pDesireClock->eStatus, CLOCK_ON);
    EXPECT_EQ(me->m_eCurrentSmackAction, actDUMP);

    // Another leaf: his return stack and ideas are cleared and his desire
    // clock stopped. With the period clock stopped nothing is picked, so the
    // clock is left as the leaf left it.
    Stand(*me, 0.0f, 0.0f);
    EXPECT_EQ(Run(image), -1);  // waits in leaf A again
    ASSERT_EQ(me->m_pBrainPC, brain.m_pBinary + 11);
    me->m_nBrainReturnStackIndex = 3;
    me->m_pDesireClock->Reset(0.0f, 9.0f, 1.0f);
    me->m_pDesireClock->Start();
    me->m_ePosition = pLeftWing;
    period.Stop();
    EXPECT_EQ(Run(image), -1);
    EXPECT_EQ(me->m_nBrainReturnStackIndex, 0);
    EXPECT_NE(me->m_pDesireClock->eStatus, CLOCK_ON);
    EXPECT_EQ(me->m_pTopOfLeaf, brain.m_pBinary + 14);
    EXPECT_EQ(me->m_pBrainPC, nullptr);
    ASSERT_EQ(me->m_nNumberIdeas, 1);
    EXPECT_EQ(me->m_aIdeas[0].Idea, actGETOPEN);
    EXPECT_EQ(me->m_eCurrentSmackAction, actWAIT);
}

TEST_F(BrainOpcodes, ALeafEnteredAgainWithoutAWaitKeepsTheDesireClock)
{
    const Image image = {op::LEAF, op::IDEAS, Last(actDUMP), op::END};
    EXPECT_EQ(Run(image), -1);
    me->m_pDesireClock->Reset(0.0f, 9.0f, 1.0f);
    me->m_pDesireClock->Start();
    EXPECT_EQ(Run(image), -1);
    EXPECT_EQ(me->m_pDesireClock->eStatus, CLOCK_ON);
    EXPECT_FLOAT_EQ(me->m_pDesireClock->end, 9.0f);
}

TEST_F(BrainOpcodes, ATimedIdeaHoldsUntilTheScriptClockRunsOut)
{
    const Image image = {
        op::LEAF,                      // 0
        op::IDEAS, Last(actATTACK),    // 1
        op::TIMEDIDEA, 5,              // 3: half a second
        op::WAITCLOCK,                 // 5
        op::IDEAS, Last(actGETOPEN),   // 6
        op::END,                       // 8
    };
    EXPECT_EQ(Run(image), -1);
    EXPECT_EQ(me->m_eCurrentSmackAction, actATTACK);
    EXPECT_EQ(me->m_pSmackClock->eStatus, CLOCK_ON);
    EXPECT_FLOAT_EQ(me->m_pSmackClock->end, 0.5f);
    EXPECT_EQ(me->m_pBrainPC, brain.m_pBinary + 5);

    // While the clock runs he waits, without picking: his ideas and his
    // desire clock stay as they are.
    me->m_pDesireClock->Reset(0.0f, 9.0f, 1.0f);
    me->m_pDesireClock->Start();
    EXPECT_EQ(Run(image), -1);
    EXPECT_EQ(me->m_eCurrentSmackAction, actWAIT);
    EXPECT_EQ(me->m_pBrainPC, brain.m_pBinary + 5);
    EXPECT_EQ(me->m_nNumberIdeas, 1);
    EXPECT_FLOAT_EQ(me->m_pDesireClock->end, 9.0f);

    RunClocks(0.6f);
    ASSERT_NE(me->m_pSmackClock->eStatus, CLOCK_ON);
    EXPECT_EQ(Run(image), -1);
    EXPECT_EQ(me->m_eCurrentSmackAction, actGETOPEN);
    EXPECT_EQ(me->m_pBrainPC, nullptr);
}

TEST_F(BrainOpcodes, AFinishedScriptClockClearsTheIdeasAndTheRunGoesOn)
{
    // He resumes at the wait, which is over at once; nothing follows but the
    // end, so he has no ideas and waits on his spot. Neither the resumed
    // leaf nor an end past it touch the ideas or the desire clock.
    const Image image = {op::LEAF, op::WAITCLOCK, op::END};
    me->m_pTopOfLeaf = me->m_pBrainPC = image.data() + 1;
    me->m_pSmackClock->Stop();
    me->m_nNumberIdeas = 1;
    me->m_aIdeas[0] = {actATTACK, 100};
    me->m_pDesireClock->Reset(0.0f, 9.0f, 1.0f);
    me->m_pDesireClock->Start();
    EXPECT_EQ(Run(image), -1);
    EXPECT_EQ(brain.m_eBrainIdea, actWAIT);
    EXPECT_EQ(me->m_nNumberIdeas, 0);
    EXPECT_NE(me->m_pDesireClock->eStatus, CLOCK_ON);
}

// A table of six blocks after the switch at 1, one idea each.
TEST_F(BrainOpcodes, APositionSwitchTakesTheEntryOfHisPosition)
{
    const Image image = {
        op::LEAF, op::SWITCHPOS, 14, 0, 17, 0, 20, 0, 23, 0, 26, 0, 29, 0,
        op::IDEAS, Last(actATTACK), op::END,            // 14 centre
        op::IDEAS, Last(actGETINFRONTOFNET), op::END,   // 17 left wing
        op::IDEAS, Last(actDUMP), op::END,              // 20 right wing
        op::IDEAS, Last(actFAKESHOT), op::END,          // 23 left defence
        op::IDEAS, Last(actGETOPEN), op::END,           // 26 right defence
        op::IDEAS, Last(actGOALIELOGIC), op::END,       // 29 goalie
    };
    const struct {
        tPosition position;
        int idea;
    } cases[] = {
        {pCentre, actATTACK},   {pLeftWing, actGETINFRONTOFNET}, {pRightWing, actDUMP},
        {pLeftDef, actFAKESHOT}, {pRightDef, actGETOPEN},        {pGoal, actGOALIELOGIC},
        // The table has no entry of their own: they take the centre's.
        {pExtraSkater, actATTACK}, {pNoPosition, actATTACK},
    };
    for (const auto& c : cases) {
        me->m_ePosition = c.position;
        EXPECT_EQ(Run(image), -1) << c.position;
        EXPECT_EQ(me->m_eCurrentSmackAction, c.idea) << c.position;
    }
}

TEST_F(BrainOpcodes, APlaySwitchTakesTheEntryOfTheSidesPlay)
{
    const Image image = {
        op::LEAF, op::SWITCHPLAY, 8, 0, 11, 0, 14, 0,
        op::IDEAS, Last(actATTACK), op::END,   // 8
        op::IDEAS, Last(actDUMP), op::END,     // 11
        op::IDEAS, Last(actGETOPEN), op::END,  // 14
    };
    tPlay play;
    teams[0].m_pCurrentPlay = &play;
    const int ideas[] = {actATTACK, actDUMP, actGETOPEN};
    for (int id = 0; id < 3; ++id) {
        play.ePlayId = id;
        EXPECT_EQ(Run(image), -1);
        EXPECT_EQ(me->m_eCurrentSmackAction, ideas[id]) << id;
    }
    // Between plays the side runs the first entry.
    teams[0].m_pCurrentPlay = nullptr;
    EXPECT_EQ(Run(image), -1);
    EXPECT_EQ(me->m_eCurrentSmackAction, actATTACK);
}

TEST_F(BrainOpcodes, RandomSwitchesTakeTheEntryTheMatchsStreamDraws)
{
    // Entry k leads to the block at 10 + 3k; every table is four long so
    // the blocks stand at the same place whatever the opcode.
    const int ideas[] = {actATTACK, actDUMP, actGETOPEN, actFAKESHOT};
    for (int entries = 2; entries <= 4; ++entries) {
        const uint8_t opcode = static_cast<uint8_t>(op::RANDOM2 + entries - 2);
        Image image = {op::LEAF, opcode, 10, 0, 13, 0, 16, 0, 19, 0};
        for (int idea : ideas)
            image.insert(image.end(), {op::IDEAS, Last(idea), op::END});
        for (int drawn = 0; drawn < entries; ++drawn) {
            g_unGameRandomSeed = SeedDrawing(entries, drawn);
            EXPECT_EQ(Run(image), -1);
            EXPECT_EQ(me->m_eCurrentSmackAction, ideas[drawn]) << entries << " entries, drew " << drawn;
        }
    }
}

// A puck-zone switch whose entry z gives him the destination (z, 0).
Image PuckZoneSwitch()
{
    Image image = {op::LEAF, op::SWITCHPUCKZONE};
    const int firstBlock = 2 + 2 * 32;
    for (int z = 0; z < 32; ++z) {
        const int at = firstBlock + 6 * z;
        image.insert(image.end(), {Lo(at), Hi(at)});
    }
    for (int z = 0; z < 32; ++z)
        image.insert(image.end(), {op::DEST, static_cast<uint8_t>(z), 0, op::IDEAS, Last(actATTACK), op::END});
    return image;
}

TEST_F(BrainOpcodes, APuckZoneSwitchSeesTheZoneFromTheSidesEnd)
{
    const Image image = PuckZoneSwitch();
    tSkater* const awayC = skaters[1][0];
    Stand(*awayC, 0.0f, 0.0f);
    const auto zoneSeen = [](const tPlayer& p) { return static_cast<int>(std::lround(p.m_vDesiredXY.x / kX)); };

    // A loose puck: its own zone.
    puck->m_nZone = 5;
    Run(image);
    EXPECT_EQ(zoneSeen(*me), 5);
    Run(image, awayC);
    EXPECT_EQ(zoneSeen(*awayC), 26);

    // A carried puck: the carrier's zone, whatever the puck's says.
    GivePuck(*skaters[0][1]);
    Stand(*skaters[0][1], -6.0f, 20.0f);  // row 6, column 0
    Run(image);
    EXPECT_EQ(zoneSeen(*me), 24);
    Run(image, awayC);
    EXPECT_EQ(zoneSeen(*awayC), 7);
}

}  // namespace
}  // namespace aitest
