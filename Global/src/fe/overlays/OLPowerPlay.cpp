/*
 * Fills one of two layouts in its package and starts that layout's "appear" script. The
 * constructor registers with the event bus and then fills the card, so the figures are those of
 * that moment; later events only pause or resume the package. FillOverlayData finds the attacking
 * side and picks the layout by that side's count of chances. A failed check, or a layout that
 * cannot play, ends in Quit, which queues a message.
 */
#include "Global/src/fe/overlays/OLPowerPlay.h"

#include <cstdio>
#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlays/OLStatObjects.h"
#include "bWare/inc/bStrings.h"

// Ranks are stored, not worked out from the percentages, so a changed percentage needs its ranks
// checked by hand. Equal percentages still hold separate ranks: the two entries of 17.3 have 13
// and 12.
const tTeamPP_PK kTeamPrevPP_PK[30] = {
    {16.1f, 16, 87.4f, 2},  {17.3f, 13, 81.7f, 24}, {18.2f, 8, 82.7f, 18},  {14.4f, 20, 85.4f, 7},
    {12.1f, 29, 83.3f, 16}, {13.8f, 27, 81.6f, 25}, {12.7f, 28, 84.8f, 11}, {18.7f, 6, 82.5f, 21},
    {17.3f, 12, 85.3f, 8},  {19.0f, 5, 85.5f, 5},   {23.8f, 1, 85.4f, 6},   {14.5f, 19, 82.6f, 19},
    {14.1f, 24, 81.5f, 26}, {14.6f, 18, 83.3f, 15}, {14.2f, 23, 86.0f, 4},  {14.0f, 25, 81.7f, 23},
    {13.9f, 26, 82.7f, 17}, {11.9f, 30, 87.9f, 1},  {15.4f, 17, 83.5f, 14}, {16.2f, 15, 81.2f, 29},
    {21.2f, 2, 84.9f, 10},  {14.3f, 21, 85.2f, 9},  {14.3f, 22, 81.3f, 27}, {18.3f, 7, 83.5f, 13},
    {18.1f, 9, 81.0f, 30},  {20.5f, 4, 81.7f, 22},  {17.9f, 10, 82.6f, 20}, {17.5f, 11, 86.9f, 3},
    {20.7f, 3, 84.1f, 12},  {17.2f, 14, 81.3f, 28},
};

namespace {

constexpr unsigned LEAGUE_TEAMS = 30;

// The record's fixed-width texts need not end inside their fields.
void Copy(char* out, size_t size, const char* field, size_t fieldSize)
{
    // The precision caps how many characters are read, so a field filled to its last byte is not
    // overrun; callers give out one byte more than the field for the terminator.
    std::snprintf(out, size, "%.*s", static_cast<int>(fieldSize), field);
}

}  // namespace

cOLPowerPlay::cOLPowerPlay(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mEventHandler(nullptr), mEventOwner(nullptr)
{
    if (pEventManager) {
        mEventOwner = pEventManager;
        mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 3, ED_OVERLAY, 0);
    }
    FillOverlayData();
}

cOLPowerPlay::~cOLPowerPlay()
{
    // The handle belongs to the manager that gave it out, so it is handed back only while that
    // same manager is still the global one.
    if (mEventHandler && pEventManager && pEventManager == mEventOwner)
        pEventManager->RemoveEventHandler(static_cast<tEventHandlerNode*>(mEventHandler));
}

void cOLPowerPlay::NotificationMessage(unsigned, FEObject*, unsigned, FEPackage*) {}

int cOLPowerPlay::EventHandler(void* overlay, tEvent* event)
{
    cOLPowerPlay* card = static_cast<cOLPowerPlay*>(overlay);
    cPKManager* manager = cPKManager::mpPKManagerInstance;
    if (!card || !event || !manager)
        return 0;
    if (event->m_type == ET_GAME_PAUSED)
        manager->PausePackageInFeng(card->mpPackageName, true);
    else if (event->m_type == ET_GAME_RESUMED)
        manager->PausePackageInFeng(card->mpPackageName, false);
    return 0;
}

