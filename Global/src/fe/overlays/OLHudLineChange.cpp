// The heads-up display's faceoff line changes and its coach menus.
//
// At a faceoff where lines may change the match posts the start of the line
// changes; each side whose line changes are on then gets a panel of its four
// forward lines with an energy bar each, picks one (its humans with the pad,
// or the display for it), then does the same with its three defence pairs.
// The picks go into the side's team, and the display ends with the end
// event the match's cinematic waits for. During play a human whose side may
// coach opens a two-entry menu with left or right and moves between the
// play styles with up and down.
#include <cstdio>
#include <initializer_list>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEInputs.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/OLFighting.h"
#include "Global/src/fe/Package.h"
#include "Global/src/fe/objects/OBSlider.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/taskman/TaskMan.h"

// The power-play and penalty-kill types both fall to the default of two units.
// UpdateTeamLineChanges also uses this count to bound a line index read from the team.
int LinesOfType(eLineTypes type)
{
    switch (type) {
    case LineType_Offensive:
        return NUM_OFFENSIVE_LINES;
    case LineType_Defensive:
        return NUM_DEFENSIVE_LINES;
    default:
        return 2;
    }
}

// SetupLines adds a row number to this value to get a row's line, so the lines of one type must
// stay consecutive in eLines. Offensive has no case of its own and takes the default.
eLines FirstLineOfType(eLineTypes type)
{
    switch (type) {
    case LineType_Defensive:
        return Line_DP1;
    case LineType_PowerPlay:
        return Line_PP1;
    case LineType_PenaltyKill:
        return Line_PK1;
    default:
        return Line_SC1;
    }
}

// With no side set, DisplayLines, DisplayLineMarker and SelectLine return at once, so a panel that
// was reset stays inert until StartLineChanges gives it its side. The energy sliders are not
// touched here: they are owned objects, and DeleteLineSliders frees them.
void cHudLines::Reset()
{
    mbSelected = 0;
    mbIsHidden = 1;
    mnNumLines = 0;
    miSelectorPos = 0;
    mfEndTime = 0.0f;
    meTeam = eNO_SIDES;
    meLineType = LineType_Offensive;
    meLineChangeState = LCS_None;
    mSelector = nullptr;
    mpOffLineObject = nullptr;
}

// The helpers are called by their namespace's name, so that a member of the
// display with the same name never stands in for one of them.
namespace {
namespace lc {

// The display's package: the panels, their bars and the menus are its objects.
constexpr const char* HUD_PACKAGE = "hud_team_display.fng";

// A line's energy: its players' fatigue weighted by the hits each can still
// take, over the most a fresh player takes.
constexpr int HITS_OF_A_FRESH_PLAYER = Fatigue::nHitsToFallLevel1 + Fatigue::nHitsToFallLevel2 + Fatigue::nHitsToFallLevel3;
// These two sizes set how many skaters SetupLines reads from the lineup and what it divides by, so
// an empty place still counts in the divisor.
constexpr int FORWARDS_IN_A_LINE = 3;
constexpr int DEFENCEMEN_IN_A_PAIR = 2;
// Bit 0 and bit 1 of the stick as the front end reads it.
constexpr unsigned STICK_UP = 0x1;
constexpr unsigned STICK_DOWN = 0x2;

FEObject* Find(const char* name)
{
    return cPackage::FindObject(HUD_PACKAGE, name);
}

// The type is checked before the cast, so an object of another kind under that name gives null
// instead of a wrongly typed pointer.
FEString* FindString(const char* name)
{
    FEObject* o = Find(name);
    return o != nullptr && o->Type == FE_String ? static_cast<FEString*>(o) : nullptr;
}

// Plays the named script when the object has it: a package without the
// script leaves the object as it was rather than stopping what it plays.
void PlayScript(FEObject* o, const char* script)
{
    if (o == nullptr || script == nullptr)
        return;
    if (FEScript* s = o->FindScript(FEHashUpper(script)))
        o->SetScript(s);
}

// Null has two meanings for callers: the side is neither home nor away, or its team does not exist
// at the moment.
tTeam* TeamOf(eSIDES side)
{
    return side == eHOME ? pHome : side == eAWAY ? pAway : nullptr;
}

bool ValidSide(eSIDES side)
{
    return side == eHOME || side == eAWAY;
}

tGameSettings* Settings()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr ? db->GetGameSettings() : nullptr;
}

bool PickupAndPlay()
{
    return pFEManager != nullptr && pFEManager->mFEArea == eFE_PICKUP_AND_PLAY;
}

// Without a task manager the state counts as in game, so neither the pause nor the replay branch
// of the callers is taken.
int TaskState()
{
    return pTaskManager != nullptr ? pTaskManager->GetState() : nTS_INGAME;
}

// The side's line-change setting is 0.
bool LinesOff(eSIDES side)
{
    // Missing settings count as lines on, because the test needs a settings object before it can
    // report off.
    const tGameSettings* s = Settings();
    return s != nullptr && (side == eHOME ? s->lineChangeHome : s->lineChangeAway) == 0;
}

bool AutoLines(eSIDES side)
{
    const tTeam* team = TeamOf(side);
    return team != nullptr && team->IsAutoLineChanges();
}

bool HasHumans(eSIDES side)
{
    const tTeam* team = TeamOf(side);
    return team != nullptr && team->m_nNumberControllers > 0;
}

bool CoachingOn(eSIDES side)
{
    const tGameSettings* s = Settings();
    return s != nullptr && (side == eHOME ? s->homeCoaching : s->awayCoaching) != 0;
}

// LineChangeEvent reads the side back from the event's Team field. Nothing is posted when there is
// no event manager or when it returns no event.
void Post(tEventType type, eSIDES side)
{
    if (pEventManager == nullptr)
        return;
    if (tEvent* e = pEventManager->MakeEvent(type))
        e->Team = side;
}

// The panel the side is choosing from.
FEObject* CurrentPanel(const cHudLines* lines)
{
    // A side that has finished or not begun has no panel. Callers hand the null straight to
    // PlayScript, which ignores it.
    switch (lines->meLineChangeState) {
    case LCS_Offensive:
        return lines->mpOffLineObject;
    case LCS_Defensive:
        return lines->mpDefLineObject;
    default:
        return nullptr;
    }
}

// The line texts and energy bars of the panel being chosen from; the count
// is the panel's size, which bounds every index into them.
struct tPanelParts {
    FEString* const* strings = nullptr;
    cOBSlider* const* sliders = nullptr;
    int count = 0;
};

tPanelParts PartsOf(const cHudLines* lines)
{
    switch (lines->meLineChangeState) {
    case LCS_Offensive:
        return {lines->mpOffLineString, lines->mpOffLineEnergySlider, NUM_OFFENSIVE_LINES};
    case LCS_Defensive:
        return {lines->mpDefLineString, lines->mpDefLineEnergySlider, NUM_DEFENSIVE_LINES};
    default:
        return {};
    }
}

FEObject* SliderImage(const cOBSlider* slider)
{
    return slider != nullptr ? static_cast<FEObject*>(slider->mImage) : nullptr;
}

// The pad's action for choosing a line: what the first button of its row of
// the settings' layout gives.
int ChooseAction(int port)
{
    // Returns -1 when there are no settings, the port is out of range or the mapped value is not a
    // pad action. The caller must test for that before asking the pad about it.
    const tGameSettings* s = Settings();
    if (s == nullptr || port < 0 || port >= cFEInputs::NUM_PADS)
        return -1;
    const uint32_t action = s->padMappingArray[port].padMapping[0][0];
    return action < PAD_NUM_ACTIONS ? static_cast<int>(action) : -1;
}

}  // namespace lc
}  // namespace

