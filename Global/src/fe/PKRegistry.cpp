/*
 * Finds the screen class for a package name and builds the screen. Two constant tables pair each
 * name with a class name and a factory function; a lookup walks the larger table from the top,
 * then the small framework table, and falls back to the default screen. Building and asking for
 * the class name follow the same search order, so both settle on the same row for a name. The
 * class name is a label kept beside the factory, and the two may differ: a row can name one class
 * while its factory builds the default screen. Nothing here is written after start-up, so the
 * lookups share no changing state.
 */
#include "Global/src/fe/PKManager.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/fe/OLFighting.h"
#include "Global/src/fe/PKDefault.h"
#include "Global/src/fe/overlay/PKBG.h"
#include "Global/src/fe/overlay/PKBracketHubs.h"
#include "Global/src/fe/overlay/PKChooseSides.h"
#include "Global/src/fe/overlay/PKChooseTeams.h"
#include "Global/src/fe/overlay/PKDemoExit.h"
#include "Global/src/fe/overlay/PKEndGameSaveSettings.h"
#include "Global/src/fe/overlay/PKLicense.h"
#include "Global/src/fe/overlay/PKMainMenu.h"
#include "Global/src/fe/overlay/PKMatchup.h"
#include "Global/src/fe/overlay/PKFranchise.h"
#include "Global/src/fe/overlay/PKOnlineNetConfig.h"
#include "Global/src/fe/overlay/PKSaveSettings.h"
#include "Global/src/fe/overlay/PKLinkMatch.h"
#include "Global/src/fe/overlay/PKOnlineLobby.h"
#include "Global/src/fe/overlay/PKOnlineLogon.h"
#include "Global/src/fe/overlay/PKOnlineCentral.h"
#include "Global/src/fe/overlay/PKOnlineGameOptions.h"
#include "Global/src/fe/overlay/PKOnlineLeaders.h"
#include "Global/src/fe/overlay/PKOnlineNews.h"
#include "Global/src/fe/overlay/PKSeasonHubs.h"
#include "Global/src/fe/overlay/PKTradeDraft.h"
#include "Global/src/fe/overlay/PKTitle.h"
#include "Global/src/fe/overlays/OLBIO.h"
#include "Global/src/fe/overlays/OLHockeyBag.h"
#include "Global/src/fe/overlays/OLHomeStadium.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/fe/overlays/PKGameOptions.h"
#include "Global/src/fe/overlays/OLPowerPlay.h"
#include "Global/src/fe/overlays/OLScoreBoard.h"
#include "Global/src/fe/overlays/OLStory.h"
#include "Global/src/fe/overlays/PKDemo.h"
#include "Global/src/fe/overlays/PKAutoLaunchPackage.h"
#include "Global/src/fe/overlays/PKControllerConfig.h"
#include "Global/src/fe/overlays/PKEditLines.h"
#include "Global/src/fe/overlays/PKGamePlayerStats.h"
#include "Global/src/fe/overlays/PKGameSummary.h"
#include "Global/src/fe/overlays/PKGameTeamStats.h"
#include "Global/src/fe/overlays/PKGameUserStats.h"
#include "Global/src/fe/overlays/PKJukeBox.h"
#include "Global/src/fe/overlays/PKOptions.h"
#include "Global/src/fe/overlays/PKPauseMenuNew.h"
#include "Global/src/fe/overlays/PKPenaltySummary.h"
#include "Global/src/fe/overlays/PKReplay.h"
#include "Global/src/fe/overlays/PKPeriodTeamStats.h"
#include "Global/src/fe/overlays/PKScoringSummary.h"
#include "Global/src/fe/overlays/PKStats.h"
#include "Global/src/fe/overlays/PKTeamOptions.h"
#include "Global/src/fe/overlays/PKTieBreaker.h"
#include "Global/src/fe/overlays/PKUserControl.h"
#include "Global/src/fe/overlays/PKUserStats.h"
#include "Global/src/fe/packages/PKHockeySchool.h"
#include "Global/src/fe/overlay/PKMovies.h"