void cOLPowerPlay::Quit()
{
    if (mpFEng)
        mpFEng->QueueMessage(FEHashUpper("QUIT PP OVERLAY"), nullptr, nullptr, nullptr, 0);
}

void cOLPowerPlay::FillOverlayData()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    if (!db || !db->mTeamsGameStats || !db->mGameData || !teams) {
        Quit();
        return;
    }
    // Side 1 is assumed when side 0 does not return 1; the check of GetTeamStrength(pp) below then
    // rejects the case where neither side does.
    const int pp = db->GetTeamStrength(0) == 1 ? 0 : 1;
    const int pk = 1 - pp;
    // Held as unsigned, so a negative index would turn huge and fail the same test that keeps both
    // inside the 30-row table.
    const unsigned ppIndex = db->mGameTeams[pp], pkIndex = db->mGameTeams[pk];
    if (db->GetTeamStrength(pp) != 1 || ppIndex >= LEAGUE_TEAMS || pkIndex >= LEAGUE_TEAMS) {
        Quit();
        return;
    }
    const tTeamGameStats& s = *db->GetTeamGameStats(pp);
    tFETeam* P = teams->GetTeam(static_cast<int>(ppIndex));
    tFETeam* K = teams->GetTeam(static_cast<int>(pkIndex));
    if (!P || !K) {
        Quit();
        return;
    }

    FEObject* shown = nullptr;
    // The current chance is already counted: with ppChances 3 and ppGoals 1 the card reads "1 for
    // 2 tonight". At 1 there is no earlier chance to report.
    if (s.ppChances >= 2) {
        char logo[64];
        BuildTeamLogoName(P, logo, sizeof logo);
        SetObjectImage(olstat::OwnObject(mpPackageName, "101_team_logo"), logo);
        char name[sizeof P->name + 1];
        Copy(name, sizeof name, P->name, sizeof P->name);
        char title[96];
        std::snprintf(title, sizeof title, "%s %s", name, str_POWREPLAY_desc);
        for (char* c = title; *c; ++c)
            *c = bToUpper(*c);
        olstat::SetText(mpPackageName, "101_text1", title);
        char record[64];
        // The chances before this one.
        std::snprintf(record, sizeof record, "%d for %d tonight", s.ppGoals, s.ppChances - 1);
        olstat::SetText(mpPackageName, "101_text2", record);
        shown = olstat::OwnObject(mpPackageName, "ol_101");
    } else {
        // The "home" objects take the club on the power play and the "away" ones its opponent,
        // whichever side each plays on. Row 10 against row 17 shows 23.8% and 87.9%, both ranked
        // 1.
        const tTeamPP_PK& p = kTeamPrevPP_PK[ppIndex];
        const tTeamPP_PK& k = kTeamPrevPP_PK[pkIndex];
        char city[sizeof P->city + 1];
        char text[96];
        Copy(city, sizeof city, P->city, sizeof P->city);
        std::snprintf(text, sizeof text, "%s PP (%d%s)", city, p.uRankPP, GetNumberPostfix(p.uRankPP));
        olstat::SetText(mpPackageName, "609_home_team", text);
        Copy(city, sizeof city, K->city, sizeof K->city);
        std::snprintf(text, sizeof text, "%s PK (%d%s)", city, k.uRankPK, GetNumberPostfix(k.uRankPK));
        olstat::SetText(mpPackageName, "609_away_team", text);
        std::snprintf(text, sizeof text, "%.1f%%", static_cast<double>(p.fPP));
        olstat::SetText(mpPackageName, "609_home_stat", text);
        std::snprintf(text, sizeof text, "%.1f%%", static_cast<double>(k.fPK));
        olstat::SetText(mpPackageName, "609_away_stat", text);
        shown = olstat::OwnObject(mpPackageName, "ol_609");
    }
    // Play is false both for a null object and for a missing script, so this one test covers
    // either gap in the package.
    if (!olstat::Play(shown, "appear"))
        Quit();
}
