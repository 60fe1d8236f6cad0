/*
 * Plays a timed script of camera and playback instructions over a locked stretch of recorded play.
 * A builder fills the script with Begin, AddMarker, Write and WriteEnd; Start rewinds the cursor,
 * and the update task then advances the clock and executes the instructions whose time has come,
 * as air-cam events, calls on the replay handle or changes of line-up. When the recording runs
 * out, clock and cursor jump together to the next marked segment, or the sequence ends and the
 * former line-ups return. A pad can stop the script and take the camera.
 */
#include "Global/src/replay/ARDirector.h"

#include <cstdint>
#include <cstring>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/effects/EffectSystem.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/ScreenEffects.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "Global/src/replay/ReplayInterface.h"
#include "Global/src/sound/SFXManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

cARDirector* pARDirector = nullptr;
cDirScript gDirScript;

namespace {

constexpr int ON_ICE_WORDS = 11;
// Execute fills a record one script word at a time through an int pointer, so the record must be
// exactly this many words, with no extra padding.
static_assert(sizeof(tOnIce) == ON_ICE_WORDS * sizeof(tDirInst), "an on-ice record is 11 script words");
// The line-ups are copied both ways with memcpy by the size of mSavedOnIce, which is right only
// while the two arrays are equally large.
static_assert(sizeof(cDBGame::mOnIce) == sizeof(cARDirector::mSavedOnIce), "both sides' records are kept");

// The point camera's place along the side boards.
constexpr float POINTCAM_X = -11.658f;
// Multiplied by a fraction below one rather than by a spot number: with five spots, neighbours lie
// 27.432 / 5 = 5.4864 apart.
constexpr float POINTCAM_Y_STEP = 27.432f;
constexpr float POINTCAM_Z = 5.0f;
constexpr int POINTCAM_SPOTS = 5;
constexpr float NETCAM_Y = 24.5f;
constexpr float NETCAM_Z = 2.2f;

tEvent* AirCam(int cmd)
{
    // The result can be null; callers that fill in more fields test it first, and the command is
    // then simply not given.
    return MakeClearedEvent(ET_AIRCAM_CMD, 0, cmd);
}

int CurrentTaskState()
{
    return pTaskManager != nullptr ? pTaskManager->GetState() : 0;
}

}  // namespace

// The side comes from bits 8-15 and the player from the low byte: 0x000C is roster number 12 of
// the home team, 0x0105 number 5 of the away team. A negative code never yields a player but still
// yields a side, so -1, which has those bits set, gives the away team and a null player. Either
// out pointer may be null.
tTeam* DecodeTeamAndPlayer(int code, tTeam** team, tPlayer** player)
{
    tTeam* side = (code & 0xFF00) != 0 ? pAway : pHome;
    tPlayer* who = nullptr;
    if (code >= 0 && side != nullptr)
        who = side->GetPlayerFromRosterNumber(code & 0xFF);
    if (team != nullptr)
        *team = side;
    if (player != nullptr)
        *player = who;
    return side;
}

void cDirScript::Begin()
{
    // Only the cursor goes back; the words of the former script stay in mScript until overwritten,
    // so a new script has to be closed with WriteEnd.
    mpCurpos = mScript;
    mpMarkpos = mScript;
    mnNumMarkers = 0;
    mbOverflow = false;
    for (tDirInst*& m : mpMarkers)
        m = nullptr;
}

bool cDirScript::Write(float time, int inst, const tDirInst* operands, int n)
{
    // The start time and the code take two words, hence 2 + n. An instruction with three operands
    // needs five, so 393 is the last cursor where it fits: 393 + 5 + 2 = 400. Testing before the
    // first store keeps a refused instruction from leaving half of itself behind.
    if (n < 0 || !Fits(2 + n)) {
        mbOverflow = true;
        return false;
    }
    mpCurpos->mfStartTime = time;
    ++mpCurpos;
    mpCurpos->mnInst = inst;
    ++mpCurpos;
    for (int i = 0; i < n; ++i)
        *mpCurpos++ = operands[i];
    return true;
}

