// The arena's props and the resources they run on: animation playback,
// drawing live and in replays, the task passes of each frame, event entry,
// culling and teardown.
#include "Global/src/arenascript/ArenaWorld.h"

#include <cstring>

#include "Global/src/ai/CrowdGroups.h"
#include "Global/src/ai/Game.h"
#include "Global/src/arenascript/AnimationData.h"
#include "Global/src/arenascript/GenericParser.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/effects/EffectSystem.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMemory.h"
#include "host/gs/libgraph.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"

// The props, the tasks and the culling below all reach the loaded arrays through this shared
// instance. OnEvent claims a task slot and runs its script from the head of the code; Update then
// moves the clocks, poses the objects and resumes the scripts; RenderGeneric draws the result and
// keeps ReplayTime in step with what was shown. Objects and tasks refer to one another by index or
// ID, with -1 for none, so a slot or object must be unhooked before it is used again.
cRunTimeResourcesManager g_Resources;

namespace {

// Seconds per animation frame at 30 frames a second: frame 45 is at 1.5 s.
constexpr float kFrame = 0.033333335f;
// Alpha test on, pass at alpha 118 or more, failures update the frame
// buffer only; depth test greater-or-equal.
constexpr uint64_t kPropPixelTest = 0x5176D;
// The ambient multiplier of a prop: its vertex colours and texture as made.
constexpr float kPropAmbient = 1.0f;
// How deep scripts may send events to themselves: a script whose event
// sends itself would otherwise never return.
constexpr int kMaxSentDepth = 8;
// Held up for the whole of OnEvent's script work, including its two Update passes, so events sent
// from those passes count towards the limit too. At a depth of 8 a further event is dropped.
int gSentDepth = 0;

bool TaskStateIs(int state)
{
    return pTaskManager != nullptr && pTaskManager->GetState() == state;
}

bool PendingStateIs(int state)
{
    return pTaskManager != nullptr && pTaskManager->nPendingState == state;
}

// The step is taken only from within -20 to 20, so repeated cheers cannot run away: 15 goes to 35,
// and the next cheer leaves it at 35. DontUpdateExcitement is set either way and stays set until
// ET_ANIMATIC_ENDED clears it.
bool CrowdCheers(cDefaultCrowdGroupController& fans, float by)
{
    if (fans.fExcitement >= -20.0f && fans.fExcitement <= 20.0f)
        fans.fExcitement += by;
    fans.DontUpdateExcitement = true;
    return true;
}

}  // namespace

// ---- Objects ---------------------------------------------------------------

