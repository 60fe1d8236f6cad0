/*
 * Lets each pad pick the home side, the away side or neither, and lock itself to one of five
 * positions. Button messages change the side and seat tables and the icons at once, while the
 * clubs take over their controllers only when the choice is accepted in a match. A pad that comes
 * or goes raises an event, which is turned into a message to this same screen, so that all updates
 * run through NotificationMessage. The match data's sides, the screen's seat table and the lock
 * positions describe the same pads and have to be changed together.
 */
#include "Global/src/fe/overlays/PKUserControl.h"

#include <cstdio>
#include <string>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FEng.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/fe/overlays/PKPauseMenuNew.h"
#include "Global/src/fe/overlays/PKStatsSupport.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/sound/SFXManager.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

namespace {

// Indexed by lock position, 0 to 4; the same number is cast to tPosition when the player is looked
// up, so the order matters.
const char* const kPositionLabels[5] = {"C", "LD", "RD", "LW", "RW"};
const char* const kNoLabel = " ";
constexpr int kNoPosition = -1;

cDBGame* Db()
{
    return cDBGame::mDBGameInstance;
}

tGlobalPad* Pad(unsigned pad)
{
    // Null both for an index of 8 or more and when there is no pad manager, so callers test the
    // result instead of the index.
    return pPadManager != nullptr && pad < 8 ? pPadManager->m_aPads[pad] : nullptr;
}

bool PadConnected(unsigned pad)
{
    tGlobalPad* p = Pad(pad);
    return p != nullptr && p->IsConnected();
}

bool InMatch()
{
    return pFEManager != nullptr && (pFEManager->mContext & eFE_IN_GAME) != 0;
}

eFE_AREAS Area()
{
    return pFEManager != nullptr ? pFEManager->mFEArea : eFE_NO_AREA;
}

cFEng* EngineInterface()
{
    return pFEManager != nullptr ? pFEManager->mFEngInterface : nullptr;
}

void PostSideChange(unsigned pad)
{
    if (pEventManager == nullptr)
        return;
    // The pad's index travels in the event's SubType.
    if (tEvent* e = pEventManager->MakeEvent(ET_CONTROLLER_CHANGED_SIDE))
        e->SubType = static_cast<int>(pad);
}

// The pad's global number as an index of the match data's tables; the pad
// itself when its number is out of range.
unsigned GlobalNumber(unsigned pad)
{
    tGlobalPad* p = Pad(pad);
    if (p != nullptr && p->m_nGlobalPadNumber >= 0 && p->m_nGlobalPadNumber < 8)
        return static_cast<unsigned>(p->m_nGlobalPadNumber);
    return pad;
}

std::string Name(const char* format, unsigned pad)
{
    char name[32];
    // The screen's objects count from 1: pad 0 with "PAD %u" gives "PAD 1". Names longer than 31
    // characters would be cut off.
    std::snprintf(name, sizeof name, format, pad + 1);
    return name;
}

}  // namespace

cPKUserControl::cPKUserControl(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mGameData(Db() != nullptr ? Db()->GetGameData() : nullptr),
      mPadPos(), mPads(), mReady(), mLockPosition(), mCurrentLockPosition(), mPadsStatus(), mSlotsOccupiedByPad(),
      mEventHandler(nullptr), mEventOwner(nullptr)
{
    // Match data may still mark a pad as locked although the pad itself no longer is; such entries
    // are reset before the visuals read them. 255 marks no locked slot, -1 no locked position.
    for (unsigned i = 0; i < NUM_PADS; ++i) {
        mCurrentLockPosition[i] = kNoPosition;
        tGlobalPad* pad = Pad(i);
        if (mGameData != nullptr && pad != nullptr && pad->m_Locked == 0 && mGameData->padLocked[i] == 1) {
            mGameData->padLocked[i] = 0;
            mGameData->padLockedSlot[i] = 255;
            mGameData->playerLocked[i] = kNoPosition;
        }
    }
    // The order counts: InitVisuals finds the objects and fills the seats, the next two calls
    // bring icons and locks up to date with the pads, and the sync then copies the finished seats
    // to the match data.
    InitVisuals();
    UpdatePadVisuals();
    UpdatePadPositions();
    SyncRealToVisual(true);
    if (pEventManager != nullptr) {
        // The manager is remembered along with the handler, so that the destructor can tell
        // whether it is still the one that holds it.
        mEventOwner = pEventManager;
        mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 2, ED_ALL, 0);
    }
    for (ePKS_BUTTON_SOUNDS b : {ePKS_UP, ePKS_DOWN, ePKS_LEFT, ePKS_RIGHT})
        SetButtonSound(b, ET_SE_MENU_GEN_TOGGLE_LARGE);
    // In a match every pad moves its own icon, not only the pausing one.
    if (InMatch())
        if (cFEng* fe = EngineInterface())
            fe->EnableAllJoyPadInput();
}

