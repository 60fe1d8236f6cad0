/*
 * Turns game events into the text lines and logo of the bio strip, and moves the strip's package
 * in and out of the front-end engine. EventHandler receives the events, and the Show methods for
 * each kind of strip fill the objects that the constructor looked up. A goal is prepared first and
 * enters the engine on a later ET_SHOW_BIO_OVERLAY, while a penalty is held until
 * ET_SHOW_PENALTY_OVERLAY. NotificationMessage takes a finished strip out and prepares the next
 * waiting one. The hidden and ready flags are static, so they outlive a strip and the constructor
 * resets them.
 */
#include "Global/src/fe/overlays/OLBIO.h"

#include <cctype>
#include <cstdio>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSummary.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/OLFighting.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/fe/resources/ResMan.h"

cOLBIO* gOLBio = nullptr;

namespace {

// The title of the player of the game and the image shown beside it. The
// title names the sponsor of the award; the image stands in for his logo.
const char* const str_OL_PLAYER_OF_THE_GAME = "Player of the Game";
const char* const kSponsorImage = "white_panel_16x16.tga";

constexpr const char* BIO = "BIO";
const unsigned MSG_TASKBAR_HIDDEN = FEHashUpper("TASKBAR HIDDEN");
const unsigned MSG_BIO_HIDDEN = FEHashUpper("BIO HIDDEN");

// A roster number in a player word is its low byte; all ones is nobody.
constexpr int NO_PLAYER = -1;
// The test for nobody must come before the mask: -1 & 0xFF would give 255, which looks like a
// roster number. A word of 0x0103 gives 3.
int RosterOf(int word)
{
    return word == NO_PLAYER ? NO_PLAYER : (word & 0xFF);
}

// Objects the package lacks are null here and in SetText, so a strip with missing parts still runs
// with the rest.
void Play(FEObject* obj, const char* script)
{
    if (obj)
        obj->SetScript(FEHashUpper(script));
}

void SetText(FEString* line, const char* text)
{
    if (line)
        line->SetString(text);
}

void Upper(char* s)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // accented letters have where char is signed.
    for (; *s; ++s)
        *s = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
}

// "#%d %s %s": jersey number, first and last name.
void PlayerLine(const tFEPlayer& p, bool upper, char* out, size_t size)
{
    // The precision limits each name to its field, so a name that fills the field without a
    // terminating zero is not read past its end.
    std::snprintf(out, size, "#%d %.*s %.*s", p.jerseyNum, static_cast<int>(sizeof p.firstName), p.firstName,
                  static_cast<int>(sizeof p.lastName), p.lastName);
    if (upper)
        Upper(out);
}

// Null covers a missing database, nobody (-1) and a roster number without a record. A caller that
// got a record therefore knows that the database exists.
tFEPlayer* RecordOf(int side, int roster)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db && roster >= 0 ? db->GetPlayer(side, roster) : nullptr;
}

// The time played in the period, on a clock that counts down or up.
void TimeInPeriod(int* minutes, int* seconds)
{
    *minutes = *seconds = 0;
    const tGameClock* clock = tGame::pGameClock;
    if (!clock)
        return;
    const int shownMinutes = clock->m_nDisplayMinutes;
    const int shownSeconds = clock->m_nDisplaySeconds;
    if (!clock->m_bCountDown) {
        *minutes = shownMinutes;
        *seconds = shownSeconds;
        return;
    }
    // Just under a minute, so that a whole period in minutes is not
    // rounded one short by the float.
    const int periodMinutes = static_cast<int>(clock->m_fDisplayRatio * clock->m_fPeriodLen / 59.9999f);
    // Worked example: a 20-minute period with 12:34 left gives 20 - 1 - 12 = 7 minutes and 60 - 34
    // = 26 seconds, so 7:26. The one minute is taken off only when seconds are shown; at 12:00 the
    // result is 8:00.
    int m = periodMinutes - (shownSeconds != 0 ? 1 : 0) - shownMinutes;
    *minutes = m < 0 ? 0 : m;
    *seconds = shownSeconds != 0 ? 60 - shownSeconds : 0;
}

