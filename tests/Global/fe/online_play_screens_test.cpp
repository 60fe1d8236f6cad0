// The online hub and the screens it leads to, on the test disc's packages:
// the pad's words reach them through the engine, and the online interface's
// results reach them as the events it posts (ET_FE_PS2ONLINE with the code
// in SubType), fed here by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>

#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/OnlinePlayScreens.h"
#include "Global/src/fe/overlay/PKOnlineCentral.h"
#include "Global/src/fe/overlay/PKOnlineGameOptions.h"
#include "Global/src/fe/overlay/PKOnlineLeaders.h"
#include "Global/src/fe/overlay/PKOnlineNews.h"
#include "Global/src/fe/PKManager.h"
#include "bWare/inc/bMemory.h"
#include "psx2/src/dunmarnet/AppUser.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "tests/Global/fe/online_results.h"
#include "psx2/src/dunmarnet/Http.h"
#include "tests/Global/fe/scr_Fixture.h"

using namespace pkgtest;
using namespace scrtest;

cPackage* CreateScreenForName(const char* lowerName);

namespace {

using Net = cDunmarNetInterface;

TEST(OnlinePlayRegistry, TheHubsScreensAreBuiltByTheirPackageNames)
{
    const struct {
        const char* name;
        const std::type_info& type;
    } cases[] = {
        {"online_central.fng", typeid(cPKOnlineCentral)},
        {"spn_online_create_game.fng", typeid(cPKOnlineGameOptions)},
        {"news.fng", typeid(cPKOnlineNews)},
        {"online_leaders.fng", typeid(cPKOnlineLeaders)},
    };
    for (const auto& c : cases) {
        cPackage* screen = CreateScreenForName(c.name);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(typeid(*screen), c.type) << c.name;
        delete screen;
        cDunmarNetInterface::FreeDownloadedData();
        Net::m_eApplicationState = Net::APPLICATION_DISCONNECTED;
    }
    // The rank refresh without the network link is answered at once.
    if (pEventManager)
        pEventManager->FlushEventQueue();
}

TEST(OnlinePage, LinesBreakAtLineEndsAndSpacesAndCutLongWords)
{
    const struct {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 10, {}},
        {"short", 10, {"short"}},
        {"one\ntwo\n", 10, {"one", "two"}},
        {"one\n\ntwo", 10, {"one", "", "two"}},
        {"windows\r\nlines", 10, {"windows", "lines"}},
        {"the quick brown fox", 10, {"the quick", "brown fox"}},
        {"abcdefghijklmno", 5, {"abcde", "fghij", "klmno"}},
        {"ten chars! and more", 10, {"ten chars!", "and more"}},
        {"a  b", 1, {"a", "b"}},
    };
    for (const auto& c : cases) {
        cOnlinePage page;
        page.Wrap(c.text, c.width);
        ASSERT_EQ(page.NumLines(), static_cast<int>(c.lines.size())) << c.text;
        for (int i = 0; i < page.NumLines(); ++i)
            EXPECT_EQ(page.Line(i), c.lines[static_cast<size_t>(i)]) << c.text << " line " << i;
        EXPECT_STREQ(page.Line(page.NumLines()), "") << "past the end";
    }
}

TEST(OnlinePage, APageLongerThanTheScreenKeepsItsFirstLines)
{
    std::string text;
    for (int i = 0; i < cOnlinePage::MAX_LINES + 50; ++i)
        text += "line " + std::to_string(i) + "\n";
    cOnlinePage page;
    page.Wrap(text.c_str(), 40);
    EXPECT_EQ(page.NumLines(), cOnlinePage::MAX_LINES);
    EXPECT_STREQ(page.Line(0), "line 0");
    EXPECT_EQ(std::string(page.Line(cOnlinePage::MAX_LINES - 1)), "line " + std::to_string(cOnlinePage::MAX_LINES - 1));
    page.Wrap(nullptr, 40);
    EXPECT_EQ(page.NumLines(), 0);
}