namespace {

using ScreenFactory = cPackage* (*)(const char* lowerName);

// Stands in for every screen class that is not built yet: such a package
// behaves as a default screen until its class exists.
cPackage* MakeDefault(const char* lowerName)
{
    // The default screen still gets the package's own name, not a generic one, so whatever it
    // looks up by name concerns the package that was asked for.
    return new cPKDefault(lowerName);
}

// One instance of this template exists for each screen class in the tables, and its address is
// what a row stores. A class can be used here when its full definition is included above, it
// derives from cPackage and it has a constructor that accepts a package name. A class missing one
// of these stops the build instead of failing when the screen opens.
template <class Screen>
cPackage* Make(const char* lowerName)
{
    // The screen comes from new and is handed over as a plain pointer; neither this function nor
    // the lookup that called it keeps a copy, so the receiver has to keep track of it.
    return new Screen(lowerName);
}

// The rows below fill these fields by position, so moving the two strings around would still
// compile but would make the lookups compare class names with package names.
struct RegistryEntry {
    // Compared with the wanted package name. RegisteredPackageName hands this pointer out
    // directly; it points to a string literal, so it stays valid for the whole run and must not be
    // freed.
    const char* name;
    // Text for RegisteredScreenClass, with no part in building the screen. For "awards.fng" it
    // reads "cPKAwards" while the factory beside it is MakeDefault, so the object built is a
    // cPKDefault. Do not cast a screen on the strength of this text.
    const char* screenClass;  // the class the package is built for
    // Decides what is really built. To give a package its own screen once the class exists,
    // replace MakeDefault by Make with that class in the row; the name and the class text can
    // stay. Rows with the same class text may still differ here: "z_tkb_legal.fng" builds a
    // cPKLicense, while "z_logo_screen.fng" builds the default screen.
    ScreenFactory create;
};

// Resident screens and overlays first, then the screens of the front-end
// screen overlay, in the order the names are looked up.
const RegistryEntry kRegistry[] = {
    {"controller_options_menu.fng", "cPKControllerConfig", Make<cPKControllerConfig>},
    {"demo.fng", "cPKDemo", Make<cPKDemo>},
    {"edit_lines_menu.fng", "cPKEditLines", Make<cPKEditLines>},
    {"game_options_menu.fng", "cPKGameOptions", Make<cPKGameOptions>},
    {"display_options_menu.fng", "cPKGameOptions", Make<cPKGameOptions>},
    {"sound_options_menu.fng", "cPKGameOptions", Make<cPKGameOptions>},
    {"ai_menu_options.fng", "cPKGameOptions", Make<cPKGameOptions>},
    {"coaching_strategies_menu.fng", "cPKGameOptions", Make<cPKGameOptions>},
    {"fighting_options_menu.fng", "cPKGameOptions", Make<cPKGameOptions>},
    {"gameplay_options_menu.fng", "cPKGameOptions", Make<cPKGameOptions>},
    {"goalie_options_menu.fng", "cPKGameOptions", Make<cPKGameOptions>},
    {"player_attributes_options_menu.fng", "cPKGameOptions", Make<cPKGameOptions>},
    {"visuals_options_menu.fng", "cPKGameOptions", Make<cPKGameOptions>},
    {"cheats_menu.fng", "cPKGameOptions", Make<cPKGameOptions>},
    {"options_sub_menu.fng", "cPKGameOptions", Make<cPKGameOptions>},
    {"advanceoptions.fng", "cPKGameOptions", Make<cPKGameOptions>},
    {"spn_game_summary.fng", "cPKGameSummary", Make<cPKGameSummary>},
    {"spn_playoff_summary.fng", "cPKGameSummary", Make<cPKGameSummary>},
    {"stats_menu.fng", "cPKGameTeamStats", Make<cPKGameTeamStats>},
    {"hockeyschool.fng", "cPKHockeySchool", Make<cPKHockeySchool>},
    {"sound_track_menu.fng", "cPKJukeBox", Make<cPKJukeBox>},
    {"sound_track.fng", "cPKJukeBox", Make<cPKJukeBox>},
    {"main_options.fng", "cPKOptions", Make<cPKOptions>},
    {"dunmarcup_options_main.fng", "cPKOptions", Make<cPKOptions>},
    {"velmontcup_options_main.fng", "cPKOptions", Make<cPKOptions>},
    {"goal_penalty_overlay.fng", "cOLBIO", Make<cOLBIO>},
    {"hud_team_display.fng", "cOLHud", Make<cOLHud>},
    {"fight_hud_2.fng", "cOLFighting", Make<cOLFighting>},
    {"equipment_overlay.fng", "cOLHockeyBag", Make<cOLHockeyBag>},
    {"choose_home_stadium.fng", "cOLHomeStadium", Make<cOLHomeStadium>},
    {"story_overlays.fng", "cOLStory", Make<cOLStory>},
    {"scoreboard_overlay.fng", "cOLScoreBoard", Make<cOLScoreBoard>},
    {"powerplay_overlay.fng", "cOLPowerPlay", Make<cOLPowerPlay>},
    {"pause_menu_frame.fng", "cPKPauseMenuNew", Make<cPKPauseMenuNew>},
    {"team_options_menu.fng", "cPKTeamOptionsGame", Make<cPKTeamOptionsGame>},
    {"stats_penalty_summary.fng", "cPKPenaltySummary", Make<cPKPenaltySummary>},
    {"period_team_summary.fng", "cPKPeriodTeamStats", Make<cPKPeriodTeamStats>},
    {"replay_overlay.fng", "cPKReplay", Make<cPKReplay>},
    {"stats_scoring_summary.fng", "cPKScoringSummary", Make<cPKScoringSummary>},
    {"main_options_menu.fng", "cPKAutoLaunchPackage", Make<cPKAutoLaunchPackage>},
    {"edit_lines.fng", "cPKAutoLaunchPackage", Make<cPKAutoLaunchPackage>},
    {"stats.fng", "cPKStats", Make<cPKStats>},
    {"stats_ingame.fng", "cPKGamePlayerStats", Make<cPKGamePlayerStats>},
    {"user_stats.fng", "cPKUserStats", Make<cPKUserStats>},
    {"user_stats_ingame.fng", "cPKGameUserStats", Make<cPKGameUserStats>},
    {"teamoptions.fng", "cPKTeamOptions", Make<cPKTeamOptions>},
    {"tiebreaker.fng", "cPKTieBreaker", Make<cPKTieBreaker>},
    {"unlockedItems.fng", "cPKTieBreaker", Make<cPKTieBreaker>},
    {"tutorial.fng", "cPKTutorial", Make<cPKTutorial>},
    {"tutorial_tips.fng", "cPKTutorialTips", Make<cPKTutorialTips>},
    {"choose_sides_menu.fng", "cPKUserControl", Make<cPKUserControl>},
    {"main_menu.fng", "cPKMainMenu", Make<cPKMainMenu>},
    {"awards.fng", "cPKAwards", MakeDefault},
    {"background.fng", "cPKBG", Make<cPKBG>},
    {"bootcheck.fng", "cPKBootCheck", MakeDefault},
    {"xboxhd.fng", "cPKHDCheck", MakeDefault},
    {"z_logo_screen.fng", "cPKLicense", MakeDefault},
    {"z_tkb_legal.fng", "cPKLicense", Make<cPKLicense>},
    {"z_dunmar_legal.fng", "cPKLicense", MakeDefault},
    {"calendar.fng", "cPKCalendar", MakeDefault},
    {"captain.fng", "cPKCaptain", MakeDefault},
    {"choosefranchise.fng", "cPKChooseFranchise", Make<cPKChooseFranchise>},
    {"chooseplayers.fng", "cPKChoosePlayers", MakeDefault},
    {"choosesides.fng", "cPKChooseSides", Make<cPKChooseSides>},
    {"choose_user_teams.fng", "cPKChooseUserTeam", MakeDefault},
    {"choose_teams.fng", "cPKChooseTeams", Make<cPKChooseTeams>},
    {"stadiumselect.fng", "cPKChooseStadiums", MakeDefault},
    {"createplayer_02.fng", "cPKCreatePlayer", MakeDefault},
    {"spn_create_appearance.fng", "cPKCreatePlayerAppearance", MakeDefault},
    {"createplayer_01.fng", "cPKCreatePlayerLocker", MakeDefault},
    {"create_player.fng", "cPKCreatePlayerSeason", MakeDefault},
    {"createteam.fng", "cPKCreateTeam", MakeDefault},
    {"fantasydraft_players.fng", "cPKDraftPicks", Make<cPKDraftPicks>},
    {"fantasydraft_team.fng", "cPKDraftSetup", Make<cPKDraftSetup>},
    {"end_game_save_settings.fng", "cPKEndGameSaveSettings", Make<cPKEndGameSaveSettings>},
    {"rating_franchise.fng", "cPKFranchiseRating", MakeDefault},
    {"franchise_central.fng", "cPKFranchiseCentral", Make<cPKFranchiseCentral>},
    {"franchise_options.fng", "cPKFranchiseOptions", MakeDefault},
    {"scratches_franchise.fng", "cPKFranchiseScratches", MakeDefault},
    {"franchisedifficulty.fng", "cPKFranchiseSetup", MakeDefault},
    {"game star_franchise.fng", "cPKFranchiseStars", MakeDefault},
    {"freeagency.fng", "cPKFreeAgency", MakeDefault},
    {"jersey_numbers.fng", "cPKJerseyNumber", MakeDefault},
    {"lockerroom.fng", "cPKLockerRoom", MakeDefault},
    {"loadseason.fng", "cPKLoadSeason", Make<cPKLoadSeason>},
    {"loadfranchise.fng", "cPKLoadFranchise", Make<cPKLoadFranchise>},
    {"begin_loading.fng", "cPKMatchup", Make<cPKMatchup>},
    {"dunmarcupcentral.fng", "cPKDunmarCupCentral", MakeDefault},
    {"franchise_chooseteamlogo.fng", "cPKNewFranchise", MakeDefault},
    {"newseason.fng", "cPKNewSeason", MakeDefault},
    {"options_user.fng", "cPKOptionsUser", MakeDefault},
    {"playoffcentral.fng", "cPKPlayoffCentral", Make<cPKPlayoffCentral>},
    {"playoff_options.fng", "cPKPlayoffOptions", MakeDefault},
    {"choose_seeding_playoffs.fng", "cPKPlayoffSeeding", MakeDefault},
    {"playoff_tree.fng", "cPKPlayoffTree", Make<cPKPlayoffTree>},
    {"title.fng", "cPKTitle", Make<cPKTitle>},
    {"records.fng", "cPKRecords", MakeDefault},
    {"rosters.fng", "cPKRoster", MakeDefault},
    {"rostermanagement.fng", "cPKRosterManagement", MakeDefault},
    {"savesettings.fng", "cPKSaveSettings", Make<cPKSaveSettings>},
    {"season_central.fng", "cPKSeasonCentral", Make<cPKSeasonCentral>},
    {"seasonsetup.fng", "cPKSeasonSetup", Make<cPKSeasonSetup>},
    {"standings.fng", "cPKStandings", Make<cPKStandings>},
    {"velmontcupcentral.fng", "cPKVelmontCupCentral", MakeDefault},
    {"teamreport.fng", "cPKTeamReports", MakeDefault},
    {"teamreport_playoffs.fng", "cPKTeamReports", MakeDefault},
    {"teamreport_playoffs_only.fng", "cPKTeamReports", MakeDefault},
    {"teamreport_tourney.fng", "cPKTeamReports", MakeDefault},
    {"tourney_awards.fng", "cPKTourneyAwards", MakeDefault},
    {"tourneycentral.fng", "cPKTourneyCentral", Make<cPKTourneyCentral>},
    {"tourney_options_main.fng", "cPKTourneyOptions", MakeDefault},
    {"choose_seeding_tourney.fng", "cPKTourneySeeding", MakeDefault},
    {"tourneysetup.fng", "cPKTourneySetup", MakeDefault},
    {"tourney_summary.fng", "cPKTourneySummary", MakeDefault},
    {"tourney_tree.fng", "cPKTourneyTree", Make<cPKTourneyTree>},
    {"trade_players.fng", "cPKTrade", Make<cPKTrade>},
    {"z_dunmar sports.fng", "cPKSilentMovie", Make<cPKSilentMovie>},
    {"z_making_of.fng", "cPKSilentMovie", Make<cPKSilentMovie>},
    {"z_halvorn.fng", "cPKSilentMovie", Make<cPKSilentMovie>},
    {"online_netconfig.fng", "cPKOnlineNetConfig", Make<cPKOnlineNetConfig>},
    {"link_match.fng", "cPKLinkMatch", Make<cPKLinkMatch>},
    {"online_logon.fng", "cPKOnlineLogon", Make<cPKOnlineLogon>},
    {"online_central.fng", "cPKOnlineCentral", Make<cPKOnlineCentral>},
    {"online_lobby.fng", "cPKOnlineLobby", Make<cPKOnlineLobby>},
    {"spn_online_create_game.fng", "cPKOnlineGameOptions", Make<cPKOnlineGameOptions>},
    {"news.fng", "cPKOnlineNews", Make<cPKOnlineNews>},
    {"online_leaders.fng", "cPKOnlineLeaders", Make<cPKOnlineLeaders>},
    {"z_credits_2004.fng", "cPKKrexCredits", MakeDefault},
};
// The array takes its size from its rows, so a row lost or added by accident would otherwise pass
// unnoticed. A deliberate change to the table must change this number too, or the build stops.
static_assert(sizeof kRegistry / sizeof kRegistry[0] == 128, "the registry knows 128 package names");

// Packages the framework opens itself that need a word from the game beyond
// what the default screen gives them. Not among the names above: the
// registry's own table stays as it is.
const RegistryEntry kFrameworkScreens[] = {
    {"demo_exit.fng", "cPKDemoExit", Make<cPKDemoExit>},
    {"tutorial_movie.fng", "cPKTutorialMovie", Make<cPKTutorialMovie>},
    {"movies.fng", "cPKMovies", Make<cPKMovies>},
};

}  // namespace

