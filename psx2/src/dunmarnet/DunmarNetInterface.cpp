/*
 * Runs online play as one state machine: a call starts an operation and sets m_eApplicationState,
 * and the update task polls it until it posts a result event and goes idle or moves on to the next
 * state. Log-in chains through the user connection, the player page download and the lobby
 * connection; a match goes from an invite through the lobby's start to the linked pads. One shared
 * clock limits the timed waits. Startup creates the task, clock and lists these states rely on,
 * and the lists are lent to the lobby and withdrawn before they are freed.
 */
#include "psx2/src/dunmarnet/DunmarNetInterface.h"

#include <cstring>

#include "Global/src/ai/Game.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPlatformFile.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"
#include "host/net/OnlineSettings.h"
#include "psx2/netlibs/netmanager/netruntime/inc/EventQue.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/ghttp/ghttp.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/natneg/natneg.h"
#include "psx2/src/dunmarnet/AppUser.h"
#include "psx2/src/dunmarnet/Http.h"
#include "psx2/src/dunmarnet/NetChat.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "psx2/src/dunmarnet/NetStats.h"
#include "psx2/src/dunmarnet/netmem.h"
#include "psx2/src/platmain/Overlay.h"

cNetConfig cDunmarNetInterface::m_netConfig[cDunmarNetInterface::MAX_NET_CONFIGS];
cAppUser cDunmarNetInterface::m_Joiner;

namespace {

// Front end, in game, limbo, user pause, user replay, automatic replay,
// intermission.
constexpr int kUpdateTaskStates = 319;
constexpr int kUpdateTaskPriority = 5;
constexpr int kEventHandlerPriority = 2;

using iface = cDunmarNetInterface;

// Copies a name into a buffer of its own size, always terminated.
void CopyText(char* dst, unsigned int size, const char* src)
{
    if (size == 0)
        return;
    // Text that does not fit is cut: with a size of 4, "abcdef" becomes "abc". A null source gives
    // an empty string.
    unsigned int n = 0;
    if (src)
        for (; n + 1 < size && src[n]; ++n)
            dst[n] = src[n];
    dst[n] = '\0';
}

// A result for the screens.
void Post(int code, int code2 = 0)
{
    // Without an event manager the result is dropped, but the state change that goes with it still
    // happens.
    if (!pEventManager)
        return;
    tEvent* event = pEventManager->MakeEvent(ET_FE_PS2ONLINE);
    event->SubType = code;
    event->SubType2 = code2;
}

// Posting a result ends the operation: the interface is idle again unless
// the caller moves on to another state.
void Finish(int code, int code2 = 0)
{
    Post(code, code2);
    iface::m_eApplicationState = iface::APPLICATION_IDLE;
}

// Leaves the clock as it was, so WaitOver still answers for an earlier wait. A state entered this
// way must either ignore the clock or have it restarted separately.
void Enter(iface::eNetState state) { iface::m_eApplicationState = state; }

void Enter(iface::eNetState state, float seconds)
{
    iface::m_eApplicationState = state;
    RestartClock(iface::m_pStateTransitionClock, seconds);
}

bool WaitOver()
{
    // Without a clock no wait ever runs out.
    return iface::m_pStateTransitionClock && iface::m_pStateTransitionClock->eStatus == CLOCK_DONE;
}

bool LinkDown() { return cPlatform::IsIfDeviceLinkConnected() == 0; }

// The lobby lists, lent to the lobby while online play runs outside a match.
void MakeLists()
{
    // Each list is made only when it is absent, so a repeated call keeps the lists that are
    // already lent.
    if (!iface::m_pUsersInRoom)
        iface::m_pUsersInRoom = new cUser[iface::MAX_PLAYERS_IN_ROOM];
    if (!iface::m_pLobbyRoomDescription)
        iface::m_pLobbyRoomDescription = new cLobbyRoomDescription[iface::MAX_LOBBY_ROOMS];
    if (!iface::m_PlayersInRoom)
        iface::m_PlayersInRoom = new cAppUser[iface::MAX_PLAYERS_IN_ROOM];
}

void FreeLists()
{
    // The lobby keeps no pointer into memory that is gone.
    cLobby::SetRoomListMemory(0, nullptr);
    cLobby::SetPlayerListMemory(0, nullptr);
    delete[] iface::m_pUsersInRoom;
    iface::m_pUsersInRoom = nullptr;
    delete[] iface::m_pLobbyRoomDescription;
    iface::m_pLobbyRoomDescription = nullptr;
    delete[] iface::m_PlayersInRoom;
    iface::m_PlayersInRoom = nullptr;
    // With the list gone, its count has to read zero as well.
    iface::m_nNumPlayersInRoom = 0;
}

void LendLists()
{
    cLobby::SetRoomListMemory(iface::MAX_LOBBY_ROOMS, iface::m_pLobbyRoomDescription);
    cLobby::SetPlayerListMemory(iface::MAX_PLAYERS_IN_ROOM, iface::m_pUsersInRoom);
}

// A match takes the lobby and its lists down, and only the lobby's own way
// back from a match (AbortMatch) used to bring them back: a match linked by
// hand returns without it. So a log-in, the way into the lobby, finds the
// lists made and lent, and the lobby started again while the network still
// runs.
void ReopenLobby()
{
    MakeLists();
    if (cLobby::m_state == kLobbyOutOfService && cNetRuntime::m_uiState == cNetRuntime::kStateRunning)
        cLobby::Startup();
    // Lending comes last, after a possible lobby start, the same order AbortMatch uses.
    LendLists();
}

// The user layer is about to delete its local user: nothing here may point
// at it.
void ForgetUser()
{
    iface::m_pUser = nullptr;
    iface::m_LocalUser.m_pUser = nullptr;
    iface::m_LocalUser.m_bIsConnected = 0;
}

// The local player's record follows the logged-in user.
void BindLocalUser()
{
    // Runs twice during a log-in: before the page download, which needs the profile id, and after
    // the page is parsed, to publish the new statistics. The user is set before SetKeys because
    // the record is published as that user's attributes. Without a user the record reads as not
    // connected, with profile id 0.
    iface::m_LocalUser.m_pUser = iface::m_pUser;
    iface::m_LocalUser.m_bIsConnected = iface::m_pUser != nullptr;
    iface::m_LocalUser.m_uProfileId = iface::m_pUser ? iface::m_pUser->m_profile.m_profileID : 0;
    iface::m_LocalUser.SetKeys();
}

void PublishHasGame(const char* value)
{
    if (!iface::m_pUser)
        return;
    iface::m_pUser->SetPublicAttribute("b_hasgame", value);
    cLobby::RegisterPlayerPublicAttributes(iface::m_pUser, true);
}

// The downloaded body, copied with its terminator; nothing for an empty one.
void KeepDownloadedBody()
{
    const cHttpRequest& request = iface::m_HttpRequest;
    // An empty or missing body leaves the text held from before, so a caller cannot take
    // m_szDownloadedData as new without checking.
    if (request.mnBufferLength <= 0 || !request.mpBuffer)
        return;
    const size_t length = static_cast<size_t>(request.mnBufferLength);
    // The extra byte holds the terminator: the body is a counted buffer, while the parsers take
    // text.
    char* copy = static_cast<char*>(bMalloc(static_cast<int>(length + 1), __FILE__, __LINE__, 0));
    if (!copy)
        return;
    std::memcpy(copy, request.mpBuffer, length);
    copy[length] = '\0';
    // The old text is freed only once the new copy exists, so a failed allocation keeps it.
    bFree(iface::m_szDownloadedData);
    iface::m_szDownloadedData = copy;
}

enum class eDownload { Waiting, Failed, Done };

// Lets the web request work: failed when it ended with an error or the
// wait ran out first.
eDownload ServiceDownload()
{
    cHttpRequest& request = iface::m_HttpRequest;
    request.Service();
    // Tested before the request's state, so a request that completes in the same step in which the
    // wait runs out still counts as failed.
    if (WaitOver())
        return eDownload::Failed;
    if (request.meState != eHTTP_DONE)
        return eDownload::Waiting;
    return request.meError == eHTTP_ERROR_NONE ? eDownload::Done : eDownload::Failed;
}

// Leaves the last game and m_nLast10_10 untouched, so those survive a log-out.
void ClearCounters(cAppUserStats& stats)
{
    stats.m_nNumWins = stats.m_nNumLosses = stats.m_nNumTies = stats.m_nNumStarts = 0;
    stats.m_nRank = stats.m_nNumGoalsFor = stats.m_nNumGoalsAgainst = 0;
    stats.m_nLast10_Wins = stats.m_nLast10_Losses = stats.m_nStreak = 0;
}

}  // namespace