class OnlinePlayScreens : public onlinetest::OnlineScreenTest {
protected:
    void SetUp() override
    {
        OnlineScreenTest::SetUp();
        Net::m_bIsInTourney = 0;
    }
    void ReleaseLent() override
    {
        cDunmarNetInterface::FreeDownloadedData();
        Net::m_Joiner.Clear();
        Net::m_bIsInTourney = 0;
    }

    // What the online interface would post, delivered, and a frame for the
    // engine to act on what the screens queued.
    void Result(int code, int count = 0)
    {
        ASSERT_TRUE(onlinetest::Deliver(code, count));
        Tick(1.0f / 60);
        Tick(1.0f / 60);
    }
    // What is posted so far, delivered.
    void Deliver()
    {
        tEventManager::SendAllPostedEvents(nullptr, 0, 0);
        Tick(1.0f / 60);
    }
    // A downloaded page as the interface keeps it.
    static void Downloaded(const char* text)
    {
        cDunmarNetInterface::FreeDownloadedData();
        const size_t size = std::strlen(text) + 1;
        Net::m_szDownloadedData = static_cast<char*>(bMalloc(static_cast<int>(size), 0));
        std::memcpy(Net::m_szDownloadedData, text, size);
    }
    void Press(uint32_t bits)
    {
        Tap(0, bits);
        Tick(1.0f / 60);
    }

};

TEST_F(OnlinePlayScreens, LobbyListsTheRoomsThenOpensTheLobbyIgnoringPressesMeanwhile)
{
    ASSERT_NE(Open("online_central.fng"), nullptr);
    EXPECT_EQ(TextOf("online_central.fng", "central_line1"), "> LOBBY");
    EXPECT_EQ(TextOf("online_central.fng", "central_line5"), "  LOG OFF");
    Press(FE_ACCEPT);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_ENUMERATING_LOBBY_ROOMS);
    EXPECT_EQ(Net::m_bIsInTourney, 0);
    EXPECT_EQ(manager.mFEArea, eFE_ONLINE_EXHIBITION);
    EXPECT_NE(TextOf("online_central.fng", "central_status"), "");
    // Waiting, the screen takes no other choice.
    Press(FE_DOWN);
    Press(FE_BACK);
    EXPECT_EQ(TextOf("online_central.fng", "central_line1"), "> LOBBY");
    ASSERT_NE(Active("online_central.fng"), nullptr);
    // A result that answers nothing asked is not taken.
    Result(Net::ONLINE_DOWNLOAD_DONE);
    EXPECT_EQ(Active("online_lobby.fng"), nullptr);
    Result(Net::ONLINE_ROOMS_ENUMERATED, 3);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_ENUMERATING_LOBBY_ROOMS_APPLICATION);
    EXPECT_EQ(Active("online_lobby.fng"), nullptr) << "the rooms are fetched first";
    Result(Net::ONLINE_ROOMS_ENUMERATED, 3);
    EXPECT_NE(Active("online_lobby.fng"), nullptr);
    EXPECT_EQ(TextOf("online_central.fng", "central_status"), "");
}

TEST_F(OnlinePlayScreens, TournamentLobbyWithoutRoomsSaysSoAndTakesChoicesAgain)
{
    ASSERT_NE(Open("online_central.fng"), nullptr);
    Press(FE_DOWN);
    EXPECT_EQ(TextOf("online_central.fng", "central_line2"), "> TOURNAMENT LOBBY");
    Press(FE_ACCEPT);
    EXPECT_EQ(Net::m_bIsInTourney, 1);
    EXPECT_EQ(manager.mFEArea, eFE_ONLINE_TOURNAMENT);
    // No room answered in the four attempts.
    Result(Net::ONLINE_ROOMS_NOT_ENUMERATED);
    EXPECT_EQ(Active("online_lobby.fng"), nullptr);
    EXPECT_NE(TextOf("online_central.fng", "central_status").find("no lobby rooms"), std::string::npos);
    Press(FE_DOWN);
    EXPECT_EQ(TextOf("online_central.fng", "central_line3"), "> NEWS");
    // The fetched list may hold no room at all.
    Press(FE_UP);
    Press(FE_ACCEPT);
    Result(Net::ONLINE_ROOMS_ENUMERATED, 0);
    Result(Net::ONLINE_ROOMS_NOT_ENUMERATED);
    EXPECT_EQ(Active("online_lobby.fng"), nullptr);
    EXPECT_NE(TextOf("online_central.fng", "central_status"), "");
}

