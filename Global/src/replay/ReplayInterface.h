// The replay system's front door: its packet handlers, the switching of
// recording on and off, the user replay driven from a pad, the automatic
// replay's frame, and the playback's per-frame, drawing and effect calls.
#pragma once

#include "Global/src/replay/LockedReplayManager.h"
#include "Global/src/replay/ReplayBuffer.h"

class bList;
class tClock;
class tEvent;
class tEventHandlerNode;
class tTask;
class tDrawableProp;

class tPropReplayHandler : public tReplayPacketHandler {
public:
    static constexpr int NUM_PROPS = 2;

    void EnterReplay() override;
    void ExitReplay() override;
    void BeginFrame() override;
    void Draw() override;
    void HandlePacket(unsigned int uid, const tPacketBuffer* data, const tPacketBuffer* data2, float t) override;

    // While above 0, prop packets are stored every frame.
    int nForceStorePacket = 0;
    // The water bottles of the replay; the people's own props ride on the
    // replay people.
    tDrawableProp* Props[NUM_PROPS] = {};
    bool bUsedThisFrame[NUM_PROPS] = {};
};

class tReplayInterface {
public:
    static constexpr int MAX_HANDLERS = 16;

    tReplayInterface();
    ~tReplayInterface();
    tReplayInterface(const tReplayInterface&) = delete;
    tReplayInterface& operator=(const tReplayInterface&) = delete;

    static int EventHandler(tEvent* event);
    // Playback of an automatic replay starts: every handler enters it.
    void StartAutoreplay();
    // Leaves replay playback; every handler returns to live play.
    void ExitReplay();
    // Recording switches on once delay seconds have passed.
    void StartRecording(float delay);
    // Recording switches off after delay / 2 seconds.
    void StopRecording(float delay);
    // Whether the pause menu may offer the replay: some frames recorded, no
    // fight, and the period's clock has run.
    static bool IsPlaybackPossible();
    static void GetCameraTargets(bList* targets);
    static void SetAutoReplayPlaybackSpeed(float scale) { fAutoReplayTimeScale = scale; }
    static void SetAutoReplayTimeParameters(float start, float end)
    {
        fStartTime = start;
        fEndTime = end;
    }

    // Links a handler ahead of every other: loops run from the newest.
    static void LinkHandler(tReplayPacketHandler* handler);
    static void UnlinkHandler(tReplayPacketHandler* handler);

    static void UserReplayUpdate(tTask* task, float time, float dt);
    static void AutoReplayUpdate(tTask* task, float time, float dt);
    static void Draw(tTask* task, float time, float dt);
    static void DrawEffects(tTask* task, float time, float dt);
    static void MyStartRecording(unsigned long param1, unsigned long param2);
    static void MyStopRecording(unsigned long param1, unsigned long param2);

    // Newest first.
    static tReplayPacketHandler* PacketHandlers[MAX_HANDLERS];
    static int nNumPacketHandlers;
    static cReplayHandle mHandle;
    static bool bInReplay;
    static int bSavedAnimationMirroring;
    static tTask* pUserReplayUpdateTask;
    static tTask* pAutoReplayUpdateTask;
    static tTask* pDrawTask;
    static tTask* pDrawEffectsTask;
    static tEventHandlerNode* pEventHandler;
    static tClock* pStartRecordingClock;
    static tClock* pStopRecordingClock;
    static float fUserReplaySpeedScale;
    static float tkSlowMoPlayBackTimeScale;
    static float fStartTime;
    static float fEndTime;
    static float fAutoReplayTimeScale;

private:
    static void EnterUserReplay();
    static void ResumeAutoreplay();
    static void LeaveReplay();
};

extern tReplayInterface* pReplay;
extern tPropReplayHandler* pPropReplayHandler;
