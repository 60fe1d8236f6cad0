// The online screens' packages: the network configuration screen, the
// link screen it leads to once connected, and the main menu's ONLINE entry.
#include <string>
#include <utility>
#include <vector>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "tools/mkdisc/FEPackageBuilder.h"
#include "tools/mkdisc/FEPackageFiles.h"
#include "tools/mkdisc/FEPackageParts.h"

namespace {

using namespace fepkg;

// The configurations' lines, the start-up's state and address, and what is
// wrong with the card's database; the screen fills them.
Bytes NetConfigPackage()
{
    FEPackageBuilder b("online_netconfig.fng", "online_netconfig.fng");
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "netcfg_title", At(0, -150, 1, 1), large, "SCR_NETCONFIG");
    for (int line = 0; line < 5; ++line)
        Field(b, 10 + static_cast<uint32_t>(line), "netcfg_line" + std::to_string(line + 1),
              At(0, -90 + 28 * static_cast<float>(line), 1, 1), medium);
    Text(b, 20, "netcfg_status_label", At(-120, 70, 1, 1), small, "SCR_NETCONFIG_STATE");
    Field(b, 21, "netcfg_status", At(60, 70, 1, 1), small);
    Text(b, 22, "netcfg_address_label", At(-120, 95, 1, 1), small, "SCR_NETCONFIG_ADDRESS");
    Field(b, 23, "netcfg_address", At(60, 95, 1, 1), small);
    Field(b, 24, "netcfg_problem", At(0, 125, 1, 1), small);
    Text(b, 25, "netcfg_help", At(0, 160, 1, 1), small, "SCR_NETCONFIG_HELP");
    Object(b, FE_Image, 30, "backdrop", Backdrop(), panel);
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Accept"});
    // Back tells the screen, which takes the network down, and returns.
    b.PackageResponses().Response(FEHashUpper("Pad_Back"), {ToGame("Pad_Back"), Pop()});
    return b.Build();
}

// Made by hand until the lobby exists: this console invites the peer named
// in online.cfg, or accepts its invitation; the screen says how far it got.
Bytes LinkMatchPackage()
{
    FEPackageBuilder b("link_match.fng", "link_match.fng");
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "link_title", At(0, -150, 1, 1), large, "SCR_LINK_MATCH");
    Field(b, 10, "link_line1", At(0, -60, 1, 1), medium);
    Field(b, 11, "link_line2", At(0, -30, 1, 1), medium);
    Text(b, 20, "link_peer_label", At(-120, 40, 1, 1), small, "SCR_LINK_PEER");
    Field(b, 21, "link_peer", At(60, 40, 1, 1), small);
    Field(b, 22, "link_status", At(0, 80, 1, 1), small);
    Text(b, 25, "link_help", At(0, 160, 1, 1), small, "SCR_LINK_HELP");
    Object(b, FE_Image, 30, "backdrop", Backdrop(), panel);
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Accept"});
    // Back ends whatever link was begun, and returns.
    b.PackageResponses().Response(FEHashUpper("Pad_Back"), {ToGame("Pad_Back"), Pop()});
    return b.Build();
}

}  // namespace

void AppendOnlineMainMenuItem(FEPackageBuilder& b, uint32_t font, const Pose& first)
{
    // The menu's last entry, after the season modes'; its acceptance names
    // it, whatever its place in the menu.
    MenuEntry(b, 19, 20, "SCR_ONLINE", font, MainMenuRow(first, 5), {{FEHashUpper("MM_ONLINE_ACCEPTED"), TO_GAME, 0}});
}

void AppendOnlinePackages(std::vector<FEPackageFile>& files)
{
    files.push_back({"online_netconfig.fng", NetConfigPackage()});
    files.push_back({"link_match.fng", LinkMatchPackage()});
}

void AppendOnlinePackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    keyAndText.emplace_back("SCR_ONLINE", "ONLINE");
    keyAndText.emplace_back("SCR_NETCONFIG", "NETWORK CONFIGURATION");
    keyAndText.emplace_back("SCR_NETCONFIG_STATE", "STATE");
    keyAndText.emplace_back("SCR_NETCONFIG_ADDRESS", "ADDRESS");
    keyAndText.emplace_back("SCR_NETCONFIG_HELP", "Up/down: choose   X: connect   Back: disconnect");
    keyAndText.emplace_back("SCR_LINK_MATCH", "LINK MATCH");
    keyAndText.emplace_back("SCR_LINK_PEER", "PEER");
    keyAndText.emplace_back("SCR_LINK_HELP", "Up/down: choose   X: invite or accept   Back: cancel");
}