TEST_F(OnlinePlayScreens, NewsAndLeadersOpenFromTheHubAndComeBack)
{
    ASSERT_NE(Open("online_central.fng"), nullptr);
    Press(FE_DOWN);
    Press(FE_DOWN);
    Press(FE_ACCEPT);
    ASSERT_NE(Active("news.fng"), nullptr);
    Result(Net::ONLINE_DOWNLOAD_DONE);
    Press(FE_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(Active("news.fng"), nullptr);
    Press(FE_DOWN);
    Press(FE_ACCEPT);
    ASSERT_NE(Active("online_leaders.fng"), nullptr);
}

TEST_F(OnlinePlayScreens, LogOffWithoutAUserLeavesAtOnce)
{
    ASSERT_NE(Open("online_central.fng"), nullptr);
    ASSERT_EQ(Net::m_pUser, nullptr);
    Press(FE_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(Active("online_central.fng"), nullptr);
}

TEST_F(OnlinePlayScreens, NewsShowsThePageWrappedAndScrolls)
{
    ASSERT_NE(Open("news.fng"), nullptr);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_DOWNLOADING_DATA);
    EXPECT_EQ(Net::m_eNetDataType, eNetData_News);
    std::string page = "Welcome to the new season of online hockey, where every game counts toward the ladder.\n";
    for (int i = 1; i <= 12; ++i)
        page += "item " + std::to_string(i) + "\n";
    Downloaded(page.c_str());
    // Waiting, presses change nothing.
    Press(FE_DOWN);
    Result(Net::ONLINE_DOWNLOAD_DONE);
    EXPECT_EQ(TextOf("news.fng", "news_status"), "");
    const std::string first = TextOf("news.fng", "news_line1");
    const std::string second = TextOf("news.fng", "news_line2");
    EXPECT_EQ(first.rfind("Welcome to the new season", 0), 0u) << first;
    EXPECT_LE(first.size(), static_cast<size_t>(cPKOnlineNews::LINE_WIDTH));
    EXPECT_EQ(first + " " + second,
              "Welcome to the new season of online hockey, where every game counts toward the ladder.");
    EXPECT_EQ(TextOf("news.fng", "news_line3"), "item 1");
    // Fourteen lines, ten in view: down scrolls as far as the last.
    for (int k = 0; k < 6; ++k)
        Press(FE_DOWN);
    EXPECT_EQ(TextOf("news.fng", "news_line1"), "item 3");
    EXPECT_EQ(TextOf("news.fng", "news_line10"), "item 12");
    Press(FE_UP);
    EXPECT_EQ(TextOf("news.fng", "news_line1"), "item 2");
}

TEST_F(OnlinePlayScreens, NewsNamesAFailedDownloadAndAnEmptyPageAndTriesAgainOnAccept)
{
    Downloaded("an old page");
    ASSERT_NE(Open("news.fng"), nullptr);
    EXPECT_EQ(Net::m_szDownloadedData, nullptr) << "the last page is not the news";
    Result(Net::ONLINE_DOWNLOAD_FAILED);
    EXPECT_NE(TextOf("news.fng", "news_status").find("could not be fetched"), std::string::npos);
    EXPECT_EQ(TextOf("news.fng", "news_line1"), "");
    Net::m_eApplicationState = Net::APPLICATION_IDLE;
    Press(FE_ACCEPT);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_DOWNLOADING_DATA);
    EXPECT_EQ(TextOf("news.fng", "news_status"), "fetching the news");
    // An empty body leaves no text.
    Result(Net::ONLINE_DOWNLOAD_DONE);
    EXPECT_EQ(TextOf("news.fng", "news_status"), "there is no news today");
    EXPECT_EQ(TextOf("news.fng", "news_line1"), "");
}