cPKUserControl::~cPKUserControl()
{
    // The last seat changes are written back before the screen goes; locks are left as they are.
    SyncRealToVisual(false);
    // The handler holds a pointer to this screen, so it has to be removed here, but only from the
    // manager it was registered with.
    if (mEventHandler != nullptr && pEventManager != nullptr && pEventManager == mEventOwner)
        pEventManager->RemoveEventHandler(mEventHandler);
    cPKPauseMenuNew::StoreCurrentState();
}

const char* cPKUserControl::LockLabel(int position)
{
    // Anything outside 0 to 4, -1 included, gives the blank label.
    return position >= 0 && position < 5 ? kPositionLabels[position] : kNoLabel;
}

void cPKUserControl::SetLabel(unsigned pad, int position)
{
    statsui::SetText(mLockPosition[pad], LockLabel(position));
}

// The pad plays no fixed position any more.
void cPKUserControl::DropLock(unsigned pad)
{
    // Clears the pad's own flag, the match data's position, this screen's position and the label.
    // The match data's padLocked is not touched here; Disconnect and UpdatePadPositions reset it
    // themselves after the call.
    if (tGlobalPad* p = Pad(pad))
        p->m_Locked = 0;
    if (mGameData != nullptr)
        mGameData->playerLocked[GlobalNumber(pad)] = kNoPosition;
    mCurrentLockPosition[pad] = kNoPosition;
    SetLabel(pad, kNoPosition);
}

void cPKUserControl::InitVisuals()
{
    const char* own = GetName();
    cDBGame* db = Db();
    for (unsigned i = 0; i < NUM_PADS; ++i) {
        mPadPos[i] = UnsafeFindObject(own, Name("CONTROLLER GROUP %u", i).c_str());
        mPads[i] = UnsafeFindObject(own, Name("PAD %u", i).c_str());
        FEObject* label = UnsafeFindObject(own, Name("Position_Lock_%u", i).c_str());
        // The type is checked before the cast; an object of another type counts as missing.
        mLockPosition[i] = label != nullptr && label->Type == FE_String ? static_cast<FEString*>(label) : nullptr;
        FEObject* name = UnsafeFindObject(own, Name("PAD NAME %u", i).c_str());
        if (name != nullptr && name->Type == FE_String && db != nullptr)
            statsui::SetText(static_cast<FEString*>(name), db->GetGameUserName(static_cast<int>(i)));
        const bool connected = PadConnected(i);
        mPadsStatus[i] = connected ? 1 : 0;
        statsui::PlayScript(mPads[i], connected ? "SHOW" : "HIDE");
        statsui::PlayScript(mLockPosition[i], connected ? "SHOW" : "HIDE");
        tGlobalPad* pad = Pad(i);
        int position = kNoPosition;
        // A lock is taken over only if the pad itself says it is locked, and a stored position
        // outside 0 to 4 is shown as none.
        if (pad != nullptr && pad->m_Locked && mGameData != nullptr) {
            const int held = mGameData->playerLocked[GlobalNumber(i)];
            position = held >= 0 && held < 5 ? held : kNoPosition;
        }
        mCurrentLockPosition[i] = position;
        SetLabel(i, position);
    }
    for (auto& row : mSlotsOccupiedByPad)
        for (int32_t& slot : row)
            slot = EMPTY_SLOT;
    // The pads already on a side keep their seats, or a reopened screen
    // would let a sixth pad join a full side.
    if (mGameData == nullptr)
        return;
    // Seats are handed out in pad order, not in the order of joining: if pads 2 and 0 are both at
    // home, pad 0 gets the first seat and pad 2 the second. Pads that are not connected get no
    // seat.
    for (unsigned i = 0; i < NUM_PADS; ++i) {
        const int side = mGameData->padSides[i];
        if (!mPadsStatus[i] || (side != eHOME && side != eAWAY))
            continue;
        for (int32_t& slot : mSlotsOccupiedByPad[side])
            if (slot == EMPTY_SLOT) {
                slot = static_cast<int32_t>(i);
                break;
            }
    }
}

