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

Bytes LobbyPackage()
{
    FEPackageBuilder b("online_lobby.fng", "online_lobby.fng");
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "lobby_title", At(0, -170, 1, 1), large, "SCR_CHAT_ROOM");
    Field(b, 2, "lobby_status", At(0, -135, 1, 1), small);
    for (int line = 0; line < 8; ++line)
        Field(b, 10 + static_cast<uint32_t>(line), "lobby_line" + std::to_string(line + 1),
              At(0, -100 + 24 * static_cast<float>(line), 1, 1), small);
    // The lobby's choices, in a column of their own at the left.
    for (int line = 0; line < 8; ++line)
        Field(b, 40 + static_cast<uint32_t>(line), "lobby_choice" + std::to_string(line + 1),
              At(-200, -100 + 24 * static_cast<float>(line), 1, 1), small);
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