TEST_F(OnlinePlayScreens, LeadersRefreshTheRankThenShowTheBoardOfTheLobbyChosen)
{
    Net::m_bIsInTourney = 1;
    Net::m_LocalUser.m_tAllTimeStats.m_nRank = 203;
    ASSERT_NE(Open("online_leaders.fng"), nullptr);
    EXPECT_EQ(TextOf("online_leaders.fng", "leaders_rank"), "YOUR RANK   ALL-TIME 203   TOURNAMENT -");
    EXPECT_EQ(TextOf("online_leaders.fng", "leaders_status"), "fetching your rank");
    // The rank page went into the record (here by hand); without the network
    // link the interface answers the refresh at once.
    Net::m_LocalUser.m_tTourneyStats.m_nRank = 14;
    Deliver();
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_DOWNLOADING_DATA);
    EXPECT_EQ(Net::m_eNetDataType, eNetData_TourneyLeaders);
    EXPECT_EQ(TextOf("online_leaders.fng", "leaders_rank"), "YOUR RANK   ALL-TIME 203   TOURNAMENT 14");
    EXPECT_EQ(TextOf("online_leaders.fng", "leaders_board"), "< TOURNAMENT LEADERS >");
    Downloaded("1 alpha 40\n2 bravo 31\n");
    Result(Net::ONLINE_DOWNLOAD_DONE);
    EXPECT_EQ(TextOf("online_leaders.fng", "leaders_line1"), "1 alpha 40");
    EXPECT_EQ(TextOf("online_leaders.fng", "leaders_line2"), "2 bravo 31");
    EXPECT_EQ(TextOf("online_leaders.fng", "leaders_status"), "");
    // The other board.
    Net::m_eApplicationState = Net::APPLICATION_IDLE;
    Press(FE_RIGHT);
    EXPECT_EQ(Net::m_eNetDataType, eNetData_AllTimeLeaders);
    EXPECT_EQ(TextOf("online_leaders.fng", "leaders_board"), "< ALL-TIME LEADERS >");
    Result(Net::ONLINE_DOWNLOAD_FAILED);
    EXPECT_NE(TextOf("online_leaders.fng", "leaders_status").find("could not be fetched"), std::string::npos);
    EXPECT_EQ(TextOf("online_leaders.fng", "leaders_line1"), "");
}

TEST_F(OnlinePlayScreens, LeadersWithoutARankStillFetchTheBoard)
{
    ASSERT_NE(Open("online_leaders.fng"), nullptr);
    // The rank download failed (the interface's own answer is dropped).
    pEventManager->FlushEventQueue();
    Result(Net::ONLINE_DOWNLOAD_FAILED);
    EXPECT_EQ(Net::m_eNetDataType, eNetData_AllTimeLeaders);
    EXPECT_NE(TextOf("online_leaders.fng", "leaders_status").find("rank could not be fetched"), std::string::npos);
    // Waiting for the board, back does not leave.
    Press(FE_BACK);
    EXPECT_NE(Active("online_leaders.fng"), nullptr);
    Result(Net::ONLINE_DOWNLOAD_DONE);
    Press(FE_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(Active("online_leaders.fng"), nullptr);
}

// The interface's own state machine answers: without the network link a
// page cannot start, which its next step reports; a rank refresh is
// answered at once.
TEST_F(OnlinePlayScreens, WithoutTheNetworkLinkThePagesSayTheyCouldNotBeFetched)
{
    ASSERT_NE(Open("news.fng"), nullptr);
    Net::UpdateApplicationState();
    Deliver();
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_IDLE);
    EXPECT_NE(TextOf("news.fng", "news_status").find("could not be fetched"), std::string::npos);
    Press(FE_BACK);
    Tick(1.0f / 60);
    ASSERT_EQ(Active("news.fng"), nullptr);

    Net::m_LocalUser.m_tAllTimeStats.m_nRank = 7;
    ASSERT_NE(Open("online_leaders.fng"), nullptr);
    Deliver();
    EXPECT_EQ(Net::m_eNetDataType, eNetData_AllTimeLeaders);
    Net::UpdateApplicationState();
    Deliver();
    EXPECT_NE(TextOf("online_leaders.fng", "leaders_status").find("leaders could not be fetched"), std::string::npos);
    EXPECT_EQ(TextOf("online_leaders.fng", "leaders_rank"), "YOUR RANK   ALL-TIME 7   TOURNAMENT -")
        << "the ranks stay as they were";
}