void cOLHud::ResetLineChanges()
{
    mfLineChangeTime = 0.0f;
    for (cHudLines& lines : mLines)
        lines.Reset();
    for (unsigned char& allow : m_bAnalogPadAllowInput)
        allow = 1;
    coachPad[0] = coachPad[1] = 0;
}

// Existing sliders are deleted before new ones take their place, so linking again does not leak
// them. This needs each slider pointer to be null or valid on entry.
void cOLHud::LinkLineChanges()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    for (int s = 0; s < 2; ++s) {
        const eSIDES side = static_cast<eSIDES>(s);
        const char* upper = s == 0 ? "HOME" : "AWAY";
        const char* lower = s == 0 ? "home" : "away";
        cHudLines& lines = mLines[s];
        char name[64];

        std::snprintf(name, sizeof name, "%s OFF LINE CHANGE", upper);
        lines.mpOffLineObject = lc::Find(name);
        std::snprintf(name, sizeof name, "%s DEF LINE CHANGE", upper);
        lines.mpDefLineObject = lc::Find(name);
        lines.mSelector = lc::Find(s == 0 ? "gr_Home_menuSelector" : "gr_Away_menuSelector");

        const tFETeam* team = db != nullptr ? db->GetTeam(s) : nullptr;
        char title[32];
        // The precision keeps at most three letters of the abbreviation, so "ABCD" reads "(ABC)
        // Lines". Without a team the title is "() Lines".
        std::snprintf(title, sizeof title, "(%.3s) Lines", team != nullptr ? team->abbr : "");
        for (const char* panel : {"off", "def"}) {
            std::snprintf(name, sizeof name, "%s_%s_lines", lower, panel);
            if (FEString* text = lc::FindString(name))
                text->SetString(title);
        }

        for (int k = 0; k < NUM_OFFENSIVE_LINES; ++k) {
            std::snprintf(lines.szSelectorScriptedPosition[k], sizeof lines.szSelectorScriptedPosition[k], "line %d",
                          k + 1);
            std::snprintf(name, sizeof name, "OFF %s LC %d", upper, k + 1);
            lines.mpOffLineString[k] = lc::FindString(name);
            std::snprintf(name, sizeof name, "OFF %s_ENERGY_%d", upper, k + 1);
            lines.mpOffLineEnergy[k] = lc::Find(name);
            delete lines.mpOffLineEnergySlider[k];
            // The buffer still holds the energy object's name from the lookup above, so the slider
            // is built on that same object.
            lines.mpOffLineEnergySlider[k] = new cOBSlider(name, lc::HUD_PACKAGE, 0.0f, 100.0f, 0, 100, false);
        }
        for (int k = 0; k < NUM_DEFENSIVE_LINES; ++k) {
            std::snprintf(name, sizeof name, "DEF %s LC %d", upper, k + 1);
            lines.mpDefLineString[k] = lc::FindString(name);
            std::snprintf(name, sizeof name, "DEF %s_ENERGY_%d", upper, k + 1);
            lines.mpDefLineEnergy[k] = lc::Find(name);
            delete lines.mpDefLineEnergySlider[k];
            lines.mpDefLineEnergySlider[k] = new cOBSlider(name, lc::HUD_PACKAGE, 0.0f, 100.0f, 0, 100, false);
        }

        cHudCoach& coach = mCoach[s];
        std::snprintf(name, sizeof name, "%s GROUP", upper);
        coach.mTeamHud = lc::Find(name);
        std::snprintf(name, sizeof name, "%s COACH", upper);
        coach.mObject = lc::Find(name);
        std::snprintf(name, sizeof name, "%s CURSOR POSITION", upper);
        coach.mCursor = cPackage::FindObject(lc::HUD_PACKAGE, name);
        std::snprintf(name, sizeof name, "%s STYLE", upper);
        coach.mStyleString[0] = lc::Find(name);
        std::snprintf(name, sizeof name, "%s STYLE 2", upper);
        coach.mStyleString[1] = lc::Find(name);
        // The coach menu works on the side's global play style through this pointer, so a change
        // in the menu takes effect without a further copy.
        coach.mOffStylePtr = side == eHOME ? &gHomePlayStyle : &gAwayPlayStyle;
        coach.mHidden = 1;
    }
}

