/*
 * Runs two screens: one before the match, where users pick the clubs' jerseys while a skater model
 * idles on each side, and one during the match for coaching display, strategy and goalie. Both
 * turn messages from their own package into changes and ignore those of other packages. A jersey
 * or goalie change takes effect at once, while coaching and strategy stay in members until the
 * match screen is destroyed. The two classes share only the small lookup helpers and the game
 * database.
 */
#include "Global/src/fe/overlays/PKTeamOptions.h"

#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/ai/Team.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FERender.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/fe/overlays/PKPauseMenuNew.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/human/FaceLoaders.h"
#include "Global/src/jerseys/HeritageJerseyMananger.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bMath.h"

// The order is the ranking: GetRosterNumber shows the player whose uid stands earliest here.
const uint16_t cPKTeamOptions::kPriorityPlayers[NUM_PRIORITY_PLAYERS] = {
    617, 2077, 230, 333, 866, 775, 50, 654, 357, 559, 514, 3278, 681, 329, 576,
    505, 8,    703, 113, 167, 875, 252, 819, 737, 590, 66, 436, 426, 185, 851,
};

// Indexed by option number, so the order must follow the eTOG_ codes; NotificationMessage passes
// the matching index straight to SwitchOption.
uint32_t cPKTeamOptionsGame::kOptionButtonNames[eTOG_NUM_OPTIONS] = {
    FEHashUpper("coachdisplay_value"),
    FEHashUpper("strategy_value"),
    FEHashUpper("goalie_status_value"),
};

namespace {

// These name tables are indexed by side, home first.
const char* const kPlayerObject[2] = {"HOME PLAYER", "AWAY PLAYER"};
const char* const kLeftArrow[2] = {"ARROW HOME LEFT", "ARROW AWAY LEFT"};
const char* const kRightArrow[2] = {"ARROW HOME RIGHT", "ARROW AWAY RIGHT"};
const char* const kTeamName[2] = {"home_team_name", "away_team_name"};
const char* const kJerseyName[2] = {"home_jersey_name", "away_jersey_name"};
// Indexed by the jersey id stored in mJerseys. The heritage names start at index 3, which is the
// id ChangeOption gives the first heritage jersey.
const char* const kJerseyNames[] = {"HOME", "AWAY", "THIRD", "HERITAGE 1", "HERITAGE 2", "HERITAGE 3",
                                    "HERITAGE 4", "HERITAGE 5", "HERITAGE 6"};
constexpr int kPads = 8;

// Null when the database or its teams are not there, so callers must test the result.
tFETeam* TeamOf(int side)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr && db->mTeams != nullptr ? db->GetTeam(side) : nullptr;
}

