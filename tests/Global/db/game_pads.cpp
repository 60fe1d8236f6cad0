// Giving the pads of a match their button layouts: from the settings, or from
// the profile of the user who plays on the pad.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"

namespace {

class GamePadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pads = new tGlobalPadManager;
        game = new cDBGame;
        data = game->GetGameData();
        for (int i = 0; i < PAD_NUM_ACTIONS; ++i)
            for (int pad = 0; pad < 8; ++pad)
                pads->m_aPads[pad]->m_aRemap[i] = 0xDEAD;
    }
    void TearDown() override
    {
        delete game;
        delete pads;
        delete users;
    }
    unsigned Remap(int pad, int action) const { return pads->m_aPads[pad]->m_aRemap[action]; }

    tGlobalPadManager* pads = nullptr;
    cDBGame* game = nullptr;
    tGameData* data = nullptr;
    cDBUsers* users = nullptr;
};

TEST_F(GamePadsTest, PadsOnASideTakeTheSettingsLayout)
{
    data->padSides[0] = eHOME;
    data->padSides[5] = eAWAY;
    game->GetGameSettings()->padMappingArray[5].rumble = 0;
    game->ConfigureGamePads();

    // Cross, square, triangle, circle, L1, R1, L2, R2 with the puck; the
    // second row's actions take the same buttons without it.
    EXPECT_EQ(Remap(0, PAD_PASS), 0x40u);
    EXPECT_EQ(Remap(0, PAD_SHOT), 0x80u);
    EXPECT_EQ(Remap(0, PAD_DEKE), 0x10u);
    EXPECT_EQ(Remap(0, PAD_GUARDPUCK), 0x20u);
    EXPECT_EQ(Remap(0, PAD_DUMP_ALONG_BOARDS), 0x04u);
    EXPECT_EQ(Remap(0, PAD_TURBO), 0x08u);
    EXPECT_EQ(Remap(0, PAD_TAUNT), 0x01u);
    EXPECT_EQ(Remap(0, PAD_CALLCOACH), 0x02u);
    EXPECT_EQ(Remap(0, PAD_SELECTPLAYER), 0x40u);
    EXPECT_EQ(Remap(0, PAD_STICKCHECK), 0x80u);
    EXPECT_EQ(Remap(0, PAD_BODYCHECK), 0x20u);
    EXPECT_EQ(Remap(0, PAD_BLOCKPUCK), 0x04u);
    EXPECT_EQ(Remap(0, PAD_START), 0xDEADu);  // not in the layout
    EXPECT_EQ(pads->m_aPads[0]->m_IsForceFeedBackOn, 1);
    EXPECT_EQ(pads->m_aPads[5]->m_IsForceFeedBackOn, 0);
    EXPECT_EQ(Remap(5, PAD_SHOT), 0x80u);

    // Pads on no side are left alone.
    EXPECT_EQ(Remap(1, PAD_SHOT), 0xDEADu);
    EXPECT_EQ(Remap(7, PAD_PASS), 0xDEADu);
}

TEST_F(GamePadsTest, AnActiveUserWithAProfilePlaysWithTheProfileLayout)
{
    users = new cDBUsers;
    tFEUser* user = users->GetUser(2);
    std::memset(&user->padMappingArray, 0, sizeof(tFEPad));
    user->padMappingArray.padMapping[0][0] = PAD_SHOT;  // shoot with cross
    user->padMappingArray.padMapping[0][1] = PAD_PASS;  // pass with square
    user->padMappingArray.rumble = 0;

    data->padSides[3] = eHOME;
    data->padSides[4] = eAWAY;
    game->GetUserGameStats(3)->userIndex = 2;
    game->ActivateUser(3);
    game->GetUserGameStats(4)->userIndex = 2;  // a profile, but not active
    game->ConfigureGamePads();

    EXPECT_EQ(Remap(3, PAD_SHOT), 0x40u);
    EXPECT_EQ(Remap(3, PAD_PASS), 0x80u);
    EXPECT_EQ(pads->m_aPads[3]->m_IsForceFeedBackOn, 0);
    EXPECT_EQ(Remap(4, PAD_SHOT), 0x80u);
    EXPECT_EQ(Remap(4, PAD_PASS), 0x40u);
}

TEST_F(GamePadsTest, ActionsOutsideTheTableAreIgnored)
{
    tFEPad* mapping = &game->GetGameSettings()->padMappingArray[2];
    mapping->padMapping[0][0] = PAD_NUM_ACTIONS;
    mapping->padMapping[1][0] = 0xFFFFFFFFu;
    mapping->padMapping[0][1] = PAD_SHOT;
    data->padSides[2] = eAWAY;
    game->ConfigureGamePads();
    EXPECT_EQ(Remap(2, PAD_SHOT), 0x80u);
    EXPECT_EQ(Remap(2, PAD_PASS), 0xDEADu);
}

TEST_F(GamePadsTest, ResetTakesRumbleFromThePads)
{
    pads->m_aPads[6]->m_IsForceFeedBackOn = 0;
    game->SetDefaultGameSettings(false);
    for (int pad = 0; pad < 8; ++pad)
        EXPECT_EQ(game->GetGameSettings()->padMappingArray[pad].rumble, pad == 6 ? 0u : 1u) << pad;
}

}  // namespace