// Each pointer is nulled after the delete, so a second call does nothing and a later
// LinkLineChanges does not delete the same slider twice.
void cOLHud::DeleteLineSliders()
{
    for (cHudLines& lines : mLines) {
        for (cOBSlider*& slider : lines.mpOffLineEnergySlider) {
            delete slider;
            slider = nullptr;
        }
        for (cOBSlider*& slider : lines.mpDefLineEnergySlider) {
            delete slider;
            slider = nullptr;
        }
    }
}

// An invalid side counts as closed, which also keeps it from being used as an index into mCoach.
bool cOLHud::CoachMenuClosed(eSIDES side) const
{
    return !lc::ValidSide(side) || mCoach[side].mHidden != 0;
}

bool cOLHud::LineChangeEvent(tEvent* event)
{
    if (event == nullptr)
        return false;
    // Team 0 is home and every other value is taken as away, so the index into mCoach stays in
    // range. The start and end events ignore the side.
    const eSIDES side = event->Team == 0 ? eHOME : eAWAY;
    cHudCoach& coach = mCoach[side];
    switch (event->m_type) {
    case ET_START_FACEOFF_LINECHANGES:
        StartLineChanges();
        return true;
    case ET_END_FACEOFF_LINECHANGES:
        EndLineChanges();
        return true;
    case ET_CALL_COACH:
        // DisplayCoach comes first because it loads the current style from the play style when the
        // menu opens, and the highlights are drawn from that value.
        DisplayCoach(side, true);
        PlaceCoachCursor(side);
        RefreshCoachStyles(side);
        return true;
    case ET_HIDE_COACH:
        DisplayCoach(side, false);
        return true;
    case ET_COACH_UP:
    case ET_COACH_DOWN:
    case ET_COACH_LEFT:
    case ET_COACH_RIGHT:
        // The style moves between 0 and 1 with no wrap: up from 0 gives 1, up from 1 changes
        // nothing, and down from 1 gives 0. Left and right leave the style alone but still run the
        // redraw below.
        if (event->m_type == ET_COACH_UP && coach.mCurrentStyle < 1)
            ++coach.mCurrentStyle;
        if (event->m_type == ET_COACH_DOWN && coach.mCurrentStyle > 0)
            --coach.mCurrentStyle;
        // The style is written back before the cursor is placed, because PlaceCoachCursor reads it
        // through this pointer and not from mCurrentStyle.
        if (coach.mOffStylePtr != nullptr)
            *coach.mOffStylePtr = coach.mCurrentStyle;
        PlaceCoachCursor(side);
        RefreshCoachStyles(side);
        return true;
    default:
        return false;
    }
}