void cDirScript::WriteEnd(float time)
{
    // Write never moves the cursor past 398, so this applies when it already stands beyond that,
    // as after an earlier WriteEnd at 398. The new end then overwrites the last two words.
    if (Tell() + END_WORDS > NUM_WORDS)
        mpCurpos = mScript + NUM_WORDS - END_WORDS;
    mpCurpos->mfStartTime = time;
    ++mpCurpos;
    mpCurpos->mnInst = eDI_End;
    ++mpCurpos;
}

bool cDirScript::AddMarker()
{
    if (mnNumMarkers >= NUM_MARKERS)
        return false;
    // MyUpdate reads the marked word as a start time, so a marker has to be set before its
    // segment's first instruction is written.
    mpMarkers[mnNumMarkers++] = mpCurpos;
    return true;
}

cARDirector::cARDirector()
{
    pARDirector = this;
    if (pTaskManager != nullptr) {
        mpUpdateTask = pTaskManager->CreateTask(Update, "ar director update.", 8, nTS_AUTOREPLAY);
        if (mpUpdateTask != nullptr)
            mpUpdateTask->lTaskParameter[0] = reinterpret_cast<uintptr_t>(this);
    }
    if (pEventManager != nullptr)
        mpEventHandler = pEventManager->AddEventHandler(EventHandler, this, 10, ED_DIRECTOR, 1);
}

