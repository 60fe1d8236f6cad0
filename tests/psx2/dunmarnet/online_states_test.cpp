// The online interface's state machine over the lobby's and the user
// layer's states, driven directly: every result the screens can get, the
// wait clock's limits (the clock is expired by hand, never waited for),
// the room enumeration's retries, full rooms and the rooms' display order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/src/dunmarnet/AppUser.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/Http.h"
#include "psx2/src/dunmarnet/NetChat.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "psx2/src/dunmarnet/NetStats.h"
#include "psx2/src/dunmarnet/netmem.h"
#include "psx2/src/platmain/Overlay.h"

namespace {

using iface = cDunmarNetInterface;

// A network stack whose link the test plugs in and out.
class FakeStack : public cStack {
public:
    const char* GetStatusString() override { return "fake"; }
    // The state machine reads the cable through this call, so changing `link` between two steps is
    // how a test cuts the network under a waiting state.
    int IsIfDeviceLinkConnected() override { return link; }
    int GetIfDeviceState() override { return 1; }
    const char* GetIfDeviceName() override { return "fake0"; }
    const char* GetIfDeviceVendorName() override { return "fake"; }
    const char* GetIfDeviceProductName() override { return "fake"; }
    // Points into the fake itself, which is a member of the fixture, so the address is good for as
    // long as the test runs.
    const unsigned char* GetIfDeviceHardwareAddress() override { return mac; }
    // Start-up, work and shut-down each answer 1 at once, so the stack never delays or fails a
    // test on its own.
    int Startup() override { return 1; }
    int BeginStartup() override { return 1; }
    int DoWork() override { return 1; }
    int Shutdown() override { return 1; }
    int BeginShutdown() override { return 1; }
    int link = 1;
    unsigned char mac[6] = {};
};

using Result = std::pair<int, int>;  // SubType, SubType2

// Drives the interface with no service behind it: a test writes the lobby, user, runtime and clock
// states by hand, runs one step and reads the codes posted. Nearly everything it touches is
// static, so whatever SetUp or a test changes has to be put back, or it leaks into the next test.
class OnlineStates : public ::testing::Test {
protected:
    // The order matters: the event queue and the fake stack come first, then the lobby, then the
    // interface, and last the loan of the interface's lists to the lobby.
    void SetUp() override
    {
        // An event manager that already exists is used as it is. `ownEvents` then stays null and
        // the delete in TearDown does nothing.
        if (!pEventManager) {
            ownEvents = new tEventManager;
        }
        // Drops events left by an earlier test, which the first call of Results would otherwise
        // count as this test's own.
        Flush();
        InstallNetMemoryHooks();
        savedOverlayState = NetOverlayState;
        NetOverlayState = 2;  // the network stack's overlay counts as loaded
        // The static pointer is saved because the fake dies with the fixture: left in place, it
        // would point at a destroyed object in the next test.
        savedStack = cPlatform::m_pStack;
        cPlatform::m_pStack = &stack;
        cLobby::Initialize();
        // Startup makes the room and player lists, so it has to run before their pointers are lent
        // to the lobby below.
        iface::Startup();
        // What connecting to the service lends the lobby.
        cLobby::SetRoomListMemory(iface::MAX_LOBBY_ROOMS, iface::m_pLobbyRoomDescription);
        cLobby::SetPlayerListMemory(iface::MAX_PLAYERS_IN_ROOM, iface::m_pUsersInRoom);
        // Each test begins idle with an empty queue, whatever state and events Startup itself left
        // behind.
        iface::m_eApplicationState = iface::APPLICATION_IDLE;
        Flush();
    }

    // Undoes SetUp and also clears what single tests write into static members, so a test that
    // stops early at a failed ASSERT leaves little behind.
    void TearDown() override
    {
        // The interface goes first because its Shutdown takes the lent lists back from the lobby;
        // the lobby is destroyed after that.
        iface::Shutdown();
        cLobby::Destroy();
        // LogIn leaves its user here. A test that logged out has already nulled the pointer, and
        // deleting null does nothing.
        delete cUser::m_pLocalUser;
        cUser::m_pLocalUser = nullptr;
        // This is a second pointer to the user just deleted, so it must be nulled along with the
        // first.
        iface::m_pUser = nullptr;
        iface::m_LocalUser.Clear();
        iface::m_uNumRooms = 0;
        iface::m_nCurrentRoomId = -1;
        iface::m_bIsInTourney = 0;
        // 1 stands for "no error" both here and in the runtime's last error; failures in these
        // tests are other values.
        iface::m_nLastUserError = 1;
        cNetRuntime::m_uiState = cNetRuntime::kStateIdle;
        cNetRuntime::m_lastError = 1;
        cPlatform::m_pStack = savedStack;
        cPlatform::m_uiState = cPlatform::kStateInitialized;
        NetOverlayState = savedOverlayState;
        Flush();
        delete ownEvents;
    }

    // The results posted since the last call, oldest first.
    std::vector<Result> Results()
    {
        // The queue holds the newest event at its head, so each match is inserted at the front to
        // turn the order round. With A posted before B the walk meets B, then A: the vector goes
        // from {B} to {A, B}.
        std::vector<Result> out;
        bTList<tEvent>& list = tEventManager::PostedEventList;
        for (tEvent* e = list.GetHead(); e != list.EndOfList(); e = e->GetNext())
            if (e->m_type == ET_FE_PS2ONLINE)
                out.insert(out.begin(), Result(e->SubType, e->SubType2));
        // Empties the whole queue, other event types included, so a check with Posted has to come
        // before a call of Results or Codes.
        Flush();
        return out;
    }
    // Consumes the queue just as Results does and drops the second number; use Results where a
    // count such as the number of rooms matters.
    std::vector<int> Codes()
    {
        std::vector<int> out;
        for (const Result& r : Results())
            out.push_back(r.first);
        return out;
    }
    // Looks for an event of any type and leaves the queue as it was, so it can be called
    // repeatedly.
    bool Posted(tEventType type)
    {
        bTList<tEvent>& list = tEventManager::PostedEventList;
        for (tEvent* e = list.GetHead(); e != list.EndOfList(); e = e->GetNext())
            if (e->m_type == type)
                return true;
        return false;
    }
    static void Flush()
    {
        if (pEventManager)
            pEventManager->FlushEventQueue();
    }

    // One pass of the state machine. Between passes the test sets what the next one will see,
    // which makes every transition repeatable without real waiting.
    static void Step() { iface::UpdateApplicationState(); }
    // Null once the interface is shut down, so the clock helpers below may be used only between
    // Startup and Shutdown.
    static tClock* Clock() { return iface::m_pStateTransitionClock; }
    // The wait runs out (the clock manager would mark it so).
    static void Expire() { Clock()->eStatus = CLOCK_DONE; }
    // The limit of the wait just started, in seconds; 0 when none runs.
    static float Limit() { return Clock()->eStatus == CLOCK_ON ? Clock()->end - Clock()->counter : 0.0f; }
    // With the clock stopped Limit gives 0, so a limit seen afterwards must have been started by
    // the call under test and not left over from before.
    static void StopClock() { Clock()->Stop(); }

    // Occupancy and capacity are written directly because no service reports them here;
    // JoinLobbyRoom decides by these two numbers whether a room is full.
    static cLobbyRoomDescription* AddRoom(const char* name, unsigned int players, unsigned int capacity)
    {
        cLobbyRoomDescription* room = cLobby::AddRoom(name);
        room->m_uiNumPlayers = players;
        room->m_uiMaxCapacity = capacity;
        return room;
    }

