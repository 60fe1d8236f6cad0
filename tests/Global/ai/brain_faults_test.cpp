// Damaged decision-script images: a run that would leave the image, the
// idea list or the return stack stops as an unknown opcode does, and the
// image is reported once.
#include <string>

#include "Global/src/ai/PlayEngine.h"
#include "host/ee/ee.h"
#include "tests/Global/ai/BrainFixture.h"

namespace aitest {
namespace {

class BrainFaults : public BrainTest {
protected:
    // Runs the image twice; answers how many times it was reported.
    int RunTwiceCountingReports(const Image& image, int& first, int& second)
    {
        testing::internal::CaptureStderr();
        first = Run(image);
        second = Run(image);
        const std::string err = testing::internal::GetCapturedStderr();
        int reports = 0;
        for (size_t at = err.find("damaged file"); at != std::string::npos; at = err.find("damaged file", at + 1))
            ++reports;
        lastReport = err;
        return reports;
    }
    std::string lastReport;
};

TEST_F(BrainFaults, ARunThatWouldLeaveTheImageStopsAndTheLastIdeaStands)
{
    const struct {
        const char* name;
        Image image;
    } cases[] = {
        {"jump past the end", {op::JUMP, 0x10, 0x00}},
        {"jump to the end itself", {op::JUMP, 0x03, 0x00}},
        {"call past the end", {op::CALL, 0xFF, 0x00}},
        {"if jumping past the end", {op::IF, cc::NEVER, 0xFF, 0xFF}},
        {"an operand cut off", {op::DEST, 5}},
        {"a condition's jump cut off", {op::IF, cc::HOME, 0x00}},
        {"no end", {op::NOP, op::NOP}},
        {"a random table cut off", {op::RANDOM2, 0x00, 0x00}},
        {"a puck-zone table cut off", {op::SWITCHPUCKZONE, 0x00, 0x00, 0x00, 0x00}},
        {"a position table cut off", {op::NOP, op::NOP, op::NOP, op::NOP, op::NOP, op::NOP, op::NOP, op::NOP,
                                      op::NOP, op::NOP, op::SWITCHPOS, 0x00, 0x00}},
        {"seven ideas", {op::IDEAS, actATTACK, actATTACK, actATTACK, actATTACK, actATTACK, actATTACK,
                         Last(actATTACK), op::END}},
        {"seven weighted ideas", {op::WEIGHTED, actDUMP, 1, actDUMP, 1, actDUMP, 1, actDUMP, 1, actDUMP, 1, actDUMP, 1,
                                  Last(actDUMP), 1, op::END}},
        {"an idea list without its last", {op::IDEAS, actATTACK, actDUMP}},
        {"an idea that does not exist", {op::IDEAS, Last(NUM_SMACK_ACTIONS), op::END}},
        {"a weighted idea that does not exist", {op::WEIGHTED, Last(100), 50, op::END}},
        {"a zone past the rink", {op::IF, cc::ZONE, Last(32), 0x00, 0x00, op::END}},
        {"a puck zone past the rink", {op::IF, cc::PUCKZONE, 3, Last(0x7F), 0x00, 0x00, op::END}},
        {"calls without end", {op::CALL, 0x00, 0x00}},
        {"a loop", {op::NOP, op::JUMP, 0x00, 0x00}},
        {"a return that keeps restarting", {op::LEAF, op::RETURN}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        brain = tBrain();  // a new match: nothing reported yet
        me->m_ePosition = pGoal;  // the position table's last entry
        me->m_eCurrentSmackAction = actDUMP;
        me->m_nNumberIdeas = 1;
        me->m_aIdeas[0] = {actCHECK, 42};
        me->m_nBrainReturnStackIndex = 0;
        int first = -1, second = -1;
        EXPECT_EQ(RunTwiceCountingReports(c.image, first, second), 1) << lastReport;
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 0);
        EXPECT_EQ(me->m_eCurrentSmackAction, actDUMP);
        if (std::string(c.name).find("idea") != std::string::npos) {
            ASSERT_EQ(me->m_nNumberIdeas, 1);
            EXPECT_EQ(me->m_aIdeas[0].Idea, actCHECK);
            EXPECT_EQ(me->m_aIdeas[0].Weight, 42);
        }
    }
}

TEST_F(BrainFaults, AddressesKeptFromAnotherImageAreNeverFollowed)
{
    const Image other = {op::IDEAS, Last(actATTACK), op::END, op::NOP};

    // A return address into another image.
    me->m_eCurrentSmackAction = actDUMP;
    me->m_nBrainReturnStackIndex = 1;
    me->m_aBrainReturnStack[0] = other.data();
    eeSetWarningsQuiet(true);
    EXPECT_EQ(Run({op::RETURN}), 0);
    EXPECT_EQ(me->m_eCurrentSmackAction, actDUMP);

    // A stack index past the stack.
    me->m_nBrainReturnStackIndex = 9;
    EXPECT_EQ(Run({op::RETURN}), 0);
    EXPECT_EQ(me->m_nBrainReturnStackIndex, 9);
    me->m_nBrainReturnStackIndex = 8;
    EXPECT_EQ(Run({op::CALL, 0x03, 0x00, op::END}), 0);
    eeSetWarningsQuiet(false);

    // A wait left in another image when the side's play changed: the leaf is
    // entered afresh instead of resuming there.
    const Image script = {op::LEAF, op::IDEAS, Last(actGETOPEN), op::END};
    me->m_pTopOfLeaf = script.data() + 1;
    me->m_pBrainPC = other.data();
    me->m_nBrainReturnStackIndex = 0;
    EXPECT_EQ(Run(script), -1);
    EXPECT_EQ(me->m_eCurrentSmackAction, actGETOPEN);
}

TEST_F(BrainFaults, APlayWithoutAnEntryInThePlaySwitchStopsTheRun)
{
    // Two entries after the switch, then the blocks: play 2 would read the
    // first block's bytes as its entry, play 40 past the image's end.
    const Image image = {op::LEAF, op::SWITCHPLAY, 6, 0, 9, 0, op::IDEAS, Last(actATTACK), op::END,
                         op::IDEAS, Last(actGETOPEN), op::END};
    tPlay play;
    teams[0].m_pCurrentPlay = &play;
    eeSetWarningsQuiet(true);
    for (int id : {40, -1}) {
        play.ePlayId = id;
        me->m_eCurrentSmackAction = actDUMP;
        EXPECT_EQ(Run(image), 0) << id;
        EXPECT_EQ(me->m_eCurrentSmackAction, actDUMP) << id;
    }
    eeSetWarningsQuiet(false);
    play.ePlayId = 1;
    EXPECT_EQ(Run(image), -1);
    EXPECT_EQ(me->m_eCurrentSmackAction, actGETOPEN);
    teams[0].m_pCurrentPlay = nullptr;
}

TEST_F(BrainFaults, EachBadImageIsReportedOnceGoodOnesNever)
{
    const Image bad1 = {op::JUMP, 0x10, 0x00};
    const Image bad2 = {op::IDEAS, Last(99), op::END};
    const Image good = {op::IDEAS, Last(actATTACK), op::END};
    int first = 0, second = 0;
    EXPECT_EQ(RunTwiceCountingReports(good, first, second), 0);
    EXPECT_EQ(RunTwiceCountingReports(bad1, first, second), 1);
    EXPECT_NE(lastReport.find("decision script"), std::string::npos) << lastReport;
    EXPECT_NE(lastReport.find("leaves the image"), std::string::npos) << lastReport;
    EXPECT_EQ(RunTwiceCountingReports(bad1, first, second), 0);
    EXPECT_EQ(RunTwiceCountingReports(bad2, first, second), 1);
    EXPECT_NE(lastReport.find("idea"), std::string::npos) << lastReport;
    // An unknown opcode is the image's own way to stop: not a fault.
    EXPECT_EQ(RunTwiceCountingReports({op::NOP, 0x0C}, first, second), 0);
    EXPECT_EQ(first, 0);
}

TEST_F(BrainFaults, WithoutAnImageHeSkatesToHisSpotAndWaitsThere)
{
    EXPECT_EQ(brain.RunImage(me, nullptr, 0), -1);
    EXPECT_EQ(me->m_eCurrentSmackAction, actWAIT);
    me->m_vDesiredXY = bVector2(0.0f, 5.0f);
    const Image empty;
    EXPECT_EQ(brain.RunImage(me, empty.data(), 0), -1);
    EXPECT_EQ(me->m_eCurrentSmackAction, actSKATE);
    // Without a match's play engine there is no image either.
    EXPECT_EQ(brain.Update(me), -1);
    EXPECT_EQ(me->m_eCurrentSmackAction, actSKATE);
}

}  // namespace
}  // namespace aitest
