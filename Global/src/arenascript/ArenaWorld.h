// The run-time world of an arena script: the script threads that run the
// compiled code, the arena's animated props they drive, and the resources
// (code, geometry, key-frame data, samples, effects) loaded for them.
#pragma once

#include <cstdint>

#include "Global/src/arenascript/CompilerDictionary.h"
#include "Global/src/arenascript/ScriptObject.h"
#include "Global/src/eventman/EventTypes.h"
#include "bWare/inc/bVector.h"

class tEvent;
class cAnimationData;
struct geomSOLID;
struct bSample;

// What a script thread knows of the event that started its chain.
struct tEventParams {
    int32_t Team = 0;
    int32_t SubType = 0;
    int32_t SubType2 = 0;
    float Intensity = 0.0f;
    uint16_t FourShorts[4] = {};
    bVector3 v3Location{0.0f, 0.0f, 0.0f};
    bVector3 v3ExtraVector{0.0f, 0.0f, 0.0f};
};

// The operand stack of one thread. The code never needs more than 16
// entries: a push beyond them is dropped and a pop of an empty stack gives 0,
// so damaged code cannot reach past the array.
struct cParamsStack {
    static constexpr int kDepth = 16;
    int32_t m_nStackIndex = 0;
    tElement m_aStackArr[kDepth] = {};

    void Push(int32_t v)
    {
        if (m_nStackIndex < kDepth)
            m_aStackArr[m_nStackIndex++].i = v;
    }
    void PushFloat(float f);
    int32_t Pop() { return m_nStackIndex > 0 ? m_aStackArr[--m_nStackIndex].i : 0; }
    float PopFloat();
};

// One cooperative script thread.
class cTask {
public:
    // Executes one instruction; nothing once the task is complete.
    void Run();
    // Runs until the task waits or ends.
    void RunUntilPaused();

    bool IsComplete = true;
    bool Paused = false;
    bool IsThisNISTask = false;
    int32_t ID = 0;
    int32_t ObjID = -1;
    int32_t nExternalEvent = 0;
    tEventParams EventParams;
    int32_t m_nFirstPos = 0;
    int32_t m_nCurrentPos = 0;
    float m_nLastFrameTime = 0.0f;
    float m_nCurrentTime = 0.0f;
    cParamsStack m_ParamsStack;

    // The code every task runs, published once loading has finished.
    static const tElement* pCompiledScript;
    static int32_t nCompiledScriptLength;

private:
    // The next element of the code and the position past it; an index past
    // the code reads as op_end so that a task never runs off its end.
    int32_t Fetch();
};

// Set while the event handler for a cinematic start runs: the tasks made
// meanwhile end with the cinematic.
extern bool IsNISRunning;

// One arena prop.
class tObjectRecord : public cScriptObject {
public:
    tObjectRecord();
    bool IsActive() override;
    bVector3* GetPosPtr() override;

    // Binds new tasks (one per element of the object's list) at startPos,
    // with the parent's event data.
    void CreateNewTask(int startPos, const cTask* parent);
    // Advances the animation by dt and poses the object from its track.
    void Update(float dt);
    // The object's matrix at an animation time, from its track; false (mat
    // unchanged) when it has none.
    bool PoseAt(float time, bMatrix4x4* out, bool* hidden) const;
    void Render();
    void ReplayRender();
    // Starts an animation of the frame table.
    void PlayAnimation(int number, bool backwards);

    int32_t AnimationKeysID = -1;
    int32_t GeometryID = -1;
    int32_t ScriptID = -1;
    int32_t TaskID = -1;
    int32_t StartFrame = 0;
    int32_t EndFrame = 0;
    int32_t Parameters = 0;
    int32_t LoopNumber = 0;
    int32_t AnimNumber = 0;
    float CurrentTime = 0.0f;
    float PlaybackSpeed = 1.0f;
    float ReplayTime = -1.0f;
    bool Visible = false;
    bool AnimationIsRunning = false;
    bool PlayReverse = false;
    bool Dummy = false;
    bool Slave = true;
    bool AboveIce = true;
    bool NonTransparentSide = true;
    bool SolidObject = true;
    bool AnimateInReplay = true;
    bool ScaleSpecialCase = false;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bMatrix4x4 mat;
    uint8_t uRenderStyle = 0;
    int32_t ArraySize = 0;
    int32_t ListSize = 0;
};

struct tSoundRecord {
    bSample* pSample = nullptr;
};
struct tSFXRecord {
    int32_t EffectGroupId = -1;
};

class cRunTimeResourcesManager {
public:
    // Starts a task at the head of the code for the event and hooks the
    // crowd and the cinematics.
    void OnEvent(tEvent* event);
    // The same for the parts of an event a task carries (the script's own
    // events, sent by op_command_send_event).
    void OnEvent(int type, const tEventParams& params);
    // Animation clocks, then every live task until it waits or ends.
    void Update(float dt);
    void RenderGeneric(float dt, bool aboveIce);
    void Deallocate();
    // A free task slot, or the last one taken over.
    cTask* AcquireTask();
    // Every task started during the cinematic ends with it.
    void EndCinematicTasks();
    // Every object's culling style against the active volume.
    void UpdateRenderStyles();

    tObjectRecord* Object(int index)
    {
        return index >= 0 && index < ObjectsNumber ? &ObjectsArr[index] : nullptr;
    }

    bool Allocated = false;
    tElement* pCompiledScript = nullptr;
    cAnimationData* pAnimData = nullptr;
    cTask* TasksArr = nullptr;
    tObjectRecord* ObjectsArr = nullptr;
    geomSOLID** GeometryPtrArr = nullptr;
    tSFXRecord* pEffectsIdArr = nullptr;
    geomSOLID* pInv = nullptr;
    tSoundRecord* pSamplePtrArr = nullptr;
    tAnimationRecord* pAnimFramesArr = nullptr;
    int32_t TasksNumber = 0;
    int32_t ObjectsNumber = 0;
    int32_t GeometriesNumber = 0;
    int32_t AnimationFramesNumber = 0;
    int32_t SamplesNumber = 0;
    int32_t EffectsNumber = 0;
    int32_t EffectsHandle = -1;
    int32_t CodeLength = 0;
    // Objects drawn in the last pass.
    int32_t ObjectsDrawn = 0;
};

extern cRunTimeResourcesManager g_Resources;

// The camera-dependent culling of props: the overhead game camera drops
// whatever stands above 5 m, the side one also the near side's props.
struct cullVolume {
    bVector3 transMinV, transMaxV, clipMinV, clipMaxV;
};
namespace StadiumAnimationCulling {
void InitializeCullVolumes();
// True when the active volume may have changed since the last call.
bool UpdateCullingVolume();
void SetRenderStyle(tObjectRecord* object);
// 0 overhead, 1 side, 2 cinematic.
int ActiveVolume();
// Forces the next UpdateCullingVolume to choose again.
void Reset();
}  // namespace StadiumAnimationCulling
