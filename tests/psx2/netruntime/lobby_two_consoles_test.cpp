// Two consoles, two processes, one room of the test service: "alpha" (this
// process) invites "bravo" (a child), bravo's lobby answers, and the two
// start their session, directly when the chat server sees both at one
// address, through the service's NAT negotiation when it sees two; and two
// invitations that cross end both declined, sent at once or one heard
// before the other is sent.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "tests/psx2/netruntime/LobbyFixture.h"

namespace {

using namespace lobbytest;

// Accept: bravo accepts alpha's invitation. Cross: both invite, each before
// hearing of the other's. HeardFirst: bravo invites alpha while alpha's
// invitation to him waits for his answer.
enum class Script { Accept, Cross, HeardFirst };

// What bravo reports when it is done.
struct Report {
    int status = -1;  // 0 done as the script wanted
    int lobbyState = -1;
    int matchState = -1;
    int cookie = 0;
    int role = -1;
    int negotiated = -1;
    int invited = -2;  // bravo's BeginPlayerMatchInvite, when he invites
    char extraInfo[128] = {};
};

Script gScript = Script::Accept;
void AcceptEveryInvitation(const tLobbyPlayerMatchInvite*)
{
    tLobbyPlayerMatchInviteResult result{};
    result.m_inviteAnswerCode = 1;
    cLobby::SetPlayerMatchInviteResult(&result);
}

[[noreturn]] void Bravo(int go, int out, const char* address, unsigned short port)
{
    Report report;
    pollfd p{go, POLLIN, 0};
    char byte = 0;
    if (poll(&p, 1, 10000) != 1 || read(go, &byte, 1) != 1)
        _exit(90);
    servicetest::InstallHeapHooks();
    cTime time;
    static cLobbyRoomDescription rooms[kRooms];
    static cUser players[kPlayers];
    cUser local;
    // Decided from the start: alpha may invite as soon as he sees bravo in
    // the room, before bravo's own entering is done.
    if (gScript == Script::Accept)
        cLobby::SetDeterminePlayerMatchInviteResultMethod(AcceptEveryInvitation);
    report.status = EnterRoom(address, port, "bravo", "alpha", &local, rooms, players);
    if (report.status == 0 && gScript == Script::Accept) {
        if (!RunFrames([] { return cLobby::m_state >= kLobbyMatchStartFailed; }, 20))
            report.status = 7;
        // The other console's host connects after ours: the session's
        // clock needs both running a while longer.
        RunFrames([] { return false; }, 2);
    } else if (report.status == 0) {
        if (write(out, "r", 1) != 1)
            _exit(93);
        if (gScript == Script::Cross) {
            // Both in the room: each invites the other before either hears
            // of the other's invitation.
            if (poll(&p, 1, 10000) != 1 || read(go, &byte, 1) != 1)
                _exit(93);
        } else if (!RunFrames(
                       [] {
                           const tLobbyPlayerMatchInvite* invite = cLobby::GetPendingPlayerMatchInvite();
                           return invite->m_currState == kLobbyMatchPlayerInviteResponsePending &&
                                  invite->m_pPlayer == cLobby::GetPlayer("alpha");
                       },
                       10)) {
            // Alpha's invitation never came to wait for bravo's answer.
            report.status = 6;
        }
        report.invited = cLobby::BeginPlayerMatchInvite("alpha");
        if (report.status == 0 && !RunFrames([] { return cLobby::GetPlayerMatchInviteStatus() != kLobbyMatchPlayerInviteResponsePending; }, 10))
            report.status = 7;
        RunFrames([] { return false; }, 1);
    }
    report.lobbyState = cLobby::m_state;
    report.matchState = cLobby::GetPlayerMatchInviteStatus();
    report.cookie = cLobby::m_connectionCookie;
    report.role = cSession::m_role;
    report.negotiated = cSession::GetPeerHost() ? cSession::GetPeerHost()->m_bNatNegotiation : -1;
    std::snprintf(report.extraInfo, sizeof report.extraInfo, "%.127s",
                  cLobby::GetPendingPlayerMatchInvite()->m_szExtraInfo);
    if (write(out, &report, sizeof report) != static_cast<ssize_t>(sizeof report))
        _exit(91);
    DropConsole();
    _exit(0);
}

class LobbyTwoConsoles : public ::testing::Test {
protected:
    // Bravo forks before the service's threads start; it waits for the word.
    void StartBravo(const char* address, unsigned short port)
    {
        // A bravo gone early makes a write to him fail, not end this
        // process without a word.
        std::signal(SIGPIPE, SIG_IGN);
        int goPipe[2], outPipe[2];
        ASSERT_EQ(pipe(goPipe), 0);
        ASSERT_EQ(pipe(outPipe), 0);
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(goPipe[1]);
            close(outPipe[0]);
            Bravo(goPipe[0], outPipe[1], address, port);
        }
        close(goPipe[0]);
        close(outPipe[1]);
        go = goPipe[1];
        out = outPipe[0];
        servicetest::InstallHeapHooks();
        service = std::make_unique<servicetest::Service>(kServiceAddress);
        ASSERT_EQ(write(go, "g", 1), 1);
    }
    void TearDown() override
    {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (go >= 0)
            close(go);
        if (out >= 0)
            close(out);
        DropConsole();
        service.reset();
    }
    // Bravo's report, waited for.
    Report Finish()
    {
        Report report;
        pollfd p{out, POLLIN, 0};
        // Alpha keeps its own frame going while bravo finishes.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            if (poll(&p, 1, 1) == 1) {
                if (read(out, &report, sizeof report) != static_cast<ssize_t>(sizeof report))
                    report.status = 92;
                break;
            }
            Frame();
        }
        int raw = 0;
        waitpid(child, &raw, 0);
        child = -1;
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
        return report;
    }
    // Alpha invites bravo; the match starts.
    void PlayTheMatch(bool throughTheService)
    {
        ASSERT_EQ(EnterRoom("127.0.40.11", 9103, "alpha", "bravo", &local, rooms, players), 0);
        ASSERT_EQ(cLobby::BeginPlayerMatchInvite("bravo"), 1);
        ASSERT_TRUE(RunFrames([] { return cLobby::m_state >= kLobbyMatchStartFailed; }, 25)) << cLobby::m_state;
        EXPECT_EQ(cLobby::m_state, kLobbyMatchStarted);
        EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteAccepted);
        EXPECT_EQ(cSession::m_role, cSession::kRoleMaster);
        ASSERT_NE(cSession::GetPeerHost(), nullptr);
        EXPECT_TRUE(cSession::GetPeerHost()->IsConnected());
        EXPECT_EQ(cSession::GetPeerHost()->m_bNatNegotiation, throughTheService ? 1 : 0);
        const Report bravo = Finish();
        EXPECT_EQ(bravo.status, 0);
        EXPECT_EQ(bravo.lobbyState, kLobbyMatchStarted);
        EXPECT_EQ(bravo.matchState, kLobbyMatchPlayerInviteAccepted);
        EXPECT_EQ(bravo.role, cSession::kRoleSlave);
        EXPECT_EQ(bravo.negotiated, throughTheService ? 1 : 0);
        EXPECT_EQ(bravo.cookie, cLobby::m_connectionCookie) << "the accepting console's cookie, sent with the answer";
    }

    // Both invite, bravo as the script says; both invitations end declined
    // with the busy refusal.
    void CrossTheInvitations()
    {
        StartBravo("127.0.40.12", 9103);
        ASSERT_EQ(EnterRoom("127.0.40.11", 9103, "alpha", "bravo", &local, rooms, players), 0);
        pollfd p{out, POLLIN, 0};
        char ready = 0;
        ASSERT_EQ(poll(&p, 1, 15000), 1);
        ASSERT_EQ(read(out, &ready, 1), 1);
        ASSERT_EQ(ready, 'r') << "bravo is in the room";
        if (gScript == Script::Cross) {
            ASSERT_EQ(write(go, "g", 1), 1);
        }
        ASSERT_EQ(cLobby::BeginPlayerMatchInvite("bravo"), 1);
        ASSERT_TRUE(RunFrames(
            [] { return cLobby::GetPlayerMatchInviteStatus() != kLobbyMatchPlayerInviteResponsePending; }, 10));
        EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteDeclined);
        EXPECT_STREQ(cLobby::GetPendingPlayerMatchInvite()->m_szExtraInfo,
                     "REMOTE PLAYER IS CURRENTLY BUSY PLEASE TRY AGAIN.");
        EXPECT_EQ(cLobby::m_state, kLobbyRoomWaitingPlayerMatch);
        const Report bravo = Finish();
        EXPECT_EQ(bravo.status, 0);
        EXPECT_EQ(bravo.invited, 1);
        EXPECT_EQ(bravo.matchState, kLobbyMatchPlayerInviteDeclined);
        EXPECT_STREQ(bravo.extraInfo, "REMOTE PLAYER IS CURRENTLY BUSY PLEASE TRY AGAIN.");
        EXPECT_EQ(bravo.lobbyState, kLobbyRoomWaitingPlayerMatch);
    }

    pid_t child = -1;
    int go = -1;
    int out = -1;
    std::unique_ptr<servicetest::Service> service;
    cTime time;
    cLobbyRoomDescription rooms[kRooms];
    cUser players[kPlayers];
    cUser local;
};

TEST_F(LobbyTwoConsoles, OneAddressStartsTheSessionDirectly)
{
    gScript = Script::Accept;
    // One machine behind one address: the consoles differ by their port.
    StartBravo("127.0.40.11", 9104);
    PlayTheMatch(false);
}

TEST_F(LobbyTwoConsoles, TwoAddressesMeetThroughTheNegotiation)
{
    gScript = Script::Accept;
    StartBravo("127.0.40.12", 9103);
    PlayTheMatch(true);
}

TEST_F(LobbyTwoConsoles, CrossedInvitationsEndBothDeclined)
{
    gScript = Script::Cross;
    CrossTheInvitations();
}

TEST_F(LobbyTwoConsoles, AnInvitationHeardBeforeTheOtherIsSentEndsBothDeclined)
{
    gScript = Script::HeardFirst;
    CrossTheInvitations();
}

}  // namespace
