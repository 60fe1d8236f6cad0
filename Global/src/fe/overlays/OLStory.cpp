/*
 * Turns one picked story into a finished card. The constructor works in a fixed order: it takes
 * the story from the match monitor, settles which side it concerns, maps the story's kind to a
 * card id, maps that id to one of three templates and fills the template's texts from the match
 * database. The small helpers in front answer with zeroed records when the database is not there,
 * so the filling code needs no checks of its own. After construction the card only reacts to pause
 * and resume events and to the message that ends it.
 */
#include "Global/src/fe/overlays/OLStory.h"

#include <cstdio>
#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlays/OLStatObjects.h"
#include "Global/src/monitor/GameMonitor.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bStrings.h"

namespace {

// Five seconds of the engine's 1200 ticks a second.
constexpr short STORY_SHOW_TICKS = 6000;

// Hands out the database only when both the team statistics and the game data exist. The helpers
// below therefore need a single null check before they read through it.
cDBGame* Db()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db && db->mTeamsGameStats && db->mGameData ? db : nullptr;
}

const tTeamGameStats kNoTeamStats = {};
const tTeamPeriodStats kNoPeriodStats = {};
const tPlayerGameStats kNoPlayerStats = {};

// Side 0 is the home team and side 1 the other one. The result refers to the live record, not to a
// copy, so its figures can change after the call.
const tTeamGameStats& Match(int side)
{
    cDBGame* db = Db();
    return db ? *db->GetTeamGameStats(side) : kNoTeamStats;
}

// Without a database the match counts as being in period 1, which keeps the period arithmetic of
// the callers in range.
int Period()
{
    cDBGame* db = Db();
    return db ? db->GetGameData()->period : 1;
}

const tTeamPeriodStats& ThisPeriod(int side)
{
    cDBGame* db = Db();
    return db ? *db->GetTeamPeriodStats(side) : kNoPeriodStats;
}

// The caller picks the period here, while ThisPeriod leaves the choice to the database.
// FillTemplate604 needs this form to walk back through the periods already played.
const tTeamPeriodStats& OfPeriod(int side, int period)
{
    cDBGame* db = Db();
    return db ? *db->GetTeamPeriodStats(side, period) : kNoPeriodStats;
}

bool RosterSlot(int roster)
{
    return roster >= 0 && roster < cDBGame::NUM_ROSTER_SLOTS;
}

// Db() vouches only for the team statistics and the game data, so the side's player array gets its
// own null check. The roster check also covers the -1 that FillTemplate101 passes when there is no
// story.
const tPlayerGameStats& PlayerMatch(int side, int roster)
{
    cDBGame* db = Db();
    if (!db || !RosterSlot(roster) || !db->mPlayerGameStats[side])
        return kNoPlayerStats;
    return *db->GetPlayerGameStats(side, roster);
}

// Same guards as PlayerMatch, but on the array of period figures, which is tested separately.
const tPlayerGameStats& PlayerPeriod(int side, int roster)
{
    cDBGame* db = Db();
    if (!db || !RosterSlot(roster) || !db->mPlayerPeriodStats[side])
        return kNoPlayerStats;
    return *db->GetPlayerPeriodStats(side, roster);
}

// Asks only for the team records, not for the statistics, so a card can still name its teams when
// the figures are missing.
tFETeam* TeamOf(int side)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db && db->mTeams ? db->GetTeam(side) : nullptr;
}

// The record's fixed-width texts need not end inside their fields.
struct tTeamTexts {
    // One char more than the record's field. With the zero-initialised struct this guarantees a
    // terminator even when the name fills its whole field.
    char city[sizeof(tFETeam::city) + 1];
    char name[sizeof(tFETeam::name) + 1];
};

tTeamTexts TextsOf(int side)
{
    // The braces zero both arrays. The copies below never touch the last char, and without a team
    // both texts stay empty.
    tTeamTexts t{};
    if (const tFETeam* team = TeamOf(side)) {
        std::memcpy(t.city, team->city, sizeof team->city);
        std::memcpy(t.name, team->name, sizeof team->name);
    }
    return t;
}

// Changes the text in place, so it must be given a writable, terminated buffer and never a
// literal.
void Upper(char* text)
{
    for (; *text; ++text)
        *text = bToUpper(*text);
}

