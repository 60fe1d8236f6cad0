// Two players of a room agreeing on a match through user-to-user messages,
// and the session between their consoles: directly when the chat server
// sees both at one public address, otherwise through NAT negotiation under
// the cookie the accepting console makes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/CrcChecksum.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/netlibs/netmanager/netruntime/src/lobby/LobbyPrivate.h"

namespace {

// The command word of a user-to-user message tells its kind. OnlineKitPeerPlayerUTMCallback
// compares these texts, so both consoles must use the same ones.
const char kCommandInvite[] = "1";
const char kCommandAnswer[] = "2";
const char kCommandCancel[] = "3";
const char kSessionName[] = "LobbySession";

// Answer code 0 makes the inviter's ReceiveAnswer record a decline, and the text after
// extra_info_string ends up in its m_szExtraInfo.
const char kRefusedBusy[] = "\\answer_code\\0\\extra_info_string\\REMOTE PLAYER IS CURRENTLY BUSY PLEASE TRY AGAIN.";
const char kRefusedVersion[] = "\\answer_code\\0\\extra_info_string\\REMOTE PLAYER HAS DIFFERENT GAME VERSION.";
const char kRefusedLocation[] = "\\answer_code\\0\\extra_info_string\\INVALID PLAYER LOCATION.";

// Describes the packets that begin with the negotiation library's magic bytes. They arrive on the
// game's own socket, and the magic is what tells them from game traffic. Startup registers the
// result by address.
cProtocolMessageHandlerInfo makeHandler()
{
    cProtocolMessageHandlerInfo info;
    info.fcnMessageHandler = LobbyMatchProcessMessage;
    std::memcpy(info.byMagicCookieData, NNMagicData, NATNEG_MAGIC_LEN);
    info.byMagicCookieDataLen = NATNEG_MAGIC_LEN;
    return info;
}

// Sends nothing without a peer or a nick, and reports nothing back. Callers change their own state
// whether or not a message went out.
void sendUTM(const char* nick, const char* command, const char* parameters)
{
    if (lobby::Peer() && nick && nick[0])
        peerUTMPlayer(lobby::Peer(), nick, command, parameters, PEERFalse);
}

void sendTo(const cUser* player, const char* command, const char* parameters)
{
    if (!player)
        return;
    char nick[64];
    lobby::NickOf(*player, nick, sizeof nick);
    sendUTM(nick, command, parameters);
}

// The address is carried as a signed 32-bit number, so it may be negative in a message. Without a
// peer it is 0.
int localPublicIP() { return lobby::Peer() ? static_cast<int>(peerGetLocalIP(lobby::Peer())) : 0; }

const char* localHostURL()
{
    return cProtocol::m_pTransport ? cProtocol::m_pTransport->GetLocalURL().GetURL() : "";
}

int numberOf(const char* text)
{
    if (!text)
        return 0;
    // Reading 64 bits and then cutting to 32 lets signed and unsigned spellings meet: "3232235521"
    // and "-1062731775" give the same int. Text without a number gives 0.
    return static_cast<int>(static_cast<unsigned int>(std::strtoll(text, nullptr, 10)));
}

// Appends "\key\value" when the whole pair fits; false (nothing added) when
// it does not.
bool appendPair(char* out, size_t size, const char* key, const char* value)
{
    char safeKey[cUser::kAttributeSize];
    char safeValue[lobby::kMaxValueLength + 1];
    lobby::CopyWithoutBackslash(safeKey, sizeof safeKey, key);
    lobby::CopyWithoutBackslash(safeValue, sizeof safeValue, value);
    const size_t used = std::strlen(out);
    // The 2 counts the two backslashes. With 10 characters used, key "team" and value "red" need 9
    // more, and the pair goes in only if size is at least 20, which leaves a byte for the
    // terminator.
    const size_t needed = 2 + std::strlen(safeKey) + std::strlen(safeValue);
    if (used + needed >= size)
        return false;
    std::snprintf(out + used, size - used, "\\%s\\%s", safeKey, safeValue);
    return true;
}

// The time makes the cookie differ between matches of one player, and the name's checksum between
// players. The accepting console makes it and sends it along, since both sides must negotiate
// under the same number.
int makeCookie(const char* name)
{
    return static_cast<int>(cCRCChecksum::StringToCrc32(name) + cTime::GetTime());
}

// Both consoles call this with the same cookie but different indexes: the inviter is 0, the
// accepting console 1. Set m_connectionCookie and m_state first, because the completion callback
// uses the state to tell which side it is on.
bool startNegotiation(int clientIndex, void* userdata)
{
    // One match is agreed at a time: a negotiation of an earlier one, left
    // when its wait was given up, would otherwise end this one with its
    // own result.
    NNFreeNegotiateList();
    // Negotiating on the transport's own socket opens the path for the very port the session will
    // use afterwards.
    const int socket = cProtocol::m_pTransport ? cProtocol::m_pTransport->GetSocket() : -1;
    return NNBeginNegotiationWithSocket(socket, cLobby::m_connectionCookie, clientIndex,
                                        lobby::LobbyOnlineKitNegotiateProgressCallback,
                                        lobby::LobbyOnlineKitNegotiateCompletedCallback, userdata) == ne_noerror;
}

}  // namespace