// Either skips the choice for both teams or resets both panels and opens the forward round. The
// hidden flag is set first, so on the skipping path UpdateLineChanges has nothing to run.
void cOLHud::StartLineChanges()
{
    mIsLineChangesHidden = 1;
    for (int s = 0; s < 2; ++s)
        if (mCoach[s].mHidden == 0)
            lc::Post(ET_HIDE_COACH, static_cast<eSIDES>(s));

    const bool homeOff = lc::LinesOff(eHOME), awayOff = lc::LinesOff(eAWAY);
    // The choice is skipped when both sides have line changes off, or when one side has them off
    // and the other has no human. For example, home off against a computer away team ends at once,
    // while home off against a human away team still shows the away panel.
    if ((homeOff && awayOff) || (homeOff && !lc::HasHumans(eAWAY)) || (awayOff && !lc::HasHumans(eHOME))) {
        lc::Post(ET_END_FACEOFF_LINECHANGES, eHOME);
        for (tTeam* team : {pHome, pAway}) {
            if (team == nullptr)
                continue;
            // On the skipping path both teams get their first line and first pair. The pending
            // flag is set here too, just as it is on the path with panels.
            team->m_eForwardLine = SC1;
            team->m_eDefensiveLine = DP1;
            team->m_bLineChangePending = 1;
        }
        return;
    }

    mfLineChangeTime = 0.0f;
    mIsLineChangesHidden = 0;
    for (unsigned char& allow : m_bAnalogPadAllowInput)
        allow = 1;
    for (int s = 0; s < 2; ++s) {
        cHudLines& lines = mLines[s];
        // The side and the hidden mark must be in place before SetupLineChanges runs: DisplayLines
        // does nothing for a panel without a valid side or for one already marked as shown.
        lines.mbIsHidden = 1;
        lines.miSelectorPos = 0;
        lines.mnNumLines = NUM_OFFENSIVE_LINES;
        lines.meTeam = static_cast<eSIDES>(s);
        if (tTeam* team = lc::TeamOf(lines.meTeam))
            team->m_bLineChangePending = 1;
    }
    SetupLineChanges(eHOME);
    SetupLineChanges(eAWAY);
}

void cOLHud::EndLineChanges()
{
    mfLineChangeTime = LINE_CHANGES_ENDED_TIME;
    // When UpdateLineChanges finished the choice itself, it has already set the hidden flag, so
    // nothing is played here. The scripts run when the end event arrives while a side is still
    // choosing. A side that is done has no current panel and its selector is left alone.
    if (mIsLineChangesHidden == 0 && !lc::PickupAndPlay()) {
        for (cHudLines& lines : mLines) {
            if (lines.meLineChangeState != LCS_Done)
                lc::PlayScript(lines.mSelector, "hide");
            lc::PlayScript(lc::CurrentPanel(&lines), "HIDE");
        }
    }
    mIsLineChangesHidden = 1;
}

// Opens the forward round for one side. SetupLines has to run before BestLine, which reads the
// powers it fills in, and the marker has to be placed before DisplayLines draws it.
void cOLHud::SetupLineChanges(eSIDES side)
{
    if (!lc::ValidSide(side))
        return;
    cHudLines* lines = &mLines[side];
    lines->mbSelected = 0;
    lines->meLineType = LineType_Offensive;
    lines->meLineChangeState = LCS_Offensive;
    // The deadline is measured on mfLineChangeTime, which starts at zero with the faceoff.
    // SelectLine later extends it for the defence round.
    lines->mfEndTime = lc::AutoLines(side) ? LINE_CHOICE_TIME_AUTO : LINE_CHOICE_TIME_MANUAL;
    SetupLines(lines, side);
    // A human starts on the line the display would pick; the computer's
    // marker is moved by its own choosing.
    if (lc::HasHumans(side))
        lines->miSelectorPos = BestLine(lines, 0);
    DisplayLines(lines, true);
}

// Fills a panel's rows with energy values and line numbers for the current line type, and clears
// the selected mark. It reads meLineType, so the type must be set before the call.
void cOLHud::SetupLines(cHudLines* lines, eSIDES side)
{
    if (lines == nullptr || !lc::ValidSide(side))
        return;
    // Pickup and play offers a single line. The cap keeps the loop below inside the panel's row
    // array.
    const int count = lc::PickupAndPlay() ? 1 : LinesOfType(lines->meLineType);
    lines->mnNumLines = count < MAX_PANEL_LINES ? count : MAX_PANEL_LINES;

    cDBGame* db = cDBGame::mDBGameInstance;
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    const unsigned teamIndex = db != nullptr ? db->mGameTeams[side] : 0;
    const tFELineup* lineup = cDBLineups::mspInstance != nullptr && db != nullptr
                                  ? cDBLineups::mspInstance->GetLineup(teamIndex)
                                  : nullptr;
    const bool forwards = lines->meLineType == LineType_Offensive;
    // Only forward lines and defence pairs have skaters read here. Rows of another type keep power
    // 0 and weakest 100.
    const bool chooses = forwards || lines->meLineType == LineType_Defensive;
    const int players = forwards ? lc::FORWARDS_IN_A_LINE : lc::DEFENCEMEN_IN_A_PAIR;

    for (int k = 0; k < lines->mnNumLines; ++k) {
        // Without a lineup a row keeps weakest 100 and power 0. It then passes the fitness test in
        // BestLine but cannot beat the starting power of 0, so the fallback is used.
        int weakest = 100;
        int sum = 0;
        float power = 0.0f;
        // The database pointer needs no test of its own here, since the lineup is non-null only
        // when the database exists.
        if (chooses && lineup != nullptr && rosters != nullptr && db->mPlayerGameStats[side] != nullptr) {
            for (int m = 0; m < players; ++m) {
                const unsigned uid = forwards ? lineup->forwards[k].skaters[m] : lineup->defense[k].skaters[m];
                const unsigned slot = rosters->GetRosterIndex(teamIndex, uid);
                // An empty place of the line (no such player on the roster)
                // adds nothing and is nobody's weakness.
                if (slot >= static_cast<unsigned>(cDBGame::NUM_ROSTER_SLOTS))
                    continue;
                const int energy = static_cast<int>(db->GetPlayerGameStats(side, static_cast<int>(slot))->fFatiguePercent);
                // Each skater adds energy times the hits left. With H the hits of a fresh player,
                // a pair with one skater at energy 100 and H hits left and one empty place gives
                // 100 * H / (2 * H) = 50, so a gap lowers the power but leaves the weakest value
                // alone.
                sum += energy * db->GetHitsToFullFatigue(side, slot);
                if (energy < weakest)
                    weakest = energy;
            }
            power = static_cast<float>(sum) / static_cast<float>(lc::HITS_OF_A_FRESH_PLAYER * players);
        }
        cLineData& line = lines->mLines[k];
        // The cast drops the fraction: 99.9 becomes 99 and is then raised to 100 by the next step,
        // while 98.9 stays at 98.
        line.mnPower = static_cast<int>(power);
        // A full line a hair short of fresh reads as full.
        if (line.mnPower == 99)
            line.mnPower = 100;
        line.mnWeakestPower = weakest;
        // The third defence pair, for example, becomes Line_DP1 + 2. DisplayLines uses this value
        // to look up the row's name.
        line.meLine = static_cast<eLines>(FirstLineOfType(lines->meLineType) + k);
    }
    lines->mbSelected = 0;
}