cPKManager* Manager()
{
    return cPKManager::mpPKManagerInstance;
}

FEPackage* OwnPackage(const char* name)
{
    // The manager's engine comes first; the one kept by cPackage serves when there is no manager
    // or it has no engine yet.
    FEngine* engine = pFEManager && pFEManager->mFEng ? pFEManager->mFEng : cPackage::mpFEng;
    if (!engine)
        return nullptr;
    FEPackage* pkg = engine->PackList.FindPackage(name);
    // A package taken out of the engine is no longer in the active list, so the idle ones are
    // searched as well.
    return pkg ? pkg : engine->FindIdlePackage(name);
}

// The type tag is checked before the static_cast, which checks nothing itself; an object of
// another type counts as absent.
template <class T>
T* OfType(FEObject* obj, FEObjType type)
{
    return obj && obj->Type == type ? static_cast<T*>(obj) : nullptr;
}

}  // namespace

cOLBIO::cOLBIO(const char* name) : cPackage(name, 0xFFFFFFFFu)
{
    mLine1 = OfType<FEString>(Own("BODY TEXT 1"), FE_String);
    mLine2 = OfType<FEString>(Own("BODY TEXT 2"), FE_String);
    mLine3 = OfType<FEString>(Own("BODY TEXT 3"), FE_String);
    mPortrait = OfType<FEImage>(Own("PORTRAIT"), FE_Image);
    mTeamLogo = OfType<FEImage>(Own("TEAM LOGO"), FE_Image);
    mTeamColour = OfType<FEImage>(Own("TEAM GRADIENT"), FE_Image);
    mBioObject = Own(BIO);
    if (mMissingObject)
        std::fprintf(stderr, "krexpro: %s lacks objects the bio strip uses; it shows without them\n",
                     mpPackageName);

    // The strip starts out of the engine with nothing prepared, whatever state an earlier strip
    // left in these statics.
    mBioHidden = 1;
    BioOverlayReadyForDisplay = 0;
    mNumFacesOffs = 0;
    bShowFaceoffStats = 0;
    bHaveShownFaceoffStats = 0;
    if (cPKManager* pk = Manager())
        pk->RemPackageFromFeng(mpPackageName);
    // Registered for good, like the fight overlay: the strip takes its
    // listener off the bus itself when it goes.
    if (pEventManager) {
        // The bus is remembered so that the destructor can tell whether the handler and the held
        // penalty still belong to the current one.
        mEventOwner = pEventManager;
        mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 3, ED_OVERLAY, 1);
    }
    gOLBio = this;

    // Both logos are asked for now so that they are loaded when a strip
    // needs them.
    if (cResMan* res = cResMan::mResManagerInstance)
        if (cDBGame* db = cDBGame::mDBGameInstance)
            for (int side = 0; side < 2; ++side) {
                char logo[64];
                BuildTeamLogoName(db->GetTeam(side), logo, sizeof logo);
                res->GetImage(logo);
            }
}

cOLBIO::~cOLBIO()
{
    const bool sameBus = pEventManager && pEventManager == mEventOwner;
    if (mEventHandler && sameBus)
        pEventManager->RemoveEventHandler(mEventHandler);
    // The held penalty goes back to the bus that lent it; a bus already gone
    // took its events with it.
    if (pPenaltyEvent && sameBus)
        pPenaltyEvent->UnlockEvent();
    pPenaltyEvent = nullptr;
    mBioHidden = 1;
    // A newer strip may have put itself here already, and its pointer must stay.
    if (gOLBio == this)
        gOLBio = nullptr;
    // The queued copies are this strip's own: they are simply forgotten.
    mNumDelayedEvents = 0;
}