TEST(OnlineGameOffer, SettingsOutOfRangeTakeTheMatchSettingsAndTheOfferBecomesTheMatchs)
{
    tGameSettings match{};
    match.periodLength = 3;
    match.speed = 10;
    match.ruleSet = 4;
    match.skillLevel = 2;
    match.offsides = 1;
    // A page without an offer.
    cNetGameSettings empty;
    cPKOnlineGameOptions::Settle(empty, &match);
    EXPECT_EQ(empty.mnPeriodLength, 3);
    EXPECT_EQ(empty.mnGameSpeed, 10);
    EXPECT_EQ(empty.mnRuleSet, 4);
    EXPECT_EQ(empty.mnSkillLevel, 2);
    EXPECT_EQ(empty.mbOffsides, 1);
    // A real offer keeps its values; those out of range come to the lowest.
    cNetGameSettings offer;
    offer.ParseSettingsString("1,25,1,0,1,1,9,1,-3");
    cPKOnlineGameOptions::Settle(offer, &match);
    EXPECT_EQ(offer.mnPeriodLength, 1);
    EXPECT_EQ(offer.mnGameSpeed, cPKOnlineGameOptions::MinValue(cPKOnlineGameOptions::kGameSpeed));
    EXPECT_EQ(offer.mnRuleSet, 0);
    EXPECT_EQ(offer.mnSkillLevel, 0);
    EXPECT_EQ(offer.mbIcing, 1);
    cPKOnlineGameOptions::ApplyToMatch(offer, &match);
    EXPECT_EQ(match.periodLength, 1);
    EXPECT_EQ(match.offsides, 0);
    EXPECT_EQ(match.icing, 1);
    EXPECT_EQ(match.twoLinesPass, 1);
    EXPECT_EQ(match.fighting, 1);
    EXPECT_EQ(match.penalties, 1);
    cPKOnlineGameOptions::ApplyToMatch(offer, nullptr);
}

namespace {

// A console's settings record filled from a byte pattern of its own: every
// option, rule and tuning value set differently from the other console's.
tGameSettings ConsoleSettings(uint8_t seed)
{
    uint8_t bytes[sizeof(tGameSettings)];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7u);
    tGameSettings s{};
    ReadGameSettings(bytes, &s);
    return s;
}

// The record as stored, less what only shows, sounds or names: the camera,
// the on-screen aids, volumes, songs, pad layouts and the account.
std::string MatchShapingBytes(tGameSettings s)
{
    s.tradeLogic = s.dummy = 0;
    s.camera = s.cameraZoom = 0;
    s.showScoreOverlay = s.showTurboMeters = s.autoReplay = s.showShotMeter = s.showHotSpot = s.showShotSpeed = 0;
    s.puckShadow = s.shotTarget = s.puckStreak = s.indicator = 0;
    s.speakerSetting = s.sfxVolume = s.musicVolume = s.musicSetting = s.crowdVolume = 0;
    s.announcerVolume = s.broadcastVolume = s.broadcastSetting = 0;
    s.padding[0] = s.padding[1] = 0;
    s.jukebox = tJukeboxSaveSettings{};
    for (tFEPad& pad : s.padMappingArray)
        pad = tFEPad{};
    std::memset(s.userName, 0, sizeof s.userName);
    std::memset(s.password, 0, sizeof s.password);
    uint8_t out[sizeof(tGameSettings)];
    WriteGameSettings(s, out);
    return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

}  // namespace