tObjectRecord::tObjectRecord()
{
    mat = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

bool tObjectRecord::IsActive()
{
    return Visible || TaskID != -1;
}

bVector3* tObjectRecord::GetPosPtr()
{
    // Points into mat itself and relies on m41, m42 and m43 lying next to each other as floats.
    // The position read through it changes with the next pose, and for the duration of
    // ReplayRender.
    return reinterpret_cast<bVector3*>(&mat.m41);
}

void tObjectRecord::PlayAnimation(int number, bool backwards)
{
    // A number outside the frame table leaves the current animation running untouched.
    if (number < 0 || number >= g_Resources.AnimationFramesNumber || g_Resources.pAnimFramesArr == nullptr)
        return;
    AnimationIsRunning = true;
    PlaybackSpeed = 1.0f;
    LoopNumber = 1;
    Parameters = 0;
    AnimNumber = number;
    StartFrame = g_Resources.pAnimFramesArr[number].StartFrame;
    EndFrame = g_Resources.pAnimFramesArr[number].EndFrame;
    PlayReverse = backwards;
    // Playing backwards begins at the far end: for frames 30 to 60 it starts at 2.0 s and runs
    // down to 1.0 s, while forwards starts at 1.0 s.
    CurrentTime = static_cast<float>(backwards ? EndFrame : StartFrame) * kFrame;
}

bool tObjectRecord::PoseAt(float time, bMatrix4x4* out, bool* hidden) const
{
    // Without a track, both out and hidden keep their values, so a static prop stays where its
    // matrix already puts it.
    if (AnimationKeysID < 0 || g_Resources.pAnimData == nullptr)
        return false;
    *out = g_Resources.pAnimData->GetMatrix(AnimationKeysID, time, *hidden);
    // The object's own offset is added to the translation row after the track's matrix is built,
    // so the track's rotation and scale do not affect it.
    out->m41 += x;
    out->m42 += y;
    out->m43 += z;
    return true;
}

void tObjectRecord::Update(float dt)
{
    if (Dummy || !AnimationIsRunning)
        return;
    const float start = static_cast<float>(StartFrame) * kFrame;
    const float end = static_cast<float>(EndFrame) * kFrame;
    const float length = end - start;
    // A single-frame animation stops at once, but the rest of this call still runs, so the object
    // takes that pose once before later calls return early.
    if (EndFrame == StartFrame)
        AnimationIsRunning = false;
    if (!PlayReverse) {
        if (AnimationIsRunning)
            CurrentTime += dt * PlaybackSpeed;
        if (!(CurrentTime < end)) {
            // Decremented first: a loop count of 0 never reaches 0 and the
            // animation repeats for as long as its task lets it.
            if (--LoopNumber == 0) {
                AnimationIsRunning = false;
                CurrentTime = end;
            } else {
                // Taking off the length instead of jumping to the start keeps the overshoot, so
                // loops stay in time. With frames 30 to 60 and two loops left, 1.95 s plus 0.1 s
                // gives 2.05 s, which wraps to 1.05 s; the next time past the end stops at 2.0 s.
                CurrentTime -= length;
            }
        }
    } else {
        if (AnimationIsRunning)
            CurrentTime -= dt * PlaybackSpeed;
        if (CurrentTime < start) {
            if (--LoopNumber == 0) {
                AnimationIsRunning = false;
                CurrentTime = start;
            } else {
                CurrentTime += length;
            }
        }
    }
    // Posed after the clamp or wrap, so a finished animation rests exactly on its last frame, or
    // on its first when reversed.
    PoseAt(CurrentTime, &mat, &ScaleSpecialCase);
}

void tObjectRecord::Render()
{
    if (GeometryID < 0 || GeometryID >= g_Resources.GeometriesNumber || ScaleSpecialCase || uRenderStyle == 2)
        return;
    geomSOLID* solid = g_Resources.GeometryPtrArr[GeometryID];
    if (solid == nullptr)
        return;
    // The frustum test needs the solid's bounds, which are used only once it is LOADED; before
    // that the solid is passed on to the draw untested.
    if (solid->uFlags & geomSOLID::LOADED) {
        // Takes the centre to world space with row vectors, the translation being in the fourth
        // row.
        const bVector3& c = solid->vAltCenter;
        bVector3 centre(c.x * mat.m11 + c.y * mat.m21 + c.z * mat.m31 + mat.m41,
                        c.x * mat.m12 + c.y * mat.m22 + c.z * mat.m32 + mat.m42,
                        c.x * mat.m13 + c.y * mat.m23 + c.z * mat.m33 + mat.m43);
        if (!DadiMatrixSystem::IsSphereInFrustum(&centre, solid->fAltRadius))
            return;
    }
    if (pTextureManager != nullptr)
        pTextureManager->SendGSad(GS_TEST_1, kPropPixelTest, true);
    // Props carry their light in their vertex colours: whatever was drawn
    // last (a person, the crowd, the arena) left a multiplier of its own,
    // which would darken or blow out a prop by what happened to precede it.
    // The multiplier goes back for whoever draws next.
    float saved[4];
    std::memcpy(saved, ambMUL, sizeof saved);
    ambMUL[0] = ambMUL[1] = ambMUL[2] = kPropAmbient;
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, mat);
    // The draw gets a local copy, taken after the world transform is set, so anything written
    // through the pointer does not reach the shared matrix.
    bMatrix4x4 m = DadiMatrixSystem::arL2W;
    RenderSOLIDScriptinplace(solid, reinterpret_cast<float(*)[4]>(&m), nullptr, LM_AMBIENT, 0);
    std::memcpy(ambMUL, saved, sizeof saved);
    ++g_Resources.ObjectsDrawn;
}

void tObjectRecord::ReplayRender()
{
    if (ReplayTime < 0.0f)
        return;
    // The replay pose is only borrowed for this draw. Putting mat and the hidden flag back lets
    // the live animation carry on from its own pose when the replay ends.
    const bMatrix4x4 live = mat;
    const bool liveHidden = ScaleSpecialCase;
    PoseAt(ReplayTime, &mat, &ScaleSpecialCase);
    Render();
    mat = live;
    ScaleSpecialCase = liveHidden;
}

