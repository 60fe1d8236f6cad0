/*
 * Writes both sides' logos, names and goals and a line for the finished period into its package.
 * The constructor registers with the event bus and then fills the card from the match database;
 * the texts are not refreshed by later events. Those events reach the static EventHandler with the
 * card as its first argument, and pause the package, resume it or start its closing script.
 * Objects are found by name through olstat, so the strings here must match the package's own.
 */
#include "Global/src/fe/overlays/OLScoreBoard.h"

#include <cstdio>
#include <cstring>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlays/OLStatObjects.h"

// The league's two clubs of one city go by its name on the card.
const char* const cOLScoreBoard::kSharedCity = "Twin Cities";

cOLScoreBoard::cOLScoreBoard(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mEventHandler(nullptr), mEventOwner(nullptr)
{
    if (pEventManager) {
        mEventOwner = pEventManager;
        mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 3, ED_OVERLAY, 0);
    }
    FillOverlayData();
}

cOLScoreBoard::~cOLScoreBoard()
{
    // A handle is valid only at the manager that issued it, so nothing is removed if the global
    // manager has since gone or been replaced.
    if (mEventHandler && pEventManager && pEventManager == mEventOwner)
        pEventManager->RemoveEventHandler(static_cast<tEventHandlerNode*>(mEventHandler));
}

void cOLScoreBoard::NotificationMessage(unsigned, FEObject*, unsigned, FEPackage*) {}

int cOLScoreBoard::EventHandler(void* overlay, tEvent* event)
{
    cOLScoreBoard* board = static_cast<cOLScoreBoard*>(overlay);
    cPKManager* manager = cPKManager::mpPKManagerInstance;
    if (!board || !event)
        return 0;
    // The manager is tested in each pause case rather than up front because hiding does not use it
    // here: olstat looks it up itself and copes with a null one.
    switch (event->m_type) {
    case ET_GAME_PAUSED:
        if (manager)
            manager->PausePackageInFeng(board->mpPackageName, true);
        break;
    case ET_GAME_RESUMED:
        if (manager)
            manager->PausePackageInFeng(board->mpPackageName, false);
        break;
    case ET_HIDE_SCORE_OVERLAY:
        olstat::Play(olstat::OwnObject(board->mpPackageName, "EVENTS"), "TIMELINEDONE");
        break;
    default:
        break;
    }
    return 0;
}

void cOLScoreBoard::TeamNameText(const tFETeam* team, char* out, unsigned size)
{
    if (!out || size == 0)
        return;
    if (!team) {
        out[0] = 0;
        return;
    }
    // The fields are fixed-width and may lack a terminator, so their sizes serve as the precision
    // in each format below. A newline splits the name into two rows: ids 18 and 19 replace the
    // city with the shared one, ids 30 to 35 show the city alone, and 36 and 37 the name alone.
    const int cityLen = static_cast<int>(sizeof team->city), nameLen = static_cast<int>(sizeof team->name);
    switch (team->id) {
    case 36:
    case 37:
        std::snprintf(out, size, "%.*s", nameLen, team->name);
        break;
    case 30: case 31: case 32: case 33: case 34: case 35:
        std::snprintf(out, size, "%.*s", cityLen, team->city);
        break;
    case 18:
    case 19:
        std::snprintf(out, size, "%s\n%.*s", kSharedCity, nameLen, team->name);
        break;
    default:
        std::snprintf(out, size, "%.*s\n%.*s", cityLen, team->city, nameLen, team->name);
        break;
    }
}

void cOLScoreBoard::FillOverlayData()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    if (!db || !db->mTeams || !db->mTeamsGameStats || !db->mGameData)
        return;
    // Each row ties a side number to its objects: side 1 is away and side 0 is home. The same
    // number fetches both team and goals, so a name cannot end up beside the other side's score.
    static const struct {
        int side;
        const char* logo;
        const char* shadow;
        const char* name;
        const char* score;
    } kSides[2] = {
        {1, "702_away_logo", "702_away_logo_shadow", "702_away_team_name", "702_away_team_score"},
        {0, "702_home_logo", "702_home_logo_shadow", "702_home_team_name", "702_home_team_score"},
    };
    for (const auto& s : kSides) {
        tFETeam* team = db->GetTeam(s.side);
        char logo[64];
        BuildTeamLogoName(team, logo, sizeof logo);
        SetObjectImage(olstat::OwnObject(mpPackageName, s.logo), logo);
        SetObjectImage(olstat::OwnObject(mpPackageName, s.shadow), logo);
        char name[80];
        TeamNameText(team, name, sizeof name);
        olstat::SetText(mpPackageName, s.name, name);
        char score[16];
        std::snprintf(score, sizeof score, "%d", db->GetTeamGameStats(s.side)->goals);
        olstat::SetText(mpPackageName, s.score, score);
    }

    const int period = db->GetGameData()->period;
    char text[64];
    if (period <= 3) {
        static const char* const kOrdinals[3] = {"first", "second", "third"};
        // Period 2 picks index 1, "second". A period below 1 falls back to "first" instead of
        // indexing before the array.
        std::snprintf(text, sizeof text, "end of %s period", kOrdinals[period >= 1 ? period - 1 : 0]);
    } else {
        // Overtimes count from 1 after the third period, so period 5 gives n = 2.
        const int n = period - 3;
        std::snprintf(text, sizeof text, "end of %d%s OT", n, GetNumberPostfix(static_cast<unsigned>(n)));
    }
    olstat::SetText(mpPackageName, "702_period_string", text);
}
