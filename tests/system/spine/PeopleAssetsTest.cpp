// The people renderer's assets in the running program: loaded by the
// initial load before the animation layer looks for its trees, and bound to
// the sides when a match's play initializer ends.
#include <gtest/gtest.h>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "psx2/src/humanPSX/HumanAssets.h"
#include "psx2/src/humanPSX/HumanPSX.h"
#include "tests/system/spine/SpineSupport.h"

namespace {

// Walks the global handler list and compares node addresses, not contents. A null node gives
// false, since the loop ends before it would compare one, so a handler that was never created
// fails the check as well.
bool HandlerRegistered(const tEventHandlerNode* node)
{
    bTList<tEventHandlerNode>& list = tEventManager::EventHandlerList;
    for (tEventHandlerNode* n = list.GetFirst(); n != nullptr; n = list.GetNextOf(n))
        if (n == node)
            return true;
    return false;
}

TEST(PeopleAssets, InitialLoadBindsTheBodiesBeforeTheAnimatorLooksForItsTrees)
{
    StartTheProgram();
    RunUntilMenus();
    EXPECT_EQ(Human.numFileRequests, 0u);
    EXPECT_TRUE(bHumansInitialized);
    EXPECT_NE(pTES_01s, nullptr);
    EXPECT_NE(pTES_01g, nullptr);
    PolySkel* body = HumanPLAYER.pPlayerPolySkel[3];
    // An assertion rather than an expectation, because the body is dereferenced below.
    ASSERT_NE(body, nullptr);
    // The same object, not an equal copy: the bound pointer must be the one the inventory lookup
    // returns.
    EXPECT_EQ(body, tHumanPSX::GetGeoObject(theInventory.FindInventory("player"), "player", 0));
    EXPECT_TRUE(body->converted);
    EXPECT_NE(HumanGOALIE.pGoaliePolySkel[3], nullptr);
    EXPECT_NE(pDefaultFaceTexture, nullptr);
    EXPECT_NE(pTexLowResFace, nullptr);
    EXPECT_TRUE(HandlerRegistered(Human.humanEventHandler));
    EXPECT_EQ(jerseyLoader.Callback, &tHumanPSX::SetDownTeamsCLEANUP);
}

TEST(PeopleAssets, AMatchGivesEveryDressedPlayerHisTextureSlot)
{
    StartTheProgram();
    RunUntilMenus();
    // Set before the match is entered and put back at the end, because the front-end manager
    // outlives this test's match.
    pFEManager->mFEArea = eFE_ARCADE;
    EnterMatchFromMenus();
    RunFrames(2);
    ASSERT_NE(pHome, nullptr);
    ASSERT_NE(pAway, nullptr);
    int resolved = 0;
    tTeam* const sides[2] = {pHome, pAway};
    for (tTeam* team : sides)
        for (tPlayer* player : team->m_aNowPlaying) {
            if (player == nullptr)
                continue;
            // The slot wraps within a side's range, and a positive team type moves it to the
            // second range. With S slots per side, roster number S + 2 gives slot 2 for team type
            // 0 and S + 2 for team type 1.
            const int slot = player->nRosterNumber % tHumanPSX::SLOTS_PER_SIDE +
                             (player->nTeamType > 0 ? tHumanPSX::SLOTS_PER_SIDE : 0);
            EXPECT_EQ(Human.pHumanDynamicTex[slot].bfID, slot);
            ++resolved;
        }
    // Empty places are skipped above, so without this count a match with no players would pass
    // unchecked. At least three are needed over both sides together.
    EXPECT_GT(resolved, 2);
    // Both sides' jerseys come from the jersey loader and stay in video
    // memory for the match.
    DadiTexture* home = HumanPLAYER.pHomeTexture;
    DadiTexture* away = HumanPLAYER.pAwayTexture;
    ASSERT_NE(home, nullptr);
    ASSERT_NE(away, nullptr);
    EXPECT_NE(home, away);
    EXPECT_EQ(home, jerseyLoader.GetTexture(0, bt_PlayerJersey));
    EXPECT_EQ(away, jerseyLoader.GetTexture(1, bt_PlayerJersey));
    EXPECT_TRUE(home->isSemiPerm);
    EXPECT_TRUE(away->isSemiPerm);
    EXPECT_EQ(HumanPLAYER.pOriginalPolySkel[3], HumanPLAYER.pPlayerPolySkel[3]);
    // Leave only after the last check that reads the match's textures and bodies.
    LeaveMatchToMenus();
    pFEManager->mFEArea = eFE_NO_AREA;
}

} // namespace
