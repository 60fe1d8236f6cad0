// The lobby's rooms on the test service's chat server: listed from the
// channels' topics, joined as the title room, left; the local player's
// connection; and the room records' own rules.
#include "tests/psx2/netruntime/LobbyFixture.h"

namespace {

using lobbytest::LobbyTest;

// Each channel below differs in one point the tests rely on: a limit, no limit, no topic name, a
// password after the topic, and a prefix that the filter "#krex!*" does not match.
class LobbyRooms : public LobbyTest {
protected:
    std::string Rooms() const override
    {
        return "#krex!ice \\topic\\Ice\\limit\\8\n"
               "#krex!open \\topic\\Open\n"
               "#krex!nameless \\limit\\4\n"
               "#krex!locked \\topic\\Locked\\limit\\20 sesame\n"
               "#other!room \\topic\\Elsewhere\\limit\\9\n";
    }
};

TEST_F(LobbyRooms, RoomsComeFromTheTopicsOfTheChannelsTheFilterMatches)
{
    EXPECT_EQ(cLobby::BeginRoomEnumerate("#krex!*"), kLobbyErrorEnumerateRefused) << "not connected yet";
    ASSERT_TRUE(Connect());
    EXPECT_EQ(cLobby::m_lastError, 1);
    // Three answers are told apart: 1 starts a listing, 0 means one is already running, and the
    // refusal code means the lobby is in the wrong state for it.
    ASSERT_EQ(cLobby::BeginRoomEnumerate("#krex!*"), 1);
    EXPECT_EQ(cLobby::BeginRoomEnumerate("#krex!*"), 0) << "one enumeration at a time";
    EXPECT_FALSE(cLobby::GetRoomEnumerateResultsStatus());
    ASSERT_TRUE(Pump([] { return cLobby::GetRoomEnumerateResultsStatus(); }));

    const cLobbyRoomDescription* ice = cLobby::GetRoom("Ice");
    ASSERT_NE(ice, nullptr);
    EXPECT_STREQ(ice->m_szChannelNameString, "#krex!ice");
    EXPECT_EQ(ice->m_uiMaxCapacity, 8u);
    EXPECT_EQ(ice->m_uiNumPlayers, 0u);
    const cLobbyRoomDescription* open = cLobby::GetRoom("Open");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->m_uiMaxCapacity, lobbytest::kPlayers) << "no limit in the topic: the player list's length";
    EXPECT_NE(cLobby::GetRoom("Locked"), nullptr);
    EXPECT_EQ(cLobby::GetRoom("Elsewhere"), nullptr) << "outside the filter";

    // The topic without a name takes a slot that stays nameless: counted,
    // never handed out.
    EXPECT_EQ(cLobby::m_uiNumRooms, 4u);
    cLobbyRoomDescription out[lobbytest::kRooms];
    // Starts at a value no listing here can give, so a count left unwritten would show.
    unsigned int returned = 99;
    ASSERT_EQ(cLobby::RoomsGetLatest(lobbytest::kRooms, out, &returned), 1);
    EXPECT_EQ(returned, 3u);
    for (unsigned int i = 0; i < returned; ++i)
        EXPECT_NE(out[i].m_szNameString[0], '\0');
    // Three named rooms against a buffer of two: the call still succeeds and reports what it
    // copied, not what exists.
    ASSERT_EQ(cLobby::RoomsGetLatest(2, out, &returned), 1);
    EXPECT_EQ(returned, 2u) << "no more than the buffer holds";

    cLobby::ClearRoomList();
    EXPECT_EQ(cLobby::RoomsGetLatest(2, out, &returned), 0);
    EXPECT_EQ(cLobby::GetRoom("Ice"), nullptr);
}

TEST_F(LobbyRooms, AFullRoomListStopsTheListingAndAnUnreadableFilterStartsNothing)
{
    cLobbyRoomDescription two[2];
    cLobby::SetRoomListMemory(2, two);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Enumerate());
    // More channels match than there are slots. The listing must still finish, or Enumerate above
    // would fail.
    EXPECT_EQ(cLobby::m_uiNumRooms, 2u);
    EXPECT_EQ(cLobby::AddRoom("More"), nullptr);
    // A filter the chat client would drop unsent would leave the lobby busy
    // for good.
    EXPECT_EQ(cLobby::BeginRoomEnumerate("#krex\r\nQUIT"), 0);
    // One character over the longest filter accepted, which is the 125 tried below.
    EXPECT_EQ(cLobby::BeginRoomEnumerate(std::string(126, 'a').c_str()), 0);
    // A refused filter must not mark a listing as running, since no answer would ever come to end
    // it.
    EXPECT_TRUE(cLobby::GetRoomEnumerateResultsStatus());
    // No channel has this name, yet an accepted listing must still come to its end with nothing
    // found.
    EXPECT_EQ(cLobby::BeginRoomEnumerate(std::string(125, 'a').c_str()), 1);
    ASSERT_TRUE(Pump([] { return cLobby::GetRoomEnumerateResultsStatus(); }));
}