    // A logged-in local user in the user layer.
    static cUser* LogIn(const char* name, unsigned int profile)
    {
        // The user layer's pointer owns this object, and TearDown or a logout releases it. The old
        // pointer is overwritten without a delete, so an existing login must be closed before
        // calling this again.
        cUser* user = new cUser();
        user->m_profile.SetName(name);
        user->m_profile.m_profileID = profile;
        user->m_state = kUserConnected;
        cUser::m_pLocalUser = user;
        // The interface keeps its own pointer to the same object; both must be set for its states
        // to see a login.
        iface::m_pUser = user;
        return user;
    }

    FakeStack stack;
    cStack* savedStack = nullptr;
    int savedOverlayState = 0;
    tEventManager* ownEvents = nullptr;
};

// Checks both directions of a start: everything Startup makes or hooks exists, and Shutdown leaves
// null pointers that a later Startup can fill again.
TEST_F(OnlineStates, StartupMakesTheListsHooksAndClockAndShutdownTakesThemAway)
{
    EXPECT_TRUE(iface::m_bRunning);
    EXPECT_NE(iface::m_pUsersInRoom, nullptr);
    EXPECT_NE(iface::m_PlayersInRoom, nullptr);
    EXPECT_NE(iface::m_pLobbyRoomDescription, nullptr);
    EXPECT_NE(iface::m_pStats, nullptr);
    EXPECT_NE(iface::m_pChat, nullptr);
    ASSERT_NE(Clock(), nullptr);
    EXPECT_EQ(Clock()->nActiveStates, -1);
    EXPECT_FALSE(Clock()->bRealTime);
    // Other tests call these handlers directly. These checks are what ties them to the lobby and
    // the user layer, which reach the interface through the pointers.
    EXPECT_EQ(cLobby::m_fcnUplinkRoomMessage, &iface::ApplicationUplinkRoomMessageMethod);
    EXPECT_EQ(cLobby::m_fcnDeterminePlayerMatchInviteResult,
              &iface::ApplicationDeterminePlayerMatchInviteResultMethod);
    EXPECT_EQ(cUser::m_fcnErrorHandler, &iface::LocalUserErrorHandler);

    // The password kept for the login after a match is wiped.
    ASSERT_EQ(cLobby::m_pLocalPlayer->SetPassword("secret"), 1);
    iface::Shutdown();
    EXPECT_FALSE(iface::m_bRunning);
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_DISCONNECTED);
    EXPECT_EQ(iface::m_pUsersInRoom, nullptr);
    EXPECT_EQ(iface::m_PlayersInRoom, nullptr);
    EXPECT_EQ(iface::m_pLobbyRoomDescription, nullptr);
    EXPECT_EQ(iface::m_pStats, nullptr);
    EXPECT_EQ(iface::m_pChat, nullptr);
    EXPECT_EQ(Clock(), nullptr);
    EXPECT_EQ(cLobby::m_pRoomList, nullptr) << "the lobby keeps no pointer into freed lists";
    EXPECT_EQ(cLobby::m_pPlayerList, nullptr);
    EXPECT_FALSE(cLobby::m_pLocalPlayer->m_passwordValid);
    EXPECT_STREQ(cLobby::m_pLocalPlayer->m_passwordString, "");
    // A second shut-down finds nothing to take away; the fixture's
    // tear-down runs one more.
    iface::Shutdown();
    // Proves that a start works after two shut-downs, and gives the fixture's tear-down a running
    // interface to end.
    iface::Startup();
}

// The codes are written as plain numbers, so a renumbered enumerator would fail here: 4 is up, 1 a
// start-up that could not begin, 5 a failed one, 6 down.
TEST_F(OnlineStates, NetworkStartUpReportsUpFailedOrLateAndShutDown)
{
    // The runtime already runs and its last start-up went well: up at once.
    cNetRuntime::m_uiState = cNetRuntime::kStateRunning;
    cNetRuntime::m_lastError = 1;
    ASSERT_EQ(iface::ConnectToISP(), 1);
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_NETRUNTIME_STARTUP_PENDING);
    // The limit is read as soon as the wait starts and before any step, so it is the full 90
    // seconds.
    EXPECT_FLOAT_EQ(Limit(), 90.0f);
    Step();
    EXPECT_EQ(Codes(), std::vector<int>{4});
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_IDLE);

    // A start-up that cannot begin: code 1 at once, the state stays.
    cNetRuntime::m_lastError = -5;
    // The runtime's own error is handed back as the return value, while the screens get code 1
    // through the queue without a step.
    EXPECT_EQ(iface::ConnectToISP(), -5);
    EXPECT_EQ(Codes(), std::vector<int>{1});
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_IDLE);

    // Still starting after 90 s: failed, and the runtime is shut down.
    cNetRuntime::m_uiState = cNetRuntime::kStateStarting;
    cNetRuntime::m_lastError = 1;
    ASSERT_EQ(iface::ConnectToISP(), 1);
    // Nothing has changed since the call, so this step must neither post nor leave the pending
    // state.
    Step();
    EXPECT_TRUE(Codes().empty()) << "the start-up keeps waiting";
    Expire();
    Step();
    EXPECT_EQ(Codes(), std::vector<int>{5});
    // A late start-up yields two results: 5 now, and 6 once the runtime is idle. A screen that
    // stops listening at 5 would meet the 6 later.
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_NETRUNTIME_SHUTDOWN_PENDING);
    Step();
    EXPECT_TRUE(Codes().empty()) << "down only once the runtime is";
    cNetRuntime::m_uiState = cNetRuntime::kStateIdle;
    Step();
    EXPECT_EQ(Codes(), std::vector<int>{6});

    // A start-up that falls back to the initialised state failed too.
    cNetRuntime::m_uiState = cNetRuntime::kStateStarting;
    ASSERT_EQ(iface::ConnectToISP(), 1);
    // The runtime drops back to idle while the interface still waits for it; the clock has not run
    // out, so the state alone gives the failure away.
    cNetRuntime::m_uiState = cNetRuntime::kStateIdle;
    Step();
    EXPECT_EQ(Codes(), std::vector<int>{5});
    // The runtime is already idle when the shut-down begins, so 6 follows on the very next step.
    Step();
    EXPECT_EQ(Codes(), std::vector<int>{6});

    // Disconnecting a runtime that is already down: 6 on the next frame.
    ASSERT_EQ(iface::DisconnectFromISP(), 1);
    Step();
    EXPECT_EQ(Codes(), std::vector<int>{6});
}

