#include "Global/src/fe/PKManager.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/fe/OLFighting.h"
#include "Global/src/fe/PKDefault.h"
#include "Global/src/fe/overlay/PKBG.h"
#include "Global/src/fe/overlay/PKBracketHubs.h"
#include "Global/src/fe/overlay/PKChooseTeams.h"
#include "Global/src/fe/overlay/PKDemoExit.h"
#include "Global/src/fe/overlay/PKEndGameSaveSettings.h"
#include "Global/src/fe/overlay/PKLicense.h"
#include "Global/src/fe/overlay/PKMainMenu.h"
#include "Global/src/fe/overlay/PKMatchup.h"
#include "Global/src/fe/overlay/PKOnlineNetConfig.h"
#include "Global/src/fe/overlay/PKLinkMatch.h"
#include "Global/src/fe/overlay/PKSeasonHubs.h"
#include "Global/src/fe/overlay/PKTitle.h"
#include "Global/src/fe/overlays/OLBIO.h"
#include "Global/src/fe/overlays/OLHockeyBag.h"
#include "Global/src/fe/overlays/OLHomeStadium.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/fe/overlays/OLPowerPlay.h"
#include "Global/src/fe/overlays/OLScoreBoard.h"
#include "Global/src/fe/overlays/OLStory.h"
#include "Global/src/fe/overlays/PKDemo.h"
#include "Global/src/fe/overlays/PKAutoLaunchPackage.h"
#include "Global/src/fe/overlays/PKControllerConfig.h"
#include "Global/src/fe/overlays/PKGamePlayerStats.h"
#include "Global/src/fe/overlays/PKGameSummary.h"
#include "Global/src/fe/overlays/PKGameTeamStats.h"
#include "Global/src/fe/overlays/PKGameUserStats.h"
#include "Global/src/fe/overlays/PKOptions.h"
#include "Global/src/fe/overlays/PKPauseMenuNew.h"
#include "Global/src/fe/overlays/PKPenaltySummary.h"
#include "Global/src/fe/overlays/PKReplay.h"
#include "Global/src/fe/overlays/PKPeriodTeamStats.h"
#include "Global/src/fe/overlays/PKScoringSummary.h"
#include "Global/src/fe/overlays/PKStats.h"
#include "Global/src/fe/overlays/PKTieBreaker.h"
#include "Global/src/fe/overlays/PKUserControl.h"
#include "Global/src/fe/overlays/PKUserStats.h"