// ---- Program start and online life ----

void cDunmarNetInterface::Initialize()
{
    // The memory hooks and the platform's memory block are in place before the runtime is
    // initialized.
    InstallNetMemoryHooks();
    m_pLibeenetMemory = bMalloc(LIBEENET_MEMORY_SIZE, __FILE__, __LINE__, 0x30);
    cPlatform::SetMemory(m_pLibeenetMemory, LIBEENET_MEMORY_SIZE);
    cNetRuntime::Initialize();
    if (cProtocol::m_pTransport)
        cProtocol::m_pTransport->SetWellKnownPort(WELL_KNOWN_PORT);
    // The modules live where the start-up's reboot finds the others: in the
    // game's own folder on the disc.
    char base[256];
    bSNPrintf(base, sizeof base, "%s%s", bGetIOPFileSystemPrefix(), bGetFilePathRoot());
    cPlatform::SetBasePath(base);
    cPlatform::SetRelModulePath("irx");
    if (cSessionDescription* description = cSession::m_pDescription) {
        description->SetApplicationTitle("krex2004ps2");
        // The title's key is a setting of the installation, "Qw7mZp" unless
        // online.cfg names another.
        description->SetApplicationSecretKey(netHostOnlineSettings().secretKey.c_str());
        // The same number as cAppUser::kNetVersion, so a change to one has to take the other into
        // account.
        description->m_uiApplicationVersionNumber = 1002;
        description->m_uiApplicationProductID = 765;
    }
    cHost::m_fcnConfigurationMethod = ApplicationHostConfigurationMethod;
    m_bInitialized = true;
}

void cDunmarNetInterface::Startup()
{
    if (GetNetOverlayState() != 2)
        LoadNetOverlay();
    // The task, like the statistics, chat, event handler and clock below, is created only when
    // missing, so a second Startup does not double it.
    if (!m_pUpdateTask && pTaskManager)
        m_pUpdateTask = pTaskManager->CreateTask(DunmarNetUpdate, "dunmar network update.", kUpdateTaskPriority,
                                                 kUpdateTaskStates);
    cLobby::SetUplinkRoomMessageMethod(ApplicationUplinkRoomMessageMethod);
    cLobby::SetDeterminePlayerMatchInviteResultMethod(ApplicationDeterminePlayerMatchInviteResultMethod);
    cLobby::ResetPlayerMatchInviteStatus();
    cEventQue::m_uiMaxEventSize = 128;
    m_bIsHost = false;
    MakeLists();
    // The host runs the game's threads one at a time beside a main thread
    // that always comes first: there is no priority to raise or restore.
    if (!m_pStats)
        m_pStats = new cNetStats();
    if (!m_pChat)
        m_pChat = new cNetChat();
    if (!pEventHandlerNode && pEventManager)
        pEventHandlerNode = pEventManager->AddEventHandler(EventHandler, kEventHandlerPriority, ED_AI, 1);
    // The timed states depend on this clock; without it they would never give up.
    if (!m_pStateTransitionClock)
        m_pStateTransitionClock = new tClock(0.0f, 0.0f, 1.0f, -1, nullptr, false);
    m_bRunning = 1;
    cUser::SetErrorHandlerMethod(LocalUserErrorHandler, nullptr);
    // AddLastGame folds these results into the downloaded counters, so a new online session starts
    // without any.
    m_LocalUser.ClearLastGames();
}