FEObject* cOLBIO::Own(const char* objectName)
{
    FEPackage* pkg = OwnPackage(mpPackageName);
    FEObject* obj = pkg ? pkg->FindObjectByName(objectName) : nullptr;
    // Only an object missing from a package that was found is noted; without a package there is
    // nothing to report on.
    if (pkg && !obj)
        mMissingObject = true;
    return obj;
}

void cOLBIO::Service(float) {}

// Checked before goals and penalties only. Goalie changes and the player of the game go up without
// asking, replacing the texts of a strip already up.
bool cOLBIO::MayShow() const
{
    if (mBioHidden == 0)
        return false;
    const cOLHud* hud = cOLHud::gHud;
    return hud == nullptr || hud->mTaskBarHidden != 0;
}

void cOLBIO::Show()
{
    mBioHidden = 0;
    if (cPKManager* pk = Manager())
        pk->AddPackageToFeng(mpPackageName, true);
    MakeClearedEvent(ET_TURBO_HIDE);
}

void cOLBIO::Hide()
{
    mBioHidden = 1;
    if (cPKManager* pk = Manager())
        pk->RemPackageFromFeng(mpPackageName);
}

void cOLBIO::DropDelayed()
{
    mNumDelayedEvents = 0;
}

// Gives back the reference taken at ET_PENALTY. The pointer is cleared so that the same event is
// never unlocked twice.
void cOLBIO::ReleasePenalty()
{
    if (pPenaltyEvent)
        pPenaltyEvent->UnlockEvent();
    pPenaltyEvent = nullptr;
}

// The package stays in the engine while the slide plays; Hide takes it out when
// NotificationMessage gets a hidden message. The queue is emptied first, or that message would
// bring up a strip that is out of date.
void cOLBIO::SlideOffIfShown()
{
    DropDelayed();
    BioOverlayReadyForDisplay = 0;
    if (mBioHidden == 0)
        Play(mBioObject, "SLIDE OFF");
}

void cOLBIO::AddDelayedBio(tEvent* event)
{
    if (!event || mNumDelayedEvents >= MAX_DELAYED_EVENTS)
        return;
    // A plain copy of the data: the copy is in no list of the bus and is
    // never handed back to it.
    mDelayedEventList[mNumDelayedEvents++] = *event;
}

