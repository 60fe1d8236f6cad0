// The franchise, draft and trade screens of the test disc: the main menu's
// FRANCHISE with its choice, save list and hub, the fantasy draft's set-up
// and picks, and the trade screen of the season hub.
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
#include "tools/mkdisc/FEPackagesSeason.h"

namespace {

using namespace fepkg;
using seasonpkg::Hub;

// A screen of rows the game fills in and moves a marker over: every pad
// goes to the game, which also decides where back leads.
Bytes Rows(const char* name, const char* titleKey, int count, float top, float step, const char* helpKey)
{
    // One name serves as both builder arguments, and callers use it again as the file's name in
    // the list.
    FEPackageBuilder b(name, name);
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    Text(b, 1, "rows_title", At(0, -165, 1, 1), large, titleKey);
    // Rows take guids from 10 upwards and the status line has 50, so at most forty rows fit before
    // the ids collide.
    uint32_t guid = 10;
    // Names count from zero, "row_0" first. Thirteen rows from -135 in steps of 20 end at 105;
    // eight from -120 in steps of 28 end at 76, both above the status line at 150. More than eight
    // rows switch to the small font, since the closer step leaves less room.
    for (int i = 0; i < count; ++i)
        Field(b, guid++, "row_" + std::to_string(i), At(0, top + step * float(i), 1, 1), count > 8 ? small : medium);
    Field(b, 50, "status", At(0, 150, 1, 1), small);
    Text(b, 60, "rows_help", At(0, 172, 1, 1), small, helpKey);
    // The backdrop follows the texts because objects at one depth are drawn last first.
    seasonpkg::Backdrop(b, 4);
    // No response here pops the package, so back does nothing on the screen until the game acts on
    // it. The triggers are not forwarded.
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Left", "Pad_Right", "Pad_Accept", "Pad_Back"});
    return b.Build();
}

}  // namespace

void AppendFranchiseMainMenuItem(FEPackageBuilder& b, uint32_t font, const Pose& first)
{
    // The place is worked out from the menu's first row and the index 6, so the entry moves along
    // when the menu's layout moves. Accepting it only sends a message to the game; no package is
    // named here to open.
    MenuEntry(b, 22, 21, "SCR_FRANCHISE", font, MainMenuRow(first, 6),
              {{FEHashUpper("MM_FRANCHISE_ACCEPTED"), TO_GAME, 0}});
}

void AppendFranchisePackages(std::vector<FEPackageFile>& files)
{
    // Each file name is written twice, once for the list and once for the package inside, and the
    // two must stay equal.
    files.push_back({"choosefranchise.fng",
                     Hub("choosefranchise.fng", "SCR_FRANCHISE", {"SCR_NEW_FRANCHISE", "SCR_LOAD_FRANCHISE"},
                         {{"user_team", 0}, {"status", 120}}, "SCR_CHOOSE_FRANCHISE_HELP")});
    files.push_back({"loadfranchise.fng", seasonpkg::SaveList("loadfranchise.fng", "SCR_LOAD_FRANCHISE")});
    files.push_back({"franchise_central.fng",
                     Hub("franchise_central.fng", "SCR_FRANCHISE_CENTRAL", {"SCR_PLAY_GAME", "SCR_SAVE_FRANCHISE"},
                         {{"team_line", -20}, {"level_line", 5}, {"task_line", 30}, {"status", 130}},
                         "SCR_HUB_HELP")});
    files.push_back({"fantasydraft_team.fng",
                     Hub("fantasydraft_team.fng", "SCR_FANTASY_DRAFT", {"SCR_START_DRAFT"},
                         {{"user_team", 0}, {"draft_line", 25}, {"status", 120}}, "SCR_DRAFT_SETUP_HELP")});
    // Both Rows() screens use the same object names, "row_0" onwards and "status", so the game can
    // fill them in the same way; they differ in count, spacing and keys.
    files.push_back({"fantasydraft_players.fng",
                     Rows("fantasydraft_players.fng", "SCR_FANTASY_DRAFT", 13, -135, 20, "SCR_DRAFT_PICKS_HELP")});
    files.push_back({"trade_players.fng", Rows("trade_players.fng", "SCR_TRADE", 8, -120, 28, "SCR_TRADE_HELP")});
}

void AppendFranchisePackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    // The keys must match the ones passed above letter for letter, as they are what ties a
    // screen's label to its words.
    const std::pair<const char*, const char*> texts[] = {
        {"SCR_FRANCHISE", "FRANCHISE"},
        {"SCR_NEW_FRANCHISE", "NEW FRANCHISE"},
        {"SCR_LOAD_FRANCHISE", "LOAD FRANCHISE"},
        {"SCR_CHOOSE_FRANCHISE_HELP", "Left/right: the roster to start from   X: choose   Back: return"},
        {"SCR_FRANCHISE_CENTRAL", "FRANCHISE CENTRAL"},
        {"SCR_SAVE_FRANCHISE", "SAVE FRANCHISE"},
        {"SCR_START_DRAFT", "START DRAFT"},
        {"SCR_DRAFT_SETUP_HELP", "Left/right: your team   X: start   Back: return"},
        {"SCR_DRAFT_PICKS_HELP", "Up/down: player   X: pick   Back: return"},
        {"SCR_TRADE_HELP", "Up/down: line   Left/right: change   X: propose   Back: return"},
    };
    // The list holds std::string pairs, so the words are copied and the local table may go when
    // the function returns.
    for (const auto& [key, text] : texts)
        keyAndText.emplace_back(key, text);
}