void cDunmarNetInterface::Shutdown()
{
    m_bRunning = 0;
    if (pEventHandlerNode && pEventManager)
        pEventManager->RemoveEventHandler(pEventHandlerNode);
    pEventHandlerNode = nullptr;
    // A shut-down the task has not yet seen through is finished here: the
    // stack is down once its shut-down returns, and the runtime takes note
    // on its next step.
    for (int step = 0; step < 4 && cNetRuntime::m_uiState == cNetRuntime::kStateShuttingDown; ++step)
        cNetRuntime::DoWork();
    // The task has to go before the lists, chat and clock are freed, since the states it steps
    // through use them.
    if (m_pUpdateTask && pTaskManager)
        pTaskManager->DeleteTask(m_pUpdateTask);
    m_pUpdateTask = nullptr;
    // The password kept for the login after a match does not outlive
    // online play.
    if (cLobby::m_pLocalPlayer) {
        std::memset(cLobby::m_pLocalPlayer->m_passwordString, 0, sizeof cLobby::m_pLocalPlayer->m_passwordString);
        cLobby::m_pLocalPlayer->m_passwordValid = 0;
    }
    FreeLists();
    delete m_pStats;
    m_pStats = nullptr;
    if (m_pChat)
        m_pChat->Purge();
    delete m_pChat;
    m_pChat = nullptr;
    delete m_pStateTransitionClock;
    m_pStateTransitionClock = nullptr;
    // The update does nothing in this state, so no operation is left pending for the next Startup.
    m_eApplicationState = APPLICATION_DISCONNECTED;
    // A download left running ends with online play, its body with it.
    m_HttpRequest.Kill();
    ghiCleanupConnections();
    cLobby::Cleanup();
}

void cDunmarNetInterface::DunmarNetUpdate(tTask*, float, float)
{
    // The runtime and the pads work first, so the state machine judges what they have just done
    // rather than the state of the previous update.
    cNetRuntime::DoWork();
    cNetPadManager::Update();
    UpdateApplicationState();
}