// Static because the bus calls it with a plain pointer, the one given at registration. It returns
// 0 for each event, handled or not.
int cOLBIO::EventHandler(void* object, tEvent* event)
{
    cOLBIO* self = static_cast<cOLBIO*>(object);
    if (!self || !event)
        return 0;
    switch (event->m_type) {
    case ET_FACEOFFLINEUP:
        ++mNumFacesOffs;
        // Holds from the second faceoff of the period numbered 3, as the count goes back to zero
        // at each ET_PERIOD_START.
        if (pGameData && pGameData->period == 3 && mNumFacesOffs >= 2 && bHaveShownFaceoffStats == 0)
            bShowFaceoffStats = 1;
        self->SlideOffIfShown();
        break;
    case ET_GAMEOVER:
    case ET_AUTO_REPLAY_BEGIN:
    case ET_HUD_SHOW:
    case ET_NIS_HUD_SHOW:
        self->SlideOffIfShown();
        break;
    case ET_PERIOD_START:
        mNumFacesOffs = 0;
        break;
    case ET_GOAL:
        // ShowGoal only prepares the texts and sets the ready flag; the strip stays hidden until
        // ET_SHOW_BIO_OVERLAY comes.
        if (self->MayShow())
            self->ShowGoal(event);
        else
            self->AddDelayedBio(event);
        break;
    case ET_PENALTY:
        // The penalty held before is given back first, as there is room for one. The raised
        // reference count keeps the new event alive on the bus after this call returns.
        self->ReleasePenalty();
        self->pPenaltyEvent = event;
        ++event->m_ReferenceCount;
        break;
    case ET_SHOW_PENALTY_OVERLAY:
        if (!self->pPenaltyEvent)
            break;
        if (self->MayShow()) {
            self->Show();
            self->ShowPenalty(self->pPenaltyEvent);
        } else {
            self->AddDelayedBio(self->pPenaltyEvent);
        }
        // Comes last because both branches above still read the event; the queue has its own copy
        // by now.
        self->ReleasePenalty();
        break;
    case ET_SHOW_BIO_OVERLAY:
        if (BioOverlayReadyForDisplay != 0) {
            // The flag is used up here, so a second request does nothing until another strip has
            // been prepared.
            BioOverlayReadyForDisplay = 0;
            mBioHidden = 0;
            if (cPKManager* pk = Manager())
                pk->AddPackageToFeng(self->mpPackageName, true);
        }
        break;
    case ET_CHANGE_GOALIE:
        if (tTeam::IsGoalieChangePending()) {
            mBioHidden = 0;
            // The event lives on the stack and never reaches the bus, so it must be used up before
            // this block ends and cannot be held like a penalty.
            tEvent change;
            tEvent* filled = &change;
            tTeam::SetupGoalieChangeEventData(&filled);
            self->ShowGoalTendingChange(&change);
            if (cPKManager* pk = Manager())
                pk->AddPackageToFeng(self->mpPackageName, true);
            MakeClearedEvent(ET_TURBO_HIDE);
        }
        break;
    case ET_ANIM_PLAYER_OF_THE_GAME_OVERLAY:
        mBioHidden = 0;
        self->ShowPlayerOfTheGame();
        if (cPKManager* pk = Manager())
            pk->AddPackageToFeng(self->mpPackageName, true);
        MakeClearedEvent(ET_TURBO_HIDE);
        break;
    case ET_GAME_PAUSED:
        if (cPKManager* pk = Manager())
            pk->PausePackageInFeng(self->mpPackageName, true);
        break;
    case ET_GAME_RESUMED:
        // Only a strip that is up is resumed; pausing, in contrast, is asked for in either state.
        if (mBioHidden == 0)
            if (cPKManager* pk = Manager())
                pk->PausePackageInFeng(self->mpPackageName, false);
        break;
    default:
        break;
    }
    return 0;
}

void cOLBIO::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage*)
{
    // The task bar's message counts as well as the strip's own, because a strip may be waiting for
    // either of the two to go.
    if (Message != MSG_TASKBAR_HIDDEN && Message != MSG_BIO_HIDDEN)
        return;
    // Must happen before the queue is looked at: it sets mBioHidden, and the next strip then
    // enters the engine afresh.
    if (mBioHidden == 0)
        Hide();
    if (mNumDelayedEvents > 0) {
        // The newest waiting strip shows first.
        tEvent& next = mDelayedEventList[--mNumDelayedEvents];
        // The slot is already off the count but keeps its data, since neither method adds to the
        // queue while it reads the event.
        if (next.m_type == ET_PENALTY)
            ShowPenalty(&next);
        else if (next.m_type == ET_GOAL)
            ShowGoal(&next);
        MakeClearedEvent(ET_TURBO_HIDE);
        // The strip is not added here: this event comes back to EventHandler, which adds it if the
        // ready flag was set.
        MakeClearedEvent(ET_SHOW_BIO_OVERLAY);
        return;
    }
    // Nothing is waiting, so the turbo meters that were asked to make room may come back.
    MakeClearedEvent(ET_TURBO_SHOW);
}

void cOLBIO::SetLogoOfSide(int side)
{
    // Set before the checks, so the texts can be shown even when the logo cannot be.
    BioOverlayReadyForDisplay = 1;
    cDBGame* db = cDBGame::mDBGameInstance;
    if (!mTeamLogo || !db)
        return;
    char logo[64];
    BuildTeamLogoName(db->GetTeam(side), logo, sizeof logo);
    SetObjectImage(mTeamLogo, logo);
}

