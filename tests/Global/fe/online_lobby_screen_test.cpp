// The lobby over the online interface, on the test disc's package: rooms
// chosen from the interface's list, a room's players with their offers,
// CREATE GAME, a join request and its answers, the host's offer applied
// once the match is linked, the room's chat, and what the summary says.
// The interface's results are fed by hand, as it would post them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlay/PKOnlineLobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/src/dunmarnet/AppUser.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetChat.h"
#include "psx2/src/platFE/platResources/PlatFont.h"
#include "bWare/inc/bMemory.h"
#include "Global/src/fe/resources/Font.h"
#include "Global/src/FEng/FEObject.h"
#include "tests/Global/fe/online_lobby_lent.h"
#include "tests/Global/fe/online_results.h"
#include "tests/Global/fe/scr_Fixture.h"

using namespace pkgtest;
using namespace scrtest;

namespace {

using Net = cDunmarNetInterface;

class OnlineLobbyScreen : public onlinetest::OnlineScreenTest {
protected:
    void SetUp() override
    {
        OnlineScreenTest::SetUp();
        local.m_profile.SetName("alpha");
        Net::m_pUser = &local;
        Net::m_LocalUser.m_pUser = &local;
        Net::m_uNumRooms = 3;
        const char* rooms[] = {"Beginners", "Open3", "Open12"};
        for (int i = 0; i < 3; ++i)
            std::strcpy(Net::m_szRoomNames[i], rooms[i]);
        Net::m_pChat = &chat;
    }
    void ReleaseLent() override
    {
        onlinetest::TakeBackLobbyLent(chat);
    }

    // The room's list as the interface builds it: the local player among
    // the others, a name and whether he offers a game.
    void List(std::initializer_list<std::pair<const char*, bool>> players)
    {
        count = 0;
        players_[count].m_pUser = &local;
        ++count;
        for (const auto& p : players) {
            users[count].m_profile.SetName(p.first);
            players_[count] = cAppUser();
            players_[count].m_pUser = &users[count];
            players_[count].m_bHasGame = p.second ? 1 : 0;
            players_[count].m_tGameSettings.mnPeriodLength = 1;
            ++count;
        }
        Net::m_PlayersInRoom = players_;
        Net::m_nNumPlayersInRoom = static_cast<unsigned int>(count);
    }
    void Result(int code)
    {
        ASSERT_TRUE(onlinetest::Deliver(code));
        Tick(1.0f / 60);
        Tick(1.0f / 60);
    }
    void Press(uint32_t bits)
    {
        Tap(0, bits);
        Tick(1.0f / 60);
    }
    static std::string Choice(int line) { return TextOf("online_lobby.fng", ("lobby_choice" + std::to_string(line)).c_str()); }
    static std::string Status() { return TextOf("online_lobby.fng", "lobby_status"); }
    cPKOnlineLobby* OpenLobby()
    {
        if (Open("online_lobby.fng") == nullptr)
            return nullptr;
        return dynamic_cast<cPKOnlineLobby*>(pk->FindPackage("online_lobby.fng"));
    }
    // Into Open3 with bravo offering a game and charlie not.
    cPKOnlineLobby* InTheRoom()
    {
        cPKOnlineLobby* lobby = OpenLobby();
        if (!lobby)
            return nullptr;
        Press(FE_DOWN);
        Press(FE_ACCEPT);
        pEventManager->FlushEventQueue();
        Result(Net::ONLINE_ROOM_JOINED);
        if (Net::m_eApplicationState != Net::APPLICATION_ENUMERATING_PLAYERS)
            return nullptr;
        // The interface answers as it does: idle again a frame before the
        // screen hears the result.
        Net::m_eApplicationState = Net::APPLICATION_IDLE;
        Tick(1.0f / 60);
        List({{"charlie", false}, {"bravo", true}});
        Result(Net::ONLINE_PLAYERS_LISTED);
        return lobby;
    }