void cPKUserControl::UpdatePadVisuals()
{
    for (unsigned i = 0; i < NUM_PADS; ++i) {
        const bool connected = PadConnected(i);
        // Nothing has changed for this pad. Disconnect returns at once if it is connected; if it
        // is still missing, its data is cleared again, which catches a side or lock set in the
        // meantime.
        if ((mPadsStatus[i] != 0) == connected) {
            Disconnect(i);
            continue;
        }
        if (connected) {
            // A pad that comes back is shown without a side, since Disconnect took its side away
            // when it left.
            mPadsStatus[i] = 1;
            statsui::PlayScript(mPads[i], "SHOW");
            statsui::PlayScript(mLockPosition[i], "SHOW");
            continue;
        }
        Disconnect(i);
        statsui::PlayScript(mPads[i], "HIDE");
        statsui::PlayScript(mLockPosition[i], "HIDE");
        if (mGameData != nullptr)
            mGameData->padSides[i] = eNO_SIDES;
        // Reached only on the change from connected to missing, so a pad that stays away does not
        // post the event again on each update.
        if (InMatch())
            PostSideChange(i);
    }
}

void cPKUserControl::Disconnect(unsigned pad)
{
    // A connected pad is left alone, so callers may call this without checking first.
    if (pad >= NUM_PADS || PadConnected(pad))
        return;
    cDBGame* db = Db();
    if (mGameData != nullptr) {
        // The side has to be read before it is reset below, as it tells which row of seats holds
        // the pad. A pad without a side has no seat to free and no user to deactivate.
        const int side = mGameData->padSides[pad];
        if (side == eHOME || side == eAWAY) {
            for (int32_t& slot : mSlotsOccupiedByPad[side])
                if (slot == static_cast<int32_t>(pad))
                    slot = EMPTY_SLOT;
            if (db != nullptr)
                db->DeactivateUser(static_cast<int>(pad));
        }
    }
    mPadsStatus[pad] = 0;
    statsui::PlayScript(mPads[pad], "HIDE");
    statsui::PlayScript(mLockPosition[pad], "HIDE");
    // Its position goes too, held or only shown: back in, it starts afresh.
    DropLock(pad);
    if (mGameData != nullptr) {
        mGameData->padSides[pad] = eNO_SIDES;
        mGameData->padLocked[pad] = 0;
        mGameData->padLockedSlot[pad] = 255;
        mGameData->playerLocked[pad] = kNoPosition;
    }
}

void cPKUserControl::UpdatePadPositions()
{
    if (mGameData == nullptr)
        return;
    for (unsigned i = 0; i < NUM_PADS; ++i) {
        // Relies on mPadsStatus being current, which is why the "UpdateControllers" message
        // refreshes the visuals first.
        if (!mPadsStatus[i])
            continue;
        switch (mGameData->padSides[i]) {
        case eHOME:
            statsui::PlayScript(mPadPos[i], "gohome");
            break;
        case eAWAY:
            statsui::PlayScript(mPadPos[i], "goaway");
            break;
        default:
            // A pad in the middle plays for nobody, so its lock goes as well. This is also where a
            // pad that has just left a side through Leave loses its position.
            statsui::PlayScript(mPadPos[i], "Init");
            DropLock(i);
            mGameData->padLocked[i] = 0;
            break;
        }
    }
}