eLobbyMatchState cLobby::m_matchState = kLobbyMatchNull;
tLobbyPlayerMatchInvite cLobby::m_matchInvite = {};
int cLobby::m_connectionCookie = 0;
cLobby::fcnDeterminePlayerMatchInviteResult cLobby::m_fcnDeterminePlayerMatchInviteResult = nullptr;
cProtocolMessageHandlerInfo cLobby::m_protocolMessageHandler = makeHandler();

void LobbyMatchProcessMessage(cTransport* pTransport, cMessage* pMessage, cHostURL* pFrom)
{
    cHost::HostProcessMessage(pTransport, pMessage, pFrom);
}

// The match state is held twice, here and inside the invitation, and the code tests the copy in
// the invitation. Changing it through this method keeps the two equal.
void cLobby::SetPlayerMatchInviteStatus(eLobbyMatchState matchState)
{
    m_matchState = matchState;
    m_matchInvite.m_currState = matchState;
}

void cLobby::ResetPlayerMatchInviteStatus()
{
    m_matchState = kLobbyMatchNull;
    m_matchInvite = tLobbyPlayerMatchInvite{};
}

// Tells the application that an invitation has come in. The answer goes out through
// SetPlayerMatchInviteResult, so without a handler the invitation simply stays pending.
void cLobby::HandlePlayerMatchInviteResponse(tLobbyPlayerMatchInvite* pInvite)
{
    if (m_fcnDeterminePlayerMatchInviteResult)
        m_fcnDeterminePlayerMatchInviteResult(pInvite);
}