TEST_F(LobbyRooms, JoiningAndLeavingARoom)
{
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Enumerate());
    EXPECT_EQ(cLobby::LeaveRoom(), 1) << "in no room: nothing to do";
    EXPECT_EQ(cLobby::m_state, kLobbyPlayerConnected);
    local.SetPublicAttribute("b_rank", "7");
    // The lobby publishes its own copy of the player, taken at connect.
    cLobby::m_pLocalPlayer->SetPublicAttribute("b_rank", "7");
    ASSERT_TRUE(JoinRoom("Ice"));
    EXPECT_EQ(cLobby::m_lastError, 1);
    EXPECT_STREQ(cLobby::m_pRoomDescription->m_szNameString, "Ice");
    EXPECT_STREQ(cLobby::m_pRoomDescription->m_szChannelNameString, "#krex!ice");
    EXPECT_EQ(cLobby::m_pRoomDescription->m_uiMaxCapacity, 8u);
    // The player sees himself in the room, with the attribute he published.
    ASSERT_TRUE(Pump([] {
        char value[cUser::kAttributeSize] = {};
        // The entry can be listed before its attribute arrives, so the wait tests the player, the
        // key and the value together.
        cUser* me = cLobby::GetPlayer("alpha");
        return me && me->GetPublicAttribute("b_rank", value) && std::string(value) == "7";
    }));
    EXPECT_EQ(cLobby::BeginRoomEnumerate("#krex!*"), kLobbyErrorEnumerateRefused) << "in a room";

    EXPECT_EQ(cLobby::LeaveRoom(), 1);
    // Leaving takes effect within the call: state, player list and room record are checked without
    // running a frame.
    EXPECT_EQ(cLobby::m_state, kLobbyPlayerConnected);
    EXPECT_EQ(cLobby::m_uiNumPlayers, 0u);
    EXPECT_STREQ(cLobby::m_pRoomDescription->m_szNameString, "");
    EXPECT_EQ(cLobby::BeginRoomEnumerate("#krex!*"), 1) << "out of the room, rooms can be listed again";
    ASSERT_TRUE(Pump([] { return cLobby::GetRoomEnumerateResultsStatus(); }));
}

TEST_F(LobbyRooms, AJoinRefusedByThePasswordOrTheLimitFails)
{
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Enumerate());
    EXPECT_FALSE(JoinRoom("Locked"));
    EXPECT_EQ(cLobby::m_state, kLobbyRoomJoinFailure);
    EXPECT_EQ(cLobby::m_lastError, kLobbyJoinBadPassword);

    // Works on a copy, so the password is not written into the lobby's own room list.
    cLobbyRoomDescription locked = *cLobby::GetRoom("Locked");
    std::strcpy(locked.m_szPasswordString, "sesame");
    // The refused join left the state at kLobbyRoomJoinFailure; it is put back to connected by
    // hand before the next attempt.
    cLobby::SetState(kLobbyPlayerConnected);
    ASSERT_EQ(cLobby::BeginRoomJoin(&locked), 1);
    // Waits for the pending state to end and not for success, so a failed join stops the wait and
    // is named by the check that follows.
    ASSERT_TRUE(Pump([] { return cLobby::m_state != kLobbyRoomJoinPending; }));
    EXPECT_EQ(cLobby::m_state, kLobbyRoomWaitingPlayerMatch);
    EXPECT_EQ(cLobby::m_pRoomDescription->m_bPasswordProtected, 1);
    cLobby::LeaveRoom();

    // Eight players fill the room of eight; the ninth, us, is turned away.
    for (int i = 0; i < 8; ++i) {
        // Kept in others so that each filler stays in the channel. Waiting for each join before
        // the next player makes sure all eight places are taken when our own join is tried.
        others.push_back(std::make_unique<lobbytest::Player>("filler" + std::to_string(i)));
        lobbytest::Player& p = *others.back();
        ASSERT_TRUE(Pump([&] { return p.connected; }));
        p.Join("#krex!ice");
        ASSERT_TRUE(Pump([&] { return p.joined; }));
    }
    EXPECT_FALSE(JoinRoom("Ice"));
    EXPECT_EQ(cLobby::m_state, kLobbyRoomJoinFailure);
    // The state is the same as after the wrong password; only the last error tells the two
    // refusals apart.
    EXPECT_EQ(cLobby::m_lastError, kLobbyJoinRoomFull);
}

