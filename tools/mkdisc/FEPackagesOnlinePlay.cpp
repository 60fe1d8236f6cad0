// The packages of the online hub and the screens it leads to: the hub's
// entries, the match a player offers, the news and the leader boards. The
// screens fill every line; back and the pad's other words go to the screen,
// which decides when its package leaves.
#include <functional>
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

// What every screen here has: its title and help from the locale, the
// status line the screen fills (objects PREFIX_title, PREFIX_status and
// PREFIX_help), the backdrop, and every pad word sent on to
// the screen; `body` adds the screen's own lines.
struct tScreenParts {
    const char* name;
    const char* titleKey;
    float titleY;
    const char* prefix;
    float statusY;
    const char* helpKey;
    float helpY;
};

Bytes OnlinePlayPackage(const tScreenParts& parts, const std::function<void(FEPackageBuilder&, const Fonts&)>& body)
{
    FEPackageBuilder b(parts.name, parts.name);
    TypeSizes(b, {FE_Image, FE_String});
    const Fonts fonts = AddFonts(b);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    const std::string prefix = parts.prefix;
    Text(b, 1, prefix + "_title", At(0, parts.titleY, 1, 1), fonts.large, parts.titleKey);
    body(b, fonts);
    Field(b, 20, prefix + "_status", At(0, parts.statusY, 1, 1), fonts.small);
    Text(b, 25, prefix + "_help", At(0, parts.helpY, 1, 1), fonts.small, parts.helpKey);
    Object(b, FE_Image, 30, "backdrop", Backdrop(), panel);
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Left", "Pad_Right", "Pad_Accept", "Pad_Back"});
    return b.Build();
}

Bytes CentralPackage()
{
    return OnlinePlayPackage({"online_central.fng", "SCR_ONLINE_CENTRAL", -170, "central", 110,
                              "SCR_ONLINE_CENTRAL_HELP", 165},
                             [](FEPackageBuilder& b, const Fonts& f) {
                                 Field(b, 2, "central_user", At(0, -130, 1, 1), f.small);
                                 Lines(b, 10, "central_line", 5, 0, -70, 32, f.medium);
                             });
}

Bytes CreateGamePackage()
{
    return OnlinePlayPackage({"spn_online_create_game.fng", "SCR_ONLINE_CREATE_GAME", -180, "cg", 135,
                              "SCR_ONLINE_CREATE_GAME_HELP", 170},
                             [](FEPackageBuilder& b, const Fonts& f) {
                                 Lines(b, 40, "cg_line", 10, -70, -135, 26, f.medium);
                                 Lines(b, 60, "cg_value", 10, 140, -135, 26, f.medium);
                             });
}

Bytes NewsPackage()
{
    return OnlinePlayPackage({"news.fng", "SCR_ONLINE_NEWS", -170, "news", 130, "SCR_ONLINE_NEWS_HELP", 165},
                             [](FEPackageBuilder& b, const Fonts& f) {
                                 Lines(b, 40, "news_line", 10, 0, -120, 24, f.small);
                             });
}

Bytes LeadersPackage()
{
    return OnlinePlayPackage({"online_leaders.fng", "SCR_ONLINE_LEADERS", -175, "leaders", 140,
                              "SCR_ONLINE_LEADERS_HELP", 170},
                             [](FEPackageBuilder& b, const Fonts& f) {
                                 Field(b, 2, "leaders_board", At(0, -140, 1, 1), f.medium);
                                 Field(b, 3, "leaders_rank", At(0, -112, 1, 1), f.small);
                                 Lines(b, 40, "leaders_line", 10, 0, -80, 22, f.small);
                             });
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