void cOLBIO::ShowGoal(tEvent* event)
{
    const int side = event->Team;
    const int scorer = RosterOf(event->Players[0]);
    cDBGame* db = cDBGame::mDBGameInstance;
    // A scorer without a record has no strip.
    const tFEPlayer* record = RecordOf(side, scorer);
    // Leaving before SetLogoOfSide keeps the ready flag down, so the ET_SHOW_BIO_OVERLAY that
    // follows shows nothing. Past this point db is known to exist.
    if (!record)
        return;
    SetLogoOfSide(side);

    char line[96];
    PlayerLine(*record, true, line, sizeof line);
    SetText(mLine1, line);

    int minutes, seconds;
    TimeInPeriod(&minutes, &seconds);
    char time[24];
    std::snprintf(time, sizeof time, "(%d:%02d)", minutes, seconds);

    const tPlayerGameStats* stats = db->GetPlayerGameStats(side, scorer);
    const int g = stats ? stats->goals : 0;
    char what[64];
    // The order of these cases decides the wording: three goals or more win over the empty net,
    // and that over the teams' strength. A second goal scored on a power play is thus announced as
    // a power-play goal, not as the 2nd of the game.
    if (g == 3) {
        std::snprintf(what, sizeof what, "%s", str_OL_HATTRICK);
    } else if (g > 3) {
        std::snprintf(what, sizeof what, "%d%s %s", g, GetNumberPostfix(static_cast<unsigned>(g)), str_OL_GOAL_OF_GAME);
    } else if (db->IsEmptyNet(1 - side)) {
        // The net in question is that of the other side: 1 - side turns 0 into 1 and 1 into 0.
        std::snprintf(what, sizeof what, "%s", str_OL_EMPTY_NET_GOAL);
    } else if (db->GetTeamStrength(side) == 1) {
        std::snprintf(what, sizeof what, "%s", str_OL_POWERPLAY_GOAL);
    } else if (db->GetTeamStrength(side) == 2) {
        std::snprintf(what, sizeof what, "%s", str_OL_SHORTHANDED_GOAL);
    } else if (g == 2) {
        std::snprintf(what, sizeof what, "%d%s %s", 2, GetNumberPostfix(2), str_OL_GOAL_OF_GAME);
    } else {
        eFE_AREAS area = pFEManager ? pFEManager->mFEArea : eFE_ARCADE;
        // An all-star game counts towards neither season nor playoffs, so only the goals of this
        // game are named.
        if (db->GetGameData() && db->GetGameData()->gameType == eALLSTAR_GAME)
            area = eFE_ARCADE;
        int n = g;
        const char* kind = str_OL_GOAL_OF_GAME;
        cDBRosters* rosters = cDBRosters::mDBRostersInstance;
        // The scorer comes from a byte and can be as high as 255, so it is checked against the
        // roster size, and the side and team against theirs, before anything is indexed.
        tFERosterStats* totals =
            rosters && rosters->mRosterStatsDB && side >= 0 && side < 2 && scorer >= 0 && scorer < FE_ROSTER_SLOTS &&
                    db->mGameTeams[side] < static_cast<uint32_t>(rosters->GetTableSize())
                ? rosters->GetRosterStats(db->mGameTeams[side])
                : nullptr;
        if (area == eFE_SEASON) {
            // The stored total is taken as not yet holding this game: 11 season goals and the
            // first of tonight give 12. Without stored totals the game's own count is used.
            n = (totals ? totals->season[scorer].goals : 0) + g;
            kind = str_OL_GOAL_OF_SEASON;
        } else if (area == eFE_PLAYOFF) {
            n = (totals ? totals->playoff[scorer].goals : 0) + g;
            kind = str_OL_GOAL_OF_PLAYOFFS;
        }
        std::snprintf(what, sizeof what, "%d%s %s", n, GetNumberPostfix(static_cast<unsigned>(n)), kind);
    }
    std::snprintf(line, sizeof line, "%s %s", what, time);
    SetText(mLine2, line);

    const tFEPlayer* first = RecordOf(side, RosterOf(event->Players[1]));
    const tFEPlayer* second = RecordOf(side, RosterOf(event->Players[2]));
    // sizeof does not evaluate its operand, so naming first in it is fine even when only the
    // second assist has a record.
    if (first && second)
        std::snprintf(line, sizeof line, "(%.*s, %.*s)", static_cast<int>(sizeof first->lastName), first->lastName,
                      static_cast<int>(sizeof second->lastName), second->lastName);
    else if (first || second)
        std::snprintf(line, sizeof line, "(%.*s)", static_cast<int>(sizeof first->lastName),
                      (first ? first : second)->lastName);
    else
        std::snprintf(line, sizeof line, "(%s)", str_OL_UNASSISTED);
    SetText(mLine3, line);
}