void cDunmarNetInterface::UpdateApplicationState()
{
    switch (m_eApplicationState) {
    // These four states have nothing to poll: a call such as ConnectToISP, ConnectUser or
    // EndGameLoading moves them on.
    case APPLICATION_IDLE:
    case APPLICATION_GAME_LOADING:
    case APPLICATION_GAME_RUNNING_NETWORKED:
    case APPLICATION_DISCONNECTED:
        break;

    case APPLICATION_NETRUNTIME_STARTUP_PENDING:
        if (cNetRuntime::m_uiState == cNetRuntime::kStateRunning) {
            Finish(ONLINE_NETWORK_UP);
        } else if (cNetRuntime::m_uiState == cNetRuntime::kStateIdle || WaitOver()) {
            // A runtime that has fallen back to idle counts as failed, just like a time-out.
            // Finish has to come before Enter because it sets the interface idle and would
            // overwrite the shut-down state.
            Finish(ONLINE_STARTUP_FAILED);
            if (cNetRuntime::BeginShutdown() == 1)
                Enter(APPLICATION_NETRUNTIME_SHUTDOWN_PENDING);
        }
        break;

    case APPLICATION_NETRUNTIME_SHUTDOWN_PENDING:
        // There is no time limit here: the state holds until the runtime reports idle.
        if (cNetRuntime::m_uiState == cNetRuntime::kStateIdle)
            Finish(ONLINE_NETWORK_DOWN);
        break;

    case APPLICATION_ENUMERATING_NET_CONFIGS:
        // EnumerateNetConfigs has already done the work. This state only puts off the result to
        // the next update, so it arrives as an event like the results of the slower operations.
        Finish(ONLINE_NETCONFIGS_ENUMERATED);
        break;

    case APPLICATION_USER_CONNECTING:
    case APPLICATION_NEW_USER_CONNECTING: {
        const eUserState state = cUser::GetLocalUserState();
        if (state == kUserConnectFailure || state == kNewUserConnectFailure) {
            // The user is kept on failure too, because DisconnectUser skips its work when m_pUser
            // is null.
            m_pUser = cUser::GetLocalUser();
            Finish(ONLINE_LOGIN_FAILED);
        } else if (state == kUserConnected) {
            m_pUser = cUser::GetLocalUser();
            // Sets the profile id that the page's URL is built from, so it must run before the
            // download starts.
            BindLocalUser();
            StartPlayerPageDownload();
            Enter(APPLICATION_DOWNLOADING_CONTENT, LOBBY_WAIT);
        } else if (WaitOver()) {
            Finish(ONLINE_LOGIN_FAILED);
        }
        break;
    }

    case APPLICATION_DOWNLOADING_CONTENT: {
        const eDownload download = ServiceDownload();
        if (download == eDownload::Failed) {
            Finish(ONLINE_LOGIN_FAILED);
            m_HttpRequest.Kill();
        } else if (download == eDownload::Done) {
            // The page is read from a copy of its own, gone once parsed; an
            // empty response reads as an empty page. What a screen holds
            // stays.
            char* kept = m_szDownloadedData;
            // KeepDownloadedBody frees whatever the pointer holds, so the text a screen may still
            // use is set aside first and put back once the page is parsed.
            m_szDownloadedData = nullptr;
            KeepDownloadedBody();
            if (!m_szDownloadedData)
                m_LocalUser.ParseWebPageText("");
            else
                m_LocalUser.ParseWebPage();
            bFree(m_szDownloadedData);
            m_szDownloadedData = kept;
            m_HttpRequest.Kill();
            // Publishes the record again, now with the statistics from the page, before the lobby
            // connects the player.
            BindLocalUser();
            cLobby::BeginLocalPlayerConnect(m_pUser);
            Enter(APPLICATION_LOBBY_PLAYER_CONNECTING, LOBBY_WAIT);
        }
        break;
    }

    case APPLICATION_LOBBY_PLAYER_CONNECTING:
        if (cLobby::m_state == kLobbyPlayerConnected) {
            Finish(ONLINE_LOGGED_IN);
            m_LocalUser.SetKeys();
        } else if (cLobby::m_state == kLobbyPlayerNotConnected) {
            // The lobby's state carries no error code, so two fixed ones tell a missing connection
            // from a time-out.
            m_nLastUserError = LOBBY_NOT_CONNECTED_ERROR;
            Finish(ONLINE_LOGIN_FAILED);
        } else if (WaitOver()) {
            m_nLastUserError = LOBBY_CONNECT_TIMEOUT_ERROR;
            Finish(ONLINE_LOGIN_FAILED);
        }
        break;

    case APPLICATION_DISCONNECTING:
        // DisconnectUser has already made the network calls. This step reports the result and
        // empties the local player's record, the room count and the player count.
        Finish(ONLINE_LOGGED_OUT);
        m_LocalUser.m_pUser = nullptr;
        m_LocalUser.m_szTierName[0] = '\0';
        ClearCounters(m_LocalUser.m_tAllTimeStats);
        ClearCounters(m_LocalUser.m_tTourneyStats);
        m_uNumRooms = 0;
        m_nNumPlayersInRoom = 0;
        m_pUser = nullptr;
        break;

    case APPLICATION_DOWNLOADING_DATA: {
        const eDownload download = ServiceDownload();
        if (download == eDownload::Failed) {
            Finish(ONLINE_DOWNLOAD_FAILED);
            m_HttpRequest.Kill();
        } else if (download == eDownload::Done) {
            Finish(ONLINE_DOWNLOAD_DONE);
            const bool gotText = m_HttpRequest.mnBufferLength > 0;
            KeepDownloadedBody();
            // An empty rank body leaves the ranks alone: the text held from
            // before is no rank page.
            if (m_eNetDataType == eNetData_Rank && gotText)
                m_LocalUser.ParseRankPage();
            m_HttpRequest.Kill();
        }
        break;
    }

    case APPLICATION_JOINING_ROOM:
        // Only the pending state goes on waiting. Waiting for a player match means the room was
        // joined, and any other lobby state counts as a failed join.
        if (cLobby::m_state == kLobbyRoomJoinPending) {
            if (WaitOver()) {
                // JoinLobbyRoom noted the room before the lobby had answered, so a failed join has
                // to take the id back.
                m_nCurrentRoomId = -1;
                Finish(ONLINE_ROOM_NOT_JOINED);
            }
        } else if (cLobby::m_state == kLobbyRoomWaitingPlayerMatch) {
            Finish(ONLINE_ROOM_JOINED);
            m_LocalUser.SetKeys();
        } else {
            m_nCurrentRoomId = -1;
            Finish(ONLINE_ROOM_NOT_JOINED);
        }
        break;

    case APPLICATION_LEAVING_ROOM:
        m_nCurrentRoomId = -1;
        Finish(ONLINE_ROOM_LEFT);
        break;

    case APPLICATION_CREATING_GAME:
        // A created game waits without a time limit. It leaves this state when the invite callback
        // accepts a request for answering, when it is cancelled, or here when the link or the
        // lobby connection is lost.
        if (LinkDown() || cLobby::m_state == kLobbyPlayerNotConnected)
            Finish(ONLINE_CREATED_GAME_ENDED);
        break;

    case APPLICATION_ENUMERATING_LOBBY_ROOMS:
        if (!WaitOver()) {
            // This only learns that the lobby's list is ready. m_uNumRooms and the ordered names
            // are renewed in the next case, which EnumerateLobbyRooms_Application enters.
            if (cLobby::GetRoomEnumerateResultsStatus())
                Finish(ONLINE_ROOMS_ENUMERATED, static_cast<int>(m_uNumRooms));
        } else {
            // When the wait runs out the list is closed as it stands and the search begins again.
            // Failure is reported only after ROOM_ENUMERATION_RETRIES further attempts.
            cLobby::CompleteRoomList();
            if (m_nEnumRoomsRetries < ROOM_ENUMERATION_RETRIES)
                EnumerateLobbyRooms(true);
            else
                Finish(ONLINE_ROOMS_NOT_ENUMERATED);
        }
        break;

    case APPLICATION_ENUMERATING_LOBBY_ROOMS_APPLICATION: {
        unsigned int count = 0;
        if (!m_pLobbyRoomDescription ||
            !cLobby::RoomsGetLatest(MAX_LOBBY_ROOMS, m_pLobbyRoomDescription, &count) || count == 0) {
            // With the count at zero, GetLobbyRoomName answers with an empty name for any index
            // instead of one from an earlier list.
            m_uNumRooms = 0;
            Finish(ONLINE_ROOMS_NOT_ENUMERATED);
            break;
        }
        // The count is used as a bound for the fixed name table, so it must not exceed the table's
        // size.
        m_uNumRooms = count < MAX_LOBBY_ROOMS ? count : MAX_LOBBY_ROOMS;
        OrderRoomNames(m_pLobbyRoomDescription, m_uNumRooms);
        Finish(ONLINE_ROOMS_ENUMERATED, static_cast<int>(m_uNumRooms));
        break;
    }

    case APPLICATION_ENUMERATING_PLAYERS:
        Finish(HandlePlayerEnumeration() ? ONLINE_PLAYERS_LISTED : ONLINE_PLAYERS_NOT_LISTED);
        break;

    case APPLICATION_PLAYER_JOINREQ_SENT:
        // The request has no time limit of its own. It ends with an answer, with a lost link or
        // lobby connection, or through CancelJoinRequest.
        if (LinkDown() || cLobby::m_state == kLobbyPlayerNotConnected) {
            Finish(ONLINE_JOINREQ_ENDED);
        } else if (cLobby::GetPlayerMatchInviteStatus() == kLobbyMatchPlayerInviteAccepted) {
            // Post rather than Finish, because acceptance is only half the way: the state moves on
            // to wait for the lobby to start the match, with a fresh time limit.
            Post(ONLINE_JOINREQ_ACCEPTED);
            Enter(APPLICATION_WAITING_LOBBY_MATCH_START, LOBBY_WAIT);
        } else if (cLobby::GetPlayerMatchInviteStatus() == kLobbyMatchPlayerInviteDeclined) {
            Finish(ONLINE_JOINREQ_DECLINED);
        }
        break;

    case APPLICATION_PLAYER_JOINREQ_RECEIVED: {
        if (LinkDown() || cLobby::m_state == kLobbyPlayerNotConnected) {
            Finish(ONLINE_JOINREQ_ENDED);
            break;
        }
        // AcceptJoinRequest and RejectJoinRequest only hand the answer to the lobby; its effect is
        // seen here, through the invite status.
        const eLobbyMatchState status = cLobby::GetPlayerMatchInviteStatus();
        if (status == kLobbyMatchPlayerInviteAccepted) {
            Enter(APPLICATION_WAITING_LOBBY_MATCH_START, LOBBY_WAIT);
        } else if (status != kLobbyMatchPlayerInviteResponsePending) {
            // Declined here, or withdrawn by its sender: the created game
            // waits for the next request.
            Enter(APPLICATION_CREATING_GAME);
            // Only a withdrawal is posted, since a refusal came from this side and is no news to
            // it.
            if (status != kLobbyMatchPlayerInviteDeclined)
                Post(ONLINE_JOINREQ_WITHDRAWN);
            cLobby::ResetPlayerMatchInviteStatus();
            cLobby::SetState(kLobbyRoomWaitingPlayerMatch);
        }
        break;
    }

    case APPLICATION_WAITING_LOBBY_MATCH_START:
        if (cLobby::m_state == kLobbyMatchStarted) {
            StartMatch();
        } else if (cLobby::m_state == kLobbyMatchStartFailed || WaitOver()) {
            // The session may have begun to link before the lobby gave up. It is told to end and
            // is stepped once, so that it does not run on while the lobby goes back to waiting for
            // a match.
            if (cSession::m_state == cSession::kStateSynchronizing || cSession::m_state == cSession::kStateRunning) {
                if (cSessionCtrlInterface* control = cSessionCtrlInterface::Instance())
                    control->TerminateSession();
                cSession::DoWork();
            }
            cLobby::ResetPlayerMatchInviteStatus();
            cLobby::SetState(kLobbyRoomWaitingPlayerMatch);
            PublishHasGame("0");
            Finish(ONLINE_MATCH_NOT_STARTED);
        }
        break;

    case APPLICATION_GAME_STARTING:
        // The pads are tried only once the session runs, and again on each update until
        // StartSendingEvents returns 1.
        if (cSession::m_state == cSession::kStateRunning && cNetPadManager::StartSendingEvents() == 1) {
            Enter(APPLICATION_GAME_RUNNING_NETWORKED);
            Post(ONLINE_MATCH_LINKED);
        }
        break;
    }
}