int cLobby::BeginPlayerMatchInvite(const char* szPlayerNameString)
{
    if (m_state != kLobbyRoomWaitingPlayerMatch)
        return 0;
    cUser* player = GetPlayer(szPlayerNameString);
    if (!player)
        return kLobbyErrorPlayerNotListed;
    // One invitation at a time, and nobody left waiting for an answer this
    // console would no longer give or read: a received one still waiting
    // is refused as busy, as if it had crossed ours, and one of ours still
    // waiting is withdrawn.
    if (m_matchInvite.m_currState == kLobbyMatchPlayerInviteResponsePending) {
        // This has to happen before m_pRemotePlayer is overwritten below, or the withdrawal would
        // go to the newly invited player.
        if (lobby::InvitationIsOurs())
            sendTo(m_pRemotePlayer, kCommandCancel, "\\cancel");
        else
            sendTo(m_matchInvite.m_pPlayer, kCommandAnswer, kRefusedBusy);
    }
    if (!m_pRemotePlayer)
        m_pRemotePlayer = new cUser();
    // The invitation refers to this copy and not to the list entry, so changes to the player list
    // do not disturb it.
    lobby::CopyUser(*m_pRemotePlayer, *player);

    char parameters[kMaxInviteParameters + 1];
    int ping = 0;
    char nick[64];
    lobby::NickOf(*m_pRemotePlayer, nick, sizeof nick);
    if (!m_pPeer || !peerGetPlayerPing(lobby::Peer(), nick, &ping))
        ping = 0;
    char url[cSessionDescription::kTextSize];
    lobby::CopyWithoutBackslash(url, sizeof url, localHostURL());
    // The fixed keys come first. KeyValue returns the first match, so an attribute that happens to
    // be called "ping" cannot replace the real one.
    std::snprintf(parameters, sizeof parameters, "\\public_ip\\%d\\host_url\\%s\\ping\\%d\\app_ver_num\\%d",
                  localPublicIP(), url, ping, static_cast<int>(kApplicationVersionNumber));
    // The attributes that do not fit stay home: the fixed keys above are
    // what the invited console reads.
    if (m_pLocalPlayer) {
        // The first pair that does not fit ends the loop, even if a later, shorter one would have
        // fitted.
        for (unsigned int slot = 0; slot < cUser::kMaxPublicAttributes; ++slot) {
            if (m_pLocalPlayer->m_publicStringKeys[slot][0] &&
                !appendPair(parameters, sizeof parameters, m_pLocalPlayer->m_publicStringKeys[slot],
                            m_pLocalPlayer->m_publicStringValues[slot]))
                break;
        }
    }

    // Clears the answer code and reason of an earlier invitation, which would otherwise be read as
    // belonging to this one.
    ResetPlayerMatchInviteStatus();
    // Pointing at m_pRemotePlayer is what marks the invitation as ours. A received one points at
    // an entry of the player list.
    m_matchInvite.m_pPlayer = m_pRemotePlayer;
    SetPlayerMatchInviteStatus(kLobbyMatchPlayerInviteResponsePending);
    sendUTM(nick, kCommandInvite, parameters);
    return 1;
}

int cLobby::EndPlayerMatchInvite()
{
    // Only the inviter withdraws; the invited console answers.
    if (m_state != kLobbyRoomWaitingPlayerMatch ||
        m_matchInvite.m_currState != kLobbyMatchPlayerInviteResponsePending || !lobby::InvitationIsOurs())
        return 0;
    sendTo(m_pRemotePlayer, kCommandCancel, "\\cancel");
    SetPlayerMatchInviteStatus(kLobbyMatchPlayerInviteCanceled);
    return 1;
}

