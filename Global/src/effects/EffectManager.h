// The match's physics-driven effects: a small pool of particle systems and
// the glass break that uses them (a pane shatters into a grid of shards
// that fly, fall, bounce on the ice and vanish while the pane is made whole
// again). Its render task is also the frame's hook for the teams' and the
// puck's effect passes.
#pragma once

#include <cstdint>

#include "Global/src/replay/ReplayBuffer.h"
#include "bWare/inc/bList.h"
#include "bWare/inc/bVector.h"

class tEvent;
class tEventHandlerNode;
class tTask;
class tPhSimpleParticleSystem;
class tDynamicPhysicsObject;
struct pane;

constexpr unsigned int GLASSBREAK_NUMBER_OF_PARTICLES = 289;  // a 17 x 17 grid
constexpr float GLASSBREAK_LIFE = 5.0f;
constexpr float GLASSBREAK_DRAG = -1.1f;
constexpr float GLASSBREAK_GRAVITY = -13.2f;
constexpr float GLASSBREAK_BOUNCE_VELX = 0.8f;
constexpr float GLASSBREAK_BOUNCE_VELY = 0.8f;
constexpr float GLASSBREAK_BOUNCE_VELZ = 0.35f;
constexpr float GLASSBREAK_ROTATION = 100.0f;
constexpr float GLASS_MAX_XV = 6.0f;
constexpr float GLASS_MAX_YV = 6.0f;
constexpr float GLASS_MAX_ZV = 0.0f;
constexpr float GLASS_PARTICLE_WIDTH = 0.04f;
constexpr float GLASS_PARTICLE_HEIGHT = 0.02f;
constexpr unsigned int GLASSBREAK_PARTICLE_ALPHA = 40;
constexpr unsigned int GLASSBREAK_PARTICLE_RED = 84;
constexpr unsigned int GLASSBREAK_PARTICLE_GREEN = 84;
constexpr unsigned int GLASSBREAK_PARTICLE_BLUE = 84;
constexpr int GLASS_BROKEN_BY_PUCK = 1;
constexpr int GLASS_BROKEN_BY_PLAYER = 0;
// Where a shard meets the ice.
constexpr float GLASSBREAK_BOUNCE_HEIGHT = 0.05f;

struct tFXParticle {
    unsigned int uColour = 0;  // 0xAARRGGBB
    unsigned char eState = 0;  // 0 live, 1 not live
    unsigned char eType = 1;
    float fEnergy = 0.0f;
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    float fData = 0.0f;  // the shard's spin, which nothing draws

    void SetState(unsigned char state) { eState = state; }
};

struct tFXParticleSystem {
    tFXParticle* pParticle;
};

enum ePARTICLE_SYSTEM_STATE : int {
    PSS_UNUSED = 0,
    PSS_USED = 1,
};

class tParticleSystem {
public:
    explicit tParticleSystem(unsigned int n);
    ~tParticleSystem();
    tParticleSystem(const tParticleSystem&) = delete;
    tParticleSystem& operator=(const tParticleSystem&) = delete;

    void Emit(unsigned int i, bVector3 pos, bVector3 vel, unsigned int colour, float energy);

    tPhSimpleParticleSystem* mPSystem;
    tFXParticleSystem* mFXSystem;
    ePARTICLE_SYSTEM_STATE eState = PSS_UNUSED;
    unsigned int uNumParticles;
};

enum eEFFECT_STATE : int {
    PES_UNUSED = 0,
    PES_ACTIVE = 1,
    PES_QUEUEDFORDELETION = 2,
};

enum eEFFECT_TYPE : int {
    FX_PUCK_SNOW = 0,
    FX_GLASS_BREAK = 22,
    FX_GENERIC_SPRITE = 32,
};

class tEffect : public bTNode<tEffect> {
public:
    explicit tEffect(bool replayable);
    virtual ~tEffect() {}
    tEffect(const tEffect&) = delete;
    tEffect& operator=(const tEffect&) = delete;

    virtual void Destroy() {}
    virtual void PreRender() {}
    virtual void Render() {}
    virtual void PostRender() {}
    virtual void Update(float) {}
    virtual bool TestEffect() { return false; }