// The comparison is strict, so the lower row wins a tie: fit rows with powers 60, 80 and 80 give
// row 1. A strong row with one skater under the player threshold is passed over. The fallback is
// returned without any fitness test of its own.
int cOLHud::BestLine(const cHudLines* lines, int fallback) const
{
    int best = fallback;
    int bestPower = 0;
    for (int k = 0; k < lines->mnNumLines && k < MAX_PANEL_LINES; ++k) {
        const cLineData& line = lines->mLines[k];
        if (line.mnWeakestPower >= Fatigue::nThresholdToChangePlayer && line.mnPower > bestPower) {
            best = k;
            bestPower = line.mnPower;
        }
    }
    return best;
}

// Runs one frame of the choice: it handles pause and replay, advances the clock, then lets each
// side take a step. The end event is posted once both sides are done.
void cOLHud::UpdateLineChanges(float dt)
{
    if (mIsLineChangesHidden != 0)
        return;

    const bool pickup = lc::PickupAndPlay();
    // This is applied again each frame because SelectLine refills the panel for the defence round,
    // which gives a side with line changes off its full count of pairs again.
    for (int s = 0; s < 2; ++s)
        if (pickup || lc::LinesOff(static_cast<eSIDES>(s)))
            mLines[s].mnNumLines = 1;

    const int state = lc::TaskState();
    // The panels are hidden on the first paused frame and the flag keeps the scripts from being
    // replayed on later ones. Returning before the clock advances means a pause uses up no
    // choosing time.
    if (state == nTS_USERPAUSE) {
        if (mb_LnChangeOv_IsGamePaused == 0) {
            if (!pickup) {
                for (cHudLines& lines : mLines) {
                    if (lines.meLineChangeState != LCS_Done)
                        lc::PlayScript(lines.mSelector, "hide");
                    lc::PlayScript(lc::CurrentPanel(&lines), "HIDE");
                }
            }
            mb_LnChangeOv_IsGamePaused = 1;
        }
        return;
    }
    // A replay also stops the choosing clock, but the panels are not hidden by this method.
    if (state == nTS_USERREPLAY)
        return;
    // First frame after a pause: the panels hidden above are brought back. A side with line
    // changes off is left out because DisplayLines never opened its panel.
    if (mb_LnChangeOv_IsGamePaused != 0) {
        for (int s = 0; s < 2; ++s) {
            cHudLines& lines = mLines[s];
            if (lc::LinesOff(static_cast<eSIDES>(s)))
                continue;
            if (lines.meLineChangeState != LCS_Done)
                lc::PlayScript(lines.mSelector, "appear");
            lc::PlayScript(lc::CurrentPanel(&lines), "APPEAR");
        }
        mb_LnChangeOv_IsGamePaused = 0;
    }

    mfLineChangeTime += dt;
    // Until the wait time has passed, no input is read and no line is picked, though the panels
    // are already up.
    if (mfLineChangeTime < gfLineChangeWaitTime)
        return;

    // Both results are stored before they are combined. Calling the second inside the condition
    // would skip the away side for as long as home is still choosing.
    const bool home = UpdateTeamLineChanges(eHOME);
    const bool away = UpdateTeamLineChanges(eAWAY);
    if (home && away) {
        // Setting the flag here stops the event from being posted again next frame and tells
        // EndLineChanges that there is nothing left to hide. One event serves both sides, as its
        // handler ignores the team.
        mIsLineChangesHidden = 1;
        lc::Post(ET_END_FACEOFF_LINECHANGES, eHOME);
    }
}