// A login passes three stages: the account, the player page, the lobby. A failure in any of them
// posts the same code 8, and success posts 7 only after the last; m_nLastUserError is what tells
// the lobby failures apart.
TEST_F(OnlineStates, LoginWaitsForTheUserThePageAndTheLobby)
{
    // The account is refused.
    iface::m_eApplicationState = iface::APPLICATION_USER_CONNECTING;
    // The state was written directly and not reached through ConnectUser, so the test has to start
    // the wait clock itself. Without it the state would have no running limit.
    RestartClock(Clock(), 60.0f);
    cUser* user = LogIn("alpha", 77);
    user->m_state = kUserConnectPending;
    Step();
    EXPECT_TRUE(Codes().empty());
    user->m_state = kUserConnectFailure;
    Step();
    EXPECT_EQ(Codes(), std::vector<int>{8});
    // The refused user is kept, not dropped, so that the screens can still read it after the
    // failure.
    EXPECT_EQ(iface::m_pUser, user);

    // No answer in 60 s.
    iface::m_eApplicationState = iface::APPLICATION_NEW_USER_CONNECTING;
    // Creating an account is a separate state, but it obeys the same time limit and posts the same
    // code as a login.
    user->m_state = kNewUserConnectPending;
    RestartClock(Clock(), 60.0f);
    Expire();
    Step();
    EXPECT_EQ(Codes(), std::vector<int>{8});

    // Logged in, but the player page cannot be fetched without the link.
    stack.link = 0;
    iface::m_eApplicationState = iface::APPLICATION_USER_CONNECTING;
    user->m_state = kUserConnected;
    // This step only moves from the account to the page: the user is copied into the local record
    // and the request is prepared. The dead link is noticed on the step after.
    Step();
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_DOWNLOADING_CONTENT);
    // The clock was not running any more after the timeout above, so a limit of 60 shows that the
    // page gets a full minute of its own.
    EXPECT_FLOAT_EQ(Limit(), 60.0f);
    EXPECT_EQ(iface::m_LocalUser.m_pUser, user);
    // The profile number comes from the user layer's profile and goes on into the page's address,
    // which is why 77 is looked for there.
    EXPECT_EQ(iface::m_LocalUser.m_uProfileId, 77u);
    EXPECT_NE(std::string(iface::m_HttpRequest.mszUrl).find("77"), std::string::npos) << iface::m_HttpRequest.mszUrl;
    Step();
    EXPECT_EQ(Codes(), std::vector<int>{8});
    EXPECT_EQ(iface::m_HttpRequest.meState, eHTTP_NOT_STARTED) << "the request is killed";

    // The page arrives; the lobby then answers, refuses or stays silent.
    struct {
        // Each row is the lobby's final state, whether the clock runs out, the code expected and
        // the error kept. An error of 1 in the first row means that none was recorded.
        eLobbyState lobby;
        bool expire;
        std::vector<int> codes;
        int error;
    } lobbyCases[] = {
        {kLobbyPlayerConnected, false, {7}, 1},
        {kLobbyPlayerNotConnected, false, {8}, iface::LOBBY_NOT_CONNECTED_ERROR},
        {kLobbyPlayerConnectionInProgress, true, {8}, iface::LOBBY_CONNECT_TIMEOUT_ERROR},
    };
    // The link is still down from the case above. The request is marked done by hand, so these
    // steps go through without a network.
    for (const auto& c : lobbyCases) {
        // The two failing rows overwrite this value, so it is set back to "no error" before each
        // one.
        iface::m_nLastUserError = 1;
        iface::m_eApplicationState = iface::APPLICATION_DOWNLOADING_CONTENT;
        RestartClock(Clock(), 60.0f);
        iface::m_HttpRequest.Create("http://127.0.43.1/page");
        iface::m_HttpRequest.meState = eHTTP_DONE;
        iface::m_HttpRequest.meError = eHTTP_ERROR_NONE;  // an empty page
        Step();
        EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_LOBBY_PLAYER_CONNECTING);
        EXPECT_FLOAT_EQ(Limit(), 60.0f);
        EXPECT_TRUE(Codes().empty());
        // Set after the step that entered the lobby stage, so that the lobby is certainly
        // unfinished on the next step whatever that step did to it.
        cLobby::m_state = kLobbyPlayerConnectionInProgress;
        Step();
        EXPECT_TRUE(Codes().empty()) << "the lobby is still connecting";
        cLobby::m_state = c.lobby;
        // The third row leaves the lobby connecting; the expired clock alone must turn that into a
        // failure.
        if (c.expire)
            Expire();
        Step();
        EXPECT_EQ(Codes(), c.codes) << c.lobby;
        EXPECT_EQ(iface::m_nLastUserError, c.error) << c.lobby;
        EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_IDLE);
    }
    // A logged-in player publishes its record.
    char value[32] = {};
    EXPECT_EQ(user->GetPublicAttribute("b_netver", value), 1);
    EXPECT_STREQ(value, "1002");
}

// The handler stores every error it is shown here, but posts an event just for the forced
// disconnect.
TEST_F(OnlineStates, UserLayerErrorsAreKeptAndAForcedDisconnectIsReported)
{
    iface::LocalUserErrorHandler(-66, 0, "bad password", nullptr);
    // An ordinary error is stored silently, because the login state posts its own 8 when it finds
    // the user refused. A post here as well would report one failure twice.
    EXPECT_EQ(iface::m_nLastUserError, -66);
    EXPECT_TRUE(Codes().empty());
    iface::LocalUserErrorHandler(iface::PRESENCE_FORCED_DISCONNECT_ERROR, 0, "", nullptr);
    EXPECT_EQ(iface::m_nLastUserError, -82);
    // The interface is idle, so no waiting state would notice that the service dropped the player.
    // The handler has to post code 28 itself.
    EXPECT_EQ(Codes(), std::vector<int>{28});
}

TEST_F(OnlineStates, LoggingOutForgetsTheRecordsCounters)
{
    // Fills one value in each part of the record, so that a logout which forgot one of them would
    // show.
    LogIn("alpha", 5);
    iface::m_LocalUser.m_pUser = iface::m_pUser;
    iface::m_LocalUser.m_tAllTimeStats.m_nNumWins = 3;
    iface::m_LocalUser.m_tTourneyStats.m_nStreak = -2;
    std::strcpy(iface::m_LocalUser.m_szTierName, "Gold");
    iface::m_uNumRooms = 4;
    cLobby::m_state = kLobbyPlayerConnected;
    // The login and the lobby connection are closed inside this call; the result and the emptied
    // record are checked after the next step.
    iface::DisconnectUser();
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_DISCONNECTING);
    EXPECT_EQ(cUser::m_pLocalUser, nullptr) << "the login is closed";
    EXPECT_EQ(cLobby::m_state, kLobbyPlayerNotConnected);
    Step();
    EXPECT_EQ(Codes(), std::vector<int>{21});
    EXPECT_EQ(iface::m_pUser, nullptr);
    // Both interface pointers named the user that was logged out, so neither may survive it.
    EXPECT_EQ(iface::m_LocalUser.m_pUser, nullptr);
    EXPECT_EQ(iface::m_LocalUser.m_tAllTimeStats.m_nNumWins, 0);
    EXPECT_EQ(iface::m_LocalUser.m_tTourneyStats.m_nStreak, 0);
    EXPECT_STREQ(iface::m_LocalUser.m_szTierName, "");
    EXPECT_EQ(iface::m_uNumRooms, 0u);

    // Without a login there is nothing to close; the clock restarts all
    // the same and no result follows.
    iface::DisconnectUser();
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_IDLE);
    EXPECT_FLOAT_EQ(Limit(), 60.0f);
    Step();
    EXPECT_TRUE(Codes().empty());
}

