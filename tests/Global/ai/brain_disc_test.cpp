// The test disc's decision scripts run by the match: every player of sides
// of five, four and three skaters thinks through his side's image from the
// match step, and a fault in a disc image names its file.
//
// The scripts are loaded once for a program, so each test loads them in a
// process of its own and leaves the other tests' scenes without them.
#include <cstdlib>

#include "Global/src/ai/AIScripts.h"
#include "Global/src/ai/Brain.h"
#include "Global/src/ai/PlayEngine.h"
#include "tests/Global/ai/SceneFixture.h"

namespace aitest {
namespace {

class BrainDisc : public SceneFixture {
protected:
    // Plays a few seconds of live play with every player thinking through
    // the scripts, and from the second second on now and then asks each
    // player's script as the player side does. 0 when every run ended by choosing an idea or waiting, with
    // an idea the player side knows, through the image the play engine
    // names for his side, and each goalie chose to play his crease.
    int EverySideThinksThroughItsImage()
    {
        LoadAIScripts();
        for (int skaters : {5, 4, 3}) {
            Scene& s = Build(skaters, 7);
            s.ComputerPlay();
            tGame::pGameClock->Start();
            LayPuck(0.0f, 0.0f);
            bool goalieStaysHome[2] = {false, false};
            for (int i = 0; i < s.NumPeople(); ++i)
                s.Person(i)->m_eCurrentSmackAction = -1;
            for (int frame = 0; frame < 360; ++frame) {
                s.Frame();
                s.DropAgainAfterStoppage();
                // In the first second everybody has asked his script
                // himself, from the match step.
                if (frame == 59)
                    for (int i = 0; i < s.NumPeople(); ++i)
                        if (s.Person(i)->m_eCurrentSmackAction < 0)
                            return 60 + skaters;
                if (frame < 60 || frame % 15 != 0)
                    continue;
                for (int i = 0; i < s.NumPeople(); ++i) {
                    tPlayer* p = s.Person(i);
                    int size = 0;
                    const uint8_t* image = pPlayEngine->GetSmack(p, &size);
                    if (image == nullptr)
                        return 10 + skaters;
                    if (pBrain->Update(p) != -1)
                        return 20 + skaters;
                    if (pBrain->m_pBinary != image)
                        return 30 + skaters;
                    const int idea = p->m_eCurrentSmackAction;
                    if (idea < 0 || idea >= NUM_SMACK_ACTIONS)
                        return 40 + skaters;
                    if (p->ObjectType == GOALIE && idea == actGOALIELOGIC)
                        goalieStaysHome[p->m_pTeam->m_nTeamType] = true;
                }
            }
            if (!goalieStaysHome[0] || !goalieStaysHome[1])
                return 50 + skaters;
        }
        return 0;
    }
};

TEST_F(BrainDisc, EverySideThinksThroughTheImageOfItsSkaterCount)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(EverySideThinksThroughItsImage()), testing::ExitedWithCode(0), "");
}

TEST_F(BrainDisc, AFaultInADiscImageIsReportedNamingTheFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LoadAIScripts();
            Scene& s = Build(5, 1);
            int size = 0;
            const uint8_t* image = GetSmackData(0, &size);
            // The image cut to its first byte: the first instruction runs
            // off its end.
            tBrain brain;
            const int result = image != nullptr && size > 1 ? brain.RunImage(s.skaters[0][0], image, 1) : 1;
            std::exit(result);
        },
        testing::ExitedWithCode(0), "damaged file ai/smack5\\.bin: ");
}

}  // namespace
}  // namespace aitest
