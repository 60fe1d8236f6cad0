// The season modes' screens of the test disc: the season's set-up, its
// save list, hub and standings, the playoffs' and the tournament's hubs
// and brackets, and the main menu's SEASON, PLAYOFFS and TOURNAMENT.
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

namespace seasonpkg {

using namespace fepkg;

// Every object stays within x -220 to 220 and y -185 to 185.
constexpr float kMenuTop = -110;
// Entry i of a hub sits at kMenuTop + kMenuStep * i, so a hub of six entries runs from y -110 down
// to 40. Fields passed to Hub have to start below that last entry.
constexpr float kMenuStep = 30;

// A menu entry in the main menu's look: grey, white when highlighted.
// The screen's own backdrop over whatever lies below it; added last, it is
// drawn first.
void Backdrop(FEPackageBuilder& b, uint32_t resource)
{
    // The resource number comes from the caller because it must be free in that package. Hub
    // already gives 4 to its arrow and passes 5, while Lines and SaveList pass 4.
    uint32_t panel = b.AddResource("white_panel_16x16", resource, FE_RES_IMAGE);
    // Object guid 3 is taken here, so packages that call this must leave it free. The qualified
    // name is needed because this function hides the fepkg one that returns the pose.
    Object(b, FE_Image, 3, "backdrop", fepkg::Backdrop(), panel);
}

// A hub: its title, a menu of entries opening on the first, lines the
// screen fills in below it and a help line. The pads and the accepted
// entries go to the game, which also decides where back leads.
Bytes Hub(const char* name, const char* titleKey, const std::vector<const char*>& entries,
          const std::vector<FieldAt>& fields, const char* helpKey)
{
    // Guids are dealt out in fixed blocks: entries from 10, the selector at 30, fields from 40 and
    // the help line at 60. More than twenty entries or twenty fields would run into the next
    // block.
    FEPackageBuilder b(name, name);
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t arrow = b.AddResource("arrow_32", 4, FE_RES_IMAGE);
    Text(b, 1, "hub_title", At(0, -165, 1, 1), large, titleKey);
    // This object is given no text and exists for its script, whose event at time 0 sends
    // MN_CREATE_DEFAULT to the game as the script begins.
    FEBuildScript start = PoseScript("Init", At(0, 0, 1, 1), 120);
    start.events = {{FEHashUpper("MN_CREATE_DEFAULT"), TO_GAME, 0}};
    b.AddObject(FE_String, 2, "menu_starter", 0, medium).AddScript(start);
    for (size_t i = 0; i < entries.size(); ++i)
        MenuEntry(b, 10 + uint32_t(i), int(i) + 1, entries[i], medium, At(0, kMenuTop + kMenuStep * float(i), 1, 1));
    // The selector starts level with entry 0, 120 units left of the menu's centre line, which
    // matches the menu opening on its first entry.
    Pose sel = At(-120, kMenuTop, 16, 16);
    sel.uv = true;
    Object(b, FE_Image, 30, "gr_menuSelector", sel, arrow);
    for (size_t i = 0; i < fields.size(); ++i)
        Field(b, 40 + uint32_t(i), fields[i].name, At(0, fields[i].y, 1, 1), small);
    Text(b, 60, "hub_help", At(0, 172, 1, 1), small, helpKey);
    Backdrop(b, 5);
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Left", "Pad_Right", "Pad_Accept", "Pad_Back"});
    // All the names are built before any pointer to them is taken, since a growing vector may move
    // its strings and leave earlier c_str() results dangling. The numbers count from 1, so three
    // entries give MM_ITEM_ACCEPTED_1 to MM_ITEM_ACCEPTED_3, in step with the number each
    // MenuEntry gets.
    std::vector<std::string> accepted;
    for (size_t i = 0; i < entries.size(); ++i)
        accepted.push_back("MM_ITEM_ACCEPTED_" + std::to_string(i + 1));
    for (const std::string& m : accepted)
        ForwardToGame(b, {m.c_str()});
    return b.Build();
}

}  // namespace seasonpkg