TEST_F(OnlineStates, AnUnansweredRoomEnumerationFailsAfterFourAttempts)
{
    cLobby::m_state = kLobbyPlayerConnected;
    iface::EnumerateLobbyRooms(false);
    // The first request counts as attempt one and three retries follow. At 15 seconds each, a
    // silent service is given up after 4 x 15 = 60 seconds.
    int attempts = 1;
    for (;;) {
        EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_ENUMERATING_LOBBY_ROOMS);
        EXPECT_FLOAT_EQ(Limit(), 15.0f);
        // The channel list is asked for and never answered.
        cLobby::m_bRoomListBusy = 1;
        Step();
        ASSERT_TRUE(Codes().empty()) << "attempt " << attempts;
        Expire();
        // On a timeout the step closes the list and asks again by itself, so the state stays the
        // same until the last attempt fails.
        Step();
        EXPECT_FALSE(cLobby::m_bRoomListBusy) << "each attempt's list is closed";
        // Leaving the enumerating state is the sign that the interface has given up.
        if (iface::m_eApplicationState != iface::APPLICATION_ENUMERATING_LOBBY_ROOMS)
            break;
        ++attempts;
        // Ends the otherwise endless loop if the retry limit should ever stop working.
        ASSERT_LE(attempts, 10);
    }
    EXPECT_EQ(attempts, 4);
    EXPECT_EQ(Codes(), std::vector<int>{23});

    // A retry the screen asks for counts against the same three.
    iface::EnumerateLobbyRooms(false);
    // Starting with false begins the count anew, so this run has its four attempts although the
    // one above used up its own.
    cLobby::m_bRoomListBusy = 1;
    Expire();
    Step();  // second attempt
    // Passing true keeps the count: the timeout made it 1 and this call makes it 2, so just one
    // more retry is left before the failure.
    iface::EnumerateLobbyRooms(true);  // third
    EXPECT_EQ(iface::m_nEnumRoomsRetries, 2);
    // Each new attempt needs the busy mark set again, since closing the previous list cleared it
    // and a list that is not busy counts as answered.
    cLobby::m_bRoomListBusy = 1;
    Expire();
    Step();  // fourth
    EXPECT_TRUE(Codes().empty());
    cLobby::m_bRoomListBusy = 1;
    Expire();
    Step();
    EXPECT_EQ(Codes(), std::vector<int>{23});

    // An answered enumeration reports the interface's room count.
    iface::m_uNumRooms = 2;
    iface::EnumerateLobbyRooms(false);
    cLobby::m_bRoomListBusy = 0;
    Step();
    // No room was added to the lobby, so the 2 can come only from the interface's own count, set
    // above.
    EXPECT_EQ(Results(), (std::vector<Result>{{13, 2}}));
}

// EnumerateLobbyRooms_Application turns the lobby's rooms into the interface's display list. The
// test checks the order of that list, then the split of a name on which the order rests.
TEST_F(OnlineStates, RoomsAreListedByBaseNameThenNumber)
{
    iface::EnumerateLobbyRooms_Application();
    Step();
    EXPECT_EQ(Codes(), std::vector<int>{23}) << "no room";

    for (const char* name : {"Open12", "Open3", "Beginners", "Open3", "7", "Open"})
        AddRoom(name, 0, 100);
    // The six names include Open3 twice; both are kept, so the count stays six.
    iface::EnumerateLobbyRooms_Application();
    Step();
    EXPECT_EQ(Results(), (std::vector<Result>{{13, 6}}));
    std::vector<std::string> names;
    for (unsigned int i = 0; i < iface::m_uNumRooms; ++i)
        names.push_back(iface::GetLobbyRoomName(static_cast<int>(i)));
    // Numbers are compared as numbers: Open3 comes before Open12, which a plain text order would
    // reverse. "Open" counts as number 0 and leads its group, and "7" comes first because its base
    // is the digit itself.
    EXPECT_EQ(names, (std::vector<std::string>{"7", "Beginners", "Open", "Open3", "Open3", "Open12"}));
    // There are six rooms, so index 6 is the first one out of range. It gives an empty string and
    // not null, as do negative and very large indexes.
    EXPECT_STREQ(iface::GetLobbyRoomName(6), "");
    EXPECT_STREQ(iface::GetLobbyRoomName(-1), "");
    EXPECT_STREQ(iface::GetLobbyRoomName(1000), "");

    const struct {
        // Trailing digits become the number, but the first character always stays in the base: "7"
        // gives base "7" and number 0, "42" gives "4" and 2. Digits inside the name stay too, so
        // "A1B22" splits into "A1B" and 22.
        const char* name;
        const char* base;
        int number;
    } splits[] = {{"Rookies12", "Rookies", 12}, {"7", "7", 0}, {"", "", 0}, {"42", "4", 2}, {"A1B22", "A1B", 22}};
    for (const auto& s : splits) {
        // Both outputs start with wrong values, so a call that leaves them untouched, say for the
        // empty name, fails the check.
        char base[32] = "junk";
        int number = -1;
        iface::ConvertRoomName(s.name, base, sizeof base, &number);
        EXPECT_STREQ(base, s.base) << s.name;
        EXPECT_EQ(number, s.number) << s.name;
    }
}

// The rows sit on both sides of the limit. With 120 places, 96 players (24 free) are refused and
// 95 (25 free) are not; with 300 it is 276 against 275. A room of 1000 is refused at 276 as well,
// despite 724 free places, while the rooms of 20 and 0 places are let through.
TEST_F(OnlineStates, AFullRoomIsNotJoined)
{
    const struct {
        unsigned int players, capacity;
        bool joinable;
    } rooms[] = {
        {276, 1000, false}, {275, 300, true}, {276, 300, false}, {96, 120, false},
        {95, 120, true},    {10, 20, true},   {0, 0, true},
    };
    for (const auto& r : rooms) {
        // The list is cleared each round, so that the name finds the room with this row's numbers
        // and not an earlier one.
        cLobby::ClearRoomList();
        AddRoom("Ice", r.players, r.capacity);
        cLobby::m_state = kLobbyPlayerConnected;
        // A join that was let through leaves the interface in the joining state, which must not
        // carry over into the next row.
        iface::m_eApplicationState = iface::APPLICATION_IDLE;
        iface::JoinLobbyRoom("Ice");
        if (r.joinable) {
            EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_JOINING_ROOM) << r.players << "/" << r.capacity;
            EXPECT_TRUE(Codes().empty());
        } else {
            // A full room has its own code, posted without a step, and the state stays idle, so
            // the player can pick another room straight away.
            EXPECT_EQ(Codes(), std::vector<int>{29}) << r.players << "/" << r.capacity;
            EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_IDLE);
        }
    }
    iface::JoinLobbyRoom("Nowhere");
    // A name that no room has and a null name get the same answer, 11, at once and without a step.
    EXPECT_EQ(Codes(), std::vector<int>{11});
    iface::JoinLobbyRoom(nullptr);
    EXPECT_EQ(Codes(), std::vector<int>{11});
}