void cPKUserControl::SyncRealToVisual(bool clearUnlocked)
{
    if (mGameData == nullptr)
        return;
    // Pads that hold a lock keep their label and stored position; for the others, missing pads
    // included, both are blanked.
    if (clearUnlocked) {
        for (unsigned i = 0; i < NUM_PADS; ++i) {
            tGlobalPad* p = Pad(i);
            if (p != nullptr && p->m_Locked)
                continue;
            SetLabel(i, kNoPosition);
            mGameData->padLockedSlot[i] = 255;
            mGameData->playerLocked[i] = kNoPosition;
        }
    }
    // The seats are copied on every call, whatever the flag says; empty seats go over as
    // EMPTY_SLOT cast to unsigned.
    for (int side = 0; side < 2; ++side)
        for (int s = 0; s < SIDE_SLOTS; ++s)
            mGameData->slotsOccupiedByPad[side][s] = static_cast<uint32_t>(mSlotsOccupiedByPad[side][s]);
}

// Whether the pad may join the side. An online tournament splits the pads
// between the consoles; the franchise keeps the user to his own club.
bool cPKUserControl::JoinAllowed(unsigned pad, int side, ePKS_BUTTON_SOUNDS, bool* silent) const
{
    *silent = false;
    const eFE_AREAS area = Area();
    if (area == eFE_ONLINE_TOURNAMENT) {
        const bool host = cDunmarNetInterface::m_bIsHost;
        const bool lowHalf = pad < 4;
        // The host's pads 0 to 3 may join home and 4 to 7 away; on the other console it is the
        // reverse. So pad 1 is refused at away on the host and at home on the other machine.
        const bool refused = side == eHOME ? (host ? !lowHalf : lowHalf) : (host ? lowHalf : !lowHalf);
        if (refused) {
            *silent = true;
            return false;
        }
    }
    if (area == eFE_FRANCHISE) {
        cDBGame* db = Db();
        // Without a game database there is no club to compare with, and the join is allowed.
        if (db != nullptr && mScratchData.teamIndex != db->mGameTeams[side])
            return false;
    }
    return true;
}

void cPKUserControl::Join(unsigned pad, int side, ePKS_BUTTON_SOUNDS direction)
{
    // Set by JoinAllowed when the refusal should make no sound, as in the online tournament; a
    // franchise refusal is heard.
    bool silent = false;
    if (!JoinAllowed(pad, side, direction, &silent)) {
        if (!silent)
            RejectButtonSound(direction, pad, 0);
        return;
    }
    // Takes the first free seat and stops there, so a pad holds one seat. MovePad calls this only
    // for a pad without a side and after checking mGameData, which is used here unchecked.
    for (int32_t& slot : mSlotsOccupiedByPad[side]) {
        if (slot != EMPTY_SLOT)
            continue;
        slot = static_cast<int32_t>(pad);
        mGameData->padSides[pad] = side;
        if (cDBGame* db = Db())
            db->ActivateUser(static_cast<int>(pad));
        return;
    }
    // Five pads already play for the side.
    RejectButtonSound(direction, pad, 0);
}

void cPKUserControl::Leave(unsigned pad, int side)
{
    // Frees the seat, the side and the user, but not the position lock; UpdatePadPositions drops
    // that when it next finds the pad without a side. As in Join, mGameData must not be null.
    for (int32_t& slot : mSlotsOccupiedByPad[side])
        if (slot == static_cast<int32_t>(pad))
            slot = EMPTY_SLOT;
    mGameData->padSides[pad] = eNO_SIDES;
    if (cDBGame* db = Db())
        db->DeactivateUser(static_cast<int>(pad));
}