TEST(OnlineGameOffer, HostAndJoinerPlayByTheSameRulesWhateverEachKeepsAtHome)
{
    tGameSettings host = ConsoleSettings(0x11);
    tGameSettings joiner = ConsoleSettings(0x5C);
    ASSERT_NE(MatchShapingBytes(host), MatchShapingBytes(joiner));
    // The host applies its own offer; the joiner the offer as it arrives
    // through the host's published attribute.
    cNetGameSettings offer;
    offer.ParseSettingsString("1,12,1,0,1,1,3,0,2");
    char published[96];
    offer.MakeSettingsString(published, sizeof published);
    cNetGameSettings received;
    received.ParseSettingsString(published);
    cPKOnlineGameOptions::ApplyToMatch(offer, &host);
    cPKOnlineGameOptions::ApplyToMatch(received, &joiner);
    const std::string hostBytes = MatchShapingBytes(host), joinerBytes = MatchShapingBytes(joiner);
    for (size_t at = 0; at < hostBytes.size(); ++at)
        EXPECT_EQ(hostBytes[at], joinerBytes[at]) << "the settings record differs at byte " << at;
    EXPECT_EQ(joiner.periodLength, 1);
    EXPECT_EQ(joiner.speed, 12);
    EXPECT_EQ(joiner.ruleSet, 3);
    EXPECT_EQ(joiner.fighting, 0);
    EXPECT_EQ(joiner.skillLevel, 2);
    // What the offer does not name comes to the defaults, not to one
    // player's choice.
    tGameSettings defaults = ConsoleSettings(0x33);
    SetDefaultMatchRules(&defaults);
    EXPECT_EQ(host.refereeType, defaults.refereeType);
    EXPECT_EQ(host.lineChangeAway, defaults.lineChangeAway);
    EXPECT_EQ(host.cheatMask, 0u);
    EXPECT_EQ(std::memcmp(&host.advanced, &defaults.advanced, sizeof host.advanced), 0);
    // A tie goes to the shootout on both, whatever either keeps at home:
    // sudden-death periods could go on without end.
    EXPECT_EQ(host.tieBreaker, 1u);
    EXPECT_EQ(joiner.tieBreaker, 1u);
}

TEST_F(OnlinePlayScreens, CreateGameOffersTheSettingsShownAndLetsTheRequesterIn)
{
    db.GetGameSettings()->periodLength = 5;
    ASSERT_NE(Open("spn_online_create_game.fng"), nullptr);
    EXPECT_EQ(TextOf("spn_online_create_game.fng", "cg_line1"), "> CREATE GAME");
    EXPECT_EQ(TextOf("spn_online_create_game.fng", "cg_value2"), "5 MIN");
    // Down to the period length; left four times makes one-minute periods,
    // once more wraps round to the longest.
    Press(FE_DOWN);
    for (int k = 0; k < 4; ++k)
        Press(FE_LEFT);
    EXPECT_EQ(TextOf("spn_online_create_game.fng", "cg_value2"), "1 MIN");
    Press(FE_LEFT);
    EXPECT_EQ(TextOf("spn_online_create_game.fng", "cg_value2"), "20 MIN");
    Press(FE_RIGHT);
    // Accept on a setting creates nothing.
    Press(FE_ACCEPT);
    EXPECT_NE(Net::m_eApplicationState, Net::APPLICATION_CREATING_GAME);
    Press(FE_UP);
    Press(FE_ACCEPT);
    EXPECT_EQ(Net::m_LocalUser.m_tGameSettings.mnPeriodLength, 1);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_CREATING_GAME);
    // Waiting, the settings stay as offered.
    Press(FE_DOWN);
    Press(FE_RIGHT);
    EXPECT_EQ(TextOf("spn_online_create_game.fng", "cg_value2"), "1 MIN");
    // A request arrives: the requester is named, accept lets them in.
    Result(Net::ONLINE_JOINREQ_RECEIVED);
    EXPECT_NE(TextOf("spn_online_create_game.fng", "cg_status").find("asks to join"), std::string::npos);
    Press(FE_ACCEPT);
    EXPECT_EQ(TextOf("spn_online_create_game.fng", "cg_status"), "starting the match");
    // Starting, nothing is taken back.
    Press(FE_BACK);
    ASSERT_NE(Active("spn_online_create_game.fng"), nullptr);
    Result(Net::ONLINE_MATCH_LINKED);
    EXPECT_NE(Active("choose_teams.fng"), nullptr);
    EXPECT_EQ(db.GetGameSettings()->periodLength, 1) << "the match is the one offered";
}