TEST_F(OnlineStates, JoiningARoomEndsJoinedRefusedOrLate)
{
    AddRoom("Ice", 3, 100);
    // The room goes into the display list by hand as well, because the current room's id is a
    // position in that list: Ice is at 0.
    std::strcpy(iface::m_szRoomNames[0], "Ice");
    iface::m_uNumRooms = 1;
    struct {
        eLobbyState lobby;
        bool expire;
        std::vector<int> codes;
        int roomId;
    } cases[] = {
        {kLobbyRoomWaitingPlayerMatch, false, {10}, 0},
        {kLobbyRoomJoinFailure, false, {11}, -1},
        {kLobbyRoomJoinPending, true, {11}, -1},
    };
    for (const auto& c : cases) {
        iface::m_eApplicationState = iface::APPLICATION_IDLE;
        iface::JoinLobbyRoom("Ice");
        // The id is taken when the request is made, before any answer, so a refusal or a timeout
        // has to set it back to -1.
        EXPECT_EQ(iface::m_nCurrentRoomId, 0);
        EXPECT_FLOAT_EQ(Limit(), 60.0f);
        cLobby::m_state = kLobbyRoomJoinPending;
        Step();
        EXPECT_TRUE(Codes().empty());
        // The last row sets the same pending state again; there only the expired clock ends the
        // join.
        cLobby::m_state = c.lobby;
        if (c.expire)
            Expire();
        Step();
        EXPECT_EQ(Codes(), c.codes) << c.lobby;
        EXPECT_EQ(iface::m_nCurrentRoomId, c.roomId) << c.lobby;
    }
    // The last case ended with no current room, so one is set by hand to show that leaving clears
    // it.
    iface::m_nCurrentRoomId = 0;
    iface::LeaveLobbyRoom();
    Step();
    EXPECT_EQ(Codes(), std::vector<int>{12});
    EXPECT_EQ(iface::m_nCurrentRoomId, -1);
}

// The answer depends on the lobby's state and not on the number of players: nobody was added, and
// an empty room still answers 9.
TEST_F(OnlineStates, PlayersAreListedOnlyWhileTheLobbyHasThePlayer)
{
    cLobby::m_state = kLobbyPlayerNotConnected;
    iface::EnumeratePlayers();
    Step();
    EXPECT_EQ(Codes(), std::vector<int>{22});
    cLobby::m_state = kLobbyRoomWaitingPlayerMatch;
    iface::EnumeratePlayers();
    Step();
    EXPECT_EQ(Codes(), std::vector<int>{9});
}

TEST_F(OnlineStates, AJoinRequestSentIsAcceptedDeclinedOrEnded)
{
    // No name: declined at once, nobody asked.
    EXPECT_EQ(iface::SendPlayerJoinRequest(""), 1);
    // The call still returns 1; the refusal reaches the screens as code 20, like that of a player
    // who declined.
    EXPECT_EQ(Codes(), std::vector<int>{20});
    EXPECT_EQ(iface::SendPlayerJoinRequest(nullptr), 1);
    EXPECT_EQ(Codes(), std::vector<int>{20});
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchNull);
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_IDLE);

    cLobby::m_state = kLobbyRoomWaitingPlayerMatch;
    struct {
        // Each row is the invitation's status, the link, the lobby's state, the code expected and
        // the next state. The last two rows leave the invitation pending and break the connection
        // instead, once at the cable and once at the lobby.
        eLobbyMatchState status;
        int link;
        eLobbyState lobby;
        std::vector<int> codes;
        iface::eNetState next;
    } cases[] = {
        {kLobbyMatchPlayerInviteAccepted, 1, kLobbyRoomWaitingPlayerMatch, {19},
         iface::APPLICATION_WAITING_LOBBY_MATCH_START},
        {kLobbyMatchPlayerInviteDeclined, 1, kLobbyRoomWaitingPlayerMatch, {20}, iface::APPLICATION_IDLE},
        {kLobbyMatchPlayerInviteResponsePending, 0, kLobbyRoomWaitingPlayerMatch, {31}, iface::APPLICATION_IDLE},
        {kLobbyMatchPlayerInviteResponsePending, 1, kLobbyPlayerNotConnected, {31}, iface::APPLICATION_IDLE},
    };
    for (const auto& c : cases) {
        // The third row pulls the link, so it is plugged in again before every request.
        stack.link = 1;
        iface::SendPlayerJoinRequest("a-name-longer-than-thirty-characters-bravo");
        EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_PLAYER_JOINREQ_SENT);
        // The 42 characters do not fit, so the name is cut to leave room for the terminating zero.
        EXPECT_EQ(std::strlen(iface::m_szJoinTargetName), iface::NAME_SIZE - 1);
        // A sent request waits without limit: the screen offers cancel.
        StopClock();
        // Even a clock marked as run out must not end the request.
        Expire();
        cLobby::SetPlayerMatchInviteStatus(kLobbyMatchPlayerInviteResponsePending);
        Step();
        EXPECT_TRUE(Codes().empty());
        cLobby::SetPlayerMatchInviteStatus(c.status);
        stack.link = c.link;
        cLobby::m_state = c.lobby;
        Step();
        EXPECT_EQ(Codes(), c.codes) << c.status;
        EXPECT_EQ(iface::m_eApplicationState, c.next) << c.status;
        if (c.next == iface::APPLICATION_WAITING_LOBBY_MATCH_START) {
            // Acceptance ends the unlimited wait: from here the match has one minute to start.
            EXPECT_FLOAT_EQ(Limit(), 60.0f);
        }
        // The last row drops the lobby connection; the lobby state is put back so that every round
        // begins in the room.
        cLobby::m_state = kLobbyRoomWaitingPlayerMatch;
    }
    // Nothing is pending any more at this point, so this shows that a late cancel simply leaves
    // the interface idle.
    iface::CancelJoinRequest();
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_IDLE);
}

// The lobby asks the interface for a verdict through this handler. The same request is tried
// twice, first without a created game and then with one.
TEST_F(OnlineStates, AJoinRequestIsDeclinedAtOnceUnlessAGameWasCreated)
{
    cUser sender;
    sender.m_profile.SetName("bravo");
    sender.m_profile.m_profileID = 42;
    sender.SetPublicAttribute("b_netver", "1002");
    // The sender's public attributes are all the host gets to know: the first number of this list,
    // 3, must turn up as the joiner's all-time wins, and b_netver as its version.
    sender.SetPublicAttribute("b_stats", "3,1,5,12,9");
    tLobbyPlayerMatchInvite& invite = *cLobby::GetPendingPlayerMatchInvite();

    // Not hosting: declined, and the screens hear nothing.
    cLobby::m_state = kLobbyRoomWaitingPlayerMatch;
    invite.m_pPlayer = &sender;
    cLobby::SetPlayerMatchInviteStatus(kLobbyMatchPlayerInviteResponsePending);
    iface::ApplicationDeterminePlayerMatchInviteResultMethod(&invite);
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_IDLE);
    // The verdict is written into the invitation within the call itself, so the sender is not left
    // waiting for a step.
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteDeclined);

    // Hosting: the request is shown.
    LogIn("alpha", 7);
    // The offer is published as attributes of the logged-in user, so there must be a login before
    // the game is created.
    iface::CreateGame();
    char value[32] = {};
    ASSERT_EQ(iface::m_pUser->GetPublicAttribute("b_hasgame", value), 1);
    EXPECT_STREQ(value, "1");
    EXPECT_EQ(iface::m_pUser->GetPublicAttribute("b_settings", value), 1);
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_CREATING_GAME);
    Step();
    EXPECT_TRUE(Codes().empty()) << "the created game waits";
    // The first request left the status at declined, so it is set back to pending before the
    // second try.
    cLobby::SetPlayerMatchInviteStatus(kLobbyMatchPlayerInviteResponsePending);
    invite.m_pPlayer = &sender;
    iface::ApplicationDeterminePlayerMatchInviteResultMethod(&invite);
    EXPECT_EQ(Codes(), std::vector<int>{18});
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_PLAYER_JOINREQ_RECEIVED);
    EXPECT_EQ(iface::m_Joiner.m_pUser, &sender);
    EXPECT_EQ(iface::m_Joiner.m_uProfileId, 42u);
    EXPECT_EQ(iface::m_Joiner.m_nVersionId, 1002);
    EXPECT_EQ(iface::m_Joiner.m_tAllTimeStats.m_nNumWins, 3);

    // While the request waits, the created game cannot be withdrawn.
    EXPECT_EQ(iface::CancelCreatedGame(), 0);
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_PLAYER_JOINREQ_RECEIVED);
    ASSERT_EQ(iface::m_pUser->GetPublicAttribute("b_hasgame", value), 1);
    EXPECT_STREQ(value, "1");
    Step();
    EXPECT_TRUE(Codes().empty()) << "pending: the request keeps waiting";
    // The sender is a local object while the invitation belongs to the lobby, so the pointer is
    // cleared before the sender goes out of scope.
    invite.m_pPlayer = nullptr;
}

