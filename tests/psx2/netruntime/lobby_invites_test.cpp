// Match invitations between the lobby ("alpha") and players of its room
// played by hand: sent, answered, declined, cancelled, refused, and the
// session each acceptance starts, directly for one public address, through
// NAT negotiation otherwise.
#include "psx2/netlibs/netmanager/netruntime/inc/CrcChecksum.h"
#include "psx2/netlibs/netmanager/netruntime/src/lobby/LobbyPrivate.h"
#include "tests/psx2/netruntime/LobbyFixture.h"

namespace {

using lobbytest::LobbyTest;
using lobbytest::Player;

// Checks the lobby's match invitations from both ends: alpha's real lobby runs here, while bare
// peer players send hand-written messages and record what reaches them. Command "1" is an
// invitation, "2" its answer and "3" a cancellation, each with backslash-separated keys and
// values. A test brings players in, sends or provokes a message, pumps frames until the effect
// shows, then compares invitation status, lobby state, session role and the list of negotiators.
// The two globals here hold the game's side of the decision and a count of how often it was asked;
// SetUp resets both.
std::function<void(const tLobbyPlayerMatchInvite*)> gDecide;
int gAsked = 0;

// The lobby is given this plain function once, and it forwards to gDecide, so a test can swap in a
// lambda with captures. With gDecide empty the call is still counted but nothing is answered,
// which leaves the invitation pending until the test acts.
void Decide(const tLobbyPlayerMatchInvite* invite)
{
    ++gAsked;
    if (gDecide)
        gDecide(invite);
}

// Answers the received invitation as the game would, from inside the hook or later from the test
// body. The result is 1 when the lobby took the answer and 0 when there was nothing to answer. An
// overlong reason is cut to the field and stays terminated.
int Answer(int code, const char* reason = "")
{
    tLobbyPlayerMatchInviteResult result{};
    result.m_inviteAnswerCode = code;
    std::snprintf(result.m_szExtraInfo, sizeof result.m_szExtraInfo, "%s", reason);
    return cLobby::SetPlayerMatchInviteResult(&result);
}

// A missing key becomes "(none)", which keeps it apart from a key with an empty value and avoids
// building a string from null.
std::string Key(const std::string& parameters, const char* key)
{
    const char* value = lobby::KeyValue(parameters.c_str(), key);
    return value ? value : "(none)";
}

// Each test starts with alpha connected and alone in room Open3, the decision hook installed and
// two public attributes set.
class LobbyInvites : public LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        gDecide = nullptr;
        gAsked = 0;
        // The hook goes in after the base SetUp has initialised the lobby, and the attributes are
        // set before InRoom connects, so alpha enters the room with them.
        cLobby::SetDeterminePlayerMatchInviteResultMethod(Decide);
        local.SetPublicAttribute("b_rank", "3");
        local.SetPublicAttribute("b_tier", "gold");
        InRoom();
    }
    void TearDown() override
    {
        // The lambda may hold references to locals of the test body, which are gone by now, so it
        // is dropped before the console is taken down.
        gDecide = nullptr;
        LobbyTest::TearDown();
    }
    // The address travels as a signed decimal number, so one with its top bit set is written
    // negative: 0xFFFFFFFB is sent as -5.
    std::string PublicIP() const { return std::to_string(static_cast<int>(netHostInterfaceAddress())); }
    std::string OwnURL() const { return cProtocol::m_pTransport->GetLocalURL().GetURL(); }
    // The UTM of that command the player got, waited for.
    const Player::UTM* Got(Player& p, const char* command, size_t count = 1)
    {
        // The count covers all messages since the player was created, because utms is not emptied
        // between steps; a second answer is therefore awaited with count 2. The pointer returned
        // leads into that vector, so it is to be read before more frames run: a new message may
        // move the elements.
        auto matching = [&] {
            size_t n = 0;
            for (const Player::UTM& u : p.utms)
                n += u.command == command;
            return n;
        };
        if (!Pump([&] { return matching() >= count; }))
            return nullptr;
        return p.Last(command);
    }
    // Bravo's invitation from another address, accepted here (the answer
    // bravo gets being his `answers`-th): the negotiation runs.
    bool AcceptedFromElsewhere(Player& bravo, size_t answers = 1)
    {
        // The address 99 is not alpha's public address, which is what sends the lobby to NAT
        // negotiation instead of straight to a session. The hook accepts at once, so alpha's state
        // has already changed when bravo reads the answer.
        gDecide = [](const tLobbyPlayerMatchInvite*) { Answer(1); };
        bravo.Send("1", "\\public_ip\\99\\host_url\\netruntime://10.9.9.9:9103");
        return Got(bravo, "2", answers) != nullptr && cLobby::m_state == kLobbyRoomSlaveWaitingPlayerConnection;
    }
    // Alpha's invitation to bravo, on its way.
    const Player::UTM* Invite(Player& bravo)
    {
        EXPECT_EQ(cLobby::BeginPlayerMatchInvite("bravo"), 1);
        // The status is pending as soon as the call returns, before a frame has run.
        EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteResponsePending);
        return Got(bravo, "1");
    }
};