// Tries the two tables in turn and calls the factory of the first row that matches. A later row
// with the same name would never be reached, so a name should stand in one table and in one row.
// "title.fng" gives a cPKTitle, "movies.fng" is found in the second table and gives a cPKMovies,
// and "foo.fng" is in neither and gives a cPKDefault. Each call builds a new screen, also for a
// name that was asked for before.
cPackage* CreateScreenForName(const char* lowerName)
{
    // A null name would otherwise reach the string compare. As an empty string it matches no row
    // and ends up as a default screen with an empty name.
    if (!lowerName)
        lowerName = "";
    // The compare has to ignore letter case: the row "unlockedItems.fng" holds a capital, while
    // callers pass the name in lower case. An exact compare would send that package to the default
    // screen.
    for (const RegistryEntry& e : kRegistry)
        if (FEStricmp(e.name, lowerName) == 0)
            return e.create(lowerName);
    // Searched second, so a name that stood in both tables would get the screen of the main
    // registry.
    for (const RegistryEntry& e : kFrameworkScreens)
        if (FEStricmp(e.name, lowerName) == 0)
            return e.create(lowerName);
    // An unknown package is not an error: the caller gets a working screen instead of null and
    // needs no separate path for new packages.
    return new cPKDefault(lowerName);
}

// Counts the main registry and leaves out the framework table. A loop from 0 to this count
// therefore does not meet "demo_exit.fng", "tutorial_movie.fng" or "movies.fng", although the
// other lookups know them.
unsigned NumRegisteredPackageNames()
{
    // Worked out from the array itself, so it follows the table without a second number to
    // maintain here.
    return sizeof kRegistry / sizeof kRegistry[0];
}

// Gives the name in table order, spelled as in the row and not lowered.
const char* RegisteredPackageName(unsigned i)
{
    // With 128 rows, index 127 gives "z_credits_2004.fng" and 128 gives null. The index is
    // unsigned, so a negative value converted to it becomes very large and gives null as well.
    return i < NumRegisteredPackageNames() ? kRegistry[i].name : nullptr;
}

// Repeats the search of CreateScreenForName but builds nothing, so it can be asked at any time
// without creating a screen to throw away. If the search order changes in one of the two
// functions, it must change in the other, or the answer no longer belongs to the row that is used
// for building.
const char* RegisteredScreenClass(const char* name)
{
    // The null test sits inside the loop: a null name fails on every row of both tables and falls
    // through to the default class.
    for (const RegistryEntry& e : kRegistry)
        if (name && FEStricmp(e.name, name) == 0)
            return e.screenClass;
    // Without this second pass the framework's packages would be reported as default screens
    // although CreateScreenForName builds their own classes.
    for (const RegistryEntry& e : kFrameworkScreens)
        if (name && FEStricmp(e.name, name) == 0)
            return e.screenClass;
    // The same class that CreateScreenForName builds when no row matches.
    return "cPKDefault";
}