TEST_F(OnlinePlayScreens, ADeclinedOrWithdrawnRequestWaitsForTheNextAndAFailedStartReopensTheSettings)
{
    ASSERT_NE(Open("spn_online_create_game.fng"), nullptr);
    Press(FE_ACCEPT);
    ASSERT_EQ(Net::m_eApplicationState, Net::APPLICATION_CREATING_GAME);
    // A result the screen asked nothing of.
    Result(Net::ONLINE_MATCH_LINKED);
    EXPECT_EQ(Active("choose_teams.fng"), nullptr);
    Result(Net::ONLINE_JOINREQ_RECEIVED);
    Press(FE_BACK);
    EXPECT_NE(TextOf("spn_online_create_game.fng", "cg_status").find("declined"), std::string::npos);
    ASSERT_NE(Active("spn_online_create_game.fng"), nullptr);
    Result(Net::ONLINE_JOINREQ_RECEIVED);
    Result(Net::ONLINE_JOINREQ_WITHDRAWN);
    EXPECT_NE(TextOf("spn_online_create_game.fng", "cg_status").find("withdrawn"), std::string::npos);
    Result(Net::ONLINE_JOINREQ_RECEIVED);
    Press(FE_ACCEPT);
    Result(Net::ONLINE_MATCH_NOT_STARTED);
    EXPECT_NE(TextOf("spn_online_create_game.fng", "cg_status").find("did not start"), std::string::npos);
    // Editing again: down moves, back leaves.
    Press(FE_DOWN);
    EXPECT_EQ(TextOf("spn_online_create_game.fng", "cg_line2").rfind("> ", 0), 0u);
    Press(FE_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(Active("spn_online_create_game.fng"), nullptr);
}

TEST_F(OnlinePlayScreens, BackWithdrawsAnOpenGameAndALostLinkEndsIt)
{
    ASSERT_NE(Open("spn_online_create_game.fng"), nullptr);
    Press(FE_ACCEPT);
    ASSERT_EQ(Net::m_eApplicationState, Net::APPLICATION_CREATING_GAME);
    Press(FE_BACK);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_IDLE);
    EXPECT_NE(Active("spn_online_create_game.fng"), nullptr) << "withdrawn, the game can be offered again";
    EXPECT_NE(TextOf("spn_online_create_game.fng", "cg_status").find("withdrawn"), std::string::npos);
    Press(FE_ACCEPT);
    Result(Net::ONLINE_CREATED_GAME_ENDED);
    EXPECT_NE(TextOf("spn_online_create_game.fng", "cg_status").find("lost"), std::string::npos);
    Press(FE_DOWN);
    EXPECT_EQ(TextOf("spn_online_create_game.fng", "cg_line2").rfind("> ", 0), 0u);
    // The link lost while a request waits for its answer.
    Press(FE_UP);
    Press(FE_ACCEPT);
    Result(Net::ONLINE_JOINREQ_RECEIVED);
    Result(Net::ONLINE_JOINREQ_ENDED);
    EXPECT_NE(TextOf("spn_online_create_game.fng", "cg_status").find("lost"), std::string::npos);
    Press(FE_ACCEPT);
    EXPECT_EQ(TextOf("spn_online_create_game.fng", "cg_status").find("starting"), std::string::npos)
        << "no request is left to accept";
}

}  // namespace