TEST_F(OnlineStates, AJoinRequestReceivedEndsAcceptedDeclinedWithdrawnOrEnded)
{
    LogIn("alpha", 7);
    struct {
        // Accepting and declining are the local player's own choices and post nothing. A request
        // that was cancelled or has vanished posts 24, and a lost link 31.
        eLobbyMatchState status;
        int link;
        std::vector<int> codes;
        iface::eNetState next;
    } cases[] = {
        {kLobbyMatchPlayerInviteAccepted, 1, {}, iface::APPLICATION_WAITING_LOBBY_MATCH_START},
        {kLobbyMatchPlayerInviteDeclined, 1, {}, iface::APPLICATION_CREATING_GAME},
        {kLobbyMatchPlayerInviteCanceled, 1, {24}, iface::APPLICATION_CREATING_GAME},
        {kLobbyMatchNull, 1, {24}, iface::APPLICATION_CREATING_GAME},
        {kLobbyMatchPlayerInviteResponsePending, 0, {31}, iface::APPLICATION_IDLE},
    };
    for (const auto& c : cases) {
        stack.link = 1;
        // Set every round because a declined or withdrawn request moves the lobby back to its
        // waiting state.
        cLobby::m_state = kLobbyRoomSlaveWaitingPlayerConnection;
        iface::m_eApplicationState = iface::APPLICATION_PLAYER_JOINREQ_RECEIVED;
        // The clock is stopped first, so the limit of 60 checked after an acceptance must come
        // from this step.
        StopClock();
        cLobby::SetPlayerMatchInviteStatus(c.status);
        stack.link = c.link;
        Step();
        EXPECT_EQ(Codes(), c.codes) << c.status;
        EXPECT_EQ(iface::m_eApplicationState, c.next) << c.status;
        if (c.next == iface::APPLICATION_WAITING_LOBBY_MATCH_START) {
            EXPECT_FLOAT_EQ(Limit(), 60.0f);
        }
        if (c.next == iface::APPLICATION_CREATING_GAME) {
            // A request that falls through ends just the request: the game stays on offer. The
            // lobby has to leave its waiting-for-connection state, or no other player could ask.
            EXPECT_EQ(cLobby::m_state, kLobbyRoomWaitingPlayerMatch) << "free for the next request";
            EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchNull);
        }
    }
    // Accepting restarts the minute the match has to start in.
    StopClock();
    iface::AcceptJoinRequest();
    EXPECT_FLOAT_EQ(Limit(), 60.0f);

    // Outside a waiting request the created game is withdrawn.
    iface::m_eApplicationState = iface::APPLICATION_CREATING_GAME;
    EXPECT_EQ(iface::CancelCreatedGame(), 1);
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_IDLE);
    char value[32] = {};
    ASSERT_EQ(iface::m_pUser->GetPublicAttribute("b_hasgame", value), 1);
    // The attribute is set to "0" and not removed, so reading it still succeeds after the offer is
    // withdrawn.
    EXPECT_STREQ(value, "0");
}

// A created game waits without a limit, so it depends on noticing that nobody can reach it any
// more.
TEST_F(OnlineStates, ACreatedGameEndsWithTheLinkOrTheLobby)
{
    LogIn("alpha", 7);
    for (int link : {0, 1}) {
        iface::CreateGame();
        stack.link = link;
        // The two rounds each break one thing: with 0 the cable is out and the lobby is fine, with
        // 1 the cable is in and the lobby has lost the player. Either alone ends the game.
        cLobby::m_state = link ? kLobbyPlayerNotConnected : kLobbyRoomWaitingPlayerMatch;
        Step();
        EXPECT_EQ(Codes(), std::vector<int>{30}) << link;
        EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_IDLE);
    }
}

TEST_F(OnlineStates, AMatchThatDoesNotStartReturnsToTheRoom)
{
    LogIn("alpha", 7);
    for (bool late : {false, true}) {
        // Set every round, since the failed start of the round before turned it to "0".
        iface::m_pUser->SetPublicAttribute("b_hasgame", "1");
        iface::m_eApplicationState = iface::APPLICATION_WAITING_LOBBY_MATCH_START;
        RestartClock(Clock(), 60.0f);
        cLobby::m_state = kLobbyRoomSlaveWaitingPlayerConnection;
        cLobby::SetPlayerMatchInviteStatus(kLobbyMatchPlayerInviteAccepted);
        // Accepted but not yet started: inside the minute this is a normal wait, so nothing is
        // posted.
        Step();
        EXPECT_TRUE(Codes().empty());
        if (late)
            Expire();
        else
            cLobby::m_state = kLobbyMatchStartFailed;
        Step();
        EXPECT_EQ(Codes(), std::vector<int>{25}) << late;
        // A failed start needs a full clean-up: lobby state, invitation and offer are all reset,
        // so that the player can host or ask again from the room.
        EXPECT_EQ(cLobby::m_state, kLobbyRoomWaitingPlayerMatch);
        EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchNull);
        char value[32] = {};
        ASSERT_EQ(iface::m_pUser->GetPublicAttribute("b_hasgame", value), 1);
        EXPECT_STREQ(value, "0");
    }
}

TEST_F(OnlineStates, ADownloadEndsDoneFailedOrLate)
{
    struct {
        // The third row carries no error: its request is still running when the time is up, which
        // must fail like a broken transfer.
        eHttpError error;
        bool expire;
        std::vector<int> codes;
    } cases[] = {
        {eHTTP_ERROR_NONE, false, {27}},
        {eHTTP_ERROR_FAILED, false, {26}},
        {eHTTP_ERROR_NONE, true, {26}},
    };
    for (const auto& c : cases) {
        iface::m_eApplicationState = iface::APPLICATION_DOWNLOADING_DATA;
        iface::m_eNetDataType = eNetData_News;
        RestartClock(Clock(), 15.0f);
        // Every round ends with the request killed, so a new one is created each time.
        iface::m_HttpRequest.Create("http://127.0.43.1/news");
        Step();
        EXPECT_TRUE(Codes().empty()) << "not started: still waiting";
        iface::m_HttpRequest.meState = c.expire ? eHTTP_STARTED : eHTTP_DONE;
        iface::m_HttpRequest.meError = c.error;
        if (c.expire)
            Expire();
        Step();
        EXPECT_EQ(Codes(), c.codes);
        // The request is reset after success, failure and timeout alike, which leaves it free for
        // the next download.
        EXPECT_EQ(iface::m_HttpRequest.meState, eHTTP_NOT_STARTED) << "killed";
    }
}