    unsigned char bActiveInAIR = 0;
    float fCurrentActiveTime = 0.0f;
    float fTotalActiveTime = 0.0f;
    float fAge = 0.0f;
    unsigned int fData = 0;
    unsigned int uData = 0;
    tParticleSystem* ps = nullptr;
    unsigned int uRandomSeed = 0;
    void (*UserEmitterFunction)() = nullptr;
    bVector3 vEffectPosition{0.0f, 0.0f, 0.0f};
    tEffect* link = nullptr;
    unsigned char bVisible = 1;
    unsigned char bActiveInGame = 1;
    unsigned char bActiveInIR = 0;
    unsigned char bCreatedInIR = 0;
    unsigned char bIsReplayable = 0;
    eEFFECT_STATE eState = PES_ACTIVE;
    eEFFECT_TYPE eType = FX_PUCK_SNOW;
    unsigned int uReplayUID = 0;

    static unsigned int uReplayTypeUID;
};

class tGlassBreak : public tEffect {
public:
    tGlassBreak(tParticleSystem* system, unsigned int n, bool stadiumPane);
    ~tGlassBreak() override;

    // The pane index, negative when no pane is at the position.
    int Init(tEvent* e, bVector3& pos);
    void Update(float dt) override;
    void Render() override;

    unsigned char bStadiumPane;
    int nPaneIndex = -1;
    bVector3 pCorners[4];  // the pane's corners A, C, D, B
    pane* pGlassPane = nullptr;
    unsigned int uInitialColour = 0;
    unsigned int uNumActiveParticles = 0;
    unsigned int uNumRequestedParticles;
    bVector3 vInitialPos{0.0f, 0.0f, 0.0f};
};

// The "Effect" replay packet of a glass break.
struct tEffectReplayPacket {
    int32_t type;
    float fAge;
    uint32_t fData;
    uint32_t uData;
    uint32_t uRandomSeed;
    uint32_t pad[3];
    float vPosition[4];
};
static_assert(sizeof(tEffectReplayPacket) == 48, "the Effect packet is 48 bytes");

class tEffectManager {
public:
    static constexpr int MAX_SYSTEMS = 2;
    static constexpr unsigned int SMALL_SYSTEM = 20;
    static constexpr unsigned int MEDIUM_SYSTEM = 100;
    static constexpr unsigned int LARGE_SYSTEM = 300;

    tEffectManager(unsigned int large, unsigned int medium, unsigned int small);
    virtual ~tEffectManager();
    tEffectManager(const tEffectManager&) = delete;
    tEffectManager& operator=(const tEffectManager&) = delete;

    tParticleSystem* GetParticleSystem(unsigned int n);
    tEffect* CreateParticleEffect(tEvent* e);
    void DeleteEffect(tEffect* effect);
    // Every running effect ends, those of the effect system too.
    void DeleteAllEffects();

    static void Update(tTask* task, float time, float dt);
    static void Render(tTask* task, float time, float dt);
    static int EffectsEventHandler(tEvent* e);

    bMatrix4x4 mFaceCameraRot{};
    unsigned int uNumLargeSystems;
    unsigned int uNumMediumSystems;
    unsigned int uNumSmallSystems;
    unsigned int uNumTotalSystems;
    tParticleSystem* mParticleSystemList[MAX_SYSTEMS] = {};
    bTList<tEffect> mEffectList;

    static tTask* pUpdateTask;
    static tTask* pRenderTask;
    static tEventHandlerNode* pEventHandlerNode;

private:
    void Forget(tEffect* effect);
};

extern tEffectManager* pEffectManager;
extern unsigned char gAllowGlassBreak;

void GlassForceFunction(tDynamicPhysicsObject& object, int state);

// The top of the glass above the boards at a ground position: the highest
// corner of the pane there, or the standard height where there is none.
float Stadium_GetGlassHeight(bVector3* position);

// Plays glass breaks back from the "Effect" packets: each playback frame
// rebuilds the break from its recorded seed, at its recorded age.
class tGlassBreakReplayHandler : public tReplayPacketHandler {
public:
    void BeginFrame() override;
    void Draw() override;
    void ExitReplay() override;
    void HandlePacket(unsigned int uid, const tPacketBuffer* data, const tPacketBuffer* data2, float t) override;

    tEffect* pEffect = nullptr;
};

extern tGlassBreakReplayHandler* pGlassBreakReplayHandler;