// A count the way a commentator says it: words up to nine.
const char* CountWord(unsigned n, char* digits, size_t size)
{
    // The result is either one of these static words or the caller's buffer, so it must not be
    // used after that buffer is gone. For example 3 gives "three" and leaves the buffer untouched,
    // while 12 writes "12" into it.
    static const char* const kWords[10] = {"no", "one", "two", "three", "four",
                                           "five", "six", "seven", "eight", "nine"};
    if (n < 10)
        return kWords[n];
    std::snprintf(digits, size, "%u", n);
    return digits;
}

// Zero takes the plural too, which fits the word "no": "no goals", "one goal", "two goals".
const char* Plural(unsigned n)
{
    return n == 1 ? "" : "s";
}

// A count sentence: the first "%s" takes the count, the second its ending.
void CountSentence(char* out, size_t size, const char* format, unsigned n)
{
    // Sixteen chars hold any 32-bit count with its terminator. The buffer lives until the sentence
    // is written, which is as long as CountWord's result is needed. With "has scored %s goal%s
    // tonight", 1 gives "has scored one goal tonight" and 0 gives "has scored no goals tonight".
    char digits[16];
    std::snprintf(out, size, format, CountWord(n, digits, sizeof digits), Plural(n));
}

unsigned Saves(const tPlayerGameStats& s)
{
    // The subtraction is done in signed ints so that more goals than shots gives a negative
    // number, which becomes 0, instead of wrapping to a huge unsigned count. 20 shots and 3 goals
    // give 17 saves.
    const int saves = static_cast<int>(s.u.g.shotsAgainst) - static_cast<int>(s.u.g.goalsAgainst);
    return saves > 0 ? static_cast<unsigned>(saves) : 0u;
}

void MinutesSeconds(float seconds, int* minutes, int* rest)
{
    // The fraction is dropped, not rounded: 125.9 seconds become 2 and 5, which the callers print
    // as 2:05.
    const int t = static_cast<int>(seconds);
    *minutes = t / 60;
    *rest = t % 60;
}

}  // namespace

// The steps build on each other: the side must be known before GetOverlayId, which compares the
// hits of both sides, and the id must be known before a template can be chosen and filled.
cOLStory::cOLStory(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu),
      mEventHandler(nullptr),
      m_pEventObj(nullptr),
      m_pTemplate(nullptr),
      m_iTemplateId(101),
      m_iOverlayId(0),
      m_pGameStory(nullptr),
      m_iSide(0),
      mEventOwner(nullptr)
{
    if (pEventManager) {
        // The manager is remembered together with the handler so that the destructor can tell
        // whether the manager it finds is still the one that issued the node.
        mEventOwner = pEventManager;
        mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 3, ED_OVERLAY, 0);
    }

    m_pGameStory = pGameMonitor ? &pGameMonitor->mGameStory : nullptr;
    // The story's team is asked for only when there is a story. Any team other than pHome counts
    // as side 1, and without a story the side is 0.
    m_iSide = m_pGameStory && m_pGameStory->pStory && m_pGameStory->GetTeam() != pHome ? 1 : 0;
    // Called once and kept, because some kinds are decided by a random draw: a second call could
    // name another card and would also advance the shared random stream.
    m_iOverlayId = GetOverlayId(m_pGameStory);

    if (m_iOverlayId != 0) {
        m_iTemplateId = TemplateOf(m_iOverlayId);
        char name[16];
        // The group's name is built from the template number, so 604 looks for "ol_604" in this
        // card's package.
        std::snprintf(name, sizeof name, "ol_%d", m_iTemplateId);
        m_pTemplate = olstat::OwnObject(mpPackageName, name);
        switch (m_iTemplateId) {
        case 604: FillTemplate604(); break;
        case 608: FillTemplate608(); break;
        default: FillTemplate101(); break;
        }
    }

    m_pEventObj = olstat::OwnObject(mpPackageName, "EVENTS");
    if (m_pEventObj) {
        if (FEScript* timeline = m_pEventObj->FindScript(FEHashUpper("TIMELINE"))) {
            // The length has to be in place before the script is set and restarted. With no card
            // to show the timeline gets length 0 instead of the five seconds.
            timeline->Length = m_iOverlayId != 0 ? STORY_SHOW_TICKS : 0;
            m_pEventObj->SetScript(timeline);
            m_pEventObj->RestartCurrentScript();
        }
    }

    // Started last, when the texts are already filled in.
    if (m_pTemplate)
        olstat::Play(m_pTemplate, "appear");
}