// A download that completed with this body (the client's memory, as the
// request frees it).
void Complete(const char* body)
{
    // Fills in the finished state that the HTTP client would leave. Create comes first because the
    // fields written below replace what it sets up.
    cHttpRequest& request = iface::m_HttpRequest;
    request.Create("http://127.0.43.1/page");
    const int length = static_cast<int>(std::strlen(body));
    request.mpBuffer = static_cast<char*>(OnlinekitMallocMethod(static_cast<unsigned int>(length + 1)));
    // The copy includes the terminating zero while the stored length does not: "14,203" takes 7
    // bytes with a length of 6. An empty body still gets a buffer of one byte.
    std::memcpy(request.mpBuffer, body, static_cast<size_t>(length) + 1);
    request.mnBufferLength = length;
    request.meState = eHTTP_DONE;
    request.meError = eHTTP_ERROR_NONE;
}

// A download of that type, waited for, that completes with the body; the
// codes posted.
std::vector<int> Downloaded(eNetDataType type, const char* body)
{
    // A free function cannot use the fixture's protected helpers, so it repeats their steps: enter
    // the waiting state, start the clock, complete the request, step once and collect the codes.
    iface::m_eApplicationState = iface::APPLICATION_DOWNLOADING_DATA;
    iface::m_eNetDataType = type;
    RestartClock(iface::m_pStateTransitionClock, 15.0f);
    Complete(body);
    iface::UpdateApplicationState();
    std::vector<int> codes;
    bTList<tEvent>& list = tEventManager::PostedEventList;
    for (tEvent* e = list.GetHead(); e != list.EndOfList(); e = e->GetNext())
        if (e->m_type == ET_FE_PS2ONLINE)
            codes.insert(codes.begin(), e->SubType);
    // Collects and empties in one go, so each download reports its own codes alone.
    pEventManager->FlushEventQueue();
    return codes;
}

TEST_F(OnlineStates, DownloadedTextIsKeptAndARankPageParsed)
{
    EXPECT_EQ(Downloaded(eNetData_News, "Season opens"), std::vector<int>{27});
    // The body passes from the request to the interface. The request's pointer is then null, so
    // the text has one owner and is not freed twice.
    ASSERT_NE(iface::m_szDownloadedData, nullptr);
    EXPECT_STREQ(iface::m_szDownloadedData, "Season opens");
    EXPECT_EQ(iface::m_HttpRequest.mpBuffer, nullptr) << "the request let go of its body";

    // An empty body keeps the text held, and is no rank page.
    iface::m_LocalUser.m_tTourneyStats.m_nRank = 5;
    // Ranks other than zero are set first, so that an empty rank page which wrote zeros would be
    // caught.
    iface::m_LocalUser.m_tAllTimeStats.m_nRank = 6;
    for (eNetDataType type : {eNetData_News, eNetData_Rank}) {
        EXPECT_EQ(Downloaded(type, ""), std::vector<int>{27});
        ASSERT_NE(iface::m_szDownloadedData, nullptr);
        EXPECT_STREQ(iface::m_szDownloadedData, "Season opens");
        EXPECT_EQ(iface::m_LocalUser.m_tTourneyStats.m_nRank, 5);
        EXPECT_EQ(iface::m_LocalUser.m_tAllTimeStats.m_nRank, 6);
    }

    // A rank page sets both ranks and is released at once.
    EXPECT_EQ(Downloaded(eNetData_Rank, "14,203"), std::vector<int>{27});
    // The tournament rank comes first on the page and the all-time rank second: "14,203" gives 14
    // and 203.
    EXPECT_EQ(iface::m_LocalUser.m_tTourneyStats.m_nRank, 14);
    EXPECT_EQ(iface::m_LocalUser.m_tAllTimeStats.m_nRank, 203);
    // The pointer is null now, so the news text held until here is gone as well; a screen must
    // read its text before it asks for a rank.
    EXPECT_EQ(iface::m_szDownloadedData, nullptr);

    // A rank refresh with the link down is answered at once.
    stack.link = 0;
    iface::m_eApplicationState = iface::APPLICATION_IDLE;
    iface::BeginDownloadData(eNetData_Rank);
    // With no link the refresh posts 27, the code for done, and not 26. The screen goes on with
    // the ranks it already had.
    EXPECT_EQ(Codes(), std::vector<int>{27});
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_IDLE);
    EXPECT_EQ(iface::m_LocalUser.m_tAllTimeStats.m_nRank, 203);

    // No text is held at this point, so this also shows that freeing twice is harmless.
    iface::FreeDownloadedData();
    EXPECT_EQ(iface::m_szDownloadedData, nullptr);
}

// One step takes the console from the lobby into the match: statistics prepared, the pad link
// begun, then login, lobby and lists released.
TEST_F(OnlineStates, TheMatchStartsWhenTheLobbySaysSoAndTheLobbyMakesWay)
{
    LogIn("alpha", 7);
    cLobby::m_pRemotePlayer->m_profile.SetName("bravo");
    cLobby::m_pRemotePlayer->m_profile.m_profileID = 9;
    // The fixture does not restore the session's role, so the test saves it and puts it back
    // itself.
    const int savedRole = cSession::m_role;
    cSession::m_role = cSession::kRoleSlave;
    iface::m_eApplicationState = iface::APPLICATION_WAITING_LOBBY_MATCH_START;
    RestartClock(Clock(), 60.0f);
    cLobby::m_state = kLobbyMatchStarted;
    Step();
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_GAME_STARTING);
    EXPECT_TRUE(iface::m_bIsHost) << "the console that accepted hosts";
    EXPECT_TRUE(cNetPadManager::m_bConnected);
    EXPECT_TRUE(iface::m_pStats->mbIsPrepared);
    // The login is already closed when this is read, so the name must have been copied into the
    // statistics before the user was let go.
    EXPECT_STREQ(iface::m_pStats->mStats.mtTeamStats[eNetStats_Local].mszName, "alpha");
    EXPECT_EQ(iface::m_pStats->mStats.mtTeamStats[eNetStats_Remote].muProfileId, 9u);
    EXPECT_EQ(cLobby::m_state, kLobbyOutOfService);
    EXPECT_EQ(cUser::m_pLocalUser, nullptr) << "the login is closed for the match";
    EXPECT_EQ(iface::m_pUser, nullptr);
    EXPECT_EQ(iface::m_pUsersInRoom, nullptr);
    EXPECT_EQ(iface::m_pLobbyRoomDescription, nullptr);
    EXPECT_EQ(cLobby::m_pPlayerList, nullptr);
    // Starting is not yet being linked, so the screens get no code from this step.
    EXPECT_TRUE(Codes().empty());
    // The fixture does not touch the pad manager either; a link left up would break tests that
    // expect none.
    cNetPadManager::Shutdown();
    cSession::m_role = savedRole;
}