    cUser local;
    cUser users[8];
    cAppUser players_[8];
    int count = 0;
    cNetChat chat;
};

// A font of two widths: 'W' 100 wide, every other printable character 10
// (40.0 and 4.0 once scaled by the chat).
class TwoWidthFont {
public:
    TwoWidthFont()
    {
        const int count = 127 - ' ';
        const int bytes = static_cast<int>(sizeof(tTTFontHeader) + count * sizeof(tTTGlyph));
        auto* header = static_cast<tTTFontHeader*>(bMalloc(bytes, __FILE__, __LINE__, 0));
        std::memset(header, 0, static_cast<size_t>(bytes));
        header->mNumGlyphs = count;
        header->mGlyph = reinterpret_cast<tTTGlyph*>(header + 1);
        for (int i = 0; i < count; ++i) {
            tTTGlyph& g = header->mGlyph[i];
            g.mID = static_cast<short>(' ' + i);
            g.mWidth = g.mAdvance = g.mID == 'W' ? 100.0f : 10.0f;
        }
        font.SetFontHeader(header);
    }
    rPlatFont font;
};

TEST_F(OnlineLobbyScreen, TheRoomsAreListedAndAFailedEntryIsNamed)
{
    cPKOnlineLobby* lobby = OpenLobby();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(lobby->Online());
    EXPECT_EQ(TextOf("online_lobby.fng", "lobby_title"), "LOBBY");
    EXPECT_EQ(Choice(1), "> Beginners");
    EXPECT_EQ(Choice(2), "  Open3");
    EXPECT_EQ(Choice(3), "  Open12");
    EXPECT_EQ(Choice(4), "");
    // The room's head count and its label wait for a room.
    EXPECT_EQ(TextOf("online_lobby.fng", "lobby_names_label"), "");
    EXPECT_EQ(TextOf("online_lobby.fng", "lobby_names"), "");
    // Up from the first wraps to the last.
    Press(FE_UP);
    EXPECT_EQ(Choice(3), "> Open12");
    Press(FE_DOWN);
    // The interface knows no such room here: it answers 11 itself.
    Press(FE_ACCEPT);
    EXPECT_EQ(lobby->mStep, cPKOnlineLobby::kEnteringRoom);
    EXPECT_EQ(Status(), "entering Beginners ...");
    // While entering, presses wait.
    Press(FE_DOWN);
    Press(FE_BACK);
    EXPECT_NE(Active("online_lobby.fng"), nullptr);
    tEventManager::SendAllPostedEvents(nullptr, 0, 0);
    Tick(1.0f / 60);
    EXPECT_EQ(lobby->mStep, cPKOnlineLobby::kRooms);
    EXPECT_EQ(Status(), "could not enter Beginners");
    // A full room says so.
    Press(FE_ACCEPT);
    pEventManager->FlushEventQueue();
    Result(Net::ONLINE_ROOM_FULL);
    EXPECT_EQ(Status(), "Beginners is full");
    EXPECT_EQ(cPKOnlineLobby::RoomSummary(), std::string());
}

TEST_F(OnlineLobbyScreen, InARoomOffersComeFirstThenCreateGameAndThePlayersAreAskedForAgain)
{
    cPKOnlineLobby* lobby = InTheRoom();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->mStep, cPKOnlineLobby::kInRoom);
    EXPECT_EQ(TextOf("online_lobby.fng", "lobby_title"), "LOBBY  Open3");
    EXPECT_EQ(Choice(1), "> bravo  offers a game");
    EXPECT_EQ(Choice(2), "  CREATE GAME");
    EXPECT_EQ(Choice(3), "  charlie");
    EXPECT_EQ(Choice(4), "") << "the local player is no choice";
    const std::string label = TextOf("online_lobby.fng", "lobby_names_label");
    EXPECT_FALSE(label.empty() || label == "<none>") << "in a room its players are labelled";
    // No ping has come back from anyone: no peer lobby measures here.
    EXPECT_EQ(cPKOnlineLobby::RoomSummary(), std::string(", room Open3 alpha bravo charlie, pinged 0"));
    EXPECT_EQ(TextOf("online_lobby.fng", "lobby_names"), "bravo -  charlie -");
    // The list is asked for again after a few seconds, not before.
    Net::m_eApplicationState = Net::APPLICATION_IDLE;
    Tick(cPKOnlineLobby::PLAYER_REFRESH_SECONDS - 0.5f);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_IDLE);
    Tick(1.0f);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_ENUMERATING_PLAYERS);
    // bravo withdrew his offer, delta came.
    List({{"charlie", false}, {"bravo", false}, {"delta", false}});
    Result(Net::ONLINE_PLAYERS_LISTED);
    EXPECT_EQ(Choice(1), "> CREATE GAME");
    EXPECT_EQ(Choice(4), "  delta");
    // Accept on a player without an offer asks nothing.
    Press(FE_DOWN);
    Press(FE_ACCEPT);
    EXPECT_EQ(Status(), "charlie offers no game");
    EXPECT_EQ(lobby->mStep, cPKOnlineLobby::kInRoom);
    // CREATE GAME opens the offer; the lobby no longer asks for players
    // while it is on top.
    Press(FE_UP);
    Press(FE_ACCEPT);
    Tick(1.0f / 60);
    EXPECT_NE(Active("spn_online_create_game.fng"), nullptr);
    Net::m_eApplicationState = Net::APPLICATION_IDLE;
    for (int i = 0; i < 5; ++i)
        Tick(1.0f);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_IDLE);
    // Its results are not the lobby's.
    Result(Net::ONLINE_MATCH_LINKED);
    EXPECT_EQ(lobby->mStep, cPKOnlineLobby::kInRoom);
}