// Advances one side and returns true once it has both its forward line and its defence pair. A
// pick is made in one of two ways: by a human's pad, or by the display from the energy values.
// SelectLine then moves the side to its next round.
bool cOLHud::UpdateTeamLineChanges(eSIDES side)
{
    if (!lc::ValidSide(side))
        return true;
    cHudLines* lines = &mLines[side];
    if (lines->mbSelected != 0)
        return true;
    tTeam* team = lc::TeamOf(side);
    // A side that is not there has nothing to choose and must not hold the
    // faceoff up.
    if (team == nullptr) {
        lines->mbSelected = 1;
        lines->meLineChangeState = LCS_Done;
        return true;
    }

    const bool forwards = lines->meLineType == LineType_Offensive;
    int current = lc::PickupAndPlay() ? 0 : forwards ? static_cast<int>(team->m_eForwardLine)
                                                 : static_cast<int>(team->m_eDefensiveLine);
    // A line read back from a save may hold any value.
    if (current < 0 || current >= LinesOfType(lines->meLineType))
        current = 0;
    // A negative choice means nothing was picked this frame, since 0 is a valid line.
    int choice = -1;
    // At least one row is assumed, so the wrap below stays within range: with one row, both up and
    // down lead back to row 0.
    const int count = lines->mnNumLines > 0 ? lines->mnNumLines : 1;
    const bool off = lc::LinesOff(side);
    const bool humans = team->m_nNumberControllers > 0;

    // The pads are read only for a side with humans, manual changes and line changes on, and only
    // within the overall limit. Past that limit even such a side drops to the automatic branch, so
    // an idle player cannot hold up the faceoff.
    if (!lc::AutoLines(side) && humans && mfLineChangeTime <= LINE_CHANGE_LIMIT_MANUAL && !off) {
        // When time runs out the side keeps the line it already had, not the one the marker stands
        // on.
        if (mfLineChangeTime >= lines->mfEndTime) {
            choice = current;
        } else {
            // Every controller of the side may move the same marker, and they are handled in list
            // order. Two players pressing down in one frame therefore move it two rows.
            for (int i = 0; i < team->m_nNumberControllers && i < tTeam::MAX_CONTROLLERS; ++i) {
                const tController* c = team->m_aControllers[i];
                if (c == nullptr || c->nPadNumber < 0 || c->nPadNumber >= cFEInputs::NUM_PADS)
                    continue;
                const int port = c->nPadNumber;
                // The stick is read by port rather than through the team's pad object. The stick's
                // allow flag is updated before the team check below, so it follows the stick even
                // when that pad is then skipped.
                const unsigned stick = cFEInputs::ReadAnalog2(static_cast<unsigned short>(port));
                if (stick == 0)
                    m_bAnalogPadAllowInput[port] = 1;
                // A stick held over counts once, until it comes back to rest.
                bool stickUp = false, stickDown = false;
                // Up wins when both bits are set: a reading of 1 or 3 is up, and 2 is down.
                // Clearing the allow flag makes one push move the marker one row.
                if ((stick & (lc::STICK_UP | lc::STICK_DOWN)) != 0 && m_bAnalogPadAllowInput[port] != 0) {
                    stickUp = (stick & lc::STICK_UP) != 0;
                    stickDown = !stickUp;
                    m_bAnalogPadAllowInput[port] = 0;
                }
                tGlobalPad* pad = c->GetPad();
                if (pad == nullptr || pad->m_nWhichTeam != side)
                    continue;
                if (pad->AnyButtonPressed(1) == 0 && !stickUp && !stickDown)
                    continue;
                const int action = lc::ChooseAction(port);
                // The marker wraps at both ends: with four rows, up from row 0 goes to row 3 and
                // down from row 3 goes to row 0. A move takes precedence over the choose button,
                // so pressing both in one frame only moves the marker.
                if (pad->JustPressed(PAD_UP, 1) != 0 || stickUp)
                    lines->miSelectorPos = lines->miSelectorPos <= 0 ? count - 1 : lines->miSelectorPos - 1;
                else if (pad->JustPressed(PAD_DOWN, 1) != 0 || stickDown)
                    lines->miSelectorPos = lines->miSelectorPos >= count - 1 ? 0 : lines->miSelectorPos + 1;
                else if (action >= 0 && pad->JustPressed(action, 1) != 0)
                    choice = lines->miSelectorPos;
                DisplayLineMarker(lines);
            }
        }
    } else {
        const cLineData& now = lines->mLines[current];
        int candidate = current;
        if (now.mnPower < Fatigue::nThresholdToChangeLine || now.mnWeakestPower < Fatigue::nThresholdToChangePlayer)
            candidate = off ? 0 : BestLine(lines, current);
        // A computer side has fixed deadlines, one for forwards and a second for the pairs, and
        // does not use mfEndTime. A side with humans uses the deadline that SetupLineChanges and
        // SelectLine keep.
        const float deadline = !humans ? (lines->meLineChangeState == LCS_Offensive ? LINE_CHOICE_TIME_AUTO
                                                                                      : LINE_CHANGE_LIMIT_AUTO)
                                       : lines->mfEndTime;
        // Before the deadline only the marker follows the candidate. The candidate is worked out
        // anew each frame, and the one from the first frame past the deadline is picked.
        if (mfLineChangeTime <= deadline) {
            lines->miSelectorPos = candidate;
            DisplayLineMarker(lines);
        } else {
            choice = candidate;
        }
    }

    if (choice >= 0) {
        // SelectLine advances the state, and the display calls after it depend on the new value:
        // hiding removes the panel just finished and showing opens the next. Hiding must come
        // first, because DisplayLines does not open a panel while the side is still marked as
        // shown.
        SelectLine(lines, choice);
        if (lines->meLineChangeState == LCS_Defensive || lines->meLineChangeState == LCS_Done)
            DisplayLines(lines, false);
        if (lines->meLineChangeState != LCS_Done)
            DisplayLines(lines, true);
    }
    // This is still false after the forward pick, so the side returns next frame for its defence
    // pairs.
    return lines->mbSelected != 0;
}