// The inviter's side at one address: bravo's hand-written answer names alpha's own public address,
// so the lobby creates the session itself and takes bravo's URL from the answer.
TEST_F(LobbyInvites, AnInvitationCarriesTheAddressesVersionAndAttributesAndAnAcceptanceAtOneAddressCreatesTheSession)
{
    // A name that is not listed in the room is turned down with an error code, and no invitation
    // starts.
    EXPECT_EQ(cLobby::BeginPlayerMatchInvite("nobody"), kLobbyErrorPlayerNotListed);
    Player& bravo = Arrives("bravo");
    const Player::UTM* invite = Invite(bravo);
    ASSERT_NE(invite, nullptr);
    EXPECT_EQ(invite->nick, lobbytest::NickOf("alpha"));
    EXPECT_EQ(Key(invite->parameters, "public_ip"), PublicIP());
    EXPECT_EQ(Key(invite->parameters, "host_url"), OwnURL());
    EXPECT_EQ(Key(invite->parameters, "app_ver_num"), "1002");
    // The ping is a measured value, so the test asks just that the key is there.
    EXPECT_NE(Key(invite->parameters, "ping"), "(none)");
    EXPECT_EQ(Key(invite->parameters, "b_rank"), "3");
    EXPECT_EQ(Key(invite->parameters, "b_tier"), "gold");
    // Searching backwards from position 0 can match at the very start alone, so this reads as
    // "begins with".
    EXPECT_EQ(invite->parameters.rfind("\\public_ip\\", 0), 0u) << "the fixed keys first";
    EXPECT_EQ(cLobby::GetPendingPlayerMatchInvite()->m_pPlayer, cLobby::m_pRemotePlayer);
    EXPECT_STREQ(cLobby::m_pRemotePlayer->m_profile.GetName(), "bravo");

    // Bravo, at the same public address, accepts.
    bravo.Send("2", "\\answer_code\\1\\cookie\\77\\public_ip\\" + PublicIP() +
                        "\\host_url\\netruntime://127.0.40.11:9200");
    ASSERT_TRUE(Pump([] { return cLobby::GetPlayerMatchInviteStatus() != kLobbyMatchPlayerInviteResponsePending; }));
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteAccepted);
    EXPECT_EQ(cLobby::GetCurrentMatchInviteState(), kLobbyMatchPlayerInviteAccepted);
    EXPECT_EQ(cLobby::GetPendingPlayerMatchInvite()->m_answerCode, 1);
    // The cookie comes from the answer: the invited console chooses it and the inviter adopts it.
    EXPECT_EQ(cLobby::m_connectionCookie, 77);
    EXPECT_EQ(cLobby::m_state, kLobbyRoomMasterWaitingPlayerConnection);
    EXPECT_EQ(cSession::m_role, cSession::kRoleMaster);
    EXPECT_STREQ(cSession::m_pDescription->m_sessionName, "LobbySession");
    ASSERT_NE(cSession::GetPeerHost(), nullptr);
    // Port 9200 differs from alpha's own 9103, which shows that the peer's URL was taken from the
    // answer and not from alpha's transport.
    EXPECT_STREQ(cSession::GetPeerHost()->m_url.GetURL(), "netruntime://127.0.40.11:9200");
    EXPECT_EQ(NNNegotiatorCount(), 0) << "no negotiation between consoles at one address";

    // Leaving the room forgets the match.
    cLobby::SetState(kLobbyRoomWaitingPlayerMatch);
    cLobby::LeaveRoom();
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchNull);
    EXPECT_EQ(cLobby::BeginPlayerMatchInvite("bravo"), 0) << "out of the room";
}

