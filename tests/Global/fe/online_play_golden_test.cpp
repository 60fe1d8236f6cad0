// The online hub's screens as the player sees them, on the test disc: the
// match offered before it is created, and the news page once it is in.
#include "tests/Global/fe/int_Fixture.h"

#include <cstring>

#include "Global/src/fe/overlay/OnlinePlayScreens.h"
#include "Global/src/fe/overlay/PKOnlineGameOptions.h"
#include "Global/src/fe/overlay/PKOnlineNews.h"
#include "psx2/src/dunmarnet/AppUser.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"

namespace inttest {
namespace {

// Front-end pictures compared with stored goldens. The online interface's state is static and
// would outlast a test, so teardown resets it by hand.
class OnlinePlayPictures : public FrontEndOnDisc {
protected:
    void TearDown() override
    {
        // pk can still be null here if the front end did not start.
        if (pk)
            pk->FreeAllPackages();
        cDunmarNetInterface::FreeDownloadedData();
        cDunmarNetInterface::m_LocalUser.Clear();
        cDunmarNetInterface::m_eApplicationState = cDunmarNetInterface::APPLICATION_DISCONNECTED;
        FrontEndOnDisc::TearDown();
    }
};

TEST_F(OnlinePlayPictures, TheMatchOffered)
{
    StartFrontEnd(false);
    ASSERT_TRUE(started);
    // Nine comma-separated fields, set before the screen loads: period length 1, speed 10, rule
    // set 4 in seventh place, skill level 2 last.
    cDunmarNetInterface::m_LocalUser.m_tGameSettings.ParseSettingsString("1,10,1,1,1,0,4,1,2");
    pk->LoadPackage("spn_online_create_game.fng");
    ASSERT_NE(engine.PackList.FindPackage("spn_online_create_game.fng"), nullptr);
    RunFrames(3);
    // Moves the marker from CREATE GAME to the period length, so the picture shows a setting
    // picked.
    Press(FEB_DOWN);
    RunFrames(2);
    ExpectMatchesGolden(DrawFrame(448), KREXPRO_TEST_DATA_DIR, "online_create_game_ntsc.png");
}

TEST_F(OnlinePlayPictures, TheNewsPage)
{
    StartFrontEnd(false);
    ASSERT_TRUE(started);
    pk->LoadPackage("news.fng");
    ASSERT_NE(engine.PackList.FindPackage("news.fng"), nullptr);
    RunFrames(3);
    const char* page =
        "Online hockey is open. Create a game in the lobby, pick its periods and wait for a challenger to ask "
        "to join.\n\nTournament rooms are named after the tiers: win to move up.\nLeaders are updated every "
        "night.";
    const size_t size = std::strlen(page) + 1;
    // Opening the news screen frees any page held before, so this one goes in after the load. The
    // interface owns the buffer, and FreeDownloadedData releases it in teardown.
    cDunmarNetInterface::m_szDownloadedData = static_cast<char*>(bMalloc(static_cast<int>(size), 0));
    std::memcpy(cDunmarNetInterface::m_szDownloadedData, page, size);
    cPKOnlineNews* news = static_cast<cPKOnlineNews*>(pk->FindPackage("news.fng"));
    ASSERT_NE(news, nullptr);
    // Hands the screen its answer directly, without the event queue; the text must already be in
    // place.
    news->OnlineResult(cDunmarNetInterface::ONLINE_DOWNLOAD_DONE, 0);
    RunFrames(2);
    ExpectMatchesGolden(DrawFrame(448), KREXPRO_TEST_DATA_DIR, "online_news_ntsc.png");
}

}  // namespace
}  // namespace inttest