TEST_F(OnlineLobbyScreen, AJoinRequestIsDeclinedWithdrawnOrLinksAMatchOnTheHostsOffer)
{
    cPKOnlineLobby* lobby = InTheRoom();
    ASSERT_NE(lobby, nullptr);
    players_[2].m_tGameSettings.mnPeriodLength = 1;
    // Declined.
    Press(FE_ACCEPT);
    EXPECT_EQ(lobby->mStep, cPKOnlineLobby::kRequesting);
    EXPECT_STREQ(Net::m_szJoinTargetName, "bravo");
    EXPECT_EQ(Status(), "asking bravo to play ... (back withdraws)");
    Press(FE_DOWN);
    EXPECT_EQ(Choice(1), "  bravo  offers a game") << "no choice while waiting";
    Result(Net::ONLINE_JOINREQ_DECLINED);
    EXPECT_EQ(lobby->mStep, cPKOnlineLobby::kInRoom);
    EXPECT_EQ(Status(), "bravo declined");
    // Withdrawn by back; the lobby stays in the room.
    Press(FE_ACCEPT);
    Press(FE_BACK);
    EXPECT_EQ(lobby->mStep, cPKOnlineLobby::kInRoom);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_IDLE);
    EXPECT_EQ(Status(), "the request to bravo was withdrawn");
    // Accepted, then linked: the host's offer becomes the match's, and the
    // team choice follows.
    db.GetGameSettings()->periodLength = 5;
    Press(FE_ACCEPT);
    Result(Net::ONLINE_JOINREQ_ACCEPTED);
    EXPECT_EQ(lobby->mStep, cPKOnlineLobby::kAccepted);
    EXPECT_EQ(Status(), "bravo let you in: linking the match ...");
    Press(FE_BACK);
    EXPECT_EQ(lobby->mStep, cPKOnlineLobby::kAccepted) << "let in, the link is awaited";
    Result(Net::ONLINE_MATCH_LINKED);
    EXPECT_EQ(lobby->mStep, cPKOnlineLobby::kLinked);
    EXPECT_EQ(db.GetGameSettings()->periodLength, 1);
    EXPECT_NE(Active("choose_teams.fng"), nullptr);
}

