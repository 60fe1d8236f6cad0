/*
 * Drives two screens over the single bracket instance, which holds either playoffs or a
 * tournament. The hub shows the round and the user's standing, and its menu items play the user's
 * next game, simulate the round, open the tree or save. The tree screen writes its texts once,
 * while it is constructed. Neither keeps a pointer to the bracket: both look it up through
 * Running, which gives null unless the instance is of the wanted kind, so callers have to test for
 * that.
 */
#include "Global/src/fe/overlay/PKBracketHubs.h"

#include <cstring>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bPrintf.h"

namespace {

eTourneyType Kind(bool playoff)
{
    return playoff ? eTourney_PLAYOFF : eTourney_ROUND_ROBIN;
}

cDBDataTree* Running(bool playoff)
{
    cDBDataTree* b = cDBDataTree::mDBDataTreeInstance;
    return b && cDBDataTree::mType == Kind(playoff) ? b : nullptr;
}

// Wins of each side of a series, first-listed team first.
void SeriesWins(const tPlayoffMatchup& m, unsigned games, unsigned wins[2])
{
    wins[0] = wins[1] = 0;
    // Wins are credited by team and not by home or away, because the sides may swap between games.
    // If team 3 wins game 0 at home and then loses at team 9, the result is 1 and 1.
    unsigned a = m.games[0].homeTeam;
    for (unsigned n = 0; n < games && n < 7; ++n) {
        const tFEGame& g = m.games[n];
        if (!g.IsPlayed())
            continue;
        bool forA = (g.homeTeam == a && g.homeScore > g.awayScore) || (g.awayTeam == a && g.awayScore > g.homeScore);
        ++wins[forA ? 0 : 1];
    }
}

// The round a matchup belongs to, as the bracket shows it.
const char* RoundLabel(bool playoff, unsigned m)
{
    if (m == cDBDataTree::FINAL)
        return "FINAL: ";
    // Each conference has seven consecutive matchups, so the remainder gives the place within it.
    // Matchup 12 gives 5, which is round 2 in the playoffs and a semifinal in a tournament.
    unsigned k = m % 7;
    if (playoff)
        return k < 4 ? "ROUND 1: " : k < 6 ? "ROUND 2: " : "CONFERENCE FINAL: ";
    return k < 4 ? "QUARTERFINAL: " : "SEMIFINAL: ";
}

}  // namespace

cPKBracketCentral::cPKBracketCentral(const char* packageName, bool playoff)
    : cPackage(packageName, 0xFFFFFFFFu), mPlayoff(playoff)
{
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    seasonhub::SetArea(playoff ? eFE_PLAYOFF : eFE_TOURNEY);
    Refresh("");
}

cDBDataTree* cPKBracketCentral::Bracket() const
{
    return Running(mPlayoff);
}

// Rewrites all three text lines from the bracket's present state, so it has to be called after
// anything that changes the bracket.
void cPKBracketCentral::Refresh(const char* status)
{
    cDBDataTree* b = Bracket();
    char text[96] = "";
    if (!b) {
        SetString("round_line", "");
        SetString("team_line", "");
    } else {
        static const char* const kRounds[2][4] = {
            {"GROUPS", "QUARTERFINALS", "SEMIFINALS", "FINAL"},
            {"FIRST ROUND", "SECOND ROUND", "CONFERENCE FINALS", "FINAL"}};
        int champion = b->GetChampion();
        if (champion >= 0)
            bSNPrintf(text, sizeof text, "CHAMPION: %s", seasonhub::FullName(unsigned(champion)));
        else
            bSNPrintf(text, sizeof text, "%s", kRounds[mPlayoff ? 1 : 0][b->mCurrentRound < 4 ? b->mCurrentRound : 3]);
        SetString("round_line", text);
        int user = seasonhub::UserTeam(b);
        if (user < 0)
            text[0] = 0;
        else if (b->IsUserTeamDone(unsigned(user)))
            bSNPrintf(text, sizeof text, "%s: %s", seasonhub::Abbr(unsigned(user)),
                      champion == user ? "CHAMPIONS" : "OUT");
        else
            bSNPrintf(text, sizeof text, "%s: STILL PLAYING", seasonhub::Abbr(unsigned(user)));
        SetString("team_line", text);
    }
    SetString("status", status);
}

void cPKBracketCentral::Service(float deltaTime)
{
    cPackage::Service(deltaTime);
    // The status is rewritten only when the card job's Service returns true, so other messages
    // stay up in between.
    if (mCard.Running() && mCard.Service(deltaTime))
        Refresh(mCard.Text());
}

// Looks for the first unplayed game of the user's matchup that his team takes part in. Games name
// teams by their slot in mTeams, not by team number: a team 21 in slot 5 is searched for as 5, and
// mTeams[5] gives 21 back for the match.
void cPKBracketCentral::PlayGame(unsigned padMask)
{
    cDBDataTree* b = Bracket();
    int user = seasonhub::UserTeam(b);
    if (!b || user < 0 || b->IsUserTeamDone(unsigned(user))) {
        Refresh("YOUR TEAM HAS NO GAME TO PLAY: SIMULATE THE ROUND");
        return;
    }
    unsigned m = b->GetTeamMatchupIndex(unsigned(user));
    int index = b->GetBracketIndex(unsigned(user));
    const tFEGame* next = nullptr;
    for (unsigned n = 0; n < b->GetGamesCount() && !next; ++n) {
        const tFEGame* g = b->GetGame(m, n);
        // A matchup's games need not all involve the user's team, so both sides are checked.
        if (g && !g->IsPlayed() && (g->homeTeam == unsigned(index) || g->awayTeam == unsigned(index)))
            next = g;
    }
    if (!next) {
        Refresh("YOUR TEAM HAS NO GAME TO PLAY: SIMULATE THE ROUND");
        return;
    }
    seasonhub::SetArea(mPlayoff ? eFE_PLAYOFF : eFE_TOURNEY);
    // The fourth argument is true when the user's team plays at home.
    seasonhub::StartMatch(*this, b->mTeams[next->homeTeam], b->mTeams[next->awayTeam],
                          next->homeTeam == unsigned(index), padMask);
}