// The inviter's side at different addresses: the answer's public address is not alpha's, so the
// lobby opens a negotiation and creates no session yet.
TEST_F(LobbyInvites, AnAcceptanceFromElsewhereStartsTheNegotiationAsItsFirstSide)
{
    Player& bravo = Arrives("bravo");
    ASSERT_NE(Invite(bravo), nullptr);
    // No cookie: the negotiation runs under 0.
    bravo.Send("2", "\\answer_code\\5\\public_ip\\12345\\host_url\\netruntime://10.1.2.3:9103");
    // Code 5 accepts just as 1 does, while 0 and -2 in the other tests decline.
    ASSERT_TRUE(Pump([] { return cLobby::m_state != kLobbyRoomWaitingPlayerMatch; }));
    EXPECT_EQ(cLobby::m_state, kLobbyRoomMasterWaitingPlayerConnection);
    EXPECT_EQ(cLobby::m_connectionCookie, 0);
    EXPECT_EQ(cLobby::m_pRemotePlayer->m_uiIPAddr, 12345u);
    EXPECT_STREQ(cLobby::m_pRemotePlayer->m_hostURL.GetURL(), "netruntime://10.1.2.3:9103");
    ASSERT_EQ(NNNegotiatorCount(), 1);
    // The two consoles need different indexes under one cookie: the inviter takes 0 and the
    // invited console 1.
    EXPECT_EQ(NNNegotiatorAt(0)->clientindex, 0);
    EXPECT_EQ(NNNegotiatorAt(0)->cookie, 0);
    // The negotiation uses the transport's own socket, so the path it opens through a NAT belongs
    // to the port that carries the session's traffic.
    EXPECT_EQ(NNNegotiatorAt(0)->gameSock, cProtocol::m_pTransport->GetSocket());
    EXPECT_EQ(cSession::m_role, cSession::kRoleNone) << "the session waits for the negotiated address";
    ASSERT_TRUE(Pump([] { return std::string(cLobby::GetStatusString()).rfind("ns_", 0) == 0; }))
        << "the negotiation's progress is the lobby's status";
}

// Runs one inviter through the ways an invitation can end without a match: a decline, a withdrawal
// and an acceptance that cannot be used. The status is reset between the parts so that each starts
// from no invitation.
TEST_F(LobbyInvites, DeclinesAndCancellations)
{
    Player& bravo = Arrives("bravo");
    Player& charlie = Arrives("charlie");
    ASSERT_NE(Invite(bravo), nullptr);
    // Only the invited player answers.
    charlie.Send("2", "\\answer_code\\1\\cookie\\5");
    charlie.Send("3", "\\cancel");
    bravo.Send("2", "\\answer_code\\0\\extra_info_string\\NOT NOW");
    ASSERT_TRUE(Pump([] { return cLobby::GetPlayerMatchInviteStatus() != kLobbyMatchPlayerInviteResponsePending; }));
    // Had charlie's messages been honoured, the invitation would have ended as accepted or
    // cancelled, and without bravo's reason.
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteDeclined);
    EXPECT_STREQ(cLobby::GetPendingPlayerMatchInvite()->m_szExtraInfo, "NOT NOW");
    // Neither charlie's cookie 5 nor a value of the lobby's own is left behind by a decline.
    EXPECT_EQ(cLobby::m_connectionCookie, 0);
    EXPECT_EQ(cLobby::m_state, kLobbyRoomWaitingPlayerMatch);
    // An answer with nothing pending changes nothing.
    bravo.Send("2", "\\answer_code\\1\\cookie\\9\\public_ip\\" + PublicIP());
    // Bravo's invitation after it is refused, whatever alpha's state, and
    // the refusal comes back only once the stray answer has been read: a
    // count of frames would let it arrive later, into the next invitation.
    bravo.Send("1", "\\public_ip\\1\\host_url\\nowhere");
    ASSERT_NE(Got(bravo, "2"), nullptr);
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteDeclined);
    EXPECT_EQ(cLobby::m_state, kLobbyRoomWaitingPlayerMatch);

    // The inviter cancels: bravo hears it, once.
    cLobby::ResetPlayerMatchInviteStatus();
    EXPECT_EQ(cLobby::EndPlayerMatchInvite(), 0) << "nothing pending";
    ASSERT_NE(Invite(bravo), nullptr);
    EXPECT_EQ(cLobby::EndPlayerMatchInvite(), 1);
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteCanceled);
    const Player::UTM* cancel = Got(bravo, "3");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->parameters, "\\cancel");
    // The status is cancelled and no longer pending, so a second withdrawal returns 0.
    EXPECT_EQ(cLobby::EndPlayerMatchInvite(), 0);

    // An acceptance naming no console's address is no acceptance.
    cLobby::ResetPlayerMatchInviteStatus();
    ASSERT_NE(Invite(bravo), nullptr);
    bravo.Send("2", "\\answer_code\\1\\cookie\\5\\public_ip\\" + PublicIP() + "\\host_url\\file:///etc/passwd");
    ASSERT_TRUE(Pump([] { return cLobby::GetPlayerMatchInviteStatus() != kLobbyMatchPlayerInviteResponsePending; }));
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteDeclined);
    // The reason is the lobby's own, since bravo's answer carried none. The public address matches
    // alpha's here, so it is the URL alone that turns the acceptance into a decline.
    EXPECT_STREQ(cLobby::GetPendingPlayerMatchInvite()->m_szExtraInfo, "INVALID PLAYER LOCATION.");
    EXPECT_EQ(cSession::m_role, cSession::kRoleNone);
}