// Only starts the request. The caller must then enter the download state, whose steps service the
// request and limit its time.
void cDunmarNetInterface::StartPlayerPageDownload()
{
    char url[cHttpRequest::URL_SIZE];
    MakeNetDataURL(eNetData_Stats, m_LocalUser.m_uProfileId, url, sizeof url);
    m_HttpRequest.Create(url);
    m_HttpRequest.Start();
}

// ---- Network configuration and connection ----

int cDunmarNetInterface::EnumerateNetConfigs(unsigned int memoryCardSlot)
{
    Enter(APPLICATION_ENUMERATING_NET_CONFIGS);
    char path[8];
    // The remainder keeps the slot to one digit so that the path fits its 8 bytes: slot 0 gives
    // "mc0:", and slot 12 gives "mc2:".
    bSNPrintf(path, sizeof path, "mc%u:", memoryCardSlot % 10u);
    cPlatform::SetNetDBPath(path);
    // Entries of an earlier call are reset, so a shorter result leaves no old ones behind it.
    for (cNetConfig& config : m_netConfig)
        config = cNetConfig();
    m_uiNumConfigResults = 0;
    int result = cPlatform::EnumerateNetConfigurations(MAX_NET_CONFIGS, m_netConfig, &m_uiNumConfigResults);
    // The database's default leads the list, the rest keep their order.
    for (unsigned int i = 1; i < m_uiNumConfigResults; ++i) {
        if (!m_netConfig[i].m_bDefault)
            continue;
        // Only the entries ahead of the default move, each down one place: with the default at
        // index 2, the order 0 1 2 3 becomes 2 0 1 3. The search starts at index 1 because a
        // default already in front needs no move.
        cNetConfig chosen = m_netConfig[i];
        for (unsigned int j = i; j > 0; --j)
            m_netConfig[j] = m_netConfig[j - 1];
        m_netConfig[0] = chosen;
        break;
    }
    return result;
}

void cDunmarNetInterface::SelectNetConfig(unsigned int index)
{
    // An index past the last result leaves the earlier selection in force.
    if (index < m_uiNumConfigResults)
        cPlatform::SetUserConfigName(m_netConfig[index].m_szCombinationName);
}

int cDunmarNetInterface::ConnectToISP()
{
    LendLists();
    NNFreeNegotiateList();
    const int result = cNetRuntime::BeginStartup();
    // When the start-up does not even begin, the state is left unchanged, so the update does not
    // watch for a start that will not come.
    if (result != 1) {
        Post(ONLINE_STARTUP_NOT_BEGUN);
        return result;
    }
    Enter(APPLICATION_NETRUNTIME_STARTUP_PENDING, STARTUP_WAIT);
    return result;
}

int cDunmarNetInterface::DisconnectFromISP()
{
    const int result = cNetRuntime::BeginShutdown();
    // The result event follows later, from the update, once the runtime is idle. A refused
    // shut-down posts nothing, so the caller has to look at the return value.
    if (result == 1)
        Enter(APPLICATION_NETRUNTIME_SHUTDOWN_PENDING);
    return result;
}