void cPKBracketCentral::NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage)
{
    if (!screens::FromOwnPackage(*this, pPackage))
        return;
    if (seasonhub::IsPad(Message, "Pad_Back")) {
        // Back is ignored while the card job runs, so the bracket is not deleted in the middle of
        // a save.
        if (mCard.Running())
            return;
        // Playoffs of a season stay with the season, whose hub is below or
        // comes back; a competition of its own ends with its hub.
        if (cDBSeason::mDBSeasonInstance) {
            seasonhub::LeaveHub(*this, "season_central.fng", eFE_SEASON);
            return;
        }
        // Running yields null for a bracket of the other kind, and deleting null does nothing.
        delete Running(mPlayoff);
        seasonhub::LeaveHub(*this);
        return;
    }
    int item = seasonhub::AcceptedOwnItem(*this, Message, pObject);
    cDBDataTree* b = Bracket();
    if (!b || item == 0 || mCard.Running())
        return;
    switch (item) {
    case 1:
        PlayGame(Param1);
        break;
    case 2:
        // Once there is a champion, no round is left to simulate.
        if (b->GetChampion() >= 0) {
            Refresh("THE CHAMPION IS DECIDED");
            break;
        }
        b->SimulateRound(b->mCurrentRound, true);
        Refresh("ROUND SIMULATED");
        break;
    case 3:
        screens::PushChild(*this, mPlayoff ? "playoff_tree.fng" : "tourney_tree.fng");
        break;
    case 4:
        // A season's playoffs go with the season into its save.
        mCard.Start(mPlayoff ? eSEASON_FILE : eTOURNEY_FILE,
                    !mPlayoff ? "TOURNEY" : cDBSeason::mDBSeasonInstance ? "SEASON" : "PLAYOFFS");
        Refresh(mCard.Text());
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------

cPKBracketTree::cPKBracketTree(const char* packageName, bool playoff) : cPackage(packageName, 0xFFFFFFFFu)
{
    // Without a matching bracket the loop still runs and blanks each text object.
    cDBDataTree* b = Running(playoff);
    for (unsigned m = 0; m < cDBDataTree::NUM_MATCHUPS; ++m) {
        char object[16], text[64] = "";
        bSNPrintf(object, sizeof object, "match_%u", m);
        const tPlayoffMatchup* mu = b ? &b->mMatchups[m] : nullptr;
        // In a tournament the first two matchups of each conference, 0 and 1 or 7 and 8, stand for
        // groups instead of series.
        bool group = !playoff && (m == 0 || m == 1 || m == 7 || m == 8);
        if (mu && mu->matchupSet && group) {
            // A group: its four teams by points.
            const uint32_t* list = &b->mConferences[m / 7][4 * (m % 7)];
            // Two letters per conference: matchup 8 gives 1 * 2 + 1 = 3, group D, whose teams are
            // entries 4 to 7 of conference 1.
            int n = bSNPrintf(text, sizeof text, "GROUP %c:", "ABCD"[(m / 7) * 2 + m % 7]);
            // The tests on n keep the write position inside the buffer and end the list once the
            // text is full.
            for (unsigned k = 0; k < 4 && n > 0 && unsigned(n) < sizeof text; ++k) {
                // A slot outside the 16 teams falls back to slot 0, which keeps the read within
                // range.
                unsigned team = b->mTeams[list[k] < 16 ? list[k] : 0];
                const tTeamTotalStats* t = b->GetTeamTotalStats(team);
                // Ties are what remains of the games played: 3 games with 1 win, 1 loss and no
                // overtime loss leave 1 tie, which makes 2 + 0 + 1 = 3 points.
                unsigned ties = t ? t->gamesPlayed - t->wins - t->losses - t->OTlosses : 0;
                unsigned points = t ? 2u * t->wins + t->OTlosses + ties : 0;
                n += bSNPrintf(text + n, sizeof text - unsigned(n), " %s %u", seasonhub::Abbr(team), points);
            }
        } else if (mu && mu->matchupSet) {
            unsigned wins[2];
            SeriesWins(*mu, b->mBestOfGamesCount, wins);
            // The home team of game 0 is the side SeriesWins counts first, so the names line up
            // with the win counts.
            unsigned a = mu->games[0].homeTeam, c = mu->games[0].awayTeam;
            bSNPrintf(text, sizeof text, "%s%s %u - %u %s", RoundLabel(playoff, m), seasonhub::Abbr(b->mTeams[a < 16 ? a : 0]),
                      wins[0], wins[1], seasonhub::Abbr(b->mTeams[c < 16 ? c : 0]));
        }
        SetString(object, text);
    }
    char text[64] = "";
    int champion = b ? b->GetChampion() : -1;
    if (champion >= 0)
        bSNPrintf(text, sizeof text, "CHAMPION: %s", seasonhub::FullName(unsigned(champion)));
    SetString("champion", text);
}