// Answers the received invitation: a code of 0 or less declines, a positive one accepts. Accepting
// sends the cookie and this console's address, then joins directly or starts negotiating. It
// returns 1 even when the negotiation could not be started, and m_state then shows
// kLobbyMatchStartFailed.
int cLobby::SetPlayerMatchInviteResult(tLobbyPlayerMatchInviteResult* pResult)
{
    if (!pResult)
        return 0;
    // Only an invitation received and still waiting is answered: the
    // inviter reads no answer once it has one or has withdrawn, so an
    // acceptance then would wait for a session nobody creates.
    if (m_matchInvite.m_currState != kLobbyMatchPlayerInviteResponsePending || lobby::InvitationIsOurs())
        return 0;
    cUser* player = m_matchInvite.m_pPlayer;
    char parameters[kMaxInviteParameters + 1];
    if (pResult->m_inviteAnswerCode <= 0) {
        char reason[sizeof pResult->m_szExtraInfo];
        lobby::CopyWithoutBackslash(reason, sizeof reason, pResult->m_szExtraInfo);
        if (reason[0])
            std::snprintf(parameters, sizeof parameters, "\\answer_code\\%d\\extra_info_string\\%s",
                          pResult->m_inviteAnswerCode, reason);
        else
            std::snprintf(parameters, sizeof parameters, "\\answer_code\\%d", pResult->m_inviteAnswerCode);
        if (!player)
            return 0;
        sendTo(player, kCommandAnswer, parameters);
        SetPlayerMatchInviteStatus(kLobbyMatchPlayerInviteDeclined);
        return 1;
    }

    // Accepting nobody's invitation would leave the match waiting for a
    // console that was never told.
    if (!player)
        return 0;
    SetPlayerMatchInviteStatus(kLobbyMatchPlayerInviteAccepted);
    m_connectionCookie = makeCookie(m_pLocalPlayer ? m_pLocalPlayer->m_profile.GetName() : "");
    char url[cSessionDescription::kTextSize];
    lobby::CopyWithoutBackslash(url, sizeof url, localHostURL());
    std::snprintf(parameters, sizeof parameters, "\\answer_code\\%d\\cookie\\%d\\public_ip\\%d\\host_url\\%s",
                  pResult->m_inviteAnswerCode, m_connectionCookie, localPublicIP(), url);
    if (!m_pRemotePlayer)
        m_pRemotePlayer = new cUser();
    // Only the data is copied. m_matchInvite.m_pPlayer keeps pointing at the list entry, so
    // InvitationIsOurs stays false and a later withdrawal by the inviter is still heeded.
    lobby::CopyUser(*m_pRemotePlayer, *player);
    sendTo(m_pRemotePlayer, kCommandAnswer, parameters);
    // The accepting console is the slave: it joins the session that the inviter creates.
    m_state = kLobbyRoomSlaveWaitingPlayerConnection;
    // Equal public addresses mean both consoles sit behind the same one, so the host URL from the
    // invitation can be reached without negotiation.
    if (static_cast<int>(m_pRemotePlayer->m_uiIPAddr) == localPublicIP()) {
        cSession::JoinSession(&m_pRemotePlayer->m_hostURL);
    } else if (!startNegotiation(1, nullptr)) {
        m_state = kLobbyMatchStartFailed;
    }
    return 1;
}

