// The end of a match as a player hears it: when the game is over the pause
// frame leaves the match, the crowd falls silent with the arena, and the
// front end's music comes back with the post-game screens.
#include <gtest/gtest.h>

#include "Global/src/ai/Game.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/sound/MusicManager.h"
#include "Global/src/sound/Sound.h"
#include "bSound/src/Psx2/bSound.h"
#include "tests/system/spine/SpineSupport.h"

namespace {

bool JukeboxSounds(const cJukeboxPlayer& player)
{
    return player.m_StatePlay == JUKEBOX_PLAYING || player.m_StatePlay == JUKEBOX_FADING_OUT;
}

TEST(MatchEndSound, TheGameOverLeavesTheMatchSilencesTheCrowdAndBringsBackTheMusic)
{
    StartTheProgram();
    RunUntilMenus();
    ASSERT_NE(g_pMusicManager, nullptr);
    EXPECT_TRUE(JukeboxSounds(*g_pMusicManager)) << "the menus have their music";

    pFEManager->mFEArea = eFE_ARCADE;
    EnterMatchFromMenus();
    RunFrames(120);
    ASSERT_NE(g_pCrowdSound, nullptr) << "the arena has its crowd";
    ASSERT_NE(pSound, nullptr);
    ASSERT_NE(pSound->m_pCrowdRegionName, nullptr);
    const char* crowdRegion = pSound->m_pCrowdRegionName;
    EXPECT_NE(bSnd->Region(crowdRegion), nullptr);

    // Nothing but the match's own end: no screen is told to leave.
    ASSERT_NE(pEventManager, nullptr);
    ASSERT_NE(pEventManager->MakeEvent(ET_GAMEOVER), nullptr);
    for (int frame = 0; frame < 600 && !(pFEManager->mGameContext == eFE_POST_GAME &&
                                          pFEManager->mState == eFE_RUNNING && pTheGame == nullptr);
         ++frame)
        RunFrames(1);
    EXPECT_EQ(pTheGame, nullptr) << "the match was never left";
    EXPECT_EQ(pFEManager->mGameContext, eFE_POST_GAME);
    EXPECT_EQ(g_pCrowdSound, nullptr) << "the crowd still sounds after the match";
    EXPECT_EQ(bSnd->Region(crowdRegion), nullptr) << crowdRegion;
    RunFrames(30);
    EXPECT_TRUE(JukeboxSounds(*g_pMusicManager)) << "the post-game screens have the front end's music";

    ReturnToMenus();
}

}  // namespace