// ---- Resources -------------------------------------------------------------

cTask* cRunTimeResourcesManager::AcquireTask()
{
    if (TasksArr == nullptr || TasksNumber <= 0)
        return nullptr;
    // The slot is not marked as taken here: until the caller clears IsComplete, another call
    // returns the same one.
    for (int i = 0; i < TasksNumber; ++i) {
        if (TasksArr[i].IsComplete)
            return &TasksArr[i];
    }
    // A full pool gives up its last task; the object it drove is let go so
    // that a later task on it does not end this one's new work.
    cTask* last = &TasksArr[TasksNumber - 1];
    if (tObjectRecord* o = Object(last->ObjID)) {
        // An object already bound to a different task keeps that binding.
        if (o->TaskID == last->ID)
            o->TaskID = -1;
    }
    return last;
}

void cRunTimeResourcesManager::OnEvent(tEvent* event)
{
    if (event == nullptr)
        return;
    tEventParams p;
    p.Team = event->Team;
    p.SubType = event->SubType;
    p.SubType2 = event->SubType2;
    p.Intensity = event->Intensity;
    for (int i = 0; i < 4; ++i)
        p.FourShorts[i] = static_cast<uint16_t>(event->d.FourShorts[i]);
    p.v3Location = event->v3Location;
    p.v3ExtraVector = event->v3ExtraVector;
    OnEvent(static_cast<int>(event->m_type), p);
}

void cRunTimeResourcesManager::OnEvent(int type, const tEventParams& params)
{
    if (!Allocated || ParserError || gSentDepth >= kMaxSentDepth)
        return;
    cTask* t = AcquireTask();
    if (t == nullptr)
        return;
    // A finished slot may still be named by the object it last drove. That link must go before
    // ObjID is overwritten below, or the object would appear to belong to the new task.
    if (tObjectRecord* o = Object(t->ObjID)) {
        if (o->TaskID == t->ID)
            o->TaskID = -1;
    }
    t->nExternalEvent = type;
    t->ObjID = -1;
    t->IsComplete = false;
    t->m_nFirstPos = t->m_nCurrentPos = 0;
    t->m_nLastFrameTime = t->m_nCurrentTime = 0.0f;
    t->m_ParamsStack.m_nStackIndex = 0;
    // The event's own task is not tagged as cinematic, so for ET_ANIMATIC_ENDED it survives the
    // EndCinematicTasks call below and can run its script.
    t->IsThisNISTask = false;
    t->EventParams = params;

    switch (type) {
    case ET_ANIM_CROWD_STANDUP:
    case ET_ANIM_CROWD_GOES_WILD:
        CrowdCheers(HomeFans, 20.0f);
        CrowdCheers(AwayFans, -20.0f);
        break;
    case ET_ANIM_CROWD_WAVE:
        HomeFans.StartWave();
        break;
    case ET_ANIMATIC_STARTED:
        cDefaultCrowdGroupController::FreezeCrowd = false;
        // Must be set before the script runs below, since the tasks it makes are tagged from this
        // flag.
        IsNISRunning = true;
        break;
    case ET_ANIMATIC_ENDED:
        cDefaultCrowdGroupController::FreezeCrowd = false;
        EndCinematicTasks();
        HomeFans.DontUpdateExcitement = false;
        AwayFans.DontUpdateExcitement = false;
        break;
    default:
        break;
    }

    ++gSentDepth;
    // A slot that still waits from an earlier life runs at the next pass.
    while (!t->IsComplete && !t->Paused)
        t->Run();
    IsNISRunning = false;
    // Time does not advance in these passes; they let tasks the event has just started run at
    // once. The second pass reaches tasks made during the first in slots its loop had already gone
    // by.
    Update(0.0f);
    Update(0.0f);
    --gSentDepth;
}

