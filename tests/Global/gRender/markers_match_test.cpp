// The markers in the match itself: two users each drive a skater of his
// side, placed standing on the ice before a fixed camera during live play:
// each on his marker with his turbo gauge in his colour and his surname
// beside him, drawn by the match's own frame.
#include <gtest/gtest.h>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/person.h"
#include "Global/src/ai/player.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/db/DBGame.h"
#include "tests/psx2/humanPSX/DressedScene.h"

namespace {

class MarkersInTheMatch : public DressedScene {
protected:
    void TearDown() override
    {
        for (tPlayer* p : driven)
            if (p != nullptr && p->m_pController != nullptr) {
                p->SetController(nullptr);
                p->uDrawAttributes &= ~0xFFu;
            }
        DressedScene::TearDown();
    }
    // The side's first skater made the user's, as a pad's controller would
    // make him.
    tPlayer* Drive(int side, int user, tController* controller)
    {
        tPlayer* p = static_cast<tPlayer*>(Skater(side, 0));
        if (p == nullptr)
            return nullptr;
        p->SetController(controller);
        p->uDrawAttributes = (p->uDrawAttributes & ~0xFFu) | 1u << user;
        cDBGame::mDBGameInstance->ActivateUser(user);
        driven[side] = p;
        return p;
    }
    tPlayer* driven[2] = {};
};

bool Blueish(uint32_t px)
{
    const int r = px & 0xFF, g = px >> 8 & 0xFF, b = px >> 16 & 0xFF;
    return b > 150 && r < 70 && g < 130;
}

bool Reddish(uint32_t px)
{
    const int r = px & 0xFF, g = px >> 8 & 0xFF, b = px >> 16 & 0xFF;
    return r > 120 && g < 50 && b < 50;
}

TEST_F(MarkersInTheMatch, TwoUsersOnTheirMarkersWithGaugesAndCaptions)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    ASSERT_NE(db, nullptr);
    db->GetGameSettings()->indicator = 1;
    tController first(0), second(1);
    tPlayer* home = Drive(0, 0, &first);
    tPlayer* away = Drive(1, 1, &second);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(away, nullptr);
    const int homeUser = 0, awayUser = 1;

    Aim(0.0f, 1.0f, 0.0f, 6.5f, 0x1400, 0xC000, 0x3000);
    ShowOnly({home, away});
    Place(home, -1.4f, 0.0f, 0x4000, ANM_STAND);
    Place(away, 1.4f, 1.5f, 0x4000, ANM_STAND);
    db->GetGameData()->turbo[homeUser] = 30.0f;
    db->GetGameData()->turbo[awayUser] = 90.0f;
    const GoldenPicture p = Photograph();
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "markers_match_two_users.png");

    int blue = 0, red = 0;
    for (uint32_t px : p.rgba) {
        blue += Blueish(px);
        red += Reddish(px);
    }
    // User 0's gauge is blue, user 1's red.
    EXPECT_GT(blue, 100);
    EXPECT_GT(red, 100);
    // The match kept them as the test made them.
    EXPECT_EQ(home->uDrawAttributes & 0xFFu, 1u);
    EXPECT_EQ(away->uDrawAttributes & 0xFFu, 2u);
}

}  // namespace