void cPKUserControl::MovePad(unsigned direction, unsigned padMask)
{
    if (mGameData == nullptr || (direction != MOVE_LEFT && direction != MOVE_RIGHT))
        return;
    // Home lies to the right and away to the left, with no side in between, and each press moves
    // one step. A pad at away needs two presses to the right to reach home: the first runs Leave,
    // the second Join. A press further outward is only answered with the reject sound.
    for (unsigned i = 0; i < NUM_PADS; ++i) {
        if (!(padMask & (1u << i)))
            continue;
        const int side = mGameData->padSides[i];
        if (direction == MOVE_RIGHT) {
            if (side == eAWAY)
                Leave(i, eAWAY);
            else if (side == eHOME)
                RejectButtonSound(ePKS_RIGHT, i, 0);
            else
                Join(i, eHOME, ePKS_RIGHT);
        } else {
            if (side == eHOME)
                Leave(i, eHOME);
            else if (side == eAWAY)
                RejectButtonSound(ePKS_LEFT, i, 0);
            else
                Join(i, eAWAY, ePKS_LEFT);
        }
        // Runs for each pad in the mask, even if its move was refused, so the match data has this
        // pad's seat before the event goes out.
        SyncRealToVisual(false);
        if (InMatch())
            PostSideChange(i);
    }
}

bool cPKUserControl::IsDesiredPositionLockable(unsigned pad, int position, int team) const
{
    // Playing without a lock is open to any number of pads.
    if (position < 0)
        return true;
    if (mGameData == nullptr)
        return true;
    // Only pads on the same side clash: home and away may each have a pad locked to "C". The
    // comparison uses the positions shown on this screen, so a position that is shown but not held
    // also counts as taken.
    for (unsigned other = 0; other < NUM_PADS; ++other)
        if (other != pad && mGameData->padSides[other] == team && mCurrentLockPosition[other] == position)
            return false;
    return true;
}

void cPKUserControl::HandleLockButtonPressed(unsigned padMask)
{
    if (mGameData == nullptr)
        return;
    for (unsigned i = 0; i < NUM_PADS; ++i) {
        if (!(padMask & (1u << i)))
            continue;
        // The side as this screen moved it: the pads learn their sides only
        // on accept.
        const int team = mGameData->padSides[i];
        if (team != eHOME && team != eAWAY)
            continue;
        int position = mCurrentLockPosition[i];
        // Steps through C, LD, RD, LW, RW and then no lock, passing over positions that teammates
        // have. From LD (1) with a teammate on RD (2), the press lands on LW (3). No lock is
        // accepted whenever it is reached, so the search from RW ends on its first step.
        for (int tries = 0; tries < 5; ++tries) {
            position = position >= 4 ? kNoPosition : position + 1;
            if (IsDesiredPositionLockable(i, position, team))
                break;
        }
        mCurrentLockPosition[i] = position;
        tGlobalPad* pad = Pad(i);
        const unsigned global = GlobalNumber(i);
        if (position < 0) {
            if (pad != nullptr)
                pad->m_Locked = 0;
            mGameData->padLocked[global] = 0;
            mGameData->playerLocked[global] = kNoPosition;
            SetLabel(i, kNoPosition);
            continue;
        }
        SetLabel(i, position);
        // The old lock is released first and set again only once a player is found at the new
        // position. Without a club or player, the label still shows the choice but the pad stays
        // unlocked.
        if (pad != nullptr)
            pad->m_Locked = 0;
        tTeam* club = team == eAWAY ? pAway : pHome;
        tPlayer* player = club != nullptr ? club->GetPlayerFromPosition(static_cast<tPosition>(position)) : nullptr;
        if (player == nullptr)
            continue;
        if (pad != nullptr)
            pad->m_Locked = 1;
        // The club locks the player by roster number, while the match data keeps the position,
        // which InitVisuals reads back when the screen is opened again.
        club->SetPlayerLocked(static_cast<int>(global), player->nRosterNumber);
        mGameData->playerLocked[global] = position;
        mGameData->padLocked[global] = 1;
    }
}