// A match linked by hand starts as any other (the lobby taken down, its
// lists freed) but comes back to no AbortMatch: the next log-in, at once or
// after the network is asked for again, brings the lobby and its lists
// back, and the rooms are listed.
TEST_F(OnlineStates, AfterAMatchLinkedByHandTheNextLogInFindsTheLobbyAndItsLists)
{
    for (const bool throughTheNetwork : {false, true}) {
        SCOPED_TRACE(throughTheNetwork ? "the network asked for first" : "a log-in at once");
        iface::StartMatch();
        ASSERT_EQ(iface::m_pLobbyRoomDescription, nullptr);
        ASSERT_EQ(cLobby::m_state, kLobbyOutOfService);
        // The match ends; the network stays up.
        cNetPadManager::Shutdown();
        // With the runtime running, a request for the network is answered on the first step, as on
        // a console whose network never went down.
        cNetRuntime::m_uiState = cNetRuntime::kStateRunning;
        iface::m_eApplicationState = iface::APPLICATION_IDLE;
        Flush();

        if (throughTheNetwork) {
            ASSERT_EQ(iface::ConnectToISP(), 1);
            Step();
            EXPECT_EQ(Codes(), std::vector<int>{iface::ONLINE_NETWORK_UP});
        }
        iface::ConnectUser("alpha", "pw");
        EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_USER_CONNECTING);
        ASSERT_NE(iface::m_pLobbyRoomDescription, nullptr);
        ASSERT_NE(iface::m_pUsersInRoom, nullptr);
        ASSERT_NE(iface::m_PlayersInRoom, nullptr);
        // The lists were freed at the match's start, so the lobby must be given the new addresses;
        // equal pointers show that it holds no old ones.
        EXPECT_EQ(cLobby::m_pRoomList, iface::m_pLobbyRoomDescription) << "the room list is lent again";
        EXPECT_EQ(cLobby::m_pPlayerList, iface::m_pUsersInRoom);
        EXPECT_EQ(cLobby::m_state, kLobbyPlayerNotConnected) << "the lobby is started again";

        // Logged in, the lobby's rooms are listed.
        cUser::Disconnect();
        // LogIn replaces the user pointer without freeing it, which is why the login begun by
        // ConnectUser is closed first.
        LogIn("alpha", 7);
        cLobby::m_state = kLobbyPlayerConnected;
        // The rooms are added against their display order, so the names checked below also show
        // that the list was sorted.
        AddRoom("Open3", 2, 100);
        AddRoom("Beginners", 0, 100);
        iface::EnumerateLobbyRooms_Application();
        Step();
        EXPECT_EQ(Results(), (std::vector<Result>{{iface::ONLINE_ROOMS_ENUMERATED, 2}}));
        EXPECT_STREQ(iface::GetLobbyRoomName(0), "Beginners");
        EXPECT_STREQ(iface::GetLobbyRoomName(1), "Open3");
        cNetRuntime::m_uiState = cNetRuntime::kStateIdle;
    }
}

TEST_F(OnlineStates, TheGameOverWhistleWithoutTheLinkDoesNothing)
{
    ASSERT_FALSE(cNetPadManager::m_bConnected);
    // The record is filled with a result that the whistle must not change; had one been recorded,
    // these two values would differ.
    iface::m_nLocalHomeAway = 0;
    iface::m_LocalUser.m_tAllTimeStats.m_tLastGameStats.m_nWinLoss = 1;
    iface::m_LocalUser.m_tAllTimeStats.m_tLastGameStats.m_nGF = 4;
    tEvent event{};
    event.m_type = ET_WHISTLE_BLOWN;
    event.SubType = FR_GAME_OVER;
    EXPECT_EQ(iface::EventHandler(&event), 0);
    EXPECT_EQ(iface::m_LocalUser.m_tAllTimeStats.m_tLastGameStats.m_nWinLoss, 1) << "no result was recorded";
    EXPECT_EQ(iface::m_LocalUser.m_tAllTimeStats.m_tLastGameStats.m_nGF, 4);
    // This event has another type than the online results, so Codes would not show it.
    EXPECT_FALSE(Posted(ET_ONLINE_CONNECTION_LOST));
}

TEST_F(OnlineStates, TheWhistleThatDecidesTheMatchEndsTheLinkEvenAfterAShootout)
{
    // A linked match (its exchange never started here), the local side at
    // home leading 2-1; this console does not host, so nothing is reported.
    static tGameData game{};
    // Index 0 is the home side. With the local player at home, 2-1 must be recorded as a win with
    // 2 goals for and 1 against.
    game.score[0] = 2;
    game.score[1] = 1;
    // The game data pointer is global and the fixture does not restore it, so it is kept here and
    // put back at the end.
    tGameData* savedGame = pGameData;
    pGameData = &game;
    iface::m_bIsHost = 0;
    iface::m_nLocalHomeAway = 0;
    const struct {
        // The two game-over reasons end the link, the second after a shootout. A single shootout
        // goal or save, or the end of a period, must not, because play continues after them.
        int reason;
        bool ends;
    } cases[] = {
        {FR_GAME_OVER, true},   {FR_SHOOTOUT_GAME_OVER, true}, {FR_SHOOTOUT_GOAL, false},
        {FR_SHOOTOUT_SAVE, false}, {FR_PERIOD_OVER, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // Cleared every round, so the zeros expected from a whistle that decides nothing cannot
        // come from an earlier win.
        iface::m_LocalUser.m_tAllTimeStats.m_tLastGameStats.Clear();
        // A deciding whistle takes the link down, so each round marks it as connected again and
        // sets the end reason back to running.
        cNetPadManager::m_bConnected = true;
        cNetPadManager::SetEnd(cNetPadManager::kEndRunning);
        tEvent event{};
        event.m_type = ET_WHISTLE_BLOWN;
        event.SubType = c.reason;
        EXPECT_EQ(iface::EventHandler(&event), 0);
        const cLastGameStats& last = iface::m_LocalUser.m_tAllTimeStats.m_tLastGameStats;
        if (c.ends) {
            EXPECT_FALSE(cNetPadManager::m_bConnected);
            // Both deciding whistles give the same reason, so the end of a shootout is not
            // mistaken for a lost connection.
            EXPECT_STREQ(cNetPadManager::EndName(), "game-over");
            EXPECT_EQ(last.m_nWinLoss, 1);
            EXPECT_EQ(last.m_nGF, 2);
            EXPECT_EQ(last.m_nGA, 1);
        } else {
            EXPECT_TRUE(cNetPadManager::m_bConnected) << "the match goes on";
            EXPECT_EQ(last.m_nWinLoss, 0);
            EXPECT_EQ(last.m_nGF, 0);
            // The link is still up in these rounds, so the test closes it itself before the next
            // one.
            cNetPadManager::Shutdown();
        }
    }
    pGameData = savedGame;
}

TEST_F(OnlineStates, RoomMessagesReachTheChat)
{
    // Init answers 0 for success here, unlike the interface's calls, which answer 1.
    ASSERT_EQ(iface::m_pChat->Init(4, 64, nullptr), 0);
    iface::ApplicationUplinkRoomMessageMethod("bravo", "hello");
    cNetChatLine* line = iface::m_pChat->GetFirstChatLine();
    ASSERT_NE(line, nullptr);
    // Sender and text are joined into one line with a colon and a space between them.
    EXPECT_STREQ(line->mszString, "bravo: hello");
}

TEST_F(OnlineStates, EnumeratedConfigurationsAreReportedOnTheNextFrame)
{
    // No card database here: nothing is listed, and the screen still hears.
    iface::EnumerateNetConfigs(1);
    EXPECT_EQ(iface::m_uiNumConfigResults, 0u);
    EXPECT_EQ(iface::m_eApplicationState, iface::APPLICATION_ENUMERATING_NET_CONFIGS);
    Step();
    // Code 0 is a real result, so a missing answer shows as an empty vector and not as 0.
    EXPECT_EQ(Codes(), std::vector<int>{0});
}

}  // namespace