TEST_F(OnlineLobbyScreen, RoomChatIsShownNewestLastAndBackLeavesTheRoomThenTheLobby)
{
    cPKOnlineLobby* lobby = InTheRoom();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(chat.mbIsAlive) << "entering a room starts its chat";
    for (int i = 1; i <= cPKOnlineLobby::VISIBLE_LINES + 2; ++i)
        chat.ReceiveChatString("bravo", ("line " + std::to_string(i)).c_str());
    Tick(1.0f / 60);
    EXPECT_NE(TextOf("online_lobby.fng", "lobby_line8").find("line 10"), std::string::npos)
        << TextOf("online_lobby.fng", "lobby_line8");
    EXPECT_NE(TextOf("online_lobby.fng", "lobby_line1").find("line 3"), std::string::npos)
        << TextOf("online_lobby.fng", "lobby_line1");
    // A long message is broken into lines the room's view can hold.
    chat.ReceiveChatString("bravo", std::string(120, 'x').c_str());
    Tick(1.0f / 60);
    EXPECT_LE(TextOf("online_lobby.fng", "lobby_line8").size(), static_cast<size_t>(cPKOnlineLobby::CHAT_LINE_LENGTH + 8));
    Press(FE_BACK);
    EXPECT_EQ(lobby->mStep, cPKOnlineLobby::kLeavingRoom);
    Result(Net::ONLINE_ROOM_LEFT);
    EXPECT_EQ(lobby->mStep, cPKOnlineLobby::kRooms);
    EXPECT_EQ(Choice(1), "> Beginners") << "the rooms again";
    EXPECT_EQ(TextOf("online_lobby.fng", "lobby_names_label"), "");
    EXPECT_EQ(cPKOnlineLobby::RoomSummary(), std::string());
    Press(FE_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(Active("online_lobby.fng"), nullptr);
}

// The room's chat is broken where the room lines' font reaches 270 once
// scaled, so wide characters give shorter lines than narrow ones.
TEST_F(OnlineLobbyScreen, TheRoomsChatBreaksItsLinesByTheWidthOfTheRoomLinesFont)
{
    TwoWidthFont wide;
    cPKOnlineLobby* lobby = OpenLobby();
    ASSERT_NE(lobby, nullptr);
    FEObject* line = cPackage::FindObject("online_lobby.fng", "lobby_line1");
    ASSERT_NE(line, nullptr);
    const uintptr_t saved = line->Handle;
    line->Handle = reinterpret_cast<uintptr_t>(static_cast<rFont*>(&wide.font));
    Press(FE_DOWN);
    Press(FE_ACCEPT);
    pEventManager->FlushEventQueue();
    Result(Net::ONLINE_ROOM_JOINED);
    ASSERT_TRUE(chat.mbIsAlive);
    EXPECT_EQ(chat.mpFont, &wide.font);
    // "bo: " is 16.0; 6 'W's more make 256.0, the 7th reaches 296.0 and,
    // another 'W' following, gives way to '-'.
    chat.ReceiveChatString("bo", std::string(10, 'W').c_str());
    // 64 narrow ones reach 272.0 at the 64th, which is the last: no break.
    chat.ReceiveChatString("bo", std::string(64, 'i').c_str());
    // 70: the 64th gives way and opens the next line.
    chat.ReceiveChatString("bo", std::string(70, 'i').c_str());
    std::vector<std::string> lines;
    for (cNetChatLine* l = chat.GetFirstChatLine(); l; l = chat.GetNextChatLine(l))
        lines.emplace_back(l->mszString);
    const std::vector<std::string> expected = {"bo: " + std::string(6, 'W') + "-", std::string(4, 'W'),
                                               "bo: " + std::string(64, 'i'),
                                               "bo: " + std::string(63, 'i') + "-", std::string(7, 'i')};
    EXPECT_EQ(lines, expected);
    Tick(1.0f / 60);
    EXPECT_EQ(TextOf("online_lobby.fng", "lobby_line5"), std::string(7, 'i'));
    chat.Purge();
    line->Handle = saved;
}

}  // namespace
