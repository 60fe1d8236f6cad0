/*
 * Runs the on-screen display of a fight, driven by bus events rather than by the frame. The
 * constructor looks up the display's objects by name into a left and a right meter and registers
 * EventHandler, which turns each event into scripts played on those objects. A countdown event
 * starts a clock whose end raises a second event; that one brings the package up and has
 * InitFightMeters decide which meter is home and which away, so side lookups depend on it having
 * run. Spin, punch and winner events then work on those meters, and the winner event also queues
 * the penalties. The hidden flag and the fight state are static, so they belong to the class and
 * not to one overlay.
 */
#include "Global/src/fe/OLFighting.h"

#include <cstdio>
#include <initializer_list>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBSummary.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/objects/OBSlider.h"
#include "Global/src/sound/SFXManager.h"
#include "Global/src/taskman/TaskMan.h"

const uint32_t gControllerColors[NUM_CONTROLLER_COLORS] = {
    0xFFFFFFFFu, 0xFF0043FFu, 0xFFB40000u, 0xFF00B811u, 0xFFE3E300u,
    0xFFD27800u, 0xFF8C00E6u, 0xFF00E6B4u, 0xFFEF00EEu,
};

// Entry 0 is the fallback and the rest are shifted by one: pad 0 takes entry 1, while pad -1 gives
// index 0 and pad -2 gives index -1, which fails the range check and also ends at entry 0.
uint32_t ControllerColorOfPad(int pad)
{
    const int index = pad + 1;
    return index >= 0 && index < NUM_CONTROLLER_COLORS ? gControllerColors[index] : gControllerColors[0];
}

namespace {

constexpr const char* FIGHT_METER = "fight_meter";
// Button boxes of each side: "bb1".."bb12" on the left, "bbh1".."bbh12" on
// the right.
constexpr int NUM_BUTTON_BOX_PIECES = 12;
// The toughness from which a fighter wears the red glove.
constexpr int RED_GLOVE_TOUGHNESS = 81;

// A null object is skipped, which is what lets the callers play scripts on objects the package
// lacks without checking each one.
void Play(FEObject* obj, const char* script)
{
    if (obj)
        obj->SetScript(FEHashUpper(script));
}

void SetPower(cFightMeter& meter, float value)
{
    if (meter.mPowerMeter)
        meter.mPowerMeter->Set(value);
}

cPKManager* Manager()
{
    return cPKManager::mpPKManagerInstance;
}

// The manager's engine comes first; the engine kept by cPackage stands in when there is no manager
// or it has no engine, and the result can still be null.
FEngine* EngineOfScreens()
{
    return pFEManager && pFEManager->mFEng ? pFEManager->mFEng : cPackage::mpFEng;
}

// The package's own engine package, active or idle.
FEPackage* OwnPackage(const char* name)
{
    FEngine* engine = EngineOfScreens();
    if (!engine)
        return nullptr;
    FEPackage* pkg = engine->PackList.FindPackage(name);
    return pkg ? pkg : engine->FindIdlePackage(name);
}

}  // namespace

cOLFighting::cOLFighting(const char* name) : cPackage(name, 0xFFFFFFFFu)
{
    // Only built here. The ET_FIGHT_COUNTDOWN case rewinds and starts it, and EndCountDown is the
    // callback it is given.
    mCountDownClock = new tClock(0.0f, COUNTDOWN_SECONDS, 1.0f, nTS_INGAME, EndCountDown, false);

    mFightHud = Own(FIGHT_METER);
    LinkMeter(mLeftMeter, "away_", false);
    LinkMeter(mRightMeter, "home_", true);
    // Own only sets a flag, so a single line is printed here however many objects were not found.
    // The check therefore has to follow the last lookup.
    if (mReportedMissing)
        std::fprintf(stderr, "krexpro: %s lacks objects the fight display uses; it shows without them\n",
                     mpPackageName);

    // The display begins out of the engine, in step with the hidden flag set to 1 below; the end
    // of a countdown puts it in.
    if (cPKManager* pk = Manager())
        pk->RemPackageFromFeng(mpPackageName);
    // Registered for good: the overlay takes its listener off the bus itself
    // when it goes, so a state change that sweeps the temporary listeners
    // never leaves it holding a freed one.
    if (pEventManager) {
        // The bus is remembered so that the destructor can tell whether the current one is still
        // the one that issued the handler.
        mEventOwner = pEventManager;
        mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 3, ED_OVERLAY, 1);
    }
    mFightLoserTeamIndex = 0;
    mFightHUDHidden = 1;
    mFightingState = FIGHT_OVER;
    mFightLoserRosterNum = 0;
    mFightWinnerRosterNum = 0;
    mFightLoser = nullptr;
    mFightWinner = nullptr;
}