// The node is given back only to the manager that created it. If the manager is gone or has been
// replaced, the node is left alone, since it would mean nothing to another one.
cOLStory::~cOLStory()
{
    if (mEventHandler && pEventManager && pEventManager == mEventOwner)
        pEventManager->RemoveEventHandler(static_cast<tEventHandlerNode*>(mEventHandler));
}

void cOLStory::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage*)
{
    // The hash is computed on the first message and then kept for all cards.
    static const unsigned EXPIRED = FEHashUpper("STORY OVERLAY EXPIRED");
    if (Message == EXPIRED && m_pTemplate)
        olstat::Play(m_pTemplate, "disappear");
}

// Static because the event manager calls it through a plain function pointer; the card comes back
// as the first argument, the "this" given at registration.
int cOLStory::EventHandler(void* overlay, tEvent* event)
{
    cOLStory* story = static_cast<cOLStory*>(overlay);
    cPKManager* manager = cPKManager::mpPKManagerInstance;
    if (!story || !event || !manager)
        return 0;
    if (event->m_type == ET_GAME_PAUSED)
        manager->PausePackageInFeng(story->mpPackageName, true);
    else if (event->m_type == ET_GAME_RESUMED)
        manager->PausePackageInFeng(story->mpPackageName, false);
    return 0;
}

// Cards with one column per period go to 604 and home against away comparisons to 608. The rest,
// the 300s, 400s and 500s about one player or one team, share 101.
int cOLStory::TemplateOf(int id)
{
    switch (id) {
    case 602: case 603: case 604: case 612: case 613: case 614:
        return 604;
    case 601: case 605: case 606: case 607: case 608: case 610: case 611:
        return 608;
    default:
        return 101;
    }
}

// Maps the story's kind to a card. The hundreds group the cards: 300s for a player, 400s for a
// goalie, 500s for a team and 600s for both teams side by side. Some kinds depend on the period,
// the clock, the statistics or a coin toss, so the same story can give different cards at
// different times.
int cOLStory::GetOverlayId(tGameStory* gameStory) const
{
    if (!gameStory || !gameStory->pStory)
        return 0;
    const unsigned kind = gameStory->pStory->nId;
    // Kinds 0 to 72 are handled below; anything above has no card.
    if (kind >= 73)
        return 0;
    const int p = Period();
    // The presentation draws from the shared stream, as the stores do.
    auto random = [] { return bRandom(2, &bDefaultSeed); };

    switch (kind) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9:
    case 10: case 11: case 12: case 13: case 23: case 24: case 26: {
        // Before the first period has started, as in it.
        if (p <= 1)
            return 601;
        // Base 601 leads to the shots cards and 611 to the goals cards. The period picks the
        // width: period 3 gives 603 or 613. From period 4 on the offset stays at 3, so period 6
        // still gives 604 or 614, and further overtimes share one column.
        const int base = random() == 0 ? 601 : 611;
        return base + (p <= 4 ? p - 1 : 3);
    }
    case 14: return random() == 0 ? 501 : 608;
    case 15: return 501;
    case 16: return 506;
    case 17: return 607;
    case 18: {
        // The first half of the period, however the clock runs: a period
        // clock counts down from the period's length to 0, a pick-up game's
        // counts up.
        const tGameClock* clock = tGame::pGameClock;
        // Without a clock the first half is assumed, which leads to the match totals on 605.
        bool firstHalf = true;
        if (clock) {
            const float elapsed = clock->m_bCountDown ? clock->m_fPeriodLen - clock->counter : clock->counter;
            firstHalf = elapsed <= 0.5f * clock->m_fPeriodLen;
        }
        if (firstHalf)
            return 605;
        // In the second half the card with this period's hits is used only if the story's team
        // leads in hits over the whole match. A tie stays on 605.
        return Match(m_iSide).hits > Match(1 - m_iSide).hits ? 606 : 605;
    }
    case 19: return 612;
    case 20: return 505;
    // Card 504 prints the time of the last shot, so it needs at least one shot in this period;
    // with none, 503 is used.
    case 21: return ThisPeriod(m_iSide).shots != 0 ? 504 : 503;
    case 22: return 611;
    case 25: return 610;
    case 27: case 28: case 29: case 30: case 31: case 32: case 34: case 35: case 36:
    case 40: case 41: case 42:
        // These kinds alternate at random between the plain save count and the shots faced
        // together with the saves.
        return random() == 0 ? 401 : 403;
    case 33: return 402;
    case 37: return 406;
    case 38: return 404;
    case 39: case 43: case 44: case 45: case 46: case 47: case 48: return 403;
    case 49: return 310;
    case 50: return 309;
    case 51: case 54: case 55: case 56: case 63: return 301;
    case 52: case 70: case 71: return 308;
    case 53: case 57: return 302;
    case 58: case 59: case 64: case 68: case 69: return 303;
    case 60: case 65: case 66: return 305;
    case 61: return 304;
    case 62: return 312;
    case 67: return 311;
    case 72: return 313;
    default: return 0;
    }
}