namespace {

using ScreenFactory = cPackage* (*)(const char* lowerName);

// Stands in for every screen class that is not built yet: such a package
// behaves as a default screen until its class exists.
cPackage* MakeDefault(const char* lowerName)
{
    return new cPKDefault(lowerName);
}

template <class Screen>
cPackage* Make(const char* lowerName)
{
    return new Screen(lowerName);
}

struct RegistryEntry {
    const char* name;
    const char* screenClass;  // the class the package is built for
    ScreenFactory create;
};

// Resident screens and overlays first, then the screens of the front-end
// screen overlay, in the order the names are looked up.
const RegistryEntry kRegistry[] = {
    {"controller_options_menu.fng", "cPKControllerConfig", Make<cPKControllerConfig>},
    {"demo.fng", "cPKDemo", Make<cPKDemo>},
    {"edit_lines_menu.fng", "cPKEditLines", MakeDefault},
    {"game_options_menu.fng", "cPKGameOptions", MakeDefault},
    {"display_options_menu.fng", "cPKGameOptions", MakeDefault},
    {"sound_options_menu.fng", "cPKGameOptions", MakeDefault},
    {"ai_menu_options.fng", "cPKGameOptions", MakeDefault},
    {"coaching_strategies_menu.fng", "cPKGameOptions", MakeDefault},
    {"fighting_options_menu.fng", "cPKGameOptions", MakeDefault},
    {"gameplay_options_menu.fng", "cPKGameOptions", MakeDefault},
    {"goalie_options_menu.fng", "cPKGameOptions", MakeDefault},
    {"player_attributes_options_menu.fng", "cPKGameOptions", MakeDefault},
    {"visuals_options_menu.fng", "cPKGameOptions", MakeDefault},
    {"cheats_menu.fng", "cPKGameOptions", MakeDefault},
    {"options_sub_menu.fng", "cPKGameOptions", MakeDefault},
    {"advanceoptions.fng", "cPKGameOptions", MakeDefault},
    {"spn_game_summary.fng", "cPKGameSummary", Make<cPKGameSummary>},
    {"spn_playoff_summary.fng", "cPKGameSummary", Make<cPKGameSummary>},
    {"stats_menu.fng", "cPKGameTeamStats", Make<cPKGameTeamStats>},
    {"hockeyschool.fng", "cPKHockeySchool", MakeDefault},
    {"sound_track_menu.fng", "cPKJukeBox", MakeDefault},
    {"sound_track.fng", "cPKJukeBox", MakeDefault},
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
    {"team_options_menu.fng", "cPKTeamOptionsGame", MakeDefault},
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
    {"teamoptions.fng", "cPKTeamOptions", MakeDefault},
    {"tiebreaker.fng", "cPKTieBreaker", Make<cPKTieBreaker>},
    {"unlockedItems.fng", "cPKTieBreaker", Make<cPKTieBreaker>},
    {"tutorial.fng", "cPKTutorial", MakeDefault},
    {"tutorial_tips.fng", "cPKTutorialTips", MakeDefault},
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
    {"choosefranchise.fng", "cPKChooseFranchise", MakeDefault},
    {"chooseplayers.fng", "cPKChoosePlayers", MakeDefault},
    {"choosesides.fng", "cPKChooseSides", MakeDefault},
    {"choose_user_teams.fng", "cPKChooseUserTeam", MakeDefault},
    {"choose_teams.fng", "cPKChooseTeams", Make<cPKChooseTeams>},
    {"stadiumselect.fng", "cPKChooseStadiums", MakeDefault},
    {"createplayer_02.fng", "cPKCreatePlayer", MakeDefault},
    {"spn_create_appearance.fng", "cPKCreatePlayerAppearance", MakeDefault},
    {"createplayer_01.fng", "cPKCreatePlayerLocker", MakeDefault},
    {"create_player.fng", "cPKCreatePlayerSeason", MakeDefault},
    {"createteam.fng", "cPKCreateTeam", MakeDefault},
    {"fantasydraft_players.fng", "cPKDraftPicks", MakeDefault},
    {"fantasydraft_team.fng", "cPKDraftSetup", MakeDefault},
    {"end_game_save_settings.fng", "cPKEndGameSaveSettings", Make<cPKEndGameSaveSettings>},
    {"rating_franchise.fng", "cPKFranchiseRating", MakeDefault},
    {"franchise_central.fng", "cPKFranchiseCentral", MakeDefault},
    {"franchise_options.fng", "cPKFranchiseOptions", MakeDefault},
    {"scratches_franchise.fng", "cPKFranchiseScratches", MakeDefault},
    {"franchisedifficulty.fng", "cPKFranchiseSetup", MakeDefault},
    {"game star_franchise.fng", "cPKFranchiseStars", MakeDefault},
    {"freeagency.fng", "cPKFreeAgency", MakeDefault},
    {"jersey_numbers.fng", "cPKJerseyNumber", MakeDefault},
    {"lockerroom.fng", "cPKLockerRoom", MakeDefault},
    {"loadseason.fng", "cPKLoadSeason", Make<cPKLoadSeason>},
    {"loadfranchise.fng", "cPKLoadFranchise", MakeDefault},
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
    {"savesettings.fng", "cPKSaveSettings", MakeDefault},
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
    {"trade_players.fng", "cPKTrade", MakeDefault},
    {"z_dunmar sports.fng", "cPKSilentMovie", MakeDefault},
    {"z_making_of.fng", "cPKSilentMovie", MakeDefault},
    {"z_halvorn.fng", "cPKSilentMovie", MakeDefault},
    {"online_netconfig.fng", "cPKOnlineNetConfig", Make<cPKOnlineNetConfig>},
    {"link_match.fng", "cPKLinkMatch", Make<cPKLinkMatch>},
    {"online_logon.fng", "cPKOnlineLogon", MakeDefault},
    {"online_central.fng", "cPKOnlineCentral", MakeDefault},
    {"online_lobby.fng", "cPKOnlineLobby", MakeDefault},
    {"spn_online_create_game.fng", "cPKOnlineGameOptions", MakeDefault},
    {"news.fng", "cPKOnlineNews", MakeDefault},
    {"online_leaders.fng", "cPKOnlineLeaders", MakeDefault},
    {"z_credits_2004.fng", "cPKKrexCredits", MakeDefault},
};
static_assert(sizeof kRegistry / sizeof kRegistry[0] == 128, "the registry knows 128 package names");

// Packages the framework opens itself that need a word from the game beyond
// what the default screen gives them. Not among the names above: the
// registry's own table stays as it is.
const RegistryEntry kFrameworkScreens[] = {
    {"demo_exit.fng", "cPKDemoExit", Make<cPKDemoExit>},
};

}  // namespace

cPackage* CreateScreenForName(const char* lowerName)
{
    if (!lowerName)
        lowerName = "";
    for (const RegistryEntry& e : kRegistry)
        if (FEStricmp(e.name, lowerName) == 0)
            return e.create(lowerName);
    for (const RegistryEntry& e : kFrameworkScreens)
        if (FEStricmp(e.name, lowerName) == 0)
            return e.create(lowerName);
    return new cPKDefault(lowerName);
}

unsigned NumRegisteredPackageNames()
{
    return sizeof kRegistry / sizeof kRegistry[0];
}

const char* RegisteredPackageName(unsigned i)
{
    return i < NumRegisteredPackageNames() ? kRegistry[i].name : nullptr;
}

const char* RegisteredScreenClass(const char* name)
{
    for (const RegistryEntry& e : kRegistry)
        if (name && FEStricmp(e.name, name) == 0)
            return e.screenClass;
    for (const RegistryEntry& e : kFrameworkScreens)
        if (name && FEStricmp(e.name, name) == 0)
            return e.screenClass;
    return "cPKDefault";
}