const char* cDunmarNetInterface::NetworkStatusText()
{
    if (!cNetRuntime::m_bStartupRequested)
        return "";
    const char* live = cPlatform::GetStatusString();
    // The platform's own text is preferred; the runtime's stands in while the platform has none or
    // an empty one.
    return live && *live ? live : cNetRuntime::m_szStatusString;
}

const char* cDunmarNetInterface::LocalAddressText()
{
    // The caller gets an empty string rather than null, both before a start-up is requested and
    // while there is no address.
    const char* local = cNetRuntime::m_bStartupRequested ? cPlatform::GetLocalAddressString() : nullptr;
    return local ? local : "";
}

// ---- Login and lobby ----

void cDunmarNetInterface::ConnectUser(const char* szUserName, const char* szPassword)
{
    // The lobby has to be in service before the log-in begins, because the chain of states ends by
    // connecting the player to it.
    ReopenLobby();
    ForgetUser();
    cUser::BeginUserConnect(szUserName, szPassword, nullptr);
    CopyText(m_szLocalPlayerName, sizeof m_szLocalPlayerName, szUserName);
    Enter(APPLICATION_USER_CONNECTING, LOBBY_WAIT);
}

void cDunmarNetInterface::ConnectNewUser(const char* szUserName, const char* szPassword)
{
    // Differs from ConnectUser only in the call to the user layer and the state entered; both
    // states then share one case in the update.
    ReopenLobby();
    ForgetUser();
    cUser::BeginNewUserConnect(szUserName, szPassword, nullptr);
    CopyText(m_szLocalPlayerName, sizeof m_szLocalPlayerName, szUserName);
    Enter(APPLICATION_NEW_USER_CONNECTING, LOBBY_WAIT);
}

void cDunmarNetInterface::DisconnectUser()
{
    if (m_pUser) {
        // The lobby disconnects the player while the user still exists, and the pointers held here
        // are dropped before cUser::Disconnect. Without a user no state is entered, so no log-out
        // event follows.
        cLobby::LocalPlayerDisconnect();
        ForgetUser();
        cUser::Disconnect();
        Enter(APPLICATION_DISCONNECTING);
    }
    RestartClock(m_pStateTransitionClock, LOBBY_WAIT);
}

void cDunmarNetInterface::EnumerateLobbyRooms(bool retry)
{
    const char* filter = m_bIsInTourney ? m_LocalUser.m_szTourneyFilter : m_LocalUser.m_szLobbyFilter;
    // A retry comes from the update after a time-out and adds to the count. Only a fresh request
    // sets it back to zero, otherwise the search would repeat without end.
    if (retry)
        ++m_nEnumRoomsRetries;
    else
        m_nEnumRoomsRetries = 0;
    cLobby::ClearRoomList();
    cLobby::BeginRoomEnumerate(filter);
    Enter(APPLICATION_ENUMERATING_LOBBY_ROOMS, ROOM_ENUMERATION_WAIT);
}

void cDunmarNetInterface::EnumerateLobbyRooms_Application()
{
    Enter(APPLICATION_ENUMERATING_LOBBY_ROOMS_APPLICATION, ROOM_ENUMERATION_WAIT);
}

char* cDunmarNetInterface::GetLobbyRoomName(int nId)
{
    static char empty[1] = {};
    if (nId < 0 || static_cast<unsigned int>(nId) >= m_uNumRooms || nId >= static_cast<int>(MAX_LOBBY_ROOMS)) {
        // The caller gets a writable pointer, so the shared byte is set to zero again on each use
        // in case an earlier caller wrote to it.
        empty[0] = '\0';
        return empty;
    }
    return m_szRoomNames[nId];
}

void cDunmarNetInterface::JoinLobbyRoom(const char* szname)
{
    cLobbyRoomDescription* room = szname ? cLobby::GetRoom(szname) : nullptr;
    if (!room) {
        Finish(ONLINE_ROOM_NOT_JOINED);
        return;
    }
    // A capacity below the margin wraps round and sets no second limit.
    if (room->m_uiNumPlayers >= ROOM_FULL_PLAYERS || room->m_uiNumPlayers > room->m_uiMaxCapacity - ROOM_CAPACITY_MARGIN) {
        Finish(ONLINE_ROOM_FULL);
        return;
    }
    Enter(APPLICATION_JOINING_ROOM);
    cLobby::BeginRoomJoin(room);
    // The id is an index into the ordered names, not the lobby's own order. It stays -1 for a room
    // that is not in that table.
    m_nCurrentRoomId = -1;
    for (unsigned int i = 0; i < m_uNumRooms && i < MAX_LOBBY_ROOMS; ++i) {
        if (bStrCmp(m_szRoomNames[i], szname) == 0) {
            m_nCurrentRoomId = static_cast<int>(i);
            break;
        }
    }
    // Entering the state above left the clock alone, so the wait for the join starts here.
    RestartClock(m_pStateTransitionClock, LOBBY_WAIT);
}

void cDunmarNetInterface::LeaveLobbyRoom()
{
    Enter(APPLICATION_LEAVING_ROOM);
    cLobby::LeaveRoom();
}

void cDunmarNetInterface::EnumeratePlayers() { Enter(APPLICATION_ENUMERATING_PLAYERS, LOBBY_WAIT); }

unsigned char cDunmarNetInterface::SendPlayerJoinRequest(const char* szPlayerName)
{
    // A missing name is reported as a declined request without troubling the lobby. The return
    // value is 1 either way, so the outcome is known only from the event.
    if (!szPlayerName || !szPlayerName[0]) {
        Finish(ONLINE_JOINREQ_DECLINED);
        return 1;
    }
    CopyText(m_szJoinTargetName, sizeof m_szJoinTargetName, szPlayerName);
    cLobby::BeginPlayerMatchInvite(szPlayerName);
    Enter(APPLICATION_PLAYER_JOINREQ_SENT);
    return 1;
}

void cDunmarNetInterface::CancelJoinRequest()
{
    // With the state idle, the update reports nothing about the invite that is ended here.
    Enter(APPLICATION_IDLE);
    cLobby::EndPlayerMatchInvite();
}