// The hook notes the invitation without answering, so the test can look at the pending state and
// then answer from outside the hook, first without a reason and then with one.
TEST_F(LobbyInvites, AReceivedInvitationIsReadAndAnsweredThroughTheHook)
{
    Player& bravo = Arrives("bravo");
    const tLobbyPlayerMatchInvite* seen = nullptr;
    gDecide = [&](const tLobbyPlayerMatchInvite* invite) { seen = invite; };
    bravo.Send("1", "\\public_ip\\-5\\host_url\\netruntime://127.0.40.11:9300\\ping\\40\\app_ver_num\\999"
                    "\\b_hasgame\\1");
    ASSERT_TRUE(Pump([&] { return seen != nullptr; }));
    EXPECT_EQ(seen->m_currState, kLobbyMatchPlayerInviteResponsePending);
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteResponsePending);
    EXPECT_EQ(seen->m_uiRemotePlayerPing, 40u);
    // Alpha's own invitations carry 1002, so 999 is a real difference that still reaches the game.
    EXPECT_EQ(seen->m_uiRemoteApplicationVersionNumber, 999u) << "kept, not compared";
    ASSERT_EQ(seen->m_pPlayer, cLobby::GetPlayer("bravo")) << "the room's entry";
    // The signed text -5 is stored as the unsigned address 4294967295 - 4, that is 4294967291.
    EXPECT_EQ(seen->m_pPlayer->m_uiIPAddr, static_cast<unsigned int>(-5));
    EXPECT_STREQ(seen->m_pPlayer->m_hostURL.GetURL(), "netruntime://127.0.40.11:9300");

    // A decline without a reason sends the code alone.
    EXPECT_EQ(Answer(0), 1);
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteDeclined);
    const Player::UTM* answer = Got(bravo, "2");
    ASSERT_NE(answer, nullptr);
    // A decline carries neither cookie nor address; those keys go out with an acceptance.
    EXPECT_EQ(answer->parameters, "\\answer_code\\0");
    // A cancellation after the answer still counts.
    bravo.Send("3", "\\cancel");
    ASSERT_TRUE(Pump([] { return cLobby::GetPlayerMatchInviteStatus() == kLobbyMatchPlayerInviteCanceled; }));

    // With a reason, the reason goes too (never a key of its own).
    cLobby::ResetPlayerMatchInviteStatus();
    // Cleared so that the wait below cannot be satisfied by the first invitation.
    seen = nullptr;
    bravo.Send("1", "\\public_ip\\1\\host_url\\netruntime://127.0.40.11:9300");
    ASSERT_TRUE(Pump([&] { return seen != nullptr; }));
    EXPECT_EQ(Answer(-2, "BUSY\\cookie\\1"), 1);
    answer = Got(bravo, "2", 2);
    ASSERT_NE(answer, nullptr);
    // A backslash starts a new key on the wire, so the lobby turns those in the reason into
    // slashes. Sent as given, "BUSY\cookie\1" would reach the inviter as the reason BUSY and a
    // cookie of 1.
    EXPECT_EQ(answer->parameters, "\\answer_code\\-2\\extra_info_string\\BUSY/cookie/1");
    // Answered once: bravo reads no second answer, so an acceptance now
    // would wait for a session he never creates. It is neither sent nor
    // does it move the lobby.
    EXPECT_EQ(Answer(1), 0);
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteDeclined);
    EXPECT_EQ(cLobby::m_state, kLobbyRoomWaitingPlayerMatch);
    EXPECT_EQ(cSession::m_role, cSession::kRoleNone);
    EXPECT_EQ(NNNegotiatorCount(), 0);
    EXPECT_EQ(cLobby::SetPlayerMatchInviteResult(nullptr), 0);
    cLobby::ResetPlayerMatchInviteStatus();
    EXPECT_EQ(Answer(0), 0) << "no invitation: nobody to answer";
}

