// The lobby's and the chat room's package: the choices (the lobby's rooms,
// a room's players and CREATE GAME), the room's last lines, who is in it,
// the line being typed and how far the connection got; the screen fills
// them.
#include <string>
#include <utility>
#include <vector>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "tools/mkdisc/FEPackageBuilder.h"
#include "tools/mkdisc/FEPackageFiles.h"
#include "tools/mkdisc/FEPackageParts.h"

namespace {

using namespace fepkg;

// A text the screen fills in, running on from its left edge.
void LeftField(FEPackageBuilder& b, uint32_t guid, const std::string& name, const Pose& p, uint32_t font)
{
    Object(b, FE_String, guid, name, p, font).data.LookupType(0).Justification(0).Text(u"");
}

Bytes LobbyPackage()
{
    FEPackageBuilder b("online_lobby.fng", "online_lobby.fng");
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "lobby_title", At(0, -170, 1, 1), large, "SCR_CHAT_ROOM");
    Field(b, 2, "lobby_status", At(0, -135, 1, 1), small);
    // The room's lines, from the left edge of the window at the right: the
    // large font drawn at 0.4, the scale the chat measures its lines at,
    // so that a line of 270 (which may run on over spaces and its last
    // character) ends inside the screen.
    for (int line = 0; line < 8; ++line)
        LeftField(b, 10 + static_cast<uint32_t>(line), "lobby_line" + std::to_string(line + 1),
                  At(-75, -100 + 24 * static_cast<float>(line), 0.4f, 0.4f), large);
    // The lobby's choices, in the column left of the room's lines, from its
    // left edge so that the highlighted one's marker stays in sight.
    for (int line = 0; line < 8; ++line)
        LeftField(b, 40 + static_cast<uint32_t>(line), "lobby_choice" + std::to_string(line + 1),
                  At(-220, -100 + 24 * static_cast<float>(line), 0.4f, 0.4f), large);
    Field(b, 20, "lobby_entry", At(0, 100, 1, 1), medium);
    Text(b, 21, "lobby_names_label", At(-150, 130, 1, 1), small, "SCR_CHAT_NAMES");
    Field(b, 22, "lobby_names", At(30, 130, 1, 1), small);
    Text(b, 25, "lobby_help", At(0, 165, 1, 1), small, "SCR_CHAT_HELP");
    Object(b, FE_Image, 30, "backdrop", Backdrop(), panel);
    // The screen leaves on its own: back may first leave a room or
    // withdraw a request.
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Left", "Pad_Right", "Pad_Accept", "Pad_Back"});
    return b.Build();
}

}  // namespace

void AppendLobbyPackages(std::vector<FEPackageFile>& files) { files.push_back({"online_lobby.fng", LobbyPackage()}); }

void AppendLobbyPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    keyAndText.emplace_back("SCR_CHAT_ROOM", "CHAT ROOM");
    keyAndText.emplace_back("SCR_CHAT_NAMES", "IN THE ROOM");
    keyAndText.emplace_back("SCR_CHAT_HELP", "Type and press Enter to talk   Back: leave");
}