namespace {

using namespace fepkg;
using seasonpkg::FieldAt;
using seasonpkg::Hub;
using seasonpkg::Backdrop;

Bytes SeasonSetupPackage()
{
    // The last of the three entries is at y -50, which leaves y 0 free for user_team.
    return Hub("seasonsetup.fng", "SCR_SEASON", {"SCR_NEW_SEASON", "SCR_LOAD_SEASON", "SCR_FANTASY_DRAFT"},
               {{"user_team", 0}, {"status", 120}}, "SCR_SEASON_SETUP_HELP");
}

Bytes SeasonCentralPackage()
{
    // The sixth entry ends the menu at y 40, so the first line can go no higher than about 60. A
    // seventh entry would land at 70, between team_line and games_line.
    return Hub("season_central.fng", "SCR_SEASON_CENTRAL",
               {"SCR_PLAY_GAME", "SCR_SIMULATE_SEASON", "SCR_STANDINGS", "SCR_SAVE_SEASON", "SCR_PLAYOFFS",
                "SCR_TRADE"},
               {{"team_line", 60}, {"games_line", 85}, {"status", 130}}, "SCR_HUB_HELP");
}

// The playoffs and the tournament share this hub and differ only in package name and title. Four
// entries end at y -20, above round_line at 30.
Bytes BracketCentralPackage(const char* name, const char* titleKey)
{
    return Hub(name, titleKey, {"SCR_PLAY_GAME", "SCR_SIMULATE_ROUND", "SCR_BRACKET", "SCR_SAVE"},
               {{"round_line", 30}, {"team_line", 55}, {"status", 130}}, "SCR_HUB_HELP");
}

// A screen of lines the screen fills in; back returns.
Bytes Lines(const char* name, const char* titleKey, const std::vector<std::pair<std::string, Pose>>& lines,
            const std::vector<std::pair<const char*, Pose>>& texts)
{
    FEPackageBuilder b(name, name);
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    (void)medium;
    Text(b, 1, "lines_title", At(0, -172, 1, 1), large, titleKey);
    // Texts are numbered first and the filled-in lines carry on from there, so adding a text
    // shifts the guid of every line. With three texts, the standings rows start at 13.
    uint32_t guid = 10;
    for (const auto& [key, pose] : texts)
        Text(b, guid++, std::string("text_") + key, pose, small, key);
    for (const auto& [object, pose] : lines)
        Field(b, guid++, object, pose, small);
    Backdrop(b, 4);
    // Pad_Back is left out here because the PopOn below deals with it, unlike in Hub and SaveList,
    // which hand it to the game.
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Accept"});
    PopOn(b, "Pad_Back");
    return b.Build();
}

Bytes StandingsPackage()
{
    // Rows are named by column from 0 and by place from 1, row_0_1 to row_1_15. Each column is
    // centred under its heading at x -112 or 112, and its rows run from y -118 to 148, between the
    // heading at -143 and the help line at 172.
    std::vector<std::pair<std::string, Pose>> rows;
    for (int c = 0; c < 2; ++c)
        for (int i = 1; i <= 15; ++i)
            rows.push_back({"row_" + std::to_string(c) + "_" + std::to_string(i),
                            At(c == 0 ? -112 : 112, -118 + 19 * float(i - 1), 1, 1)});
    return Lines("standings.fng", "SCR_STANDINGS",
                 rows, {{"SCR_STANDINGS_HEAD_0", At(-112, -143, 1, 1)}, {"SCR_STANDINGS_HEAD_1", At(112, -143, 1, 1)},
                        {"SCR_STANDINGS_HELP", At(0, 172, 1, 1)}});
}

Bytes TreePackage(const char* name)
{
    // The bracket is a plain column rather than a drawn tree: match_0 at y -140 down to match_14
    // at 112, then the champion at 145. Match names count from 0, while the save rows count from
    // 1.
    std::vector<std::pair<std::string, Pose>> rows;
    for (int m = 0; m < 15; ++m)
        rows.push_back({"match_" + std::to_string(m), At(0, -140 + 18 * float(m), 1, 1)});
    rows.push_back({"champion", At(0, 145, 1, 1)});
    return Lines(name, "SCR_BRACKET", rows, {{"SCR_BACK_HELP", At(0, 172, 1, 1)}});
}

Bytes LoadSeasonPackage()
{
    return seasonpkg::SaveList("loadseason.fng", "SCR_LOAD_SEASON");
}

}  // namespace

