// The menus the front end builds for each game-mode area, on a package
// archive where every name gets the default package.
#include "tests/Global/fe/pkg_Fixture.h"

#include "Global/src/db/DBSeasonModes.h"

namespace {

class FlowFrontEnd : public pkgtest::PkgTest {};

TEST_F(FlowFrontEnd, EachAreaGetsItsHubOverTheBackground)
{
    // Without a bracket of the area's kind there is nothing to be done with
    // yet, so the bracket's own hub shows.
    ASSERT_EQ(cDBDataTree::mDBDataTreeInstance, nullptr);
    const struct {
        eFE_AREAS area;
        const char* hub;
    } cases[] = {
        {eFE_SEASON, "season_central.fng"},       {eFE_PLAYOFF, "playoffcentral.fng"},
        {eFE_TOURNEY, "tourneycentral.fng"},      {eFE_FRANCHISE, "franchise_central.fng"},
        {eFE_ONLINE_EXHIBITION, "online_lobby.fng"}, {eFE_ONLINE_TOURNAMENT, "online_lobby.fng"},
        {eFE_ARCADE, "main_menu.fng"},            {eFE_PICKUP_AND_PLAY, "main_menu.fng"},
        {eFE_NO_AREA, "main_menu.fng"},
    };
    const char* const hubs[] = {"season_central.fng", "playoffcentral.fng", "tourneycentral.fng",
                                "franchise_central.fng", "online_lobby.fng", "main_menu.fng",
                                "velmontcupcentral.fng", "dunmarcupcentral.fng"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hub);
        manager.mFEArea = c.area;
        manager.mArenaIndex = 9;
        manager.mState = eFE_WAIT_LOAD_FRONT;
        cFEManager::mbFinishedLoading = 1;
        manager.LoadFrontEnd();
        EXPECT_EQ(manager.mState, eFE_RUNNING);
        EXPECT_EQ(manager.mContext, eFE_FRONT_END);
        EXPECT_EQ(manager.mGameContext, eFE_NO_GAME);
        EXPECT_EQ(manager.mArenaIndex, 0u);
        EXPECT_EQ(cFEManager::mbFinishedLoading, 0);
        EXPECT_NE(pk->FindPackage("background.fng"), nullptr);
        for (const char* hub : hubs)
            EXPECT_EQ(pk->FindPackage(hub) != nullptr, std::strcmp(hub, c.hub) == 0) << hub;
        pk->FreeAllPackages();
        Frame();
    }
}

}  // namespace
