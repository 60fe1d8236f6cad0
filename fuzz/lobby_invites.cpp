// Invitation messages as another console may send them: the first byte picks
// the command ("1" invitation, "2" answer, "3" cancellation; anything else
// runs all three in turn), the nick runs to the first line break, the
// parameters follow. Whatever arrives, the invitation's states stay those
// of the game, its texts end inside their fields, and a host URL taken
// from a message is a console's address.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/OnlineKitFuzzSupport.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/netlibs/netmanager/netruntime/src/lobby/LobbyPrivate.h"

namespace {

void check()
{
    const tLobbyPlayerMatchInvite& invite = *cLobby::GetPendingPlayerMatchInvite();
    if (invite.m_currState < kLobbyMatchNull || invite.m_currState > kLobbyMatchPlayerInviteCanceled ||
        invite.m_currState != cLobby::GetPlayerMatchInviteStatus())
        onlinekitfuzz::Broken("lobby_invites", "an invitation state outside the game's");
    if (!std::memchr(invite.m_szExtraInfo, '\0', sizeof invite.m_szExtraInfo))
        onlinekitfuzz::Broken("lobby_invites", "the reason runs past its field");
    const cUser* player = invite.m_pPlayer;
    if (player && player->m_hostURL.GetURL()[0] && !lobby::IsHostURL(player->m_hostURL.GetURL()))
        onlinekitfuzz::Broken("lobby_invites", "a host URL that names no console");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    onlinekitfuzz::InstallHooks();
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t cut = text.find('\n');
    const std::string nick = text.substr(0, cut);
    const std::string parameters = cut == std::string::npos ? "" : text.substr(cut + 1);

    static cUser players[3];
    // Without servers to reach, a negotiation is refused at once.
    NNSetServerNames("", "");
    cLobby::Initialize();
    cLobby::SetPlayerListMemory(3, players);
    cLobby::ClearPlayerList();
    cLobby::AddPlayer("bravo");
    cLobby::ResetPlayerMatchInviteStatus();
    cLobby::SetState(kLobbyRoomWaitingPlayerMatch);

    const char command = static_cast<char>(data[0]);
    if (command == '1' || command > '3') {
        lobby::ReceiveInvitation(nick.c_str(), parameters.c_str());
        check();
    }
    if (command == '2' || command > '3') {
        // An answer counts only for an invitation of ours that is pending.
        if (command > '3' || cLobby::BeginPlayerMatchInvite("bravo") != 1) {
            cLobby::ResetPlayerMatchInviteStatus();
            cLobby::SetState(kLobbyRoomWaitingPlayerMatch);
            cLobby::BeginPlayerMatchInvite("bravo");
        }
        lobby::ReceiveAnswer(nick.c_str(), parameters.c_str());
        check();
    }
    if (command == '3' || command > '3') {
        lobby::ReceiveCancel(nick.c_str());
        check();
    }
    cLobby::Destroy();
    NNFreeNegotiateList();
    NNSetServerNames(nullptr, nullptr);
    return 0;
}