void cOLStory::Text(const char* object, const char* text)
{
    olstat::SetText(mpPackageName, object, text);
}

// Draws the cards about one team or one player: a logo, a title and one sentence. Ids from 500 up
// speak about the team and return early; the lower ones take the player from the story and build
// the title from the player's number and name.
void cOLStory::FillTemplate101()
{
    // The third text line is blanked here, since none of the cards below writes to it.
    Text("101_text3", " ");
    if (FEObject* logo = olstat::OwnObject(mpPackageName, "101_team_logo")) {
        char name[64];
        BuildTeamLogoName(TeamOf(m_iSide), name, sizeof name);
        SetObjectImage(logo, name);
    }

    const int side = m_iSide, other = 1 - m_iSide;
    const tTeamGameStats& s = Match(side);
    // Both texts start empty, so an id without a case, or a player who is not found, gives an
    // empty line rather than leftover memory.
    char title[96] = "";
    char sentence[128] = "";

    if (m_iOverlayId >= 500) {
        const tTeamTexts us = TextsOf(side);
        switch (m_iOverlayId) {
        case 501:
            std::snprintf(title, sizeof title, "%s POWERPLAY", us.name);
            std::snprintf(sentence, sizeof sentence, "%d for %d tonight", s.ppGoals, s.ppChances);
            break;
        case 503:
            std::snprintf(title, sizeof title, "%s SHOT DROUGHT", us.name);
            std::snprintf(sentence, sizeof sentence, "have not had a shot on goal this period");
            break;
        case 504: {
            int m = 0, sec = 0;
            // Shown only when this period has a shot, as GetOverlayId checked, so the time belongs
            // to a real shot. A time of 125 seconds reads "2:05".
            MinutesSeconds(ThisPeriod(side).lastShotTime, &m, &sec);
            std::snprintf(title, sizeof title, "%s SHOT DROUGHT", us.name);
            std::snprintf(sentence, sizeof sentence, "no shots on goal since %d:%02d of this period", m, sec);
            break;
        }
        case 505:
            std::snprintf(title, sizeof title, "%s SHOOTING GALLERY", us.name);
            // The temporary made by TextsOf lives until the whole call has finished, so its name
            // can be passed on directly.
            std::snprintf(sentence, sizeof sentence, "outshooting %s %d-%d tonight", TextsOf(other).name, s.shots,
                          Match(other).shots);
            break;
        case 506:
            std::snprintf(title, sizeof title, "%s PASSING ACCURACY", us.name);
            std::snprintf(sentence, sizeof sentence, "made %d of %d pass attempts this game", s.passesSucceeded,
                          s.passesAttempted);
            break;
        default:
            break;
        }
        // The team name comes from its record in whatever case it has there; raising the whole
        // title makes it match the fixed capitals beside it. The sentence keeps its case.
        Upper(title);
        Text("101_text1", title);
        Text("101_text2", sentence);
        return;
    }

    const int roster = m_pGameStory && m_pGameStory->pStory ? m_pGameStory->pStory->nPlayerId : -1;
    cDBGame* db = cDBGame::mDBGameInstance;
    // The names are fixed-width fields that may lack a terminator, so the precision limits the
    // read to the field's size.
    if (const tFEPlayer* player = db ? db->GetPlayer(side, roster) : nullptr)
        std::snprintf(title, sizeof title, "#%d %.*s %.*s", player->jerseyNum,
                      static_cast<int>(sizeof player->firstName), player->firstName,
                      static_cast<int>(sizeof player->lastName), player->lastName);
    const tPlayerGameStats& ps = PlayerMatch(side, roster);
    switch (m_iOverlayId) {
    case 301: CountSentence(sentence, sizeof sentence, "has scored %s goal%s tonight", ps.goals); break;
    case 302: CountSentence(sentence, sizeof sentence, "has scored %s assist%s tonight", ps.assists); break;
    case 303: {
        const unsigned points = ps.goals + ps.assists;
        // Zero points get their own wording in place of "has scored no points tonight".
        if (points == 0)
            std::snprintf(sentence, sizeof sentence, "held pointless tonight");
        else
            CountSentence(sentence, sizeof sentence, "has scored %s point%s tonight", points);
        break;
    }
    case 304: CountSentence(sentence, sizeof sentence, "has thrown %s hit%s tonight", ps.hits); break;
    case 305: CountSentence(sentence, sizeof sentence, "has %s penalty minute%s tonight", ps.penaltyMinutes); break;
    case 308: CountSentence(sentence, sizeof sentence, "has %s shot%s on goal tonight", ps.shots); break;
    case 309: std::snprintf(sentence, sizeof sentence, "has recorded a hat trick tonight"); break;
    case 310: std::snprintf(sentence, sizeof sentence, "has scored the go-ahead goal"); break;
    case 311: std::snprintf(sentence, sizeof sentence, "has scored the game-tying goal"); break;
    case 312:
        std::snprintf(sentence, sizeof sentence, "has won %d of %d faceoffs tonight", ps.u.p.faceoffsWon,
                      ps.u.p.faceoffsTaken);
        break;
    case 313: CountSentence(sentence, sizeof sentence, "has been hit %s time%s tonight", ps.hitsReceived); break;
    case 401: CountSentence(sentence, sizeof sentence, "has made %s save%s tonight", Saves(ps)); break;
    case 402:
        // The only player card that takes its figure from the period record; the others use the
        // match record in ps.
        CountSentence(sentence, sizeof sentence, "has made %s save%s in this period", Saves(PlayerPeriod(side, roster)));
        break;
    case 403: {
        const unsigned shots = ps.u.g.shotsAgainst, saves = Saves(ps);
        std::snprintf(sentence, sizeof sentence, "%u shot%s faced, %u save%s", shots, Plural(shots), saves,
                      Plural(saves));
        break;
    }
    case 404: {
        int m = 0, sec = 0, tenths = 0;
        if (const tGameClock* clock = tGame::pGameClock) {
            float t = clock->counter;
            const int p = Period();
            // The clock covers only the running period, so the full periods still to come are
            // added: two in period 1 and one in period 2. With 300 seconds left in period 2 and
            // periods of 1200 seconds, t becomes 1500, or 25 minutes. From period 3 on the clock's
            // own value is enough.
            if (p == 1 || p == 2)
                t += static_cast<float>(3 - p) * clock->m_fPeriodLen;
            clock->CalcDisplayValues(t, &m, &sec, &tenths);
        }
        std::snprintf(sentence, sizeof sentence, "is %d:%02d away from a shutout", m, sec);
        break;
    }
    case 406: std::snprintf(sentence, sizeof sentence, "has not allowed any goals tonight"); break;
    default: break;
    }
    Text("101_text1", title);
    Text("101_text2", sentence);
}