FEngine* Engine()
{
    return pFEManager != nullptr ? pFEManager->mFEng : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Before the match

cPKTeamOptions::cPKTeamOptions(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mPlayer(), mPlayerHandles(), mPlayerTypes(), mLeftArrow(), mRightArrow(),
      mNumUserTeams(0), mControllerPadMask(), mSideControl(), mWhichOption(), mWhichJersey{0, 1}, mModelList(),
      mModelCount(0), mAnim{ANM_FE_IDLE3, ANM_FE_IDLE4}, mbPlayerInit(0), mBiped(), mSeed(0x1F2E3D4Cu)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    // The objects' own handle and type are saved before the models replace them below; the
    // destructor puts them back.
    for (int side = 0; side < 2; ++side) {
        mPlayer[side] = FindObject(kPlayerObject[side]);
        if (mPlayer[side] != nullptr) {
            mPlayerHandles[side] = mPlayer[side]->Handle;
            mPlayerTypes[side] = mPlayer[side]->Type;
        }
    }
    // Comes before the models are made, because GetRosterNumber chooses from the players the
    // database holds at that moment.
    if (db != nullptr && db->mPlayers[0] != nullptr) {
        db->ResetFantasyTeam(eHOME);
        db->ResetFantasyTeam(eAWAY);
    }
    for (int side = 0; side < 2; ++side) {
        if (db == nullptr || db->mPlayers[side] == nullptr)
            continue;
        // Owned by this screen and deleted in its destructor. The entry stays null for a side
        // without players, and Service skips such a side.
        mBiped[side] = new tDrawableBiped(SKATER);
        mBiped[side]->SetRosterEntry(side, GetRosterNumber(side), nullptr);
        if (mPlayer[side] != nullptr) {
            // The package object now carries the model's address as its handle, so the model must
            // live as long as the object shows it.
            mPlayer[side]->Handle = reinterpret_cast<uintptr_t>(mBiped[side]);
            mPlayer[side]->Type = FE_Player;
        }
    }

    tGameData* data = db != nullptr ? db->GetGameData() : nullptr;
    for (int side = 0; side < 2; ++side) {
        mLeftArrow[side] = FindObject(kLeftArrow[side]);
        mRightArrow[side] = FindObject(kRightArrow[side]);
        // Bit n stands for pad n: pads 0 and 2 on one side give 1 + 4 = 5. A pad whose side is
        // neither 0 nor 1 ends up in neither mask.
        for (int pad = 0; pad < kPads && data != nullptr; ++pad)
            if (data->padSides[pad] == side)
                mControllerPadMask[side] |= 1u << pad;
    }
    // Needs the finished masks and the arrow pointers from the loop above. A side with at least
    // one pad starts out dressing its own club; a side with none controls nothing and its arrows
    // hide.
    for (int side = 0; side < 2; ++side) {
        mWhichOption[side] = OPTION_JERSEY;
        if (mControllerPadMask[side] != 0) {
            ++mNumUserTeams;
            mSideControl[side] = side;
        } else {
            mSideControl[side] = NO_SIDE_CONTROL;
            ShowArrows(side, "hide");
        }
    }

    for (int side = 0; side < 2; ++side) {
        tFETeam* team = TeamOf(side);
        if (team == nullptr)
            continue;
        jerseyLoader.SetTeamJersey(side, JID_Home, team);
        jerseyLoader.SetTeamJersey(side, JID_Away, team);
        // A club with fewer than three uniforms has no third jersey to set.
        if (team->numUniforms >= 3)
            jerseyLoader.SetTeamJersey(side, JID_Third, team);
        jerseyLoader.SetTeamJersey(side, JID_Heritage1, team);
        jerseyLoader.SetTeamJersey(side, JID_Heritage2, team);
        SetString(kTeamName[side], team->fullName);
    }
    // Goes last, so that the final jersey set for each side is the starting one: home for the home
    // club, away for the away club.
    for (int side = 0; side < 2; ++side) {
        if (tFETeam* team = TeamOf(side))
            jerseyLoader.SetTeamJersey(side, side == eHOME ? JID_Home : JID_Away, team);
    }
    if (db != nullptr) {
        // Must agree with the jerseys just set and with the starting values 0 and 1 of
        // mWhichJersey. ShowJerseyName reads these entries, so it is called afterwards.
        db->mJerseys[eHOME] = JID_Home;
        db->mJerseys[eAWAY] = JID_Away;
    }
    ShowJerseyName(eHOME);
    ShowJerseyName(eAWAY);

    SetButtonSound(ePKS_LEFT, ET_SE_MENU_GEN_SLIDER);
    SetButtonSound(ePKS_RIGHT, ET_SE_MENU_GEN_SLIDER);
    SetButtonSound(ePKS_ACCEPT, 0);
    SetButtonSound(ePKS_BACK, ET_SE_MENU_BACK);
    SetButtonSound(ePKS_L_TRIGGER, ET_SE_MENU_GEN_TRIGGER);
    SetButtonSound(ePKS_R_TRIGGER, ET_SE_MENU_GEN_TRIGGER);
}

cPKTeamOptions::~cPKTeamOptions()
{
    PostEvent(ET_FANTASY_PLAYER_UNLOAD);
    for (int side = 0; side < 2; ++side) {
        // The package may outlive the screen for a frame: its objects get
        // back what they were loaded with.
        FEObject* obj = FindObject(kPlayerObject[side]);
        // Restored only while the object still holds this screen's model; a handle that something
        // else has set since is left alone. This comes before the delete, so the object does not
        // keep the address of a freed model.
        if (obj != nullptr && obj->Handle == reinterpret_cast<uintptr_t>(mBiped[side])) {
            obj->Handle = mPlayerHandles[side];
            obj->Type = static_cast<FEObjType>(mPlayerTypes[side]);
        }
        delete mBiped[side];
    }
}

// Picks the roster slot of the best ranked player in kPriorityPlayers. Slots 0 and 1 are not
// considered, and slot 2 is the answer when nobody is ranked or no players are loaded.
int cPKTeamOptions::GetRosterNumber(int side)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    if (db == nullptr || db->mPlayers[0] == nullptr)
        return 2;
    int best = NUM_PRIORITY_PLAYERS;
    int slot = 2;
    for (int s = 2; s < cDBGame::NUM_ROSTER_SLOTS; ++s) {
        const tFEPlayer* p = db->GetPlayer(side, s);
        if (p == nullptr)
            continue;
        // Searching only below best means a later slot wins only with a better rank. If slot 5
        // holds uid 230 (rank 2) and slot 9 holds uid 617 (rank 0), slot 5 is taken first and slot
        // 9 replaces it. After rank 0 the loop has nothing left to search.
        for (int k = 0; k < best; ++k) {
            if (kPriorityPlayers[k] == p->uid) {
                best = k;
                slot = s;
                break;
            }
        }
    }
    return slot;
}