void cOLBIO::ShowPenalty(tEvent* event)
{
    const int side = event->Team;
    int roster = RosterOf(event->Players[0]);
    const ePenaltyReason reason = static_cast<ePenaltyReason>(event->SubType);
    // The roster number in the event is replaced by the one the fight overlay recorded: the
    // loser's if this is his side, otherwise the winner's.
    if (reason == ePR_FIGHTING) {
        // A fighting major is shown for the fighter of that side.
        if (side == cOLFighting::mFightLoserTeamIndex)
            roster = cOLFighting::mFightLoserRosterNum;
        else
            roster = cOLFighting::mFightWinnerRosterNum;
    }
    SetLogoOfSide(side);
    const tFEPlayer* record = RecordOf(side, roster);
    if (!record)
        return;
    char line[96];
    PlayerLine(*record, true, line, sizeof line);
    SetText(mLine1, line);
    PenaltyTextMapper::GetPenaltyText(reason, line, sizeof line);
    SetText(mLine2, line);
    int minutes, seconds;
    TimeInPeriod(&minutes, &seconds);
    std::snprintf(line, sizeof line, "%d:%02d", minutes, seconds);
    SetText(mLine3, line);
    Play(mBioObject, "SLIDE ON");
}

void cOLBIO::ShowGoalTendingChange(tEvent* event)
{
    const int side = event->Team;
    SetLogoOfSide(side);
    const tFEPlayer* record = RecordOf(side, RosterOf(event->Players[0]));
    if (!record)
        return;
    char line[96];
    PlayerLine(*record, false, line, sizeof line);
    SetText(mLine1, line);
    cDBGame* db = cDBGame::mDBGameInstance;
    const tFETeam* team = db->GetTeam(side);
    // Without a team the precision is 0 and the city is left blank.
    std::snprintf(line, sizeof line, "Now in goal for %.*s", team ? static_cast<int>(sizeof team->city) : 0,
                  team ? team->city : "");
    SetText(mLine2, line);
    // Cleared because the line would otherwise still show the time or assists of an earlier strip.
    SetText(mLine3, "");
    Play(mBioObject, "SLIDE ON");
}

void cOLBIO::ShowPlayerOfTheGame()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    BioOverlayReadyForDisplay = 1;
    if (!db)
        return;
    const tPlayerRelation star = db->PickPlayerOfTheGame();
    const tFEPlayer* record = RecordOf(static_cast<int>(star.teamIndex), static_cast<int>(star.rosterIndex));
    if (!record)
        return;
    char line[96];
    PlayerLine(*record, true, line, sizeof line);
    SetText(mLine1, line);
    SetText(mLine2, str_OL_PLAYER_OF_THE_GAME);
    SetText(mLine3, "");
    // The team logo's object is borrowed for this image; the next SetLogoOfSide puts a team's logo
    // back.
    if (mTeamLogo)
        SetObjectImage(mTeamLogo, kSponsorImage);
    Play(mBioObject, "SLIDE ON");
}