cARDirector::~cARDirector()
{
    // The task and the event handler both hold a raw pointer to this director, so both must go
    // before the object does.
    if (mpUpdateTask != nullptr && pTaskManager != nullptr)
        pTaskManager->DeleteTask(mpUpdateTask);
    if (mpEventHandler != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(mpEventHandler);
    if (pARDirector == this)
        pARDirector = nullptr;
}

bool cARDirector::Start()
{
    if (mpScript == nullptr) {
        MakeClearedEvent(ET_AUTO_REPLAY_END);
        return false;
    }
    if (pReplay != nullptr)
        pReplay->StartAutoreplay();
    meState = eDS_Parsing;
    mfTime = 0.0f;
    mbIsLocalPlay = false;
    mbOnIceSaved = false;
    // Only the cursor is rewound. Begin would also drop the markers, which MyUpdate needs to find
    // the later segments. Parsing at once lets instructions timed at 0 act before the first
    // update.
    mpScript->mpCurpos = mpScript->mScript;
    ParseScript();
    return true;
}

// The director comes back from parameter 0, where the constructor stored it. With mpScript null,
// as after Kill, neither the clock nor the replay handle advances.
void cARDirector::Update(tTask* task, float time, float dt)
{
    cARDirector* self = task != nullptr ? reinterpret_cast<cARDirector*>(task->lTaskParameter[0]) : pARDirector;
    if (self != nullptr && self->mpScript != nullptr)
        self->MyUpdate(time, dt);
}

int cARDirector::EventHandler(void* director, tEvent* event)
{
    cARDirector* self = static_cast<cARDirector*>(director);
    if (event->m_type == ET_AUTO_REPLAY_ENABLE_BE_CAMERAMAN)
        self->mbIsBeCameramanAllowed = true;
    else if (event->m_type == ET_AUTO_REPLAY_DISABLE_BE_CAMERAMAN)
        self->mbIsBeCameramanAllowed = false;
    return 0;
}

// A script that runs off its end (a builder's fault) reads as its end.
float cARDirector::ReadFloat()
{
    tDirInst*& cur = mpScript->mpCurpos;
    // A start time of 0 is already due, so ParseScript goes on to execute the eDI_End that ReadInt
    // returns at the same place. The cursor stays put, which keeps repeated reads inside the
    // array.
    if (cur >= mpScript->mScript + cDirScript::NUM_WORDS)
        return 0.0f;
    return (cur++)->mfParm;
}

int cARDirector::ReadInt()
{
    tDirInst*& cur = mpScript->mpCurpos;
    if (cur >= mpScript->mScript + cDirScript::NUM_WORDS)
        return eDI_End;
    return (cur++)->mnParm;
}

// Executes the instructions that are due, several in one call if need be. Start time and code are
// read ahead, and mpMarkpos keeps the place before them. With the clock at 2.4 and the next start
// at 2.5, the loop stops and the cursor goes back two words, so the same instruction is read again
// next time. When Execute returns false the sequence is over and the cursor is left alone.
void cARDirector::ParseScript()
{
    if (mpScript == nullptr || meState != eDS_Parsing)
        return;
    mpScript->mpMarkpos = mpScript->mpCurpos;
    float start = ReadFloat();
    int inst = ReadInt();
    while (meState == eDS_Parsing && mfTime >= start) {
        if (!Execute(inst))
            return;
        mpScript->mpMarkpos = mpScript->mpCurpos;
        start = ReadFloat();
        inst = ReadInt();
    }
    mpScript->mpCurpos = mpScript->mpMarkpos;
}

bool cARDirector::Execute(int inst)
{
    switch (inst) {
    case eDI_OpenReplay:
        mnLockId = ReadInt();
        mRHandle.OpenLocked(pNewReplayBuffer, mnLockId);
        break;
    case eDI_SeekRel:
        mRHandle.Seek(eRS_SeekCur, ReadFloat(), !mbIsLocalPlay);
        break;
    case eDI_SeekAbs:
        mRHandle.Seek(eRS_SeekAbs, ReadFloat(), !mbIsLocalPlay);
        break;
    case eDI_Play:
        mRHandle.Play();
        break;
    case eDI_SetPlaySpeed:
        mRHandle.SetPlaySpeed(ReadFloat());
        break;
    case eDI_SetCamType:
        SetCamType();
        break;
    case eDI_SetCamFovDist:
        if (tEvent* e = AirCam(eACC_SetAppDist))
            e->Intensity = ReadFloat();
        break;
    case eDI_ZoomCamFovDist: {
        // Both operands are read before the event is asked for, so the cursor passes them even
        // when no event comes back.
        const float size = ReadFloat();
        const float seconds = ReadFloat();
        if (tEvent* e = AirCam(eACC_ZoomAppDist)) {
            e->v3ExtraVector.x = size;
            e->v3ExtraVector.y = seconds;
        }
        break;
    }
    case eDI_SetCamTarget_Puck:
        AirCam(eACC_SetTarget_Puck);
        break;
    case eDI_SetCamTarget_Player: {
        const int code = ReadInt();
        if (tEvent* e = AirCam(eACC_SetTarget_Player))
            e->SubType2 = code;
        break;
    }
    case eDI_SetCamTarget_Point:
    case eDI_SetCamPos: {
        bVector3 p;
        p.x = ReadFloat();
        p.y = ReadFloat();
        p.z = ReadFloat();
        if (tEvent* e = AirCam(inst == eDI_SetCamPos ? eACC_SetCamPos : eACC_SetTarget_Point))
            e->v3Location = p;
        break;
    }
    case eDI_HoldCam:
        AirCam(eACC_HoldCam);
        // Holding takes two commands: the hold itself, then a switch to the static camera kind.
        if (tEvent* e = AirCam(eACC_SetCamera))
            e->SubType2 = eCamType_Static;
        break;
    case eDI_HoldCamTarget:
        AirCam(eACC_HoldCamTarget);
        break;
    case eDI_SetupPlayers: {
        // Twenty-two operand words follow, the home record first and then the away record.
        tOnIce onIce[2];
        for (tOnIce& side : onIce) {
            int32_t* words = reinterpret_cast<int32_t*>(&side);
            for (int i = 0; i < ON_ICE_WORDS; ++i)
                words[i] = ReadInt();
        }
        gEffectsSystem.EffectsRemoveAll();
        // Saved only at the first set-up of a reel. A second highlight would otherwise overwrite
        // the match's line-ups with those of the first, and RestorePlayers would bring back the
        // wrong players.
        if (!mbOnIceSaved && cDBGame::mDBGameInstance != nullptr) {
            std::memcpy(mSavedOnIce, cDBGame::mDBGameInstance->mOnIce, sizeof mSavedOnIce);
            mbOnIceSaved = true;
        }
        if (pHome != nullptr)
            pHome->SetOnIceData(&onIce[0]);
        if (pAway != nullptr)
            pAway->SetOnIceData(&onIce[1]);
        tTeam::UpdatePlayerArt();
        if (pBipedReplayHandler != nullptr)
            pBipedReplayHandler->EnterReplay();
        MakeClearedEvent(ET_AUTO_REPLAY_SPEECH);
        break;
    }
    case eDI_DoCameraCut:
        AirCam(eACC_DoCameraCut);
        break;
    case eDI_ZoomCamera: {
        const float distance = ReadFloat();
        const float seconds = ReadFloat();
        if (tEvent* e = AirCam(eACC_ZoomCamera)) {
            e->v3Location.x = distance;
            e->v3Location.y = seconds;
        }
        break;
    }
    case eDI_HoldZoom:
        AirCam(eACC_HoldZoom);
        break;
    case eDI_KillZoom:
        AirCam(eACC_KillZoom);
        break;
    case eDI_StartEnforceLocalPlay:
        mbIsLocalPlay = true;
        break;
    case eDI_EndEnforceLocalPlay:
        mbIsLocalPlay = false;
        break;
    case eDI_SetCameraSeekSpeed: {
        bVector3 v;
        v.x = ReadFloat();
        v.y = ReadFloat();
        v.z = ReadFloat();
        if (tEvent* e = AirCam(eACC_SetSeekSpeed))
            e->v3Location = v;
        break;
    }
    case eDI_End:
        EndSequence();
        return false;
    case eDI_CrossFade:
        StartGlobalTransition(1);
        break;
    default:
        // eDI_None, eDI_Pause, eDI_SoundFX and values past the table.
        break;
    }
    return true;
}

// Reads the camera kind and the operands belonging to it. The first event is made before the
// operands are known, but they are read outside the tests on it, so the script stays in step when
// it is null.
void cARDirector::SetCamType()
{
    const int cam = ReadInt();
    tEvent* first = AirCam(eACC_SetCamera);
    switch (cam) {
    case eDC_Pointcam: {
        // One draw sets both place and height: a draw of 3 gives r = 0.6, so y is about 16.46 and
        // z is 6.2.
        const float r = static_cast<float>(GameRandomDebug(POINTCAM_SPOTS, __FILE__, __LINE__)) / POINTCAM_SPOTS;
        if (first != nullptr) {
            first->SubType = eACC_SetCamPos;
            first->v3Location = bVector3(POINTCAM_X, POINTCAM_Y_STEP * r, POINTCAM_Z + 2.0f * r);
        }
        if (tEvent* e = AirCam(eACC_SetCamera))
            e->SubType2 = eCamType_Static;
        break;
    }
    case eDC_Netcam: {
        const int end = ReadInt();
        if (first != nullptr) {
            // The first event is turned into a position command, so a second one is needed to
            // select the static kind. The end operand scales y: 1 gives 24.5 and -1 gives -24.5.
            first->SubType = eACC_SetCamPos;
            first->v3Location = bVector3(0.0f, NETCAM_Y * static_cast<float>(end), NETCAM_Z);
        }
        if (tEvent* e = AirCam(eACC_SetCamera))
            e->SubType2 = eCamType_Static;
        AirCam(eACC_SetAppDistToDist);
        break;
    }
    case eDC_Rotcam: {
        const float turns = ReadFloat();
        const float seconds = ReadFloat();
        if (first != nullptr) {
            first->SubType2 = eCamType_Rotcam;
            first->v3ExtraVector.x = turns;
            first->v3ExtraVector.y = seconds;
        }
        break;
    }
    case eDC_Railcam: {
        const int mode = ReadInt();
        bVector3 from(0.0f, 0.0f, 0.0f);
        // Only mode 2 carries a starting point, which makes eight operand words instead of five. A
        // builder that writes the point for another mode would shift everything read after it.
        if (mode == 2) {
            from.x = ReadFloat();
            from.y = ReadFloat();
            from.z = ReadFloat();
        }
        bVector3 to;
        to.x = ReadFloat();
        to.y = ReadFloat();
        to.z = ReadFloat();
        const float seconds = ReadFloat();
        if (first != nullptr) {
            first->SubType2 = eCamType_Railcam;
            first->Team = mode;
            if (mode == 2)
                first->v3Location = from;
            first->v3ExtraVector = to;
            first->Intensity = seconds;
        }
        break;
    }
    case eDC_Followcam: {
        const int target = ReadInt();
        bVector3 offset;
        offset.x = ReadFloat();
        offset.y = ReadFloat();
        offset.z = ReadFloat();
        if (first != nullptr) {
            first->SubType2 = eCamType_Followcam;
            first->Players[0] = target;
            first->v3Location = offset;
        }
        break;
    }
    case eDC_Puckcam:
        if (first != nullptr)
            first->SubType2 = eCamType_Puckcam;
        break;
    case eDC_Splinecam:
    case eDC_SplineCurrent: {
        const float seconds = ReadFloat();
        const int n = ReadInt();
        auto point = [this]() {
            bVector3 p;
            p.x = ReadFloat();
            p.y = ReadFloat();
            p.z = ReadFloat();
            return p;
        };
        if (first != nullptr) {
            first->SubType2 = cam == eDC_Splinecam ? eCamType_Splinecam : eCamType_SplineCurrent;
            first->Intensity = seconds;
            first->Team = n;
        }
        // The first event has room for two points, and each eACC_AddSplinePt event carries up to
        // two more, with their number in Team. For n = 5, two go in the first event, two in the
        // next and one in the last; left runs 5, 3, 1, -1. The count in the first event's Team is
        // the full n.
        int left = n;
        if (left > 0) {
            const bVector3 p = point();
            if (first != nullptr)
                first->v3Location = p;
            --left;
        }
        if (left > 0) {
            const bVector3 p = point();
            if (first != nullptr)
                first->v3ExtraVector = p;
            --left;
        }
        while (left > 0) {
            tEvent* e = AirCam(eACC_AddSplinePt);
            const bVector3 a = point();
            if (e != nullptr) {
                e->Team = left >= 2 ? 2 : 1;
                e->v3Location = a;
            }
            if (left >= 2) {
                const bVector3 b = point();
                if (e != nullptr)
                    e->v3ExtraVector = b;
            }
            left -= 2;
        }
        break;
    }
    case eDC_2PlayerCam: {
        const int p1 = ReadInt();
        const int p2 = ReadInt();
        const float distance = ReadFloat();
        const float height = ReadFloat();
        if (first != nullptr) {
            first->SubType2 = eCamType_2PlayerCam;
            first->Players[0] = p1;
            first->Players[1] = p2;
            first->Intensity = distance;
            first->v3Location.z = height;
        }
        break;
    }
    case eDC_Usercam:
        if (first != nullptr)
            first->SubType2 = eCamType_UserCam;
        break;
    default:
        // eDC_None: the kind is left as the event was made.
        break;
    }
}

// The clock moves first, then the script, then the handle, so a seek or speed change due this
// frame is in force before the recording advances.
void cARDirector::MyUpdate(float time, float dt)
{
    mfTime += dt;
    ParseScript();
    mRHandle.Update(time, dt, true);
    // No pad can take or give back the camera while the net pads are connected.
    if (!cNetPadManager::m_bConnected)
        UpdateCameraman();
    // Once the script has ended (or a cameraman holds the camera) the handle
    // stays where it stopped; the end is not taken again.
    if (meState == eDS_Parsing && mRHandle.mbIsDone && mpScript != nullptr) {
        // Finds the nearest marker at or after the cursor, whatever order the markers are in. The
        // cursor stands on the next instruction not yet executed, so with markers at 0, 60 and 120
        // and the cursor at 50, words 50 to 59 are skipped and the script resumes at 60. Segments
        // already begun lie behind the cursor and are not chosen again.
        tDirInst* cur = mpScript->mpCurpos;
        tDirInst* next = nullptr;
        for (int i = 0; i < mpScript->mnNumMarkers; ++i) {
            tDirInst* m = mpScript->mpMarkers[i];
            if (m != nullptr && m >= cur && (next == nullptr || m < next))
                next = m;
        }
        // A marker set after the closing end can point just past the array, where there is no
        // start time to read. Setting the clock to the segment's own start makes its first
        // instruction due at the next parse, however long the previous segment ran.
        if (next != nullptr && next < mpScript->mScript + cDirScript::NUM_WORDS) {
            mpScript->mpCurpos = next;
            mfTime = next->mfStartTime;
        } else {
            EndSequence();
        }
    }
}

void cARDirector::UpdateCameraman()
{
    if (pPadManager == nullptr)
        return;
    auto padAt = [](int i) -> tGlobalPad* {
        return i >= 0 && i < tGlobalPadManager::NUM_PADS ? pPadManager->m_aPads[i] : nullptr;
    };
    if (mbIsBeCameraman) {
        tGlobalPad* pad = padAt(mnCameramanPadId);
        // Control also ends when the pad is missing or no longer belongs to a team, so the replay
        // cannot stay in the hands of a player who has left.
        if (pad == nullptr || pad->m_nWhichTeam < 0 || pad->JustPressed(PAD_REPLAY_FORWARD, 1)) {
            MakeClearedEvent(ET_AUTO_REPLAY_END_USER_CONTROL);
            mRHandle.Pause();
            meState = eDS_None;
            mnLockId = -1;
            mbIsBeCameraman = false;
            EndSequence();
        }
        return;
    }
    if (!mbIsBeCameramanAllowed)
        return;
    // The loop does not stop at the first press. If two pads press in the same frame, the start
    // event is sent once and the pad with the higher index gets the camera.
    for (int i = 0; i < tGlobalPadManager::NUM_PADS; ++i) {
        tGlobalPad* pad = padAt(i);
        if (pad == nullptr || pad->m_nWhichTeam < 0 || !pad->JustPressed(PAD_REPLAY_BACKWARD_SLOW, 1))
            continue;
        if (!mbIsBeCameraman)
            MakeClearedEvent(ET_AUTO_REPLAY_START_USER_CONTROL);
        mRHandle.Pause();
        // Leaving eDS_Parsing stops the script and also keeps MyUpdate from treating a finished
        // recording as the end while the cameraman is in control.
        meState = eDS_None;
        mnLockId = -1;
        mbIsBeCameraman = true;
        mbIsCamermanLockedToPuck = 1;
        mnCameramanPadId = i;
    }
}

void cARDirector::RestorePlayers()
{
    if (!mbOnIceSaved)
        return;
    // Clearing the flag first makes a further call do nothing until another set-up saves line-ups
    // again.
    mbOnIceSaved = false;
    tOnIce saved[2];
    std::memcpy(saved, mSavedOnIce, sizeof saved);
    if (cDBGame::mDBGameInstance != nullptr) {
        cDBGame::mDBGameInstance->mOnIce[0] = saved[0];
        cDBGame::mDBGameInstance->mOnIce[1] = saved[1];
    }
    if (pHome != nullptr)
        pHome->SetOnIceData(&saved[0]);
    if (pAway != nullptr)
        pAway->SetOnIceData(&saved[1]);
    tTeam::UpdatePlayerArt();
}

// Reached from eDI_End, from a recording that runs out with no segment left, and from a cameraman
// giving up the camera. Setting eDS_None at the end is what stops ParseScript from reading on.
void cARDirector::EndSequence()
{
    // The match goes on with the players who were on the ice before the reel.
    RestorePlayers();
    if (CurrentTaskState() != nTS_AUTOREPLAY) {
        StartGlobalTransition(1);
    } else {
        if (pSndFX != nullptr)
            pSndFX->PlaySoundEffect(ET_SE_MENU_SEA_ROSTER_DISAPPEAR, bVector3(0.0f, 0.0f, 0.0f), 0, -1, -1);
        LogoConfigure(eTransit_LogoExit);
        Transit.StartTransition(TS_Logo, LogoGetDuration());
    }
    MakeClearedEvent(ET_AUTO_REPLAY_END);
    mRHandle.Pause();
    meState = eDS_None;
    mnLockId = -1;
}