// Chooses the next idle clip from a roll of 0 to 99 and never repeats the one just finished. After
// IDLE1 or IDLE2, IDLE3 and IDLE4 get 50 rolls each. After IDLE3 or IDLE4, the other of that pair
// gets 40 and IDLE1 and IDLE2 get 30 each: from IDLE3, a roll of 25 gives IDLE4, 55 gives IDLE1
// and 85 gives IDLE2.
int cPKTeamOptions::NextIdle(int finished, int roll)
{
    if (finished == ANM_FE_IDLE1 || finished == ANM_FE_IDLE2)
        return roll < 50 ? ANM_FE_IDLE3 : ANM_FE_IDLE4;
    if (roll < 40)
        return finished == ANM_FE_IDLE3 ? ANM_FE_IDLE4 : ANM_FE_IDLE3;
    return roll < 70 ? ANM_FE_IDLE1 : ANM_FE_IDLE2;
}

void cPKTeamOptions::Service(float deltaTime)
{
    cPackage::Service(deltaTime);
    ServiceControllerRemoval();
    cDBGame* db = cDBGame::mDBGameInstance;
    // Done once, on the first service. It asks GetRosterNumber again, so the face loaded belongs
    // to the same slot as the model as long as the roster has not changed in between.
    if (!mbPlayerInit) {
        for (int side = 0; side < 2; ++side) {
            tFEPlayer* shown = db != nullptr && db->mPlayers[side] != nullptr
                                   ? db->GetPlayer(side, GetRosterNumber(side))
                                   : nullptr;
            if (shown != nullptr) {
                faceTextureLoader.LoadItem(shown, 0);
                faceGeoLoader.LoadItem(shown, 0);
            }
            // Sent once per side, even for a side with no player to show.
            QueueToPackage("CALL JERSEY PLAYER");
        }
        mbPlayerInit = 1;
    }
    for (int side = 0; side < 2; ++side) {
        if (mBiped[side] == nullptr)
            continue;
        // A true result is taken as the end of the clip, and only then is a new one rolled. Both
        // sides draw through the same seed.
        if (cFERenderBase::UpdateAnimLogic(mBiped[side], static_cast<eAnimIndex>(mAnim[side]), deltaTime, false))
            mAnim[side] = NextIdle(mAnim[side], bRandom(100, &mSeed));
    }
}

// Drops the message quietly when the engine, the package or the object is missing, which lets
// ShowArrows pass on arrows the package does not have.
void cPKTeamOptions::QueueToObject(FEObject* obj, const char* message)
{
    FEngine* engine = Engine();
    FEPackage* own = screens::OwnPackage(*this);
    if (engine != nullptr && own != nullptr && obj != nullptr)
        engine->QueueMessage(FEHashUpper(message), nullptr, own, obj, 0);
}

void cPKTeamOptions::QueueToPackage(const char* message)
{
    FEngine* engine = Engine();
    FEPackage* own = screens::OwnPackage(*this);
    // The target is a message code in place of an object pointer, so the message is addressed to
    // the package as a whole.
    if (engine != nullptr && own != nullptr)
        engine->QueueMessage(FEHashUpper(message), nullptr, own, FEMsgTarget(FE_MsgPackage), 0);
}

void cPKTeamOptions::ShowArrows(int club, const char* script)
{
    // The side is checked because it indexes the arrow arrays, and callers pass in mSideControl,
    // which can also hold NO_SIDE_CONTROL.
    if (club < 0 || club > 1)
        return;
    QueueToObject(mLeftArrow[club], script);
    QueueToObject(mRightArrow[club], script);
}

void cPKTeamOptions::ShowJerseyName(int club)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    if (db == nullptr || club < 0 || club > 1)
        return;
    const uint32_t id = db->mJerseys[club];
    // The id is unsigned, so one comparison covers the whole range; an id without a name clears
    // the text.
    SetString(kJerseyName[club], id < sizeof kJerseyNames / sizeof kJerseyNames[0] ? kJerseyNames[id] : "");
}