// Stores the pick in the team and moves the side on: forwards lead to the defence round, and a
// defence pick ends the choice. The forward path falls through to refill the panel, so the line
// type and state are switched before SetupLines is called.
void cOLHud::SelectLine(cHudLines* lines, int line)
{
    if (lines == nullptr || !lc::ValidSide(lines->meTeam))
        return;
    const eSIDES side = lines->meTeam;
    tTeam* team = lc::TeamOf(side);
    if (lines->meLineType == LineType_Defensive) {
        if (team != nullptr)
            team->m_eDefensiveLine = static_cast<eDefensive>(line);
        lines->mbSelected = 1;
        lines->meLineChangeState = LCS_Done;
        lines->mnNumLines = 0;
        return;
    }
    if (team != nullptr)
        team->m_eForwardLine = static_cast<eForward>(line);
    lines->meLineType = LineType_Defensive;
    lines->meLineChangeState = LCS_Defensive;
    lines->mnNumLines = NUM_DEFENSIVE_LINES;
    SetupLines(lines, side);
    const bool on = !lc::LinesOff(side);
    if (lc::HasHumans(side) && on)
        lines->miSelectorPos = BestLine(lines, 0);
    // The marker may still stand on the fourth forward line: keep it on the
    // pairs.
    if (lines->miSelectorPos >= lines->mnNumLines)
        lines->miSelectorPos = 0;
    // The extra time is added to the old deadline, not to the present time, so time saved on the
    // forwards carries over. With a manual allowance of T the deadlines are T and 2T: choosing
    // forwards at T/2 leaves 1.5T for the pairs.
    lines->mfEndTime += !lc::AutoLines(side) && lc::HasHumans(side) && on ? LINE_CHOICE_TIME_MANUAL : LINE_CHOICE_TIME_AUTO;
}

// Opens or closes a side's panel, with mbIsHidden guarding against playing the same script twice.
// In pickup and play, or with line changes off, no panel is drawn although the choice itself still
// runs.
void cOLHud::DisplayLines(cHudLines* lines, bool show)
{
    if (lines == nullptr || lc::PickupAndPlay() || !lc::ValidSide(lines->meTeam) || lc::LinesOff(lines->meTeam))
        return;
    if (!show) {
        if (lines->mbIsHidden != 0)
            return;
        // The state has already moved on when a panel is closed, so the defensive state means the
        // forward panel leaves and the done state means the defence panel leaves.
        if (lines->meLineChangeState == LCS_Defensive) {
            lc::PlayScript(lines->mpOffLineObject, "LEAVE");
            lines->mbIsHidden = 1;
        } else if (lines->meLineChangeState == LCS_Done) {
            lc::PlayScript(lines->mpDefLineObject, "LEAVE");
            lines->mbIsHidden = 1;
        }
        return;
    }
    if (lines->mbIsHidden == 0)
        return;
    lc::PlayScript(lc::CurrentPanel(lines), "APPEAR");
    const lc::tPanelParts parts = lc::PartsOf(lines);
    // The loop is held by both counts, because mnNumLines can be changed apart from the size of
    // the panel's string and slider arrays.
    for (int k = 0; k < lines->mnNumLines && k < parts.count; ++k) {
        const eLines which = lines->mLines[k].meLine;
        if (FEString* text = parts.strings[k]) {
            // A line number outside the name table shows an empty text instead of reading past the
            // table.
            const char* name = which >= Line_SC1 && which <= Line_PK2 ? str_LineNameStrings[which] : nullptr;
            text->SetString(name != nullptr ? name : "");
            lc::PlayScript(text, "Init");
        }
        if (cOBSlider* slider = parts.sliders[k])
            slider->Set(lines->mLines[k].mnPower);
    }
    DisplayLineMarker(lines);
    lines->mbIsHidden = 0;
}

// Redraws every row and not just the marked one, because the row the marker left needs "Init" to
// lose its highlight. Rows whose text or slider was not found are skipped by PlayScript.
void cOLHud::DisplayLineMarker(cHudLines* lines)
{
    if (lines == nullptr || lc::PickupAndPlay() || !lc::ValidSide(lines->meTeam) || lc::LinesOff(lines->meTeam))
        return;
    const lc::tPanelParts parts = lc::PartsOf(lines);
    for (int k = 0; k < lines->mnNumLines && k < parts.count; ++k) {
        const bool selected = k == lines->miSelectorPos;
        lc::PlayScript(parts.strings[k], selected ? "HIGHLIGHT" : "Init");
        lc::PlayScript(lc::SliderImage(parts.sliders[k]), selected ? "highlight" : "Init");
    }
    // The position is checked again before it indexes the script names, since the marker is kept
    // apart from the row count.
    if (lines->miSelectorPos >= 0 && lines->miSelectorPos < MAX_PANEL_LINES)
        lc::PlayScript(lines->mSelector, lines->szSelectorScriptedPosition[lines->miSelectorPos]);
}

