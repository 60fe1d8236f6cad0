// The packages of the online hub and the screens it leads to: the hub's
// entries, the match a player offers, the news and the leader boards. The
// screens fill every line; back and the pad's other words go to the screen,
// which decides when its package leaves.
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

// A column of text lines the screen fills, `step` apart from `y` down.
void Lines(FEPackageBuilder& b, uint32_t firstGuid, const std::string& prefix, int count, float x, float y, float step,
           uint32_t font)
{
    for (int line = 0; line < count; ++line)
        Field(b, firstGuid + static_cast<uint32_t>(line), prefix + std::to_string(line + 1),
              At(x, y + step * static_cast<float>(line), 1, 1), font);
}

Bytes CentralPackage()
{
    FEPackageBuilder b("online_central.fng", "online_central.fng");
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "central_title", At(0, -170, 1, 1), large, "SCR_ONLINE_CENTRAL");
    Field(b, 2, "central_user", At(0, -130, 1, 1), small);
    Lines(b, 10, "central_line", 5, 0, -70, 32, medium);
    Field(b, 20, "central_status", At(0, 110, 1, 1), small);
    Text(b, 25, "central_help", At(0, 165, 1, 1), small, "SCR_ONLINE_CENTRAL_HELP");
    Object(b, FE_Image, 30, "backdrop", Backdrop(), panel);
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Accept", "Pad_Back"});
    return b.Build();
}

Bytes CreateGamePackage()
{
    FEPackageBuilder b("spn_online_create_game.fng", "spn_online_create_game.fng");
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "cg_title", At(0, -180, 1, 1), large, "SCR_ONLINE_CREATE_GAME");
    Lines(b, 10, "cg_line", 10, -70, -135, 26, medium);
    Lines(b, 40, "cg_value", 10, 140, -135, 26, medium);
    Field(b, 20, "cg_status", At(0, 135, 1, 1), small);
    Text(b, 25, "cg_help", At(0, 170, 1, 1), small, "SCR_ONLINE_CREATE_GAME_HELP");
    Object(b, FE_Image, 30, "backdrop", Backdrop(), panel);
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Left", "Pad_Right", "Pad_Accept", "Pad_Back"});
    return b.Build();
}

Bytes NewsPackage()
{
    FEPackageBuilder b("news.fng", "news.fng");
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    (void)medium;
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "news_title", At(0, -170, 1, 1), large, "SCR_ONLINE_NEWS");
    Lines(b, 10, "news_line", 10, 0, -120, 24, small);
    Field(b, 20, "news_status", At(0, 130, 1, 1), small);
    Text(b, 25, "news_help", At(0, 165, 1, 1), small, "SCR_ONLINE_NEWS_HELP");
    Object(b, FE_Image, 30, "backdrop", Backdrop(), panel);
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Accept", "Pad_Back"});
    return b.Build();
}

Bytes LeadersPackage()
{
    FEPackageBuilder b("online_leaders.fng", "online_leaders.fng");
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "leaders_title", At(0, -175, 1, 1), large, "SCR_ONLINE_LEADERS");
    Field(b, 2, "leaders_board", At(0, -140, 1, 1), medium);
    Field(b, 3, "leaders_rank", At(0, -112, 1, 1), small);
    Lines(b, 10, "leaders_line", 10, 0, -80, 22, small);
    Field(b, 20, "leaders_status", At(0, 140, 1, 1), small);
    Text(b, 25, "leaders_help", At(0, 170, 1, 1), small, "SCR_ONLINE_LEADERS_HELP");
    Object(b, FE_Image, 30, "backdrop", Backdrop(), panel);
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Left", "Pad_Right", "Pad_Accept", "Pad_Back"});
    return b.Build();
}

}  // namespace

void AppendOnlinePlayPackages(std::vector<FEPackageFile>& files)
{
    files.push_back({"online_central.fng", CentralPackage()});
    files.push_back({"spn_online_create_game.fng", CreateGamePackage()});
    files.push_back({"news.fng", NewsPackage()});
    files.push_back({"online_leaders.fng", LeadersPackage()});
}

void AppendOnlinePlayPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    keyAndText.emplace_back("SCR_ONLINE_CENTRAL", "ONLINE");
    keyAndText.emplace_back("SCR_ONLINE_CENTRAL_HELP", "Up/down: choose   X: select   Back: log off");
    keyAndText.emplace_back("SCR_ONLINE_CREATE_GAME", "CREATE GAME");
    keyAndText.emplace_back("SCR_ONLINE_CREATE_GAME_HELP", "Up/down: choose   Left/right: change   X: create   Back: leave");
    keyAndText.emplace_back("SCR_ONLINE_NEWS", "NEWS");
    keyAndText.emplace_back("SCR_ONLINE_NEWS_HELP", "Up/down: scroll   X: fetch again   Back: leave");
    keyAndText.emplace_back("SCR_ONLINE_LEADERS", "LEADERS");
    keyAndText.emplace_back("SCR_ONLINE_LEADERS_HELP", "Left/right: board   Up/down: scroll   X: fetch again   Back: leave");
}
