// The lobby as the player sees it, on the test disc: the rooms with the
// highlighted one marked, then a room with its players, their pings and
// the room's chat wrapped by the room lines' font.
#include "tests/Global/fe/int_Fixture.h"

#include <cstring>
#include <string>

#include "Global/src/fe/overlay/PKOnlineLobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/src/dunmarnet/AppUser.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetChat.h"
#include "tests/Global/fe/online_lobby_lent.h"

namespace inttest {
namespace {

using Net = cDunmarNetInterface;

class OnlineLobbyPictures : public FrontEndOnDisc {
protected:
    void TearDown() override
    {
        if (pk)
            pk->FreeAllPackages();
        onlinetest::TakeBackLobbyLent(chat);
        Net::m_LocalUser.Clear();
        Net::m_eApplicationState = Net::APPLICATION_DISCONNECTED;
        FrontEndOnDisc::TearDown();
    }
    // Logged in, three rooms listed, the lobby opened on them.
    cPKOnlineLobby* OpenLobby()
    {
        local.m_profile.SetName("alpha");
        Net::m_pUser = &local;
        Net::m_LocalUser.m_pUser = &local;
        Net::m_eApplicationState = Net::APPLICATION_IDLE;
        Net::m_uNumRooms = 3;
        const char* rooms[] = {"Beginners", "Open3", "Open12"};
        for (int i = 0; i < 3; ++i)
            std::strcpy(Net::m_szRoomNames[i], rooms[i]);
        Net::m_pChat = &chat;
        pk->LoadPackage("online_lobby.fng");
        RunFrames(3);
        return dynamic_cast<cPKOnlineLobby*>(pk->FindPackage("online_lobby.fng"));
    }

    cUser local;
    cUser users[3];
    cAppUser players[3];
    cNetChat chat;
};

TEST_F(OnlineLobbyPictures, TheRoomsAndARoomWithItsPlayersAndChat)
{
    StartFrontEnd(false);
    ASSERT_TRUE(started);
    cPKOnlineLobby* lobby = OpenLobby();
    ASSERT_NE(lobby, nullptr);
    Press(FEB_DOWN);
    RunFrames(2);
    ExpectMatchesGolden(DrawFrame(448), KREXPRO_TEST_DATA_DIR, "online_lobby_rooms_ntsc.png");

    // Into Open3, where bravo offers a game and charlie does not.
    Press(FEB_ACCEPT);
    ASSERT_EQ(lobby->mStep, cPKOnlineLobby::kEnteringRoom);
    lobby->OnlineResult(Net::ONLINE_ROOM_JOINED, 0);
    ASSERT_EQ(lobby->mStep, cPKOnlineLobby::kInRoom);
    ASSERT_TRUE(chat.mbIsAlive);
    ASSERT_NE(chat.mpFont, nullptr) << "the chat measures by the room lines' font";
    const char* names[] = {"charlie", "bravo"};
    players[0].m_pUser = &local;
    for (int i = 0; i < 2; ++i) {
        users[i + 1].m_profile.SetName(names[i]);
        players[i + 1].m_pUser = &users[i + 1];
        players[i + 1].m_bHasGame = i == 1 ? 1 : 0;
    }
    Net::m_PlayersInRoom = players;
    Net::m_nNumPlayersInRoom = 3;
    Net::m_eApplicationState = Net::APPLICATION_IDLE;
    lobby->OnlineResult(Net::ONLINE_PLAYERS_LISTED, 0);
    chat.ReceiveChatString("bravo", "anyone up for a quick game? one-minute periods, no fights");
    chat.ReceiveChatString("charlie", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    chat.ReceiveChatString("charlie", "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii");
    lobby->Service(1.0f / 60);
    RunFrames(2);
    ExpectMatchesGolden(DrawFrame(448), KREXPRO_TEST_DATA_DIR, "online_lobby_room_ntsc.png");
}

}  // namespace
}  // namespace inttest