// Frees what the overlay owns: both sliders made in LinkMeter and the clocks. The screen objects
// in the meters are only borrowed from the package and are left alone.
cOLFighting::~cOLFighting()
{
    delete mLeftMeter.mPowerMeter;
    delete mRightMeter.mPowerMeter;
    // A handler means something only to the bus that issued it, so nothing is removed when the bus
    // has gone or been replaced.
    if (mEventHandler && pEventManager && pEventManager == mEventOwner)
        pEventManager->RemoveEventHandler(mEventHandler);
    delete mCountDownClock;
    delete mFightClock;
    // The display is gone with its package: nothing of it can be up.
    mFightHUDHidden = 1;
    mFightingState = FIGHT_OVER;
    mFightLoser = mFightWinner = nullptr;
    mFightLoserTeam = mFightWinnerTeam = nullptr;
}

FEObject* cOLFighting::Own(const char* objectName)
{
    FEPackage* pkg = OwnPackage(mpPackageName);
    FEObject* obj = pkg ? pkg->FindObjectByName(objectName) : nullptr;
    // Only a package that is there and lacks the object is worth a word: a
    // match without the front end has no package at all.
    if (pkg && !obj)
        mReportedMissing = true;
    return obj;
}

// Fills one meter from objects that share a prefix: with "away_", the lookup of "fighter" asks for
// "away_fighter". Objects not found stay null and are skipped later by Play.
void cOLFighting::LinkMeter(cFightMeter& meter, const char* prefix, bool reversed)
{
    char name[64];
    const auto named = [&](const char* rest) -> FEObject* {
        std::snprintf(name, sizeof name, "%s%s", prefix, rest);
        return Own(name);
    };
    meter.mFightObject = named("fight_display");
    FEObject* fighter = named("fighter");
    // The type is checked before the cast because a name alone does not prove the kind of object;
    // one of another type is treated as absent.
    meter.mFighter = fighter && fighter->Type == FE_String ? static_cast<FEString*>(fighter) : nullptr;
    FEObject* logo = named("logo");
    meter.mLogo = logo && logo->Type == FE_Image ? static_cast<FEImage*>(logo) : nullptr;
    meter.mCrack = named("fight_crack");
    meter.mFlash = named("button_flash");
    meter.mFist = named("fight_block");
    meter.mTough = named("red_glove");
    static const char* const buttons[cFightSpinner::NUM_BUTTONS] = {"accept", "secondary", "back", "secondary_2"};
    static const char* const flashes[cFightSpinner::NUM_BUTTONS] = {"accept_flash", "secondary_flash",
                                                                     "secondary_2_flash", "back_flash"};
    for (int b = 0; b < cFightSpinner::NUM_BUTTONS; ++b) {
        meter.mSpinner.mButton[b] = named(buttons[b]);
        meter.mSpinner.mButtonFlash[b] = named(flashes[b]);
    }
    // No button is current until the first ET_FIGHT_SPIN_BUTTONS event, so users of these two must
    // accept null.
    meter.mSpinner.mCurButton = nullptr;
    meter.mSpinner.mCurButtonFlash = nullptr;
    for (int w = 0; w < cFightMeter::NUM_WIN_MARKERS; ++w) {
        // The marker needs its own buffer: the lambda prints into name, and passing name as its
        // argument too would make snprintf read and write the same memory.
        char marker[16];
        std::snprintf(marker, sizeof marker, "win_%d", w);
        meter.mWinMarkers[w] = named(marker);
    }
    // The left bar fills from its left end, the right one from its right end.
    // A bar this package lacks is not looked for in other packages.
    std::snprintf(name, sizeof name, "%spunch_meter", prefix);
    const char* bar = Own(name) ? name : nullptr;
    meter.mPowerMeter = reversed ? new cOBSlider(bar, mpPackageName, 0.0f, 1.0f, 0, 100, true)
                                 : new cOBSlider(bar, mpPackageName, 0.0f, 1.0f, 1, 100, false);
    meter.mReady = named("ready");
    meter.mTap = named("tap");
    meter.mButtonBox = named("buttons");
}

// Nothing is done per frame; the changes come through EventHandler.
void cOLFighting::Service(float) {}