void cPKUserControl::Accept(unsigned padMask)
{
    if (!InMatch()) {
        // No teams on the ice yet: the sides are all there is to keep.
        return;
    }
    // If the pausing pad is still connected, it gets sole control of the menu back, which the
    // constructor had opened to all pads. The exception is a connected online game whose pause has
    // timed out: there all pads stay enabled.
    const uint32_t paused = g_iPausedPadIndex;
    if (paused < 8 && PadConnected(paused)) {
        cPKManager* pk = cPKManager::mpPKManagerInstance;
        cPKPauseMenuNew* frame =
            pk != nullptr ? dynamic_cast<cPKPauseMenuNew*>(pk->FindPackage("pause_menu_frame.fng")) : nullptr;
        const bool online = FEInOnlineArea();
        const bool keepAll = online && cNetPadManager::m_bConnected && frame != nullptr && frame->mbPauseTimedOut;
        if (!keepAll)
            if (cFEng* fe = EngineInterface())
                fe->DisableAllOtherJoyPads(paused);
    } else {
        // The pausing pad is gone, so the lowest pad in the accepting mask takes its place: a mask
        // of 0x0C makes it pad 2. With an empty mask the index stays unchanged.
        for (uint32_t pad = 0; pad < 8; ++pad)
            if (padMask & (1u << pad)) {
                g_iPausedPadIndex = pad;
                break;
            }
    }
    if (pPadManager != nullptr)
        pPadManager->initPadData();
    // Two passes on purpose: both clubs claim their controllers before either one assigns those
    // left free.
    for (tTeam* club : {pHome, pAway})
        if (club != nullptr)
            club->ClaimControllers();
    for (tTeam* club : {pHome, pAway})
        if (club != nullptr)
            club->AssignFreeControllers();
}

void cPKUserControl::NotificationMessage(unsigned Message, FEObject*, unsigned Param1, FEPackage* pPackage)
{
    // Every screen hears every message: only this screen's own count.
    if (pPackage != nullptr && !screens::FromOwnPackage(*this, pPackage))
        return;
    if (Message == FEHashUpper("ChooseSidesAccept")) {
        Accept(Param1);
    } else if (Message == FEHashUpper("ChooseSidesLeft") || Message == FEHashUpper("ChooseSidesRight")) {
        // Param1 is the mask of the pads that pressed, one bit per pad. The positions are updated
        // after the move, so that the icons slide to the new side and a pad now without a side
        // loses its lock.
        MovePad(Message == FEHashUpper("ChooseSidesLeft") ? MOVE_LEFT : MOVE_RIGHT, Param1);
        UpdatePadPositions();
        UpdatePadVisuals();
    } else if (Message == FEHashUpper("UpdateControllers")) {
        // The visuals come first here: they refresh mPadsStatus, which UpdatePadPositions uses to
        // skip missing pads, and clear the seats that the sync then copies.
        UpdatePadVisuals();
        UpdatePadPositions();
        SyncRealToVisual(false);
    } else if (Message == FEHashUpper("ChooseSidesInit")) {
        InitVisuals();
        UpdatePadPositions();
    } else if (Message == FEHashUpper("Pad_Button0")) {
        HandleLockButtonPressed(Param1);
    }
}

int cPKUserControl::EventHandler(void* object, tEvent* event)
{
    auto* screen = static_cast<cPKUserControl*>(object);
    // The handler is registered for events of all kinds, so everything but a change of controller
    // status is passed over.
    if (screen == nullptr || event == nullptr || event->m_type != ET_CONTROLLER_STATUS_CHANGED)
        return 0;
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    FEngine* engine = statsui::Engine();
    FEPackage* own = pk != nullptr ? pk->FindFEPackage(screen->GetName()) : nullptr;
    // The event only queues a message to this screen's own package; the tables are updated when
    // NotificationMessage receives it. If the package can't be found, nothing is sent.
    if (engine != nullptr && own != nullptr)
        engine->QueueMessage(FEHashUpper("UpdateControllers"), nullptr, own, FEMsgTarget(FE_MsgPackage),
                             0xFFFFFFFFu);
    return 0;
}