void cPKTeamOptions::ChangeOption(unsigned padMask, int delta)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    if (db == nullptr)
        return;
    // Here side is the user's side, found from the pads in the mask, while t below is the club
    // that user is dressing. The two differ after SwitchTeamOptionsSide.
    for (int side = 0; side < 2; ++side) {
        if ((mControllerPadMask[side] & padMask) == 0 || mWhichOption[side] != OPTION_JERSEY)
            continue;
        const int t = mSideControl[side];
        if (t != eHOME && t != eAWAY)
            continue;
        // The first count is without and the second with the extra jerseys, so positions from own
        // up to all - 1 are the extra ones.
        const int own = static_cast<int>(db->GetJerseyCount(db->mGameTeams[t], false));
        const int all = static_cast<int>(db->GetJerseyCount(db->mGameTeams[t], true));
        const int choices = all + static_cast<int>(mModelCount);
        if (choices <= 0)
            continue;
        // Wraps in both directions. C++ keeps the sign in a remainder, hence the second step: with
        // 5 choices, position 0 and delta -1 give -1, then 4; position 4 and delta 1 give 0.
        mWhichJersey[t] = ((mWhichJersey[t] + delta) % choices + choices) % choices;
        if (mWhichJersey[t] < all) {
            if (db->mPlayers[t] != nullptr)
                db->ResetFantasyTeam(t);
            // Turns a position into a jersey id, with the extra jerseys always starting at id 3.
            // With own = 2, positions 0 and 1 keep their number and position 2 becomes 3, skipping
            // the third jersey; with own = 3, position 3 stays 3.
            const int id = mWhichJersey[t] < own ? mWhichJersey[t] : mWhichJersey[t] + 3 - own;
            jerseyLoader.SetTeamJersey(t, static_cast<JerseyID>(id), TeamOf(t));
            db->mJerseys[t] = static_cast<uint32_t>(id);
            ShowJerseyName(t);
        }
        // Replaces the slider sound set in the constructor, and stays in force for later presses.
        SetButtonSound(ePKS_LEFT, ET_SE_MENU_GEN_TOGGLE_LR);
        SetButtonSound(ePKS_RIGHT, ET_SE_MENU_GEN_TOGGLE_LR);
    }
}

void cPKTeamOptions::SwitchTeamOptionsSide(unsigned padMask)
{
    // Only a lone user side may move over to dress the other club. With pads on both sides each
    // keeps its own club, and the press just has its sound rejected.
    if (mNumUserTeams != 1) {
        RejectButtonSoundPadMask(ePKS_L_TRIGGER, padMask, 0);
        RejectButtonSoundPadMask(ePKS_R_TRIGGER, padMask, 0);
        return;
    }
    for (int side = 0; side < 2; ++side) {
        if ((mControllerPadMask[side] & padMask) == 0)
            continue;
        // Hidden before the switch, because mSideControl still names the club being left; the
        // arrows of the new club are shown afterwards.
        ShowArrows(mSideControl[side], "hide");
        mSideControl[side] = mSideControl[side] == eHOME ? eAWAY : eHOME;
        ShowArrows(mSideControl[side], mWhichOption[side] == OPTION_JERSEY ? "jersey" : "handicap");
    }
}

void cPKTeamOptions::NotificationMessage(unsigned Message, FEObject*, unsigned Param1, FEPackage* pPackage)
{
    // Each hash is computed on the first call and kept.
    static const unsigned LEFT = FEHashUpper("LEFT");
    static const unsigned RIGHT = FEHashUpper("RIGHT");
    static const unsigned TRIGGER = FEHashUpper("TRIGGER");
    static const unsigned DONE = FEHashUpper("DONE");
    if (!screens::FromOwnPackage(*this, pPackage))
        return;
    if (Message == LEFT || Message == RIGHT) {
        // For these messages Param1 holds the mask of the pads that pressed, which is how
        // ChangeOption finds the user's side.
        ChangeOption(Param1, Message == LEFT ? -1 : 1);
    } else if (Message == TRIGGER) {
        SwitchTeamOptionsSide(Param1);
    } else if (Message == DONE) {
        const bool franchise = pFEManager != nullptr && pFEManager->mFEArea == eFE_FRANCHISE;
        QueueToPackage(franchise ? "Go To matchup" : "Go To choose stadium");
    }
}