void cOLFighting::NotificationMessage(unsigned, FEObject*, unsigned, FEPackage*) {}

// Receives no overlay pointer it could use, so it raises an event and lets EventHandler, which has
// the object, bring up the display.
void cOLFighting::EndCountDown(unsigned long, unsigned long)
{
    MakeClearedEvent(ET_FIGHT_COUNTDOWN_FINISHED);
}

// Side 0 is home and side 1 away, whichever half of the screen they occupy in this fight; another
// number gives null. InitFightMeters sets the mapping.
cFightMeter* cOLFighting::MeterOfSide(int side)
{
    return side == 0 ? mHome : side == 1 ? mAway : nullptr;
}

// Takes the display down and clears the win counts for the next fight. It leaves mFightingState
// alone, so a caller that ends the fight must set that itself.
void cOLFighting::HideDisplay()
{
    mFightHUDHidden = 1;
    Play(mFightHud, "Hide");
    if (cPKManager* pk = Manager())
        pk->RemPackageFromFeng(mpPackageName);
    for (cFightMeter* meter : {&mLeftMeter, &mRightMeter}) {
        meter->mnWinNum = 0;
        for (FEObject* marker : meter->mWinMarkers)
            Play(marker, "hide");
    }
}

int cOLFighting::EventHandler(void* object, tEvent* event)
{
    cOLFighting* self = static_cast<cOLFighting*>(object);
    if (!self || !event)
        return 0;
    switch (event->m_type) {
    case ET_FIGHT_COUNTDOWN:
        mFightingState = FIGHT_COUNTDOWN;
        // Rewinding first gives every fight the full countdown, even when an earlier one has
        // already run the clock out.
        self->mCountDownClock->Reset(0.0f, COUNTDOWN_SECONDS, 1.0f);
        self->mCountDownClock->Start();
        break;
    case ET_FIGHT_COUNTDOWN_FINISHED:
        // The old value of the flag is needed here, before it is cleared below: a package already
        // up is not added a second time.
        if (mFightHUDHidden != 0)
            if (cPKManager* pk = Manager())
                pk->AddPackageToFeng(self->mpPackageName, true);
        mFightingState = FIGHT_INPROGRESS;
        mFightHUDHidden = 0;
        Play(self->mFightHud, "Appear");
        self->InitFightMeters();
        break;
    // One event type serves both ends of the spin: subtype 0 starts it, any other value stops it.
    case ET_FIGHT_NOW:
        if (event->SubType != 0)
            self->StopSpinning();
        else
            self->StartSpinning();
        break;
    case ET_FIGHT_SPIN_BUTTONS: {
        cFightMeter* meter = self->MeterOfSide(event->Team);
        const int b = event->SubType;
        // The button number comes from the event and indexes two arrays, so it is checked before
        // use.
        if (!meter || b < 0 || b >= cFightSpinner::NUM_BUTTONS)
            break;
        cFightSpinner& spinner = meter->mSpinner;
        // The old flash must be hidden before the pointer moves on, or it would stay lit beside
        // the new one.
        Play(spinner.mCurButtonFlash, "hide");
        spinner.mCurButtonFlash = spinner.mButtonFlash[b];
        spinner.mCurButton = spinner.mButton[b];
        Play(spinner.mCurButtonFlash, "show");
        // Only the home meter makes the sound, so two spinners turning together are not heard
        // twice.
        if (meter == self->mHome && pSndFX)
            pSndFX->Play_FE_SFX(ET_SE_FIGHTHUD_BUTTON_ROTATE, 0);
        break;
    }
    case ET_FIGHT_TRYPUNCH:
        // The side is in SubType for this event, whereas the spin and start-punch events carry it
        // in Team.
        if (cFightMeter* meter = self->MeterOfSide(event->SubType)) {
            Play(meter->mFlash, "Init");
            SetPower(*meter, event->Intensity);
        }
        break;
    case ET_FIGHT_START_PUNCH:
        self->Punch(event->Team);
        break;
    case ET_FIGHT_WINNER:
        self->FightOver(event);
        break;
    case ET_FACEOFFLINEUP:
        if (mFightHUDHidden == 0)
            self->HideDisplay();
        break;
    case ET_FIGHT_CLEANUP:
        self->HideDisplay();
        mFightingState = FIGHT_OVER;
        break;
    case ET_GAME_PAUSED:
        if (cPKManager* pk = Manager())
            pk->PausePackageInFeng(self->mpPackageName, true);
        break;
    case ET_GAME_RESUMED:
        // Resuming puts the package into the engine: only a display that was
        // up comes back, or every pause would leave it standing over play.
        if (mFightHUDHidden == 0)
            if (cPKManager* pk = Manager())
                pk->PausePackageInFeng(self->mpPackageName, false);
        break;
    default:
        break;
    }
    return 0;
}