namespace seasonpkg {

using namespace fepkg;

Bytes SaveList(const char* name, const char* titleKey)
{
    // The eight saves run from y -110 to 72 with the status below them at 120. As the status is
    // the last row, it takes guid 18 after the saves' 10 to 17.
    std::vector<std::pair<std::string, Pose>> rows;
    for (int i = 1; i <= 8; ++i)
        rows.push_back({"save_" + std::to_string(i), At(0, -110 + 26 * float(i - 1), 1, 1)});
    rows.push_back({"status", At(0, 120, 1, 1)});
    FEPackageBuilder b(name, name);
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    Text(b, 1, "lines_title", At(0, -165, 1, 1), large, titleKey);
    uint32_t guid = 10;
    for (const auto& [object, pose] : rows)
        Field(b, guid++, object, pose, medium);
    Text(b, 60, "load_help", At(0, 172, 1, 1), small, "SCR_LOAD_HELP");
    Backdrop(b, 4);
    // Back is the screen's: it goes to the set-up below.
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Accept", "Pad_Back"});
    return b.Build();
}

}  // namespace seasonpkg

void AppendSeasonMainMenuItems(FEPackageBuilder& b, uint32_t font, const Pose& first)
{
    const char* keys[] = {"SCR_SEASON", "SCR_PLAYOFFS", "SCR_TOURNAMENT"};
    // The entries take guids 13 to 15, item numbers 3 to 5 and main menu rows 2 to 4.
    for (int i = 0; i < 3; ++i)
        MenuEntry(b, 13 + uint32_t(i), i + 3, keys[i], font, MainMenuRow(first, i + 2));
}

void ForwardSeasonMainMenuItems(FEPackageBuilder& b)
{
    // These numbers must stay the same as the item numbers given in AppendSeasonMainMenuItems.
    ForwardToGame(b, {"MM_ITEM_ACCEPTED_3", "MM_ITEM_ACCEPTED_4", "MM_ITEM_ACCEPTED_5"});
}

void AppendSeasonPackages(std::vector<FEPackageFile>& files)
{
    // Each file name repeats the name its package is built with, so a rename has to change both.
    files.push_back({"seasonsetup.fng", SeasonSetupPackage()});
    files.push_back({"loadseason.fng", LoadSeasonPackage()});
    files.push_back({"season_central.fng", SeasonCentralPackage()});
    files.push_back({"standings.fng", StandingsPackage()});
    files.push_back({"playoffcentral.fng", BracketCentralPackage("playoffcentral.fng", "SCR_PLAYOFFS")});
    files.push_back({"tourneycentral.fng", BracketCentralPackage("tourneycentral.fng", "SCR_TOURNAMENT")});
    files.push_back({"playoff_tree.fng", TreePackage("playoff_tree.fng")});
    files.push_back({"tourney_tree.fng", TreePackage("tourney_tree.fng")});
}

void AppendSeasonPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    // Every SCR_ key used by the screens and menu entries above needs a line here. A shared key is
    // listed once: SCR_PLAYOFFS serves the main menu, an entry of the season hub and the playoffs'
    // title.
    const std::pair<const char*, const char*> texts[] = {
        {"SCR_SEASON", "SEASON"},
        {"SCR_PLAYOFFS", "PLAYOFFS"},
        {"SCR_TOURNAMENT", "TOURNAMENT"},
        {"SCR_NEW_SEASON", "NEW SEASON"},
        {"SCR_LOAD_SEASON", "LOAD SEASON"},
        {"SCR_SEASON_SETUP_HELP", "Left/right: your team   X: choose   Back: return"},
        {"SCR_SEASON_CENTRAL", "SEASON CENTRAL"},
        {"SCR_PLAY_GAME", "PLAY GAME"},
        {"SCR_SIMULATE_SEASON", "SIMULATE SEASON"},
        {"SCR_STANDINGS", "STANDINGS"},
        {"SCR_SAVE_SEASON", "SAVE SEASON"},
        {"SCR_SIMULATE_ROUND", "SIMULATE ROUND"},
        {"SCR_BRACKET", "BRACKET"},
        {"SCR_SAVE", "SAVE"},
        {"SCR_HUB_HELP", "X: choose   Back: leave (unsaved progress is lost)"},
        {"SCR_STANDINGS_HEAD_0", "CONF 1   GP  W  L  T PTS"},
        {"SCR_STANDINGS_HEAD_1", "CONF 2   GP  W  L  T PTS"},
        {"SCR_STANDINGS_HELP", "z conference  y division  x playoffs   Back: return"},
        {"SCR_BACK_HELP", "Back: return"},
        {"SCR_LOAD_HELP", "Up/down: save   X: load   Back: return"},
        {"SCR_FANTASY_DRAFT", "FANTASY DRAFT"},
        {"SCR_TRADE", "TRADE"},
    };
    // Pairs are appended without a check for keys already in the list.
    for (const auto& [key, text] : texts)
        keyAndText.emplace_back(key, text);
}