// ---------------------------------------------------------------------------
// During the match

cPKTeamOptionsGame::cPKTeamOptionsGame(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), m_OptionText(), m_pTimeOut_Button(nullptr), m_Side(eHOME),
      m_pTeam(nullptr), m_uGoalieIndices(), m_iNumGoalieIndices(0), m_iCurGoalieIndex(0), m_iCoaching(0),
      m_iGoalieStatus(1), m_iStrategy(0)
{
    // No pad paused (an intermission's pause): the home side.
    cDBGame* db = cDBGame::mDBGameInstance;
    tGameData* data = db != nullptr ? db->GetGameData() : nullptr;
    // The index is checked before it is used on padSides; with 8 pads, anything above 7 leaves the
    // home side chosen.
    if (data != nullptr && g_iPausedPadIndex < static_cast<uint32_t>(kPads) && data->padSides[g_iPausedPadIndex] == 1)
        m_Side = eAWAY;
    m_pTeam = m_Side == eAWAY ? pAway : pHome;

    // The match's own copy of the side's roster.
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    const tFERoster* roster = db != nullptr && db->mRosters != nullptr ? db->GetRoster(m_Side) : nullptr;
    // Stops at MAX_GOALIES so that m_uGoalieIndices cannot overflow; goalies in later slots are
    // then left out.
    for (int slot = 0; roster != nullptr && slot < cDBGame::NUM_ROSTER_SLOTS && m_iNumGoalieIndices < MAX_GOALIES;
         ++slot) {
        const uint16_t index = roster->players[slot];
        // 0xFFFF is treated as an empty slot.
        if (index == 0xFFFF)
            continue;
        const tFEPlayer* p = players != nullptr ? players->GetPlayer(index) : nullptr;
        if (p != nullptr && p->position == eGOALIE)
            m_uGoalieIndices[m_iNumGoalieIndices++] = index;
    }

    SetButtonSound(ePKS_UP, ET_SE_MENU_UP);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_DOWN);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    SetButtonSound(ePKS_LEFT, ET_SE_MENU_GEN_TOGGLE_LR);
    SetButtonSound(ePKS_RIGHT, ET_SE_MENU_GEN_TOGGLE_LR);
    // Must come before the loop below, which shows the values read here, and after the goalie list
    // is built, which it searches.
    GetOptions();
    static const char* const kText[eTOG_NUM_OPTIONS] = {"txtCoaching", "txtStrategy", "txtGoalieStatus"};
    for (int k = 0; k < eTOG_NUM_OPTIONS; ++k) {
        FEObject* o = FindObject(kText[k]);
        m_OptionText[k] = o != nullptr && o->Type == FE_String ? static_cast<FEString*>(o) : nullptr;
        // A delta of 0 writes the text without flipping the value. For the goalie it also writes
        // the status just read back to the team.
        SwitchOption(k, 0);
    }
}

cPKTeamOptionsGame::~cPKTeamOptionsGame()
{
    // The only point where coaching and strategy leave this screen, so the match keeps the old
    // values until it closes.
    SetOptions();
}

void cPKTeamOptionsGame::GetOptions()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    const tGameSettings* settings = db != nullptr ? db->GetGameSettings() : nullptr;
    // Without settings the constructor's 0 stands.
    if (settings != nullptr)
        m_iCoaching = (m_Side == eAWAY ? settings->awayCoaching : settings->homeCoaching) != 0;
    // No team counts as a goalie in net; with a team, any state other than GPR_IN_NET counts as
    // pulled.
    m_iGoalieStatus = m_pTeam == nullptr || m_pTeam->m_eIsGoaliePulled == GPR_IN_NET;
    m_iStrategy = m_Side == eAWAY ? gAwayPlayStyle : gHomePlayStyle;
    m_iCurGoalieIndex = 0;
    const tFERoster* roster = db != nullptr && db->mRosters != nullptr ? db->GetRoster(m_Side) : nullptr;
    if (m_pTeam == nullptr || roster == nullptr)
        return;
    const int slot = m_pTeam->m_nCurrentGoalieRosterIndex;
    // The slot comes from the running match and indexes the roster, so it is checked first. If it
    // is out of range, the current goalie stays at index 0.
    if (slot < 0 || slot >= cDBGame::NUM_ROSTER_SLOTS)
        return;
    // Translates the roster slot into a position in this screen's goalie list by comparing player
    // indices; without a match the result is 0.
    for (int k = 0; k < m_iNumGoalieIndices; ++k)
        if (m_uGoalieIndices[k] == roster->players[slot])
            m_iCurGoalieIndex = k;
}