// Prepares the panels for the two men now fighting, so it must run for each fight. It returns at
// the first fighter without a database record, before the shared reset and the box colours further
// down.
void cOLFighting::InitFightMeters()
{
    tFightManager* fights = pFightManager;
    tPlayer* fighters[2] = {fights ? fights->GetFighter(0) : nullptr, fights ? fights->GetFighter(1) : nullptr};
    // Fighter 0 is the home man. He gets the left meter when his team's direction is -1; with
    // another direction, or no fighter or team known, he gets the right one.
    if (fighters[0] && fighters[0]->m_pTeam && fighters[0]->m_pTeam->m_nDirection == -1) {
        mHome = &mLeftMeter;
        mAway = &mRightMeter;
    } else {
        mHome = &mRightMeter;
        mAway = &mLeftMeter;
    }

    cDBGame* db = cDBGame::mDBGameInstance;
    for (int i = 0; i < 2; ++i) {
        cFightMeter& meter = *MeterOfSide(i);
        tPlayer* fighter = fighters[i];
        tFEPlayer* record = fighter && db ? db->GetPlayer(fighter->nTeamType, fighter->nRosterNumber) : nullptr;
        // The panel is set up as far as the fighter is known; the display
        // shows all the same.
        if (!record)
            return;
        if (meter.mFighter) {
            char text[40];
            // The precision stops the read at the end of the field, so a last name that fills it
            // with no terminator is not read past.
            std::snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof record->lastName), record->lastName);
            meter.mFighter->SetString(text);
        }
        Play(meter.mFlash, "hide");
        Play(meter.mFist, "Init");
        Play(meter.mCrack, "hide");
        // The limit is inclusive: an adjusted toughness of 81 shows the glove and 80 hides it.
        Play(meter.mTough, fighter->AdjustAttribute(eATTRIB_TOUGHNESS) >= RED_GLOVE_TOUGHNESS ? "show" : "hide");
        if (meter.mLogo) {
            char logo[64];
            BuildTeamLogoName(db->GetTeam(i), logo, sizeof logo);
            SetObjectImage(meter.mLogo, logo);
        }
    }

    for (cFightMeter* meter : {&mLeftMeter, &mRightMeter}) {
        for (FEObject* button : meter->mSpinner.mButton)
            Play(button, "Init");
        meter->mnWinNum = 0;
        for (FEObject* marker : meter->mWinMarkers)
            Play(marker, "hide");
        SetPower(*meter, 0.0f);
    }
    ColourButtonBoxes();
}

// Tints each side's boxes with the colour of the pad controlling that fighter. It relies on mHome
// being set already; without a current fight or a package the colours stay as they were.
void cOLFighting::ColourButtonBoxes()
{
    const tFight* fight = pFightManager ? pFightManager->pCurrentFight : nullptr;
    if (!fight)
        return;
    // With home on the right this is 1, so the left boxes take fighter 1's pad and the right boxes
    // take fighter 1 - 1 = 0.
    const int leftFighter = mHome == &mLeftMeter ? 0 : 1;
    const FEColor left(ControllerColorOfPad(fight->FighterData[leftFighter].mnControllerId));
    const FEColor right(ControllerColorOfPad(fight->FighterData[1 - leftFighter].mnControllerId));
    FEPackage* pkg = OwnPackage(mpPackageName);
    if (!pkg)
        return;
    char name[16];
    for (int n = 1; n <= NUM_BUTTON_BOX_PIECES; ++n) {
        std::snprintf(name, sizeof name, "bb%d", n);
        if (FEObject* piece = pkg->FindObjectByName(name))
            piece->SetColor(left, false);
        std::snprintf(name, sizeof name, "bbh%d", n);
        if (FEObject* piece = pkg->FindObjectByName(name))
            piece->SetColor(right, false);
    }
}