// The invited side, in both forms. The answer is given inside the lobby's call to the hook, first
// for an inviter at alpha's public address, then for one elsewhere.
TEST_F(LobbyInvites, AnAcceptedInvitationJoinsTheInvitersSessionAtOneAddressAndNegotiatesOtherwise)
{
    Player& bravo = Arrives("bravo");
    gDecide = [](const tLobbyPlayerMatchInvite*) { Answer(1); };
    bravo.Send("1", "\\public_ip\\" + PublicIP() + "\\host_url\\netruntime://127.0.40.11:9300\\ping\\0");
    const Player::UTM* answer = Got(bravo, "2");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(Key(answer->parameters, "answer_code"), "1");
    EXPECT_EQ(Key(answer->parameters, "cookie"), std::to_string(cLobby::m_connectionCookie));
    EXPECT_EQ(Key(answer->parameters, "public_ip"), PublicIP());
    EXPECT_EQ(Key(answer->parameters, "host_url"), OwnURL());
    // The cookie: the name's checksum plus the clock, so both consoles and
    // no other pair share it.
    const unsigned int crc = cCRCChecksum::StringToCrc32("alpha");
    // Unsigned subtraction takes the checksum out again even if the sum wrapped: a checksum of
    // 0xFFFFFFF0 and a clock of 0x20 give cookie 0x10, and 0x10 minus 0xFFFFFFF0 is 0x20. The
    // clock read for the cookie cannot be later than the one read now.
    const unsigned int elapsed = static_cast<unsigned int>(cLobby::m_connectionCookie) - crc;
    EXPECT_LE(elapsed, cTime::GetTime());
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteAccepted);
    EXPECT_EQ(cLobby::m_state, kLobbyRoomSlaveWaitingPlayerConnection);
    EXPECT_STREQ(cLobby::m_pRemotePlayer->m_profile.GetName(), "bravo");
    // The inviter is the master, so the console that accepts joins as the slave and takes the URL
    // in the invitation as its peer.
    EXPECT_EQ(cSession::m_role, cSession::kRoleSlave);
    ASSERT_NE(cSession::GetPeerHost(), nullptr);
    EXPECT_STREQ(cSession::GetPeerHost()->m_url.GetURL(), "netruntime://127.0.40.11:9300");
    EXPECT_EQ(NNNegotiatorCount(), 0);

    // From another address: the negotiation, as its second side.
    cSession::Destroy();
    // The first match left the session in the slave role; a fresh session makes the check for no
    // role at the end meaningful.
    cSession::Initialize();
    cLobby::ResetPlayerMatchInviteStatus();
    // Puts the lobby back to waiting for a match without leaving the room, so bravo stays listed
    // and can invite again.
    cLobby::SetState(kLobbyRoomWaitingPlayerMatch);
    bravo.Send("1", "\\public_ip\\99\\host_url\\netruntime://10.9.9.9:9103");
    answer = Got(bravo, "2", 2);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(cLobby::m_state, kLobbyRoomSlaveWaitingPlayerConnection);
    ASSERT_EQ(NNNegotiatorCount(), 1);
    EXPECT_EQ(NNNegotiatorAt(0)->clientindex, 1);
    EXPECT_EQ(NNNegotiatorAt(0)->cookie, cLobby::m_connectionCookie);
    EXPECT_EQ(cSession::m_role, cSession::kRoleNone);
}

// Goes through the reasons the lobby gives by itself. The hook's count stays at 0 throughout the
// part in the room, which shows that the game is not asked about an invitation that is refused
// this way.
TEST_F(LobbyInvites, InvitationsTheLobbyCannotTakeAreRefusedWithTheirReasons)
{
    Player& bravo = Arrives("bravo");
    // This nick lacks the wrapping that NickOf puts around a name, so Arrives does not wait for
    // the player to appear in alpha's list.
    Player& stranger = Arrives("stranger", "plainnick");
    // Alpha's own invitation to bravo is pending: bravo's is refused busy,
    // alpha's stays as it was.
    ASSERT_NE(Invite(bravo), nullptr);
    bravo.Send("1", "\\public_ip\\1\\host_url\\netruntime://127.0.40.11:9300");
    ASSERT_NE(Got(bravo, "2"), nullptr);
    // Copied, not pointed to: the text is sent back as bravo's own answer and compared again at
    // the end, after more messages have been added to his list.
    const std::string busy = bravo.Last("2")->parameters;
    EXPECT_EQ(busy, "\\answer_code\\0\\extra_info_string\\REMOTE PLAYER IS CURRENTLY BUSY PLEASE TRY AGAIN.");
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteResponsePending);
    // The refused invitation came from the very player alpha is inviting, yet the pending record
    // still describes alpha's invitation.
    EXPECT_EQ(cLobby::m_pRemotePlayer, cLobby::GetPendingPlayerMatchInvite()->m_pPlayer);
    EXPECT_EQ(gAsked, 0);
    // Bravo, who invited alpha at the same moment, refuses alpha's the same
    // way: alpha's invitation ends declined.
    bravo.Send("2", busy);
    ASSERT_TRUE(Pump([] { return cLobby::GetPlayerMatchInviteStatus() == kLobbyMatchPlayerInviteDeclined; }));
    EXPECT_STREQ(cLobby::GetPendingPlayerMatchInvite()->m_szExtraInfo,
                 "REMOTE PLAYER IS CURRENTLY BUSY PLEASE TRY AGAIN.");
    cLobby::ResetPlayerMatchInviteStatus();

    // A nick without a name: another game's version.
    stranger.Send("1", "\\public_ip\\1");
    const Player::UTM* version = Got(stranger, "2");
    ASSERT_NE(version, nullptr);
    // The message has no host URL either, so this reason also shows that the nick is looked at
    // before the location.
    EXPECT_EQ(version->parameters, "\\answer_code\\0\\extra_info_string\\REMOTE PLAYER HAS DIFFERENT GAME VERSION.");

    // A host URL that is not a console's, and a sender not in the room.
    const std::string location = "\\answer_code\\0\\extra_info_string\\INVALID PLAYER LOCATION.";
    bravo.Send("1", "\\public_ip\\1\\host_url\\netruntime://127.0.40.11:9300/../x");
    // Bravo's answers add up over the test: the busy one was the first, this is the second, and
    // the one after he leaves the room is the third.
    const Player::UTM* refused = Got(bravo, "2", 2);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->parameters, location);
    // Bravo leaves the room but stays connected to the chat server, so he can still send to alpha.
    // His next URL is well formed, which leaves his absence from the list as the cause of the
    // refusal.
    peerLeaveRoom(bravo.peer, TitleRoom, nullptr);
    ASSERT_TRUE(Pump([] { return cLobby::GetPlayer("bravo") == nullptr; }));
    bravo.Send("1", "\\public_ip\\1\\host_url\\netruntime://127.0.40.11:9300");
    refused = Got(bravo, "2", 3);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->parameters, location);
    EXPECT_EQ(gAsked, 0);
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchNull);

    // Out of the room altogether: busy.
    cLobby::LeaveRoom();
    stranger.Send("1", "\\public_ip\\1");
    const Player::UTM* out = Got(stranger, "2", 2);
    ASSERT_NE(out, nullptr);
    // The same stranger was told of a different version while alpha was in a room; now he is told
    // busy, so the room is checked before the nick.
    EXPECT_EQ(out->parameters, busy);
}