// Draws a comparison of both teams with one figure each. Side 0 always stands in the home column,
// whichever team the story is about.
void cOLStory::FillTemplate608()
{
    Text("608_home_team", TextsOf(0).city);
    Text("608_away_team", TextsOf(1).city);
    const tTeamGameStats& h = Match(0);
    const tTeamGameStats& a = Match(1);
    const char* title = "";
    char home[32] = "", away[32] = "";
    switch (m_iOverlayId) {
    case 601:
        title = "SHOTS ON GOAL";
        std::snprintf(home, sizeof home, "%d", h.shots);
        std::snprintf(away, sizeof away, "%d", a.shots);
        break;
    case 605:
        title = "HITS";
        std::snprintf(home, sizeof home, "%d", h.hits);
        std::snprintf(away, sizeof away, "%d", a.hits);
        break;
    case 606:
        title = "HITS THIS PERIOD";
        std::snprintf(home, sizeof home, "%d", ThisPeriod(0).hits);
        std::snprintf(away, sizeof away, "%d", ThisPeriod(1).hits);
        break;
    case 607:
        title = "PENALTY MINUTES";
        std::snprintf(home, sizeof home, "%d", h.pims);
        std::snprintf(away, sizeof away, "%d", a.pims);
        break;
    case 608:
        // Pairs are printed as successes over attempts, so one goal from four chances reads "1/4".
        title = "POWERPLAY";
        std::snprintf(home, sizeof home, "%d/%d", h.ppGoals, h.ppChances);
        std::snprintf(away, sizeof away, "%d/%d", a.ppGoals, a.ppChances);
        break;
    case 610:
        title = "FACEOFFS";
        std::snprintf(home, sizeof home, "%d/%d", h.faceoffsSucceeded, h.faceoffsAttempted);
        std::snprintf(away, sizeof away, "%d/%d", a.faceoffsSucceeded, a.faceoffsAttempted);
        break;
    case 611: {
        title = "TIME OF POSSESSION";
        int m = 0, s = 0;
        // The same two variables serve both teams, so the home text must be written before the
        // second call overwrites them.
        MinutesSeconds(h.possessionTime, &m, &s);
        std::snprintf(home, sizeof home, "%d:%02d", m, s);
        MinutesSeconds(a.possessionTime, &m, &s);
        std::snprintf(away, sizeof away, "%d:%02d", m, s);
        break;
    }
    default:
        break;
    }
    Text("608_title", title);
    Text("608_home_stat", home);
    Text("608_away_stat", away);
    // The script is chosen on every fill, for 606 as well as for the others, so the object's state
    // always follows the card.
    olstat::Play(olstat::OwnObject(mpPackageName, "608_bottom"), m_iOverlayId == 606 ? "hide" : "show");
}

