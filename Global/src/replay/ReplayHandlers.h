// The match's own replay recorders: the broken panes of the glass and the
// score and period, both stored by the match step with the frame's real
// (unclamped) time so that their pacing follows the clock the viewer sees.
#pragma once

#include <cstdint>

#include "Global/src/replay/ReplayBuffer.h"

class bList;
class tDrawableBiped;
class tDrawablePuck;
class tDrawableNet;

// Paces a recorder the way TestStorePacket does, for recorders that are not
// handlers themselves.
class cReplayUpdateTimer {
public:
    explicit cReplayUpdateTimer(float rate = 0.0f) : mfUpdateRate(rate) {}
    bool TestForUpdate(float dt);

    float mfUpdateRate;
    float mfTime = 0.0f;
};

// The game-state payload: both scores and the period, 12 bytes
// little-endian.
struct tGamestateReplayPacket {
    int32_t score[2];  // home, away
    int32_t period;
};
static_assert(sizeof(tGamestateReplayPacket) == 12, "the game-state payload is 12 bytes");
constexpr unsigned int nGamestatePacketBytes = 12;
void WriteGamestatePacket(const tGamestateReplayPacket& packet, uint8_t* out);
tGamestateReplayPacket ReadGamestatePacket(const uint8_t* in);

// The people of the replay: copies posed from the recorded packets, never the
// live ones. A slot is taken by the first packet of an ordinal and released
// at the first draw that finds it unused.
class tBipedReplayHandler : public tReplayPacketHandler {
public:
    static constexpr int NUM_BIPEDS = 25;
    static constexpr int NUM_GOALIES = 6;

    ~tBipedReplayHandler() override;
    void EnterReplay() override;
    void ExitReplay() override;
    void BeginFrame() override;
    void Draw() override;
    void DrawEffects() override;
    void HandlePacket(unsigned int uid, const tPacketBuffer* data, const tPacketBuffer* data2, float t) override;
    void GetCameraTarget(bList* targets) override;
    bool UseHuffman() override { return true; }

    // The allocated biped used this frame with that ordinal, or null.
    static tDrawableBiped* GetReplayBipedFromUID(int ordinal);
    // Slot n's biped when it is allocated and used this frame, else null.
    static tDrawableBiped* GetUsedBiped(int n);

    static tDrawableBiped* Biped[NUM_BIPEDS];
    static unsigned int uOrdinal[NUM_BIPEDS];
    static bool bAllocated[NUM_BIPEDS];
    static bool bUsedThisFrame[NUM_BIPEDS];

private:
    // The copies are made as a replay starts: people need the animation
    // system, which start-up has not made when the handler is.
    static void MakeBipeds();
};

class tPuckReplayHandler : public tReplayPacketHandler {
public:
    static constexpr int NUM_PUCKS = 2;

    ~tPuckReplayHandler() override;
    void EnterReplay() override;
    void ExitReplay() override;
    void BeginFrame() override;
    void Draw() override;
    void DrawEffects() override;
    void HandlePacket(unsigned int uid, const tPacketBuffer* data, const tPacketBuffer* data2, float t) override;
    void GetCameraTarget(bList* targets) override;

    tDrawablePuck* Puck[NUM_PUCKS] = {};
    bool bUsedThisFrame[NUM_PUCKS] = {};
};

class tNetReplayHandler : public tReplayPacketHandler {
public:
    static constexpr int NUM_NETS = 2;

    ~tNetReplayHandler() override;
    void EnterReplay() override;
    void ExitReplay() override;
    void BeginFrame() override;
    void Draw() override;
    void HandlePacket(unsigned int uid, const tPacketBuffer* data, const tPacketBuffer* data2, float t) override;

    // A replay net used this frame, else null.
    static tDrawableNet* GetNet(int n);

    static tDrawableNet* Nets[NUM_NETS];
    static bool bUsedThisFrame[NUM_NETS];
};

// Spherical interpolation from a to b, the short way round.
struct tQuaternion;
void ReplaySlerp(tQuaternion& out, const tQuaternion& a, const tQuaternion& b, float t);
// An angle from a toward b the short way: a + the signed 16-bit difference
// times t.
unsigned short ReplayAngleLerp(unsigned short a, unsigned short b, float t);

class cGamestateReplayHandler : public tReplayPacketHandler {
public:
    // Registers "cGState" and one object with the replay buffer, when there
    // is one.
    cGamestateReplayHandler();

    // Playback: the earlier packet becomes what the overlays show.
    void HandlePacket(unsigned int uid, const tPacketBuffer* data, const tPacketBuffer* data2, float t) override;

    uint32_t uReplayTypeUID = 0;
    uint32_t uReplayUID = 0;
    cReplayUpdateTimer mUTimer{1.0f};
};

// The score and period of the replay being played back.
extern tGamestateReplayPacket gGamestateReplayPacket;

class cGlassReplayHandler : public tReplayPacketHandler {
public:
    static constexpr int MAX_BROKEN_PANES = 5;
    static constexpr float STORE_INTERVAL = 0.2f;

    // Registers "cGlass" and one object with the replay buffer, when there
    // is one.
    cGlassReplayHandler();

    // A pane breaks: listed while there is room (a sixth is not recorded),
    // and the list is stored at the next call.
    void BreakGlass(int pane);
    // A pane is whole again: every mention of it leaves the list, which is
    // stored at the next call.
    void MakeGlass(int pane);
    // Counts the store interval down by dt; when it runs out, starts it again
    // and stores the list: a 16-bit count, then the panes.
    void StoreReplayPacket(float dt);

    // Playback: the arena's panes as the earlier packet lists them.
    void HandlePacket(unsigned int uid, const tPacketBuffer* data, const tPacketBuffer* data2, float t) override;
    // Back to the live list.
    void ExitReplay() override;

    int nNumBrokenPanes = 0;
    int nBrokenPanes[MAX_BROKEN_PANES] = {};
    float fTimeToSave = 0.0f;
    uint32_t uReplayTypeUID = 0;
    uint32_t uReplayUID = 0;
};

// Made by the replay front; null until then.
extern cGlassReplayHandler* pGlassReplayHandler;
extern cGamestateReplayHandler* pGamestateReplayHandler;