// The hook has no decision set, so bravo's invitation stays open while he leaves. Once his
// departure is seen the invitation is cancelled and its player pointer cleared, because the list
// entry it named may go to someone else.
TEST_F(LobbyInvites, AnInviterWhoLeavesTheRoomTakesHisInvitationAlong)
{
    Player& bravo = Arrives("bravo");
    bravo.Send("1", "\\public_ip\\1\\host_url\\netruntime://127.0.40.11:9300");
    ASSERT_TRUE(Pump([] { return gAsked == 1; }));
    peerLeaveRoom(bravo.peer, TitleRoom, nullptr);
    ASSERT_TRUE(Pump([] { return cLobby::GetPlayer("bravo") == nullptr; }));
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteCanceled);
    EXPECT_EQ(cLobby::GetPendingPlayerMatchInvite()->m_pPlayer, nullptr);
    // The next player in bravo's slot is not answered in his place.
    Player& charlie = Arrives("charlie");
    // Without the cleared pointer, this acceptance could be sent to whoever now has bravo's entry.
    EXPECT_EQ(Answer(1), 0);
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteCanceled) << "nothing was accepted";
    EXPECT_EQ(cLobby::m_state, kLobbyRoomWaitingPlayerMatch);
    // Waiting for something that must not arrive has no condition to pump for, so alpha runs a
    // fixed 100 frames before charlie reads his messages.
    for (int i = 0; i < 100; ++i)
        lobbytest::Frame();
    peerThink(charlie.peer);
    EXPECT_EQ(charlie.Last("2"), nullptr);
}