// Draws one column per period and a closing total, for shots on cards 602 to 604 and for goals on
// 612 to 614.
void cOLStory::FillTemplate604()
{
    Text("sog_home_team", TextsOf(0).city);
    Text("sog_away_team", TextsOf(1).city);
    const bool goals = m_iOverlayId >= 612;
    Text("sog_title", goals ? "Goals" : "Shots On Goal");
    // The number of columns including the total. Cards 602 and 612 give 3 (1st, 2nd, Total), 603
    // and 613 give 4, and 604 and 614 give 5, which adds the OT column.
    const int n = goals ? m_iOverlayId - 609 : m_iOverlayId - 599;
    const int p = Period();
    static const char* const kTitles[5] = {"1st", "2nd", "3rd", "OT", "Total"};
    // One reader for both kinds of card, so the loop below does not need to know which figure it
    // is adding up.
    auto value = [goals](const tTeamPeriodStats& s) { return static_cast<int>(goals ? s.goals : s.shots); };

    // Filled by the period columns as the loop passes them, so the total column has to come last.
    // Home shots of 8 and 11 give 19 there.
    int total[2] = {0, 0};
    for (int k = 0; k < n; ++k) {
        int v[2] = {0, 0};
        const char* title;
        if (k == n - 1) {
            v[0] = total[0];
            v[1] = total[1];
            title = kTitles[4];
        } else {
            if (k < 3) {
                // Columns count from 0 and periods from 1, hence k + 1.
                for (int side = 0; side < 2; ++side)
                    v[side] = value(OfPeriod(side, k + 1));
                title = kTitles[k];
            } else {
                // Every finished overtime lies in the store's one overtime
                // block; the running one is the current period's: each is
                // counted once.
                if (p >= 4) {
                    for (int side = 0; side < 2; ++side) {
                        v[side] = value(OfPeriod(side, 4));
                        // In period 4 the block read above is the running one, and adding it again
                        // would double it. In period 6 the result is block 4 plus the figures of
                        // period 6.
                        if (p > 4)
                            v[side] += value(OfPeriod(side, p));
                    }
                }
                title = kTitles[3];
            }
            total[0] += v[0];
            total[1] += v[1];
        }
        char name[32];
        // The object names count from 1, so the first column is written to "sog_title1",
        // "sog_home_score1" and "sog_away_score1".
        std::snprintf(name, sizeof name, "sog_title%d", k + 1);
        Text(name, title);
        char number[16];
        std::snprintf(name, sizeof name, "sog_home_score%d", k + 1);
        std::snprintf(number, sizeof number, "%d", v[0]);
        Text(name, number);
        std::snprintf(name, sizeof name, "sog_away_score%d", k + 1);
        std::snprintf(number, sizeof number, "%d", v[1]);
        Text(name, number);
    }

    char columns[32];
    // The column count is part of the message's name: three columns send "SOG COLUMNS 3". The
    // package must know a message for each of the counts 3, 4 and 5.
    std::snprintf(columns, sizeof columns, "SOG COLUMNS %d", n);
    if (mpFEng)
        mpFEng->QueueMessage(FEHashUpper(columns), nullptr, nullptr, nullptr, 0);
}