void cPKTeamOptionsGame::SetOptions()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    tGameSettings* settings = db != nullptr ? db->GetGameSettings() : nullptr;
    if (settings != nullptr) {
        // A reference, so the assignment below writes into the settings themselves. The value is
        // stored as exactly 0 or 1.
        uint8_t& coaching = m_Side == eAWAY ? settings->awayCoaching : settings->homeCoaching;
        coaching = m_iCoaching ? 1 : 0;
    }
    (m_Side == eAWAY ? gAwayPlayStyle : gHomePlayStyle) = m_iStrategy;
}

// Flips an option when delta is not 0 and shows its text. Each option has two values, so stepping
// up and stepping down do the same and the sign is ignored. An unknown option returns false and
// changes nothing.
bool cPKTeamOptionsGame::SwitchOption(int option, int delta)
{
    FEString* text = option >= 0 && option < eTOG_NUM_OPTIONS ? m_OptionText[option] : nullptr;
    // Skips only the text when the package has no such object; the option itself still changes.
    auto show = [text](const char* s) {
        if (text != nullptr)
            text->SetString(s);
    };
    switch (option) {
    case eTOG_COACHING_DISPLAY:
        if (delta != 0)
            m_iCoaching = !m_iCoaching;
        show(m_iCoaching ? str_ON : str_OFF);
        break;
    case eTOG_STRATEGY:
        if (delta != 0)
            m_iStrategy = !m_iStrategy;
        show(m_iStrategy ? str_STRATEGY_PROTECT : str_STRATEGY_ATTACK);
        break;
    case eTOG_GOALIE_STATUS: {
        if (delta != 0)
            m_iGoalieStatus = !m_iGoalieStatus;
        show(m_iGoalieStatus ? str_GOALIE_IN_NET : str_GOALIE_PULLED);
        // The goalie leaves or takes his net at once, not when the screen
        // closes.
        mScratchData.mGoaliePulled[m_Side] = m_iGoalieStatus ? 0 : 1;
        // Both teams are set from the shared flags, although only the flag of m_Side was just
        // written; the other team takes whatever its flag already holds.
        if (pHome != nullptr)
            pHome->m_eIsGoaliePulled = mScratchData.mGoaliePulled[eHOME] ? GPR_USER_PULL : GPR_IN_NET;
        if (pAway != nullptr)
            pAway->m_eIsGoaliePulled = mScratchData.mGoaliePulled[eAWAY] ? GPR_USER_PULL : GPR_IN_NET;
        break;
    }
    default:
        return false;
    }
    return true;
}

void cPKTeamOptionsGame::NotificationMessage(unsigned Message, FEObject* pObject, unsigned, FEPackage* pPackage)
{
    static const unsigned INC = FEHashUpper("IncGameOption");
    static const unsigned DEC = FEHashUpper("DecGameOption");
    static const unsigned REJECT = FEHashUpper("RejectSoundFX");
    static const unsigned NEXT_TEAM = FEHashUpper("ViewNextTeamMsg");
    static const unsigned PREVIOUS_TEAM = FEHashUpper("ViewPreviousTeamMsg");
    // Messages of other packages could carry the same names, so they are dropped before any
    // comparison.
    if (!screens::FromOwnPackage(*this, pPackage))
        return;
    if (Message == INC || Message == DEC) {
        if (pObject == nullptr)
            return;
        // The object the message came with tells which option is meant: its name hash is looked up
        // among the button names. An object with another name changes nothing.
        for (int k = 0; k < eTOG_NUM_OPTIONS; ++k)
            if (kOptionButtonNames[k] == pObject->NameHash)
                SwitchOption(k, Message == INC ? 1 : -1);
    } else if (Message == REJECT) {
        // The mask 0xFF has the lowest 8 bits set, one for each pad, so the sound is rejected
        // whichever pad was pressed.
        RejectButtonSoundPadMask(ePKS_LEFT, 0xFFu, 0);
        RejectButtonSoundPadMask(ePKS_RIGHT, 0xFFu, 0);
    } else if (Message == NEXT_TEAM) {
        RejectButtonSoundPadMask(ePKS_RIGHT, 0xFFu, 0);
    } else if (Message == PREVIOUS_TEAM) {
        RejectButtonSoundPadMask(ePKS_LEFT, 0xFFu, 0);
    }
}
