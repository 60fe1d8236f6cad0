// Turns the game's events into visual effects: the puck's shot, pass and
// carry effects, its glow and shadow, impacts of a player on fire, goal and
// intro effects, hot spots, sweat spray and fight fire. Owns the tasks that
// update and draw the effect system, switches its play mode with the
// program's state, and records the puck's shot effect for the replays.
#pragma once

#include "Global/src/effects/EffectSystem.h"
#include "Global/src/effects/FXGroup.h"
#include "Global/src/replay/ReplayBuffer.h"

class tEvent;
struct tAdvancedSettings;
class tEventHandlerNode;
class tTask;
class tTeam;

class tEffectDirector {
public:
    // The tasks "Update Visual Effects" and "Render Visual Effects" and the
    // permanent event handler.
    tEffectDirector();
    ~tEffectDirector();
    tEffectDirector(const tEffectDirector&) = delete;
    tEffectDirector& operator=(const tEffectDirector&) = delete;

    static void Update(tTask* task, float time, float dt);
    static void Render(tTask* task, float time, float dt);
    static int EventHandler(tEvent* event);
    // Applies the puck-effect settings of the match.
    static void Refresh();
    // One effect group at each suitably named arena trigger.
    static void StartMaxPositionedEffects();

    // Whether a side's fire is shown: it is on fire and the players asked
    // for the fire look.
    static bool IsFireVisualEffectOn(int side, const tAdvancedSettings* advanced);
    static bool IsFireVisualEffectOn(const tTeam* team, const tAdvancedSettings* advanced);

    inline static FXGroup mPuckShadowHandle;
    inline static FXGroup mPuckShotHandle;
    inline static FXGroup mPuckEffectHandle;
    inline static FXGroup mPuckGlowHandle;
    inline static FXGroup mPlayerShockEffect;
    inline static FXGroup mHomeHotSpotEffect;
    inline static FXGroup mAwayHotSpotEffect;
    // The chosen groups, kept as kinds so that a group is always looked up
    // among the records loaded now (SFX_NONE: none).
    inline static eEffect ShotEffect = SFX_NONE;
    inline static eEffect PassEffect = SFX_NONE;
    inline static eEffect MoveEffect = SFX_NONE;
    inline static eEffect GlowEffect = SFX_NONE;
    inline static eEffect ShadowEffect = SFX_NONE;
    inline static eEffect PulseShadowEffect = SFX_NONE;
    inline static int mPuckEffectState = 0;  // 0 none, 1 carried shadow, 2 pulsing shadow
    inline static float fTimeOfLastPuckHitEffect = 0.0f;
    // Effects are drawn for the front end's fixed camera; particles then
    // treat y as the vertical axis.
    inline static bool StaticCamera = false;
    // Whether the player indicators are drawn; cinematics switch them off.
    inline static bool ShowIndicators = true;
    inline static bool CurrentlyPlayingNIS = false;
    inline static tTask* pUpdateTask = nullptr;
    inline static tTask* pRenderTask = nullptr;
    inline static tEventHandlerNode* pEffectNode = nullptr;
};

extern tEffectDirector* pEffectDirector;

// Deletes an effects owner's update and render tasks and removes its event
// handler; all three are null afterwards.
void RemoveEffectTasks(tTask*& update, tTask*& render, tEventHandlerNode*& handler);

// The "Effects" packet: the shot effect on the puck, as its kind.
constexpr unsigned int EFFECTS_PACKET_BYTES = 8;
extern int CurrentPuckShotState;
extern int SavedPuckState;
extern unsigned char NotInReplay;
extern unsigned int EffectReplayTypeUID;
extern unsigned int EffectReplayUID;
extern bool gShowScoringDebugInfo;

// Plays the puck's shot effect back from the "Effects" packets.
class EffectReplayHandler : public tReplayPacketHandler {
public:
    void EnterReplay() override;
    void ExitReplay() override;
    void HandlePacket(unsigned int uid, const tPacketBuffer* data, const tPacketBuffer* data2, float t) override;
};

extern EffectReplayHandler* pEffectReplayHandler;