// Opens or closes a side's coach menu. Repeated requests do nothing, so a second call event cannot
// restart the opening script or reload the style.
void cOLHud::DisplayCoach(eSIDES side, bool show)
{
    if (lc::PickupAndPlay() || !lc::ValidSide(side))
        return;
    cHudCoach& coach = mCoach[side];
    if (!show) {
        if (coach.mHidden != 0)
            return;
        // The entries run opposite to the style numbers: style 1 is the first entry and style 0
        // the second. The entry in force gets its selection script as the menu leaves.
        lc::PlayScript(coach.mStyleString[coach.mCurrentStyle == 1 ? 0 : 1], "onselect");
        lc::PlayScript(coach.mObject, "LEAVE");
        coach.mHidden = 1;
        return;
    }
    if (coach.mHidden == 0)
        return;
    lc::PlayScript(coach.mObject, "APPEAR");
    coach.mHidden = 0;
    // The style is read afresh at each opening, so the menu starts on the play style now in force
    // and not on the one it last showed.
    coach.mCurrentStyle = coach.mOffStylePtr != nullptr ? *coach.mOffStylePtr : 0;
    RefreshCoachStyles(side);
}

// The cursor follows the stored play style, so a new style must be written through the pointer
// before this is called.
void cOLHud::PlaceCoachCursor(eSIDES side)
{
    if (!lc::ValidSide(side))
        return;
    const cHudCoach& coach = mCoach[side];
    const int style = coach.mOffStylePtr != nullptr ? *coach.mOffStylePtr : 0;
    lc::PlayScript(coach.mCursor, style == 1 ? "POSITION 1" : "POSITION 2");
}

// Exactly one entry is lit for the two styles the menu uses: style 1 lights the first and dims the
// second, and style 0 does the reverse.
void cOLHud::RefreshCoachStyles(eSIDES side)
{
    if (!lc::ValidSide(side))
        return;
    const cHudCoach& coach = mCoach[side];
    lc::PlayScript(coach.mStyleString[0], coach.mCurrentStyle != 0 ? "highlight" : "unhighlight");
    lc::PlayScript(coach.mStyleString[1], coach.mCurrentStyle == 1 ? "unhighlight" : "highlight");
}

// Turns pad presses into coach events and leaves the menu itself to LineChangeEvent. The caller
// passes whether the menu is closed, which decides between looking for a player to open it and
// listening to the one who did.
void cOLHud::ServiceCoachingControls(tTeam* team, bool menuClosed)
{
    if (team == nullptr || (team->m_nTeamType != eHOME && team->m_nTeamType != eAWAY))
        return;
    const eSIDES side = static_cast<eSIDES>(team->m_nTeamType);
    if (pTheGame == nullptr || pTheGame->GetGameType() != GT_NORMAL || !lc::CoachingOn(side))
        return;
    // While any reason hides the display, presses are ignored, so a menu nobody can see is not
    // opened or moved.
    if (mNISHideHud != 0 || mGameHideHud != 0 || mLetterBoxHideHud != 0)
        return;
    if (cOLFighting::mFightingState != FIGHT_OVER || lc::TaskState() == nTS_USERREPLAY)
        return;

    // The count is capped at the size of the controller array, which bounds the loop and the index
    // test below.
    const int count = team->m_nNumberControllers < tTeam::MAX_CONTROLLERS ? team->m_nNumberControllers : tTeam::MAX_CONTROLLERS;
    // A side whose last human has left gets an open menu closed, since no controller remains to do
    // it.
    if (count <= 0) {
        if (!menuClosed)
            lc::Post(ET_HIDE_COACH, side);
        return;
    }
    if (menuClosed) {
        for (int i = 0; i < count; ++i) {
            const tController* c = team->m_aControllers[i];
            tGlobalPad* pad = c != nullptr ? c->GetPad() : nullptr;
            if (pad != nullptr && (pad->JustPressed(PAD_LEFT, 1) != 0 || pad->JustPressed(PAD_RIGHT, 1) != 0)) {
                lc::Post(ET_CALL_COACH, side);
                // This is the place in the team's controller list, not a pad port. The first
                // controller in list order to press takes the menu, and the return keeps a second
                // press in the same frame from posting another event.
                coachPad[side] = i;
                return;
            }
        }
        return;
    }
    // While the menu is open only the controller that opened it is heard. The index is tested
    // again because the side's list may have become shorter since then.
    const int i = coachPad[side];
    if (i < 0 || i >= count || team->m_aControllers[i] == nullptr)
        return;
    tGlobalPad* pad = team->m_aControllers[i]->GetPad();
    if (pad == nullptr)
        return;
    // The buttons that open the menu also close it. Returning here means a close is not followed
    // by a style change in the same frame.
    if (pad->JustPressed(PAD_LEFT, 1) != 0 || pad->JustPressed(PAD_RIGHT, 1) != 0) {
        lc::Post(ET_HIDE_COACH, side);
        return;
    }
    if (pad->JustPressed(PAD_UP, 1) != 0)
        lc::Post(ET_COACH_UP, side);
    if (pad->JustPressed(PAD_DOWN, 1) != 0)
        lc::Post(ET_COACH_DOWN, side);
}