// Two invitations between the same two players cross. Alpha's new one replaces the received one,
// which is refused as busy first, and bravo's matching refusal then ends alpha's.
TEST_F(LobbyInvites, AnInvitationSentWhileAReceivedOneWaitsRefusesThatOneAsBusy)
{
    Player& bravo = Arrives("bravo");
    // Bravo's invitation waits for alpha's player, who invites bravo
    // instead: the two have crossed, one of them heard first.
    bravo.Send("1", "\\public_ip\\1\\host_url\\netruntime://127.0.40.11:9300");
    ASSERT_TRUE(Pump([] { return gAsked == 1; }));
    // The status is pending for sent and received invitations alike, so the lobby must also know
    // which way an invitation went; a received one is not for this call to end.
    EXPECT_EQ(cLobby::EndPlayerMatchInvite(), 0) << "the invited console answers, it does not withdraw";
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteResponsePending);
    ASSERT_EQ(cLobby::BeginPlayerMatchInvite("bravo"), 1);
    const std::string busy = "\\answer_code\\0\\extra_info_string\\REMOTE PLAYER IS CURRENTLY BUSY PLEASE TRY AGAIN.";
    const Player::UTM* refusal = Got(bravo, "2");
    ASSERT_NE(refusal, nullptr) << "bravo's invitation is answered";
    EXPECT_EQ(refusal->parameters, busy);
    ASSERT_NE(Got(bravo, "1"), nullptr);
    // The list keeps the order of arrival, so its first element tells which message went out
    // first. In the other order bravo would hear a new invitation while his own was still open.
    EXPECT_EQ(bravo.utms.front().command, "2") << "the refusal goes before the invitation";
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteResponsePending);
    EXPECT_EQ(cLobby::GetPendingPlayerMatchInvite()->m_pPlayer, cLobby::m_pRemotePlayer);
    EXPECT_STREQ(cLobby::m_pRemotePlayer->m_profile.GetName(), "bravo");

    // Bravo cannot withdraw what alpha sent; his busy refusal, as his
    // console gives it once its own invitation was refused, ends it.
    bravo.Send("3", "\\cancel");
    bravo.Send("2", busy);
    ASSERT_TRUE(Pump([] { return cLobby::GetPlayerMatchInviteStatus() != kLobbyMatchPlayerInviteResponsePending; }));
    // The cancellation was sent ahead of the refusal. Had it counted, the status would be
    // cancelled here, not declined.
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteDeclined);
    EXPECT_STREQ(cLobby::GetPendingPlayerMatchInvite()->m_szExtraInfo,
                 "REMOTE PLAYER IS CURRENTLY BUSY PLEASE TRY AGAIN.");
    EXPECT_EQ(cLobby::m_state, kLobbyRoomWaitingPlayerMatch);
    EXPECT_EQ(Answer(1), 0) << "alpha's own invitation is no invitation to answer";
    EXPECT_EQ(cSession::m_role, cSession::kRoleNone);
}

// The lobby holds one invitation at a time, so inviting charlie has to withdraw bravo's before the
// record is reused.
TEST_F(LobbyInvites, ANewInvitationWithdrawsTheOneStillWaiting)
{
    Player& bravo = Arrives("bravo");
    Player& charlie = Arrives("charlie");
    ASSERT_NE(Invite(bravo), nullptr);
    ASSERT_EQ(cLobby::BeginPlayerMatchInvite("charlie"), 1);
    const Player::UTM* withdrawn = Got(bravo, "3");
    ASSERT_NE(withdrawn, nullptr) << "bravo is not left with an invitation nobody reads the answer of";
    EXPECT_EQ(withdrawn->parameters, "\\cancel");
    ASSERT_NE(Got(charlie, "1"), nullptr);
    EXPECT_STREQ(cLobby::m_pRemotePlayer->m_profile.GetName(), "charlie");
    // Bravo's late acceptance is no answer to charlie's invitation; charlie's is.
    bravo.Send("2", "\\answer_code\\1\\cookie\\5\\public_ip\\" + PublicIP() +
                        "\\host_url\\netruntime://127.0.40.11:9200");
    charlie.Send("2", "\\answer_code\\0\\extra_info_string\\NO");
    ASSERT_TRUE(Pump([] { return cLobby::GetPlayerMatchInviteStatus() != kLobbyMatchPlayerInviteResponsePending; }));
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteDeclined);
    // Bravo's acceptance was sent first and carries a usable address. The reason NO and the
    // missing session show that the sender is compared with the player now invited.
    EXPECT_STREQ(cLobby::GetPendingPlayerMatchInvite()->m_szExtraInfo, "NO");
    EXPECT_EQ(cLobby::m_state, kLobbyRoomWaitingPlayerMatch);
    EXPECT_EQ(cSession::m_role, cSession::kRoleNone);
}

// The counterpart of an inviter leaving: when the invited player goes, the invitation ends
// declined rather than cancelled, since it was alpha's to send.
TEST_F(LobbyInvites, AnInvitedPlayerWhoLeavesTheRoomEndsTheInvitationDeclined)
{
    Player& bravo = Arrives("bravo");
    Player& charlie = Arrives("charlie");
    ASSERT_NE(Invite(bravo), nullptr);
    // Another player leaving changes nothing.
    peerLeaveRoom(charlie.peer, TitleRoom, nullptr);
    // Alpha has to notice the departure before the status is looked at; otherwise an unchanged
    // status would prove nothing.
    ASSERT_TRUE(Pump([] { return cLobby::GetPlayer("charlie") == nullptr; }));
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteResponsePending);
    peerLeaveRoom(bravo.peer, TitleRoom, nullptr);
    ASSERT_TRUE(Pump([] { return cLobby::GetPlayer("bravo") == nullptr; }));
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteDeclined) << "no answer will come";
    // The lobby supplies this reason itself, so the game can tell a departure from a refusal.
    EXPECT_STREQ(cLobby::GetPendingPlayerMatchInvite()->m_szExtraInfo, "REMOTE PLAYER HAS LEFT THE ROOM.");
    EXPECT_EQ(cLobby::m_state, kLobbyRoomWaitingPlayerMatch);
}

