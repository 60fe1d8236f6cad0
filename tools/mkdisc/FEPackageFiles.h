// The test disc's screen packages: "fe\packages.cmn" with its "default"
// package and the framework's test screens (a menu, a parent whose children
// push each other, and screens of images, text, a list box and nested
// groups for drawing), and the front end's own screens: title, backdrop,
// main menu, team choice, match-up, the demo's and the post-game cards and
// the boot notice.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/mkdisc/mkdisc.h"

// One package of the archive: its file name and image.
struct FEPackageFile {
    std::string fileName;  // e.g. "pkg_menu.fng"; the archive key is its base name
    Bytes image;
};

// Every package "fe\packages.cmn" holds.
std::vector<FEPackageFile> FEPackageFiles();
// The archive itself.
Bytes BuildFEPackageArchive();
void AddFEPackageFiles(DiscBuilder& disc);

// (key name, English text) of every localised text the packages look up.
void AppendFEPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);

// The team comparisons and the match summaries (FEPackagesSummaries.cpp).
void AppendSummaryPackages(std::vector<FEPackageFile>& files);
void AppendSummaryPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
// The statistic cards over a match and the club screens of their family
// (FEPackagesStory.cpp).
void AppendStoryPackages(std::vector<FEPackageFile>& files);
void AppendStoryPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
// The in-game fight display and player bio strip, and the texts they look up.
Bytes FightOverlayPackage();
Bytes BioOverlayPackage();
void AppendFightBioTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
// The statistics screens' packages and texts.
void AppendStatsPackageFiles(std::vector<FEPackageFile>& files);
void AppendStatsPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
// The heads-up display of a match, "hud_team_display.fng", and its texts.
Bytes HudPackage();
void AppendHudPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
// The pause menu's screens, the options hub and the tie-breaker
// (FEPackagesPause.cpp), and the main menu's entries after ARCADE.
void AppendPausePackages(std::vector<FEPackageFile>& files);
void AppendPausePackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
class FEPackageBuilder;
namespace fepkg {
struct Pose;
}
// The main menu's entries after ARCADE (btn_menu2 on), posed below `first`,
// and the messages their acceptance sends the game.
void AppendMainMenuItems(FEPackageBuilder& b, uint32_t font, const fepkg::Pose& first);
void ForwardMainMenuItems(FEPackageBuilder& b);
// The online screens' packages and texts, and the main menu's ONLINE entry,
// its last (FEPackagesOnline.cpp).
void AppendOnlinePackages(std::vector<FEPackageFile>& files);
void AppendOnlinePackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
void AppendOnlineMainMenuItem(FEPackageBuilder& b, uint32_t font, const fepkg::Pose& first);
// The chat room's package and texts (FEPackagesLobby.cpp).
void AppendLobbyPackages(std::vector<FEPackageFile>& files);
void AppendLobbyPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
// The online hub's packages and texts: hub, create game, news, leaders
// (FEPackagesOnlinePlay.cpp).
void AppendOnlinePlayPackages(std::vector<FEPackageFile>& files);
void AppendOnlinePlayPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
// The LOG ON screen's package and texts (FEPackagesLogon.cpp).
void AppendLogonPackages(std::vector<FEPackageFile>& files);
void AppendLogonPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
// The movie screens' packages and texts, and the main menu's MOVIES entry
// (FEPackagesMovies.cpp).
void AppendMoviesPackages(std::vector<FEPackageFile>& files);
void AppendMoviesPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
void AppendMoviesMainMenuItem(FEPackageBuilder& b, uint32_t font, const fepkg::Pose& first);
// The season modes' screens, their texts, and the main menu's SEASON,
// PLAYOFFS and TOURNAMENT after OPTIONS (FEPackagesSeason.cpp).
void AppendSeasonPackages(std::vector<FEPackageFile>& files);
void AppendSeasonPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
void AppendSeasonMainMenuItems(FEPackageBuilder& b, uint32_t font, const fepkg::Pose& first);
void ForwardSeasonMainMenuItems(FEPackageBuilder& b);
// The franchise, draft and trade screens, their texts, and the main menu's
// FRANCHISE (FEPackagesFranchise.cpp).
void AppendFranchisePackages(std::vector<FEPackageFile>& files);
void AppendFranchisePackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
void AppendFranchiseMainMenuItem(FEPackageBuilder& b, uint32_t font, const fepkg::Pose& first);
// The choose-sides screen and its texts (FEPackagesSides.cpp).
void AppendSidesPackages(std::vector<FEPackageFile>& files);
void AppendSidesPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
// The option menus, the memory-card screen and their texts
// (FEPackagesGameOptions.cpp).
void AppendGameOptionsPackages(std::vector<FEPackageFile>& files);
void AppendGameOptionsPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);

// The controller screen and its texts (FEPackagesControllers.cpp).
void AppendControllerPackages(std::vector<FEPackageFile>& files);
void AppendControllerPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
// The hockey school's screens and texts, and the main menu's HOCKEY SCHOOL
// (FEPackagesSchool.cpp).
void AppendSchoolPackages(std::vector<FEPackageFile>& files);
void AppendSchoolPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
void AppendSchoolMainMenuItem(FEPackageBuilder& b, uint32_t font, const fepkg::Pose& first);
// The team options before and during a match and their texts
// (FEPackagesTeamOptions.cpp).
void AppendTeamOptionsPackages(std::vector<FEPackageFile>& files);
void AppendTeamOptionsPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
// The line editor and its texts (FEPackagesEditLines.cpp).
void AppendEditLinesPackages(std::vector<FEPackageFile>& files);
void AppendEditLinesPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