void cRunTimeResourcesManager::EndCinematicTasks()
{
    for (int i = 0; i < TasksNumber; ++i) {
        cTask& t = TasksArr[i];
        if (!t.IsThisNISTask || t.IsComplete)
            continue;
        if (tObjectRecord* o = Object(t.ObjID)) {
            // The prop keeps its last pose, but with no task it is drawn live only if Visible is
            // set.
            o->TaskID = -1;
            o->AnimationIsRunning = false;
        }
        t.ObjID = -1;
        t.IsComplete = true;
    }
}

void cRunTimeResourcesManager::UpdateRenderStyles()
{
    for (int i = 0; i < ObjectsNumber; ++i)
        StadiumAnimationCulling::SetRenderStyle(&ObjectsArr[i]);
}

void cRunTimeResourcesManager::Update(float dt)
{
    if (ParserError)
        return;
    // Comes before the pause check so that a camera change made while pausing still updates the
    // culling.
    if (StadiumAnimationCulling::UpdateCullingVolume())
        UpdateRenderStyles();
    if (PendingStateIs(nTS_USERPAUSE) || TasksArr == nullptr)
        return;
    const bool live = TaskStateIs(nTS_INGAME) || tEventManager::m_bIsPostingEvents;
    // Outside live play, a task whose object has AnimateInReplay off is held completely, both
    // clock and code, because a replay supplies that object's time. Tasks without an object go on.
    auto mayRun = [&](const cTask& t) {
        if (live)
            return true;
        const tObjectRecord* o = Object(t.ObjID);
        return o == nullptr || o->AnimateInReplay;
    };
    // All clocks and poses move before any script resumes, so a script that looks at another
    // object sees this frame's pose whatever the slot order.
    for (int i = 0; i < TasksNumber; ++i) {
        cTask& t = TasksArr[i];
        if (t.IsComplete || !mayRun(t))
            continue;
        if (tObjectRecord* o = Object(t.ObjID))
            o->Update(dt);
        t.m_nCurrentTime += dt;
    }
    for (int i = 0; i < TasksNumber; ++i) {
        cTask& t = TasksArr[i];
        if (!t.IsComplete && mayRun(t))
            t.RunUntilPaused();
    }
}

void cRunTimeResourcesManager::RenderGeneric(float, bool)
{
    if (!Allocated)
        return;
    ObjectsDrawn = 0;
    const bool live = TaskStateIs(nTS_INGAME) || TaskStateIs(nTS_USERPAUSE);
    for (int i = 0; i < ObjectsNumber; ++i) {
        tObjectRecord& o = ObjectsArr[i];
        if (live || o.AnimateInReplay) {
            if ((o.Visible || o.TaskID != -1) && !o.Dummy) {
                // Records the time shown; -1 in the other branch marks the object as not shown,
                // which ReplayRender takes as nothing to draw.
                o.ReplayTime = o.CurrentTime;
                o.Render();
            } else {
                o.ReplayTime = -1.0f;
            }
        } else {
            o.ReplayRender();
        }
    }
}

void cRunTimeResourcesManager::Deallocate()
{
    // Cleared first, so OnEvent and RenderGeneric turn away calls made from here on.
    Allocated = false;
    // Effects are tied to objects by address, so they must be killed before ObjectsArr is deleted.
    if (ObjectsArr != nullptr)
        for (int i = 0; i < ObjectsNumber; ++i)
            gEffectsSystem.KillEffectsAssociatedWithObject(&ObjectsArr[i]);
    // The code buffer goes back through bFree and the arrays through delete[]; whatever fills
    // these members must allocate to match.
    if (pCompiledScript != nullptr)
        bFree(pCompiledScript);
    delete pAnimData;
    delete[] TasksArr;
    delete[] ObjectsArr;
    if (pInv != nullptr)
        removeSOLID(pInv);
    delete[] GeometryPtrArr;
    delete[] pSamplePtrArr;
    delete[] pAnimFramesArr;
    delete[] pEffectsIdArr;
    pCompiledScript = nullptr;
    pAnimData = nullptr;
    TasksArr = nullptr;
    ObjectsArr = nullptr;
    pInv = nullptr;
    GeometryPtrArr = nullptr;
    pSamplePtrArr = nullptr;
    pAnimFramesArr = nullptr;
    pEffectsIdArr = nullptr;
    // The range checks, such as the one in Object(), depend on these counts, so they must drop to
    // zero together with the arrays.
    TasksNumber = ObjectsNumber = GeometriesNumber = AnimationFramesNumber = SamplesNumber = EffectsNumber = 0;
    CodeLength = 0;
    if (pSound != nullptr && (pSound->m_pScriptRegion != nullptr || pSound->m_bScriptLoadInProgress))
        pSound->Script_UnloadRegion();
    if (EffectsHandle != -1) {
        gEffectsSystem.Effects_UnLoadRegion(EffectsHandle);
        EffectsHandle = -1;
    }
    // This is a second pointer to the code, shared by the tasks, and would dangle after the bFree
    // above.
    if (cTask::pCompiledScript != nullptr) {
        cTask::pCompiledScript = nullptr;
        cTask::nCompiledScriptLength = 0;
    }
    IsNISRunning = false;
}