TEST_F(LobbyRooms, LongTextsOfARoomAreCutToTheirFields)
{
    cLobbyRoomDescription room;
    // The setters answer null with 0, a text too long with -1 and a stored one with 1. The longest
    // name is 30 characters and the longest channel 127.
    EXPECT_EQ(room.SetName(nullptr), 0);
    EXPECT_EQ(room.SetName(std::string(31, 'n').c_str()), -1);
    EXPECT_EQ(room.SetName(std::string(30, 'n').c_str()), 1);
    EXPECT_EQ(room.SetChannel(nullptr), 0);
    EXPECT_EQ(room.SetChannel(std::string(128, 'c').c_str()), -1);
    EXPECT_EQ(room.SetChannel(std::string(127, 'c').c_str()), 1);
    // Fills the fields to their last byte, leaving no terminator inside them.
    std::memset(room.m_szGroupString, 'g', sizeof room.m_szGroupString);
    std::memset(room.m_szPasswordString, 'p', sizeof room.m_szPasswordString);

    // Records from outside need not end inside their fields.
    ASSERT_TRUE(Connect());
    // Only the start of the join matters: the record is copied during this call, so the lobby's
    // copy can be measured at once.
    ASSERT_EQ(cLobby::BeginRoomJoin(&room), 1);
    // An unbounded copy would run on from the unterminated field into the bytes after it.
    EXPECT_EQ(std::strlen(cLobby::m_pRoomDescription->m_szGroupString), 30u);
    EXPECT_EQ(std::strlen(cLobby::m_pRoomDescription->m_szPasswordString), 30u);
    EXPECT_EQ(std::strlen(cLobby::m_pRoomDescription->m_szChannelNameString), 127u);
    EXPECT_EQ(cLobby::BeginRoomJoin(nullptr), 0);

    room.Clear();
    EXPECT_STREQ(room.m_szNameString, "");
    EXPECT_EQ(room.m_uiMaxCapacity, 0u);
}

TEST_F(LobbyRooms, TheConnectionFollowsThePeerLobby)
{
    EXPECT_EQ(cLobby::BeginLocalPlayerConnect(nullptr), 0);
    ASSERT_TRUE(Connect());
    EXPECT_STREQ(cLobby::m_pLocalPlayer->m_profile.GetName(), "alpha");
    EXPECT_EQ(cLobby::m_pLocalPlayer->m_profile.m_profileID, 101u);
    EXPECT_EQ(cLobby::Startup(), 0) << "the peer lobby object is made once";

    EXPECT_EQ(cLobby::LocalPlayerDisconnect(), 1);
    EXPECT_EQ(cLobby::m_state, kLobbyPlayerNotConnected);
    EXPECT_EQ(cLobby::LocalPlayerDisconnect(), 0) << "not connected";
    ASSERT_TRUE(Connect()) << "again after a disconnect";
    // Connecting while connected starts over.
    ASSERT_TRUE(Connect());

    // A nick the chat server refuses ends the attempt with a failure.
    cUser bad;
    bad.m_profile.SetName("no spaces");
    cLobby::LocalPlayerDisconnect();
    // The attempt starts with 1 even for this name, because the refusal comes later from the chat
    // server. The state then falls back to not connected, with 0 as the last error where a
    // successful connect leaves 1.
    ASSERT_EQ(cLobby::BeginLocalPlayerConnect(&bad), 1);
    ASSERT_TRUE(Pump([] { return cLobby::m_state != kLobbyPlayerConnectionInProgress; }));
    EXPECT_EQ(cLobby::m_state, kLobbyPlayerNotConnected);
    EXPECT_EQ(cLobby::m_lastError, 0);

    // Goes further than a disconnect: the peer object is gone too, so a new connect is refused
    // instead of started.
    cLobby::Shutdown();
    EXPECT_EQ(cLobby::m_state, kLobbyOutOfService);
    EXPECT_EQ(cLobby::m_pPeer, nullptr);
    EXPECT_EQ(cLobby::BeginLocalPlayerConnect(&local), 0) << "out of service";
}

// Uses no fixture, since the checks need a lobby that has not been initialized.
TEST(LobbyLifecycle, OperationsBeforeTheLobbyExistsAreRefused)
{
    // Run in a process of its own, it is the first to need the runtime's heap.
    servicetest::InstallHeapHooks();
    EXPECT_EQ(cLobby::Startup(), kLobbyErrorNotInitialized);
    cUser user;
    EXPECT_EQ(cLobby::BeginLocalPlayerConnect(&user), kLobbyErrorNotInitialized);
    EXPECT_EQ(cLobby::BeginRoomJoin(nullptr), 0);
    // The refused calls must leave the state untouched; Initialize is what moves it on to out of
    // service.
    EXPECT_EQ(cLobby::m_state, kLobbyNull);
    EXPECT_EQ(cLobby::Initialize(), 1);
    EXPECT_EQ(cLobby::m_state, kLobbyOutOfService);
    EXPECT_NE(cLobby::m_pLocalPlayer, nullptr);
    EXPECT_NE(cLobby::m_pRemotePlayer, nullptr);
    // Success is 0 here, unlike the lobby calls above that answer 1.
    EXPECT_EQ(cLobby::SetStatusString("short"), 0);
    EXPECT_STREQ(cLobby::GetStatusString(), "short");
    // A status that does not fit is dropped whole, not cut the way a joined room's texts are.
    cLobby::SetStatusString(std::string(32, 'x').c_str());
    EXPECT_STREQ(cLobby::GetStatusString(), "short") << "too long for the field: left as it was";
    cLobby::Destroy();
    EXPECT_EQ(cLobby::m_pInstance, nullptr);
}

}  // namespace