void cDunmarNetInterface::CreateGame()
{
    if (m_pUser) {
        char settings[96];
        m_LocalUser.m_tGameSettings.MakeSettingsString(settings, sizeof settings);
        m_pUser->SetPublicAttribute("b_hasgame", "1");
        m_pUser->SetPublicAttribute("b_settings", settings);
        m_pUser->SetPublicAttribute("dummykey", "dummy");
        // Registered once, after all the attributes are set, so the offer goes out together with
        // its settings.
        cLobby::RegisterPlayerPublicAttributes(m_pUser, true);
    }
    // Removes what an earlier invite left, so that the update does not take an old answer for one
    // to the next request.
    cLobby::ResetPlayerMatchInviteStatus();
    Enter(APPLICATION_CREATING_GAME);
}

int cDunmarNetInterface::CancelCreatedGame()
{
    // A request that has come in must be answered first. The 0 tells the caller that the created
    // game still stands.
    if (m_eApplicationState == APPLICATION_PLAYER_JOINREQ_RECEIVED)
        return 0;
    PublishHasGame("0");
    Enter(APPLICATION_IDLE);
    return 1;
}

void cDunmarNetInterface::AcceptJoinRequest()
{
    tLobbyPlayerMatchInviteResult result{};
    // An answer of 1 accepts and 0 declines; the remaining fields stay zero. The state is not
    // changed here, since the update follows the lobby's invite status.
    result.m_inviteAnswerCode = 1;
    cLobby::SetPlayerMatchInviteResult(&result);
    RestartClock(m_pStateTransitionClock, LOBBY_WAIT);
}

void cDunmarNetInterface::RejectJoinRequest()
{
    tLobbyPlayerMatchInviteResult result{};
    result.m_inviteAnswerCode = 0;
    cLobby::SetPlayerMatchInviteResult(&result);
}

void cDunmarNetInterface::AbortMatch()
{
    // Brings back what StartMatch took down: the lists are made, the lobby is started, and the
    // lists are lent to it and emptied. Then the log-in is repeated with the name and password
    // that the lobby's local player still holds, and runs through the same states as ConnectUser.
    if (cNetPadManager::m_bConnected)
        cNetPadManager::Shutdown();
    NNFreeNegotiateList();
    MakeLists();
    cLobby::Startup();
    cLobby::ResetPlayerMatchInviteStatus();
    LendLists();
    cLobby::ClearPlayerList();
    cLobby::ClearRoomList();
    ForgetUser();
    if (cUser* player = cLobby::m_pLocalPlayer) {
        // The password is handed on, never shown or logged.
        cUser::BeginUserConnect(player->m_profile.m_name, player->m_passwordString, nullptr);
        CopyText(m_szLocalPlayerName, sizeof m_szLocalPlayerName, player->m_profile.m_name);
    }
    Enter(APPLICATION_USER_CONNECTING, LOBBY_WAIT);
}

void cDunmarNetInterface::FreeDownloadedData()
{
    bFree(m_szDownloadedData);
    // Must be cleared, because KeepDownloadedBody frees whatever this pointer holds and would
    // otherwise free the same text twice.
    m_szDownloadedData = nullptr;
}

// ---- The match ----

void cDunmarNetInterface::StartMatch()
{
    // The names and profile ids are handed over first, while both users can still be reached;
    // further down the lobby is shut and the local user is given up. A missing player is passed as
    // a null name with id 0.
    if (m_pStats) {
        cUser* remote = cLobby::m_pRemotePlayer;
        m_pStats->PrepareForGame(m_pUser ? m_pUser->m_profile.m_name : nullptr,
                                 m_pUser ? m_pUser->m_profile.m_profileID : 0,
                                 remote ? remote->m_profile.m_name : nullptr,
                                 remote ? remote->m_profile.m_profileID : 0);
    }
    // The side with the session's slave role counts as the host.
    m_bIsHost = cSession::m_role == cSession::kRoleSlave;
    cNetPadManager::Startup();
    cLobby::ResetPlayerMatchInviteStatus();
    cLobby::Shutdown();
    cLobby::Cleanup();
    // AbortMatch logs in afresh.
    ForgetUser();
    cUser::Disconnect();
    // Freed only after the lobby that borrowed the lists is down. AbortMatch or the next log-in
    // makes them again.
    FreeLists();
    Enter(APPLICATION_GAME_STARTING);
}

void cDunmarNetInterface::BeginGameLoading()
{
    // The counterpart is EndGameLoading, which either starts the sending again or gives the match
    // up.
    cNetPadManager::StopSendingEvents();
    // Without a disc in the drive another error limit holds during the load; EndGameLoading puts
    // the default back once play resumes.
    if (!bIsThereACDInTheDrive())
        cSyncManager::m_uiMaxErrorTime = cSyncManager::kNoDiscMaxErrorTime;
    Enter(APPLICATION_GAME_LOADING);
}

void cDunmarNetInterface::EndGameLoading()
{
    // The conditions are tried in order and stop at the first that fails: a running session, a
    // known peer, a successful negotiation with it, and only then the pads. Any failure falls
    // through to the lost connection below.
    cHost* peer = cSession::GetPeerHost();
    if (cSession::m_state == cSession::kStateRunning && peer && peer->HostConnectionNegotiation(10) == 1 &&
        cNetPadManager::StartSendingEvents() == 1) {
        cSyncManager::m_uiMaxErrorTime = cSyncManager::kDefaultMaxErrorTime;
        Enter(APPLICATION_GAME_RUNNING_NETWORKED);
        return;
    }
    if (cNetPadManager::m_bConnected) {
        // The reason for the end is set before the shut-down, as EventHandler does for a finished
        // game.
        cNetPadManager::SetEnd(cNetPadManager::kEndConnectionLost);
        cNetPadManager::Shutdown();
    }
    if (pEventManager)
        pEventManager->MakeEvent(ET_ONLINE_CONNECTION_LOST);
    Enter(APPLICATION_DISCONNECTED);
}