// ---- Culling ---------------------------------------------------------------

namespace {

// Indexed by ActiveVolume(). SetRenderStyle reads just the clip pair: volume 0 cuts at z = 5,
// volume 1 also at x = -10, and volume 2 keeps anything within 10000 either way.
const cullVolume kVolumes[3] = {
    {{-10000, -10000, -10000}, {10000, 10000, 10000}, {-10000, -10000, -10000}, {10000, 10000, 5}},
    {{-10000, -10000, -10000}, {10000, 10000, 10000}, {-10, -10000, -10000}, {10000, 10000, 5}},
    {{-10000, -10000, -10000}, {10000, 10000, 10000}, {-10000, -10000, -10000}, {10000, 10000, 10000}},
};
int gActiveVolume = 2;
bool gChosen = false;
bool gWasGameplay = false;
int gLastGameCamera = -1;

}  // namespace

void StadiumAnimationCulling::InitializeCullVolumes()
{
    gActiveVolume = 2;
    Reset();
}

void StadiumAnimationCulling::Reset()
{
    gChosen = false;
}

int StadiumAnimationCulling::ActiveVolume()
{
    return gActiveVolume;
}

bool StadiumAnimationCulling::UpdateCullingVolume()
{
    tBaseCameraController* c = tCameraManager::GetCameraController();
    const bool gameplay = c != nullptr && c->GetType() == eCT_GAMEPLAY;
    const int camera = tCameraManager::gameCamera;
    // The volume is chosen again when the game camera, or whether a gameplay controller is active,
    // differs from the last choice, or after Reset. True then means the styles need refreshing,
    // even if the same volume comes out.
    if (gChosen && gameplay == gWasGameplay && camera == gLastGameCamera)
        return false;
    gChosen = true;
    gWasGameplay = gameplay;
    gLastGameCamera = camera;
    const bool play = PendingStateIs(nTS_INGAME) &&
                      (tGame::ePlaySubState == PSS_DOING_FACEOFF || tGame::ePlaySubState == PSS_GAME_PLAY);
    if (play && (camera == 0 || camera == 2))
        gActiveVolume = 0;
    else if (play && camera == 1)
        gActiveVolume = 1;
    else
        gActiveVolume = 2;
    return true;
}

void StadiumAnimationCulling::SetRenderStyle(tObjectRecord* object)
{
    if (object == nullptr || object->GeometryID < 0 || object->GeometryID >= g_Resources.GeometriesNumber)
        return;
    const geomSOLID* solid = g_Resources.GeometryPtrArr[object->GeometryID];
    if (solid == nullptr)
        return;
    // Bounds are not consulted until the solid is loaded, so it counts as visible for now.
    if (!(solid->uFlags & geomSOLID::LOADED)) {
        object->uRenderStyle = 0;
        return;
    }
    const cullVolume& v = kVolumes[gActiveVolume];
    // Boxes that merely touch count as meeting. Under volume 0, a solid from z = 4 to 9 is kept,
    // while one from 6 to 9 gets style 2 and Render skips it. The bounds are the solid's own; the
    // object's matrix plays no part.
    const bool meets = !(solid->vMax.x < v.clipMinV.x || solid->vMin.x > v.clipMaxV.x) &&
                       !(solid->vMax.y < v.clipMinV.y || solid->vMin.y > v.clipMaxV.y) &&
                       !(solid->vMax.z < v.clipMinV.z || solid->vMin.z > v.clipMaxV.z);
    object->uRenderStyle = meets ? 0 : 2;
}