namespace lobby {

bool InvitationIsOurs()
{
    return cLobby::m_matchInvite.m_pPlayer && cLobby::m_matchInvite.m_pPlayer == cLobby::m_pRemotePlayer;
}

// Accepts the scheme, four decimal parts of 0 to 255 separated by dots, a colon and a port of 1 to
// 65535, with nothing after it. A part of 256 fails, as do port 0 and port 65536.
bool IsHostURL(const char* text)
{
    static const char kScheme[] = "netruntime://";
    if (!text || std::strncmp(text, kScheme, sizeof kScheme - 1) != 0)
        return false;
    const char* at = text + sizeof kScheme - 1;
    for (int part = 0; part < 4; ++part) {
        int digits = 0;
        unsigned int value = 0;
        // Reading stops at a fourth digit, which is enough to reject the part and keeps a long run
        // of digits from overflowing value. The port loop does the same with six.
        while (*at >= '0' && *at <= '9' && digits < 4) {
            value = value * 10 + static_cast<unsigned int>(*at++ - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return false;
        if (*at++ != (part < 3 ? '.' : ':'))
            return false;
    }
    int digits = 0;
    unsigned int port = 0;
    while (*at >= '0' && *at <= '9' && digits < 6) {
        port = port * 10 + static_cast<unsigned int>(*at++ - '0');
        ++digits;
    }
    return digits > 0 && digits <= 5 && port > 0 && port <= 65535 && *at == '\0';
}

void ReceiveInvitation(const char* nick, const char* parameters)
{
    // A declined or canceled invitation counts as busy too, until ResetPlayerMatchInviteStatus has
    // cleared it.
    if (cLobby::m_matchInvite.m_currState != kLobbyMatchNull ||
        cLobby::m_state != kLobbyRoomWaitingPlayerMatch) {
        sendUTM(nick, kCommandAnswer, kRefusedBusy);
        return;
    }
    const char* name = NameOfNick(nick);
    if (!name) {
        sendUTM(nick, kCommandAnswer, kRefusedVersion);
        return;
    }
    cUser* player = cLobby::GetPlayer(name);
    // Null when the inviter sent no address; the player then keeps the URL it had. The text must
    // be used before two more values are read, since KeyValue has only two buffers. Below, only
    // public_ip is read in between.
    const char* url = KeyValue(parameters, "host_url");
    // An address that is not a console's would be joined blindly.
    if (!player || (url && !IsHostURL(url))) {
        sendUTM(nick, kCommandAnswer, kRefusedLocation);
        return;
    }
    cLobby::ResetPlayerMatchInviteStatus();
    tLobbyPlayerMatchInvite& invite = cLobby::m_matchInvite;
    invite.m_pPlayer = player;
    player->m_uiIPAddr = static_cast<unsigned int>(numberOf(KeyValue(parameters, "public_ip")));
    if (url) {
        cHostURL hostURL;
        hostURL.SetURL(url);
        player->SetHostURL(&hostURL);
    }
    invite.m_uiRemotePlayerPing = static_cast<unsigned int>(numberOf(KeyValue(parameters, "ping")));
    invite.m_uiRemoteApplicationVersionNumber =
        static_cast<unsigned int>(numberOf(KeyValue(parameters, "app_ver_num")));
    // Keeps the nick exactly as the chat server gave it, so NickOf addresses the answer to it and
    // need not rebuild one from the name.
    player->SetPublicAttribute("chat_nick", nick);
    // The state must be pending before the application is told, because its handler may call
    // SetPlayerMatchInviteResult at once, and that refuses in other states.
    cLobby::SetPlayerMatchInviteStatus(kLobbyMatchPlayerInviteResponsePending);
    cLobby::HandlePlayerMatchInviteResponse(&invite);
}

namespace {

// Only the player the invitation is with may answer or cancel it.
bool fromInvitationPartner(const char* nick)
{
    const cUser* partner = cLobby::m_matchInvite.m_pPlayer;
    const char* name = NameOfNick(nick);
    return partner && name && std::strcmp(name, partner->m_profile.GetName()) == 0;
}

}  // namespace

// Takes the partner's answer and, on acceptance, makes this console the master that creates the
// session. The state leaves pending with the first answer, so a repeated one is ignored.
void ReceiveAnswer(const char* nick, const char* parameters)
{
    tLobbyPlayerMatchInvite& invite = cLobby::m_matchInvite;
    if (invite.m_currState != kLobbyMatchPlayerInviteResponsePending || !fromInvitationPartner(nick))
        return;
    // A message without an answer code gives 0 and so counts as a decline.
    invite.m_answerCode = numberOf(KeyValue(parameters, "answer_code"));
    const char* reason = KeyValue(parameters, "extra_info_string");
    if (reason)
        std::snprintf(invite.m_szExtraInfo, sizeof invite.m_szExtraInfo, "%s", reason);
    if (invite.m_answerCode <= 0) {
        cLobby::SetPlayerMatchInviteStatus(kLobbyMatchPlayerInviteDeclined);
        return;
    }
    const char* url = KeyValue(parameters, "host_url");
    if (url && !IsHostURL(url)) {
        // Accepted from a place no console can be: nothing to connect to.
        std::snprintf(invite.m_szExtraInfo, sizeof invite.m_szExtraInfo, "%s", "INVALID PLAYER LOCATION.");
        // The positive code is replaced so that the stored answer agrees with the declined state.
        invite.m_answerCode = 0;
        cLobby::SetPlayerMatchInviteStatus(kLobbyMatchPlayerInviteDeclined);
        return;
    }
    cLobby::SetPlayerMatchInviteStatus(kLobbyMatchPlayerInviteAccepted);
    cLobby::m_connectionCookie = numberOf(KeyValue(parameters, "cookie"));
    cUser* other = invite.m_pPlayer;
    other->m_uiIPAddr = static_cast<unsigned int>(numberOf(KeyValue(parameters, "public_ip")));
    // Read again because the earlier copy may be gone. If host_url went into the second buffer,
    // cookie took the first and public_ip then overwrote the second.
    url = KeyValue(parameters, "host_url");
    if (url) {
        cHostURL hostURL;
        hostURL.SetURL(url);
        other->SetHostURL(&hostURL);
    }
    // Set before negotiating, so that the completion callback creates a session instead of joining
    // one.
    cLobby::m_state = kLobbyRoomMasterWaitingPlayerConnection;
    if (static_cast<int>(other->m_uiIPAddr) == localPublicIP()) {
        // The session must exist before the other console can be added to it as a host.
        cSession::CreateSession(kSessionName, nullptr);
        cSession::AddHost(other->m_hostURL);
    } else if (!startNegotiation(0, cLobby::m_pInstance)) {
        cLobby::m_state = kLobbyMatchStartFailed;
    }
}

void ReceiveCancel(const char* nick)
{
    // Only the inviter withdraws: the player this console invited answers
    // instead.
    if (cLobby::m_matchInvite.m_currState == kLobbyMatchNull || InvitationIsOurs() || !fromInvitationPartner(nick))
        return;
    // Evaluated before the status changes to canceled on the next line, which would make it false.
    const bool acceptedHere = cLobby::m_matchInvite.m_currState == kLobbyMatchPlayerInviteAccepted &&
                              cLobby::m_state == kLobbyRoomSlaveWaitingPlayerConnection;
    cLobby::SetPlayerMatchInviteStatus(kLobbyMatchPlayerInviteCanceled);
    if (acceptedHere) {
        // The withdrawal crossed our acceptance, which the inviter now
        // ignores: it will neither create the session nor negotiate, so
        // the match has failed to start, and the negotiation already
        // under way is dropped before it can end in a later match.
        NNFreeNegotiateList();
        cLobby::m_state = kLobbyMatchStartFailed;
    }
}

// Sorts user-to-user messages by command and ignores unknown ones. Parameters may be null, in
// which case KeyValue finds no keys.
void OnlineKitPeerPlayerUTMCallback(PEER, const char* nick, const char* command, const char* parameters, PEERBool,
                                    void* param)
{
    if (!param || !command)
        return;
    if (std::strcmp(command, kCommandInvite) == 0)
        ReceiveInvitation(nick, parameters);
    else if (std::strcmp(command, kCommandAnswer) == 0)
        ReceiveAnswer(nick, parameters);
    else if (std::strcmp(command, kCommandCancel) == 0)
        ReceiveCancel(nick);
}

void LobbyOnlineKitNegotiateProgressCallback(NegotiateState state, void*)
{
    // Indexed by the state's value, so the order must follow the library's enumeration. The range
    // check below keeps other values out.
    static const char* const kNames[] = {"ns_initsent", "ns_initack", "ns_connectping", "ns_finished",
                                         "ns_canceled"};
    if (state >= ns_initsent && state <= ns_canceled)
        cLobby::SetStatusString(kNames[state]);
}

// Ends a negotiation: on success the remote address becomes a URL, and m_state tells whether to
// create a session or join one. A success that comes when neither wait is on opens no session.
void LobbyOnlineKitNegotiateCompletedCallback(NegotiateResult result, int, sceEENetSockaddrIn* remoteaddr, void*)
{
    if (result != nr_success || !remoteaddr) {
        cLobby::m_state = kLobbyMatchStartFailed;
        return;
    }
    cHostURL url;
    // The address and port arrive in network byte order, so the port is converted before it goes
    // into the URL.
    cTransport::GetURLFromAddress(sceEENetInetNtoa(remoteaddr->sin_addr), sceEENetNtohs(remoteaddr->sin_port),
                                  &url);
    if (cLobby::m_state == kLobbyRoomMasterWaitingPlayerConnection) {
        cSession::CreateSession(kSessionName, nullptr);
        cSession::AddHost(url);
    } else if (cLobby::m_state == kLobbyRoomSlaveWaitingPlayerConnection) {
        cSession::JoinSession(&url);
    } else {
        return;
    }
    // The host is looked up only now, after the session has been created or joined, and is marked
    // as reached through negotiation. There may be none yet.
    if (cHost* host = cSession::GetPeerHost())
        host->m_bNatNegotiation = 1;
}

}  // namespace lobby