// Clears both panels for a new spin: every button and flash is hidden, and the spin events then
// show one flash at a time. Power returns to zero and "ready" replaces "tap".
void cOLFighting::StartSpinning()
{
    for (cFightMeter* meter : {&mLeftMeter, &mRightMeter}) {
        Play(meter->mButtonBox, "show");
        for (int b = 0; b < cFightSpinner::NUM_BUTTONS; ++b) {
            Play(meter->mSpinner.mButton[b], "hide");
            Play(meter->mSpinner.mButtonFlash[b], "hide");
        }
        SetPower(*meter, 0.0f);
        Play(meter->mReady, "show");
        Play(meter->mTap, "hide");
    }
}

// Freezes each spinner on the button its last spin event chose: the others are hidden, that one is
// highlighted and "tap" replaces "ready". A meter that was never spun has no current button, so
// all of its buttons are hidden.
void cOLFighting::StopSpinning()
{
    for (cFightMeter* meter : {&mLeftMeter, &mRightMeter}) {
        for (FEObject* button : meter->mSpinner.mButton)
            if (button != meter->mSpinner.mCurButton)
                Play(button, "hide");
        Play(meter->mSpinner.mCurButton, "highlight");
        Play(meter->mTap, "show");
        Play(meter->mReady, "hide");
    }
    if (pSndFX)
        pSndFX->Play_FE_SFX(ET_SE_FIGHTHUD_BUTTON_STOP, 0);
}

void cOLFighting::Punch(int side)
{
    cFightMeter* meter = MeterOfSide(side);
    if (!meter)
        return;
    static const char* const fists[cFightMeter::NUM_WIN_MARKERS] = {"punch_2", "punch_3", "punch_4"};
    // The count is used before it is raised: the first punch plays "punch_2" and shows marker 0,
    // the third plays "punch_4" and shows marker 2. Once the markers are used up, only the prompts
    // below still change.
    if (meter->mnWinNum >= 0 && meter->mnWinNum < cFightMeter::NUM_WIN_MARKERS) {
        Play(meter->mFist, fists[meter->mnWinNum]);
        Play(meter->mWinMarkers[meter->mnWinNum], "show");
        ++meter->mnWinNum;
    }
    for (cFightMeter* m : {&mLeftMeter, &mRightMeter}) {
        Play(m->mButtonBox, "hide");
        Play(m->mReady, "hide");
        Play(m->mTap, "hide");
    }
}

// Records who won and lost, takes the display down and hands out the penalties. The result is
// stored before the match check, so it is kept even when there is no regular match to penalise.
void cOLFighting::FightOver(tEvent* event)
{
    // Team names the winning side: 1 means away won, which makes the loser index 0 and the losing
    // team pHome.
    const bool winnerAway = event->Team != 0;
    mFightLoserTeamIndex = winnerAway ? 0 : 1;
    mFightLoserTeam = winnerAway ? pHome : pAway;
    mFightWinnerTeam = winnerAway ? pAway : pHome;
    mFightLoserRosterNum = event->Players[5];
    mFightWinnerRosterNum = event->Players[4];
    mFightLoser = mFightLoserTeam ? mFightLoserTeam->GetPlayerFromRosterNumber(mFightLoserRosterNum) : nullptr;
    // The winner is looked up through the loser's opposing team, so with no losing team both
    // player pointers end up null.
    tTeam* winners = mFightLoserTeam ? mFightLoserTeam->m_pOtherTeam : nullptr;
    mFightWinner = winners ? winners->GetPlayerFromRosterNumber(mFightWinnerRosterNum) : nullptr;
    mFightLoserPad = event->d.EightBytes[1];

    // The fight still counts as in progress after the display has gone; ET_FIGHT_CLEANUP is what
    // sets it to over.
    mFightingState = FIGHT_INPROGRESS;
    HideDisplay();

    tNormalGame* game = RegularMatch();
    if (!game)
        return;
    // The loser's position alone decides which branch both sides take.
    if (mFightLoser && mFightLoser->m_ePosition == pGoal) {
        // A goalie does not go to the box: the first man on the ice of each
        // side serves the time.
        for (tTeam* side : {pHome, pAway})
            if (side && side->m_aNowPlaying[0])
                game->QueuePenalty(ePR_FIGHTING, side->m_aNowPlaying[0]);
    } else {
        if (mFightWinner)
            game->QueuePenalty(ePR_FIGHTING, mFightWinner);
        if (mFightLoser)
            game->QueuePenalty(ePR_FIGHTING, mFightLoser);
    }
    // Called once, after both sides' penalties are in the queue, so that they are processed
    // together.
    game->ProcessPenalties();
}