int cDunmarNetInterface::EventHandler(tEvent* event)
{
    // A tie that goes to the shootout ends the match at its deciding attempt.
    const bool gameOver = event && event->m_type == ET_WHISTLE_BLOWN &&
                          (event->SubType == FR_GAME_OVER || event->SubType == FR_SHOOTOUT_GAME_OVER);
    if (gameOver && cNetPadManager::m_bConnected) {
        // The statistics go out before the pads are shut down. A final whistle without connected
        // pads does not get here, so games played offline send nothing.
        SendGameStats();
        cNetPadManager::SetEnd(cNetPadManager::kEndGameOver);
        cNetPadManager::Shutdown();
    }
    return 0;
}

// ---- Callbacks ----

void cDunmarNetInterface::ApplicationDeterminePlayerMatchInviteResultMethod(const tLobbyPlayerMatchInvite* pInvite)
{
    // Only a created game that is still waiting can take a request. In any other state, including
    // while an earlier request is unanswered, the reply is an immediate refusal and the player
    // sees nothing of it.
    if (m_eApplicationState != APPLICATION_CREATING_GAME || !pInvite) {
        tLobbyPlayerMatchInviteResult result{};
        result.m_inviteAnswerCode = 0;
        cLobby::SetPlayerMatchInviteResult(&result);
        return;
    }
    // Cleared first so that nothing of an earlier joiner remains. GetKeys reads the record from
    // the joiner's user, so m_pUser has to be set before it is called.
    m_Joiner.Clear();
    m_Joiner.m_pUser = pInvite->m_pPlayer;
    m_Joiner.m_bIsConnected = 1;
    m_Joiner.m_uProfileId = pInvite->m_pPlayer ? pInvite->m_pPlayer->m_profile.m_profileID : 0;
    if (m_Joiner.m_pUser)
        m_Joiner.GetKeys();
    Post(ONLINE_JOINREQ_RECEIVED);
    Enter(APPLICATION_PLAYER_JOINREQ_RECEIVED);
}

void cDunmarNetInterface::ApplicationUplinkRoomMessageMethod(const char* szNameString, const char* szMessageString)
{
    // Room messages that arrive while no chat exists, before Startup or after Shutdown, are
    // dropped.
    if (m_pChat)
        m_pChat->ReceiveChatString(szNameString, szMessageString);
}

void cDunmarNetInterface::LocalUserErrorHandler(int localError, int, const char*, void*)
{
    // The code is kept for each error, but only the forced disconnect is posted from here; a
    // failed log-in is reported by the state that was waiting for it.
    m_nLastUserError = localError;
    if (localError == PRESENCE_FORCED_DISCONNECT_ERROR)
        Post(ONLINE_PRESENCE_DISCONNECTED);
}

void cDunmarNetInterface::ApplicationHostConfigurationMethod(cHost* host)
{
    if (!host)
        return;
    host->m_uiPingRecordLength = 8;
    host->m_uiPingLinkDefault = 16;
    host->m_uiPingTransDefault = 16;
    host->m_uiMaxMessageBundleSize = 3;
    host->m_uiMaxInputQueueMessageSize = 256;
    host->m_uiMaxInputQueueMessages = 32;
    host->m_uiMaxOutputQueueMessageSize = 256;
    host->m_uiMaxOutputQueueMessages = 32;
}

// ---- Room order ----

void cDunmarNetInterface::ConvertRoomName(const char* name, char* base, unsigned int baseSize, int* number)
{
    if (baseSize == 0)
        return;
    // Splits a name into text and trailing number: "Rookie 12" gives the base "Rookie " and 12,
    // and a name without digits gives 0. Because the first character stays in the base, "123"
    // gives "1" and 23. A null name is treated as empty.
    CopyText(base, baseSize, name ? name : "");
    int digitsFrom = bStrLen(base);
    // The first character always belongs to the base.
    while (digitsFrom > 1 && base[digitsFrom - 1] >= '0' && base[digitsFrom - 1] <= '9')
        --digitsFrom;
    int value = 0;
    for (const char* p = base + digitsFrom; *p; ++p)
        value = value * 10 + (*p - '0');
    // The base is cut only now, because the digits were read from the same buffer.
    base[digitsFrom] = '\0';
    if (number)
        *number = value;
}

void cDunmarNetInterface::OrderRoomNames(const cLobbyRoomDescription* rooms, unsigned int count)
{
    if (count > MAX_LOBBY_ROOMS)
        count = MAX_LOBBY_ROOMS;
    char bases[MAX_LOBBY_ROOMS][cLobbyRoomDescription::kTextSize];
    int numbers[MAX_LOBBY_ROOMS] = {};
    bool placed[MAX_LOBBY_ROOMS] = {};
    for (unsigned int i = 0; i < count; ++i)
        ConvertRoomName(rooms[i].m_szNameString, bases[i], sizeof bases[i], &numbers[i]);
    // Each round picks the smallest name not yet placed, comparing the base first and then the
    // number. So "Pro 2" comes before "Pro 10", which plain text order would reverse. The rooms
    // themselves are not moved, which is why JoinLobbyRoom finds its room by name.
    for (unsigned int out = 0; out < count; ++out) {
        int best = -1;
        for (unsigned int i = 0; i < count; ++i) {
            if (placed[i])
                continue;
            if (best < 0) {
                best = static_cast<int>(i);
                continue;
            }
            // Only a strictly smaller name replaces the best so far, so equal names keep the order
            // in which the lobby listed them.
            const int order = bStrCmp(bases[i], bases[best]);
            if (order < 0 || (order == 0 && numbers[i] < numbers[best]))
                best = static_cast<int>(i);
        }
        placed[best] = true;
        CopyText(m_szRoomNames[out], ROOM_NAME_SIZE, rooms[best].m_szNameString);
    }
    // The unused places are emptied, so names from a longer earlier list do not linger.
    for (unsigned int out = count; out < MAX_LOBBY_ROOMS; ++out)
        m_szRoomNames[out][0] = '\0';
}