// A cancellation that arrives after alpha has accepted must still stop the start of the match. It
// is tried once with a negotiation under way and once with a session already joined.
TEST_F(LobbyInvites, AWithdrawalThatCrossesTheAcceptanceEndsTheMatchStart)
{
    Player& bravo = Arrives("bravo");
    ASSERT_TRUE(AcceptedFromElsewhere(bravo));
    ASSERT_EQ(NNNegotiatorCount(), 1);
    // Bravo withdrew before he read the acceptance; he ignores it now.
    bravo.Send("3", "\\cancel");
    ASSERT_TRUE(Pump([] { return cLobby::m_state != kLobbyRoomSlaveWaitingPlayerConnection; }));
    EXPECT_EQ(cLobby::m_state, kLobbyMatchStartFailed) << "the match will not start: said at once";
    EXPECT_EQ(cLobby::GetPlayerMatchInviteStatus(), kLobbyMatchPlayerInviteCanceled);
    EXPECT_EQ(NNNegotiatorCount(), 0) << "the negotiation cannot end in a later match";

    // At one address the session joined is left to the interface, which
    // ends it on the failed start.
    cSession::Destroy();
    cSession::Initialize();
    cLobby::ResetPlayerMatchInviteStatus();
    cLobby::SetState(kLobbyRoomWaitingPlayerMatch);
    bravo.Send("1", "\\public_ip\\" + PublicIP() + "\\host_url\\netruntime://127.0.40.11:9300");
    // The hook set by AcceptedFromElsewhere is still in place and accepts this invitation too, as
    // bravo's second answer.
    ASSERT_NE(Got(bravo, "2", 2), nullptr);
    ASSERT_EQ(cSession::m_role, cSession::kRoleSlave);
    bravo.Send("3", "\\cancel");
    ASSERT_TRUE(Pump([] { return cLobby::m_state != kLobbyRoomSlaveWaitingPlayerConnection; }));
    EXPECT_EQ(cLobby::m_state, kLobbyMatchStartFailed);
}

// Accepts twice without the first match ever starting. One negotiator at the end means the second
// acceptance removed the first one's, whose late result could otherwise be taken for the new
// match.
TEST_F(LobbyInvites, ANegotiationGivenUpIsNotLeftToEndTheNextMatch)
{
    Player& bravo = Arrives("bravo");
    ASSERT_TRUE(AcceptedFromElsewhere(bravo));
    ASSERT_EQ(NNNegotiatorCount(), 1);
    // The interface gives the wait up and the room goes on; the next
    // acceptance negotiates alone.
    cLobby::ResetPlayerMatchInviteStatus();
    cLobby::SetState(kLobbyRoomWaitingPlayerMatch);
    // The cookie is the name's checksum plus the clock, so the pause lets the clock move on and
    // the second cookie differ from the first.
    usleep(2000);
    ASSERT_TRUE(AcceptedFromElsewhere(bravo, 2));
    ASSERT_EQ(NNNegotiatorCount(), 1);
    EXPECT_EQ(NNNegotiatorAt(0)->cookie, cLobby::m_connectionCookie);
    // Alpha's record, the negotiator and the answer bravo holds must agree on the cookie, as the
    // two consoles find each other by it.
    EXPECT_EQ(Key(bravo.Last("2")->parameters, "cookie"), std::to_string(cLobby::m_connectionCookie));
}

// Tries the URL check by itself, without a console, on both sides of each limit.
TEST(LobbyHostURL, OnlyAConsolesAddressIsALocation)
{
    // The whole text has to fit: the scheme, four numbers up to 255 and a port from 1 to 65535
    // with nothing after it. So 255 and 65535 pass while 256, 65536 and port 0 fail, and a
    // trailing letter or slash fails as well. A number padded to four digits, as in 0001, is
    // refused although its value is in range.
    const std::pair<const char*, bool> cases[] = {
        {"netruntime://127.0.0.1:9103", true},
        {"netruntime://0.0.0.0:1", true},
        {"netruntime://255.255.255.255:65535", true},
        {"netruntime://256.0.0.1:9103", false},
        {"netruntime://1.2.3:9103", false},
        {"netruntime://1.2.3.4", false},
        {"netruntime://1.2.3.4:", false},
        {"netruntime://1.2.3.4:0", false},
        {"netruntime://1.2.3.4:65536", false},
        {"netruntime://1.2.3.4:9103x", false},
        {"netruntime://1.2.3.4:9103/", false},
        {"netruntime://0001.2.3.4:9103", false},
        {"http://1.2.3.4:9103", false},
        {"", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(lobby::IsHostURL(text), valid) << text;
    // Null is refused like an empty text, so a message without a host URL can be passed straight
    // to the check.
    EXPECT_FALSE(lobby::IsHostURL(nullptr));
}

}  // namespace
