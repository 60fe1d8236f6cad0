// Two consoles meet in a lobby room of the test service. The chat server
// sees them at two addresses, so the invitation's answer starts their
// session through the service's NAT negotiation; between them stands a
// translating relay that loses, duplicates and delays their datagrams, and
// the negotiation servers tell each console the relay's face it sends to.
// Once the lobby says the match started, both negotiate again as a match's
// loading does, and then consume the same frames for thousands of frames.
// Addresses 127.0.51.41 .. 127.0.51.46.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/common/RelayThread.h"
#include "tests/psx2/dunmarnet/LinkConsole.h"
#include "tests/psx2/netruntime/LobbyFixture.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"

namespace {

using namespace linktest;

const char kService[] = "127.0.51.41";  // its second negotiation server on .42
const char kAlpha[] = "127.0.51.43";
const char kBravo[] = "127.0.51.44";
const char kFaceAlpha[] = "127.0.51.45";  // where alpha sends, and hears bravo from
const char kFaceBravo[] = "127.0.51.46";

void AcceptEveryInvitation(const tLobbyPlayerMatchInvite*)
{
    tLobbyPlayerMatchInviteResult result{};
    result.m_inviteAnswerCode = 1;
    cLobby::SetPlayerMatchInviteResult(&result);
}

// One console's way into the match: the room, the invitation (sent by the
// inviting console, accepted by the other), the session up, and the peer
// negotiated again before the first frame.
int MeetInTheLobby(const char* address, const char* name, const char* other, bool invite, std::string* line)
{
    servicetest::InstallHeapHooks();
    static cLobbyRoomDescription rooms[lobbytest::kRooms];
    static cUser players[lobbytest::kPlayers];
    static cUser local;
    // The answer is decided from the start: the inviting console may invite
    // as soon as it has heard this one, before this one's entering is done.
    if (!invite)
        cLobby::SetDeterminePlayerMatchInviteResultMethod(AcceptEveryInvitation);
    const int entered = lobbytest::EnterRoom(address, 3658, name, other, &local, rooms, players, kService);
    if (entered != 0)
        return 20 + entered;
    cHost::m_fcnConfigurationMethod = cDunmarNetInterface::ApplicationHostConfigurationMethod;
    if (invite && cLobby::BeginPlayerMatchInvite(other) != 1)
        return 30;
    // A lossy path may cost the negotiation a few of its repetitions.
    if (!lobbytest::RunFrames([] { return cLobby::m_state >= kLobbyMatchStartFailed; }, 60))
        return 31;
    if (cLobby::m_state != kLobbyMatchStarted)
        return 32;
    cHost* host = cSession::GetPeerHost();
    if (!host || !host->IsConnected())
        return 33;
    *line = std::string(host->m_bNatNegotiation ? "negotiated " : "direct ") + host->m_url.GetURL();
    cHost::m_fcnNegotiationWait = [] { usleep(1000); };
    if (host->HostConnectionNegotiation(10) != 1)
        return 34;
    return 0;
}

TEST(LobbyRelayLink, TwoAddressesNegotiateThroughALossyRelayAndPlayAlikeEveryFrame)
{
    servicetest::InstallHeapHooks();
    servicetest::Service service(kService, {}, false);
    // Each console is told of the relay's face it sends to.
    std::ofstream(service.dir / "natneg.cfg") << "face " << kAlpha << " " << kFaceAlpha << "\nface " << kBravo << " "
                                              << kFaceBravo << "\n";
    service.Start();

    udprelay::Settings settings = relaytest::Translating(kAlpha, kFaceAlpha, kBravo, kFaceBravo);
    settings.loss = 0.20;
    settings.duplicate = 0.10;
    settings.reorder = 0.05;
    settings.jitterMs = 20;
    settings.seed = 91;
    relaytest::RelayThread relay(settings);

    const unsigned int frames = 3000;
    ConsoleSettings alpha;
    alpha.address = kAlpha;
    alpha.role = 1;  // the inviting console is the session's master
    alpha.frames = frames;
    alpha.deadlineMs = 120000;
    alpha.log = (service.dir / "alpha.log").string();
    alpha.meet = [](std::string* line) { return MeetInTheLobby(kAlpha, "alpha", "bravo", true, line); };
    ConsoleSettings bravo = alpha;
    bravo.address = kBravo;
    bravo.role = 2;
    bravo.log = (service.dir / "bravo.log").string();
    bravo.meet = [](std::string* line) { return MeetInTheLobby(kBravo, "bravo", "alpha", false, line); };

    const int a = Spawn(alpha);
    const int b = Spawn(bravo);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const int bravoExit = Reap(b, 180000);
    const int alphaExit = Reap(a, 180000);
    relay.Join();

    ConsoleLog la, lb;
    ASSERT_TRUE(ReadLog(alpha.log, &la));
    ASSERT_TRUE(ReadLog(bravo.log, &lb));
    EXPECT_EQ(alphaExit, 0);
    EXPECT_EQ(bravoExit, 0);
    EXPECT_TRUE(relay.Ran()) << relay.Error();
    // The lobby's negotiation gave each the relay's face it sends to, game
    // port and all, and the session runs there.
    EXPECT_EQ(la.negotiated, std::string("netruntime://") + kFaceAlpha + ":3658");
    EXPECT_EQ(lb.negotiated, std::string("netruntime://") + kFaceBravo + ":3658");
    ASSERT_EQ(la.frames.size(), frames);
    ASSERT_EQ(lb.frames.size(), frames);
    EXPECT_EQ(DifferingFrames(la, lb, 5), "");
    EXPECT_EQ(la.end, "game-over");
    EXPECT_EQ(lb.end, "game-over");
    EXPECT_EQ(la.desyncs + lb.desyncs, 0u);
    EXPECT_GT(relay.Counts().lost, 0u) << "the relay lost nothing";
    EXPECT_GT(relay.Counts().duplicated, 0u);
}

}  // namespace
