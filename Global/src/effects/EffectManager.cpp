/*
 * Turns a glass-break event into a flying grid of shards and carries it from creation to removal.
 * An event reaches CreateParticleEffect, which borrows a pooled particle system, lets
 * tGlassBreak::Init break the pane and launch the shards, and puts the effect on the manager's
 * list. From then on the physics engine moves the shards through GlassForceFunction, while the
 * manager's update task bounces, ages and records them and its render task draws them. An expired
 * effect is only marked, and the next update frees it, which returns the system to the pool. In a
 * replay tGlassBreakReplayHandler feeds recorded seeds and positions back through the same
 * creation path.
 */
#include "Global/src/effects/EffectManager.h"

#include <cstring>
#include <new>

#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/effects/EffectDirector.h"
#include "Global/src/effects/EffectSystem.h"
#include "Global/src/effects/IndicatorSprites.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/phobject/PuckCollision.h"
#include "Global/src/physics/Particle.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/replay/ReplayHandlers.h"
#include "Global/src/sound/SFXManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"
#include "psx2/src/render/PostRender.h"
#include "psx2/src/stadium/Glass.h"

tEffectManager* pEffectManager = nullptr;
// Cleared by the manager's constructor for a fantasy arena; CreateParticleEffect then discards
// each break it has built.
unsigned char gAllowGlassBreak = 1;
tTask* tEffectManager::pUpdateTask = nullptr;
tTask* tEffectManager::pRenderTask = nullptr;
tEventHandlerNode* tEffectManager::pEventHandlerNode = nullptr;
unsigned int tEffect::uReplayTypeUID = 0;
tGlassBreakReplayHandler* pGlassBreakReplayHandler = nullptr;

namespace {

// Written as a complement, so a state that is not listed here runs the update task. Rendering
// additionally stops in the user pause.
constexpr int kUpdateStates = ~(nTS_FRONTEND | nTS_LIMBO | nTS_VIEWER | nTS_INTERMISSION | nTS_MOVIEPLAYER);
constexpr int kRenderStates = kUpdateStates & ~nTS_USERPAUSE;
// Render draws its shards in this opaque grey, whatever colour Emit stored for them.
constexpr unsigned int kShardColour = 0xFF606060u;

// Builds an object in bMalloc memory, so it must be released with Unmake and not with delete.
template <class T, class... Args>
T* Make(Args&&... args)
{
    return new (bMalloc(static_cast<int>(sizeof(T)), 0)) T(static_cast<Args&&>(args)...);
}

// Runs the destructor, then returns the memory. Forget passes a tEffect pointer here, and the
// virtual destructor makes sure the derived one runs.
template <class T>
void Unmake(T* p)
{
    p->~T();
    bFree(p);
}

// The state the task manager is heading for, which can differ from State() during a switch; 0
// without a task manager.
int Pending()
{
    return pTaskManager != nullptr ? pTaskManager->nPendingState : 0;
}

// Tests the pending state rather than the current one, so it already holds while the switch into a
// replay is under way.
bool PendingReplay()
{
    return Pending() == nTS_USERREPLAY || Pending() == nTS_AUTOREPLAY;
}

int State()
{
    return pTaskManager != nullptr ? pTaskManager->GetState() : 0;
}

bool FightUnderWay()
{
    return pFightManager != nullptr && pFightManager->IsFightInProgress();
}

// Whether the manager updates and draws the effect in the task's state.
bool Runs(const tEffect* e)
{
    // tGlassBreak leaves both replay flags at 0, so the manager runs it only in game; in a replay
    // its handler draws it instead.
    const int s = State();
    return s == nTS_INGAME || (s == nTS_USERREPLAY && e->bActiveInIR) || (s == nTS_AUTOREPLAY && e->bActiveInAIR);
}

bVector3 Corner(const triDef* t)
{
    return bVector3(t->x, t->y, t->z);
}

// The pane is whole again: the glass replay forgets it.
void ForgetPane(const tEffect* e)
{
    // Skipped when a replay is pending, because deleting a playback effect must not alter what the
    // glass replay remembers of the match.
    if (e->eType != FX_GLASS_BREAK || PendingReplay() || pGlassReplayHandler == nullptr)
        return;
    pane p{};
    const int index = GetPane(e->vEffectPosition.x, e->vEffectPosition.y, &p);
    if (index >= 0)
        pGlassReplayHandler->MakeGlass(index);
}

}  // namespace

// Builds two parallel arrays: index i is the same particle in mPSystem, which holds its motion,
// and in mFXSystem, which holds its look.
tParticleSystem::tParticleSystem(unsigned int n) : uNumParticles(n)
{
    mPSystem = Make<tPhSimpleParticleSystem>(n);
    mFXSystem = static_cast<tFXParticleSystem*>(bMalloc(sizeof(tFXParticleSystem), 0));
    // At least one element is allocated, so a system of zero particles still has a valid array to
    // free.
    mFXSystem->pParticle = static_cast<tFXParticle*>(bMalloc(static_cast<int>(sizeof(tFXParticle) * (n ? n : 1)), 0));
    for (unsigned int i = 0; i < n; ++i)
        new (&mFXSystem->pParticle[i]) tFXParticle();
}

tParticleSystem::~tParticleSystem()
{
    Unmake(mPSystem);
    bFree(mFXSystem->pParticle);
    bFree(mFXSystem);
}

// Places one particle and makes it live. An index beyond the system is ignored.
void tParticleSystem::Emit(unsigned int i, bVector3 pos, bVector3 vel, unsigned int colour, float energy)
{
    if (i >= uNumParticles)
        return;
    // Writes the physics state that is current now and keeps each w as it was, since w is not part
    // of the position or velocity given here.
    const int s = mPSystem->nCurrState;
    mPSystem->Positions(s)[i] = bVector4(pos.x, pos.y, pos.z, mPSystem->Positions(s)[i].w);
    mPSystem->Velocities(s)[i] = bVector4(vel.x, vel.y, vel.z, mPSystem->Velocities(s)[i].w);
    tFXParticle& p = mFXSystem->pParticle[i];
    p.eState = 0;
    p.uColour = colour;
    p.fEnergy = energy;
}

// Only a replayable effect made outside a user replay is registered; one rebuilt for playback must
// not be recorded as a new object.
tEffect::tEffect(bool replayable)
{
    bIsReplayable = replayable ? 1 : 0;
    bCreatedInIR = Pending() == nTS_USERREPLAY ? 1 : 0;
    if (bIsReplayable && !bCreatedInIR)
        RegisterReplayObject("Effect", pGlassBreakReplayHandler, &uReplayTypeUID, &uReplayUID);
}

tGlassBreak::tGlassBreak(tParticleSystem* system, unsigned int n, bool stadiumPane)
    : tEffect(true), bStadiumPane(stadiumPane ? 1 : 0), uNumRequestedParticles(n)
{
    eType = FX_GLASS_BREAK;
    ps = system;
    // The requested particles start as not live, and Emit revives them one by one, so a break
    // whose Init finds no pane has nothing to draw.
    for (unsigned int i = 0; i < n && i < system->uNumParticles; ++i)
        system->mFXSystem->pParticle[i].eState = 1;
    if (bStadiumPane) {
        pGlassPane = static_cast<pane*>(bMalloc(sizeof(pane), 0));
        std::memset(static_cast<void*>(pGlassPane), 0, sizeof(pane));
        // Index -1 marks a pane that has not been found yet; the destructor relies on it to know
        // whether there is anything to undo.
        pGlassPane->index = -1;
    }
}

// Gives the particle system back to the pool and undoes Init: the pane is made whole and the
// system leaves the physics engine.
tGlassBreak::~tGlassBreak()
{
    if (ps != nullptr)
        ps->eState = PSS_UNUSED;
    if (pGlassPane != nullptr) {
        if (pGlassPane->index != -1) {
            // With a replay pending the pane is left as it is, so ending a playback effect does
            // not repair the glass.
            if (!PendingReplay())
                MakeOrBreakPane(pGlassPane->index, 0);
            if (ps != nullptr && ps->mPSystem->bIsolated)
                tPhysicsEngine::RemoveObject(ps->mPSystem);
        }
        bFree(pGlassPane);
    }
}

// Breaks the pane at the position and launches the shards from a grid laid over it. Without a pane
// it returns a negative index before any shard is emitted, and the caller must discard the effect.
int tGlassBreak::Init(tEvent* e, bVector3& pos)
{
    fCurrentActiveTime = 0.0f;
    fTotalActiveTime = GLASSBREAK_LIFE;
    vEffectPosition = pos;
    // The shards form a square grid, so the requested count gives its side: 289 gives 17.
    const unsigned int side = bSqrt32(uNumRequestedParticles);
    nPaneIndex = GetPane(pos.x, pos.y, pGlassPane);
    if (nPaneIndex >= 0) {
        // Stored in the order A, C, D, B: the grid below takes its horizontal run from A to C and
        // its drop from A to D.
        pCorners[0] = Corner(pGlassPane->A);
        pCorners[1] = Corner(pGlassPane->C);
        pCorners[2] = Corner(pGlassPane->D);
        pCorners[3] = Corner(pGlassPane->B);
        MakeOrBreakPane(pGlassPane->index, 1);
    }
    uRandomSeed = static_cast<unsigned int>(e->Players[0]);
    // The shared generator, reseeded from the event: a replay that passes the
    // recorded seed rebuilds the same shards.
    bSetRandomSeed(uRandomSeed, &bDefaultSeed);
    if (nPaneIndex < 0)
        return nPaneIndex;

    const bVector3& A = pCorners[0];
    // Columns step from A towards C and rows step down from A towards D. Dividing by the side
    // leaves the last column one step short of C: a pane 1.7 wide with 17 columns has them 0.1
    // apart, the last at 1.6.
    const float dx = pCorners[1].x - A.x, dy = pCorners[1].y - A.y, dz = A.z - pCorners[2].z;
    uInitialColour = GLASSBREAK_PARTICLE_ALPHA << 24 | GLASSBREAK_PARTICLE_RED << 16 | GLASSBREAK_PARTICLE_GREEN << 8 |
                     GLASSBREAK_PARTICLE_BLUE;
    vInitialPos = A;
    unsigned int k = 0;
    const float s = static_cast<float>(side);
    for (unsigned int i = 0; i < side; ++i) {
        for (unsigned int j = 0; j < side; ++j, ++k) {
            bVector3 v;
            // The number and order of the random draws in this loop are part of the replay:
            // adding, dropping or swapping one changes each later shard built from the same seed.
            // The sideways speeds are centred on zero, from -3 to 3, and the vertical draw has a
            // range of 0.
            v.x = bRandom(GLASS_MAX_XV, &bDefaultSeed) - 0.5f * GLASS_MAX_XV;
            v.y = bRandom(GLASS_MAX_YV, &bDefaultSeed) - 0.5f * GLASS_MAX_YV;
            v.z = bRandom(GLASS_MAX_ZV, &bDefaultSeed);
            v.pad = 0.0f;
            const float fi = static_cast<float>(i), fj = static_cast<float>(j);
            const bVector3 at(A.x + fi * dx / s, A.y + fi * dy / s, A.z - fj * dz / s);
            ps->Emit(k, at, v, uInitialColour, fTotalActiveTime);
            tFXParticle& look = ps->mFXSystem->pParticle[k];
            look.fData = bRandom(GLASSBREAK_ROTATION, &bDefaultSeed) - 0.5f * GLASSBREAK_ROTATION;
            // Each size is half the nominal one plus a random part of the other half: widths run
            // from 0.02 to 0.04 and heights from 0.01 to 0.02.
            look.fWidth = 0.5f * GLASS_PARTICLE_WIDTH;
            look.fWidth += bRandom(0.5f * GLASS_PARTICLE_WIDTH, &bDefaultSeed);
            look.fHeight = 0.5f * GLASS_PARTICLE_HEIGHT;
            look.fHeight += bRandom(0.5f * GLASS_PARTICLE_HEIGHT, &bDefaultSeed);
        }
    }
    // Replaces the request by what was really emitted. A count that is not a square shrinks: 300
    // would give 17 x 17 = 289.
    uNumRequestedParticles = uNumActiveParticles = k;
    ps->mPSystem->UserForceFunction = GlassForceFunction;
    tPhysicsEngine::AddObject(ps->mPSystem, false, true);
    // The sound plays only for a break in the match itself: not for one made for a replay, nor
    // while the program is switching state.
    if (!bCreatedInIR && Pending() != nTS_AUTOREPLAY && Pending() == State() && pSndFX != nullptr)
        pSndFX->PlaySoundEffect(ET_SE_GLASS_BREAK, pos, 0, -1, -1);
    return nPaneIndex;
}

// Advances each velocity by one step of drag and gravity, reading the current state and writing
// the trial state. With h = 0.02, a sideways speed of 3 becomes 3 - 0.02 * 1.1 * 3 = 2.934 and a
// shard at rest gains -0.264 vertically. Drag balances gravity at a fall of 12 (13.2 / 1.1).
void GlassForceFunction(tDynamicPhysicsObject& object, int)
{
    auto& system = static_cast<tPhSimpleParticleSystem&>(object);
    const float h = system.rDeltaTime;
    const bVector4* from = system.Velocities(system.nCurrState);
    bVector4* to = system.Velocities(system.nTrialState);
    for (unsigned int i = 0; i < system.uNumParticles; ++i) {
        const bVector4& v = from[i];
        to[i] = bVector4(v.x + h * GLASSBREAK_DRAG * v.x, v.y + h * GLASSBREAK_DRAG * v.y,
                         v.z + h * GLASSBREAK_DRAG * v.z + h * GLASSBREAK_GRAVITY, v.w);
    }
}

// Bounces the low shards and ages the effect; the flight itself is the physics engine's work.
void tGlassBreak::Update(float dt)
{
    fCurrentActiveTime += dt;
    tPhSimpleParticleSystem* system = ps->mPSystem;
    bVector4* positions = system->Positions(system->nCurrState);
    bVector4* velocities = system->Velocities(system->nCurrState);
    unsigned int live = 0;
    // The scan ends early once it has met as many live shards as the last update counted.
    for (unsigned int i = 0; i < uNumRequestedParticles && live < uNumActiveParticles; ++i) {
        if (ps->mFXSystem->pParticle[i].eState != 0)
            continue;
        // A shard below the bounce height has its vertical speed reversed and cut: falling at 4 it
        // leaves at 1.4, and a sideways speed of 2 drops to 1.6.
        if (positions[i].z < GLASSBREAK_BOUNCE_HEIGHT) {
            bVector4& v = velocities[i];
            v.x *= GLASSBREAK_BOUNCE_VELX;
            v.y *= GLASSBREAK_BOUNCE_VELY;
            v.z = -v.z * GLASSBREAK_BOUNCE_VELZ;
        }
        ++live;
    }
    uNumActiveParticles = live;
    // Only marked here, because the manager is still walking its list through this node; its next
    // update frees the effect.
    if (fCurrentActiveTime >= fTotalActiveTime)
        eState = PES_QUEUEDFORDELETION;
}

void tGlassBreak::Render()
{
    if (pPostR == nullptr)
        return;
    // Shards are plain coloured quads, so a texture left set by an earlier draw must be cleared
    // first.
    pPostR->setTexture(nullptr);
    if (ps == nullptr || ps->uNumParticles < uNumRequestedParticles || uNumRequestedParticles == 0)
        return;
    const bVector4* positions = ps->mPSystem->Positions(ps->mPSystem->nCurrState);
    for (unsigned int i = 0; i < uNumRequestedParticles; ++i) {
        const tFXParticle& look = ps->mFXSystem->pParticle[i];
        if (look.eState != 0)
            continue;
        const float x = positions[i].x, y = positions[i].y, z = positions[i].z;
        const float W = look.fWidth, H = look.fHeight;
        // The quad slants: its edge at x is raised by W at one end and H at the other, while the
        // edge at x + W stays at z.
        bVector3 c0(x, y, z + W), c1(x + W, y, z), c2(x + W, y + H, z), c3(x, y + H, z + H);
        pPostR->addRectangle(&c0, &c1, &c2, &c3, kShardColour);
    }
}

tEffectManager::tEffectManager(unsigned int large, unsigned int medium, unsigned int small)
    : uNumLargeSystems(large), uNumMediumSystems(medium), uNumSmallSystems(small),
      uNumTotalSystems(large + medium + small)
{
    // The fantasy arena does not allow glass breaks.
    gAllowGlassBreak = pFEManager != nullptr && pFEManager->mUseFantasyArena ? 0 : 1;
    // The pool holds two systems; asking for more makes only the first two.
    unsigned int n = 0;
    auto make = [this, &n](unsigned int count, unsigned int particles) {
        for (unsigned int i = 0; i < count && n < MAX_SYSTEMS; ++i)
            mParticleSystemList[n++] = Make<tParticleSystem>(particles);
    };
    // GetParticleSystem finds a size by its place in the list, so this order of small, medium,
    // large must match its offsets. With one of each requested, the large system is the one left
    // out.
    make(uNumSmallSystems, SMALL_SYSTEM);
    make(uNumMediumSystems, MEDIUM_SYSTEM);
    make(uNumLargeSystems, LARGE_SYSTEM);
    // Set before the tasks and the handler exist, since their static functions reach the manager
    // through this pointer.
    pEffectManager = this;
    if (pTaskManager != nullptr) {
        pUpdateTask = pTaskManager->CreateTask(Update, "Update Visual Effects", 24, kUpdateStates);
        pRenderTask = pTaskManager->CreateTask(Render, "Render Visual Effects", 37, kRenderStates);
    }
    if (pEventManager != nullptr)
        pEventHandlerNode = pEventManager->AddEventHandler(EffectsEventHandler, 2, ED_VISUAL_EFFECTS, 1);
    InitializeSpriteList();
}

tEffectManager::~tEffectManager()
{
    // The tasks and the handler go first, so none of them can run on a half-destroyed manager.
    RemoveEffectTasks(pUpdateTask, pRenderTask, pEventHandlerNode);
    // Effects must go before the pool, because a glass break's destructor still writes to its
    // particle system.
    while (tEffect* e = mEffectList.GetFirst())
        DeleteEffect(e);
    for (tParticleSystem*& system : mParticleSystemList) {
        if (system != nullptr)
            Unmake(system);
        system = nullptr;
    }
    // Left alone if another manager has taken over the pointer in the meantime.
    if (pEffectManager == this)
        pEffectManager = nullptr;
}

// Picks the size class by count: up to 20 small, 21 to 100 medium, 101 and above large, so a break
// of 289 needs a large system. There is no fallback to another class; a busy or absent class gives
// null. The system returned is already marked used, and the caller must release it if it makes no
// effect.
tParticleSystem* tEffectManager::GetParticleSystem(unsigned int n)
{
    unsigned int first = 0, count = uNumSmallSystems;
    if (n >= SMALL_SYSTEM + 1 && n < MEDIUM_SYSTEM + 1) {
        first = uNumSmallSystems;
        count = uNumMediumSystems;
    } else if (n >= MEDIUM_SYSTEM + 1) {
        first = uNumSmallSystems + uNumMediumSystems;
        count = uNumLargeSystems;
    }
    for (unsigned int i = first; i < first + count && i < MAX_SYSTEMS; ++i) {
        tParticleSystem* system = mParticleSystemList[i];
        if (system != nullptr && system->eState == PSS_UNUSED) {
            system->eState = PSS_USED;
            return system;
        }
    }
    return nullptr;
}

tEffect* tEffectManager::CreateParticleEffect(tEvent* e)
{
    // The low 16 bits of SubType carry the number of shards.
    const unsigned int n = static_cast<unsigned int>(e->SubType) & 0xFFFF;
    tParticleSystem* system = GetParticleSystem(n);
    if (system == nullptr)
        return nullptr;
    // A break that asks for more shards than its system holds makes nothing.
    if (e->m_type != ET_BREAK_GLASS || n > system->uNumParticles) {
        system->eState = PSS_UNUSED;
        return nullptr;
    }
    tGlassBreak* effect = Make<tGlassBreak>(system, n, true);
    // Init has already broken the pane by the time gAllowGlassBreak is tested, so a refused break
    // must be undone below.
    const int index = effect->Init(e, e->v3Location);
    if (index >= 0 && gAllowGlassBreak) {
        // Only a break in the match is reported to the glass replay; one rebuilt during playback
        // would be reported again.
        if (!PendingReplay() && pGlassReplayHandler != nullptr) {
            pane p{};
            const int at = GetPane(e->v3Location.x, e->v3Location.y, &p);
            if (at >= 0)
                pGlassReplayHandler->BreakGlass(at);
        }
        mEffectList.AddTail(effect);
        return effect;
    }
    // The destructor takes back what Init did: the system leaves the physics engine and, unless a
    // replay is pending, the pane is made whole.
    Unmake(effect);
    system->eState = PSS_UNUSED;
    return nullptr;
}

// The one way an effect is freed, so that nothing keeps pointing at it.
void tEffectManager::Forget(tEffect* effect)
{
    // Without this the replay handler's next BeginFrame would delete the effect a second time.
    if (pGlassBreakReplayHandler != nullptr && pGlassBreakReplayHandler->pEffect == effect)
        pGlassBreakReplayHandler->pEffect = nullptr;
    if (effect->IsLinked())
        effect->Remove();
    // Must come before Unmake, as it reads the effect's type and position.
    ForgetPane(effect);
    Unmake(effect);
}

void tEffectManager::DeleteEffect(tEffect* effect)
{
    if (effect != nullptr)
        Forget(effect);
}

void tEffectManager::DeleteAllEffects()
{
    while (tEffect* e = mEffectList.GetFirst())
        DeleteEffect(e);
    gEffectsSystem.EffectsRemoveAll();
}

void tEffectManager::Update(tTask*, float, float dt)
{
    tEffectManager* m = pEffectManager;
    if (m == nullptr)
        return;
    unsigned short a = 0;
    if (tBaseCameraController* camera = tCameraManager::GetCameraController())
        a = camera->GetJoystickAngleRemapValue();
    float s, c;
    bSinCos(&s, &c, a);
    // A rotation about the vertical axis by the camera's angle; without a camera controller the
    // angle is 0 and the matrix is the identity.
    m->mFaceCameraRot = bMatrix4x4{};
    m->mFaceCameraRot.m11 = c;
    m->mFaceCameraRot.m12 = s;
    m->mFaceCameraRot.m21 = -s;
    m->mFaceCameraRot.m22 = c;
    m->mFaceCameraRot.m33 = m->mFaceCameraRot.m44 = 1.0f;

    // First pass: frees what earlier updates marked. The next node is read beforehand, because
    // Forget destroys the current one.
    tEffect* e = m->mEffectList.GetFirst();
    while (e != nullptr) {
        tEffect* next = m->mEffectList.GetNextOf(e);
        if (e->eState == PES_QUEUEDFORDELETION)
            m->Forget(e);
        e = next;
    }
    for (e = m->mEffectList.GetFirst(); e != nullptr; e = m->mEffectList.GetNextOf(e)) {
        if (Runs(e))
            e->Update(dt);
        // Ageing and recording happen only in game, so replays and pauses add neither age nor
        // packets.
        if (State() != nTS_INGAME)
            continue;
        e->fAge += dt;
        // Playback copies are not recorded again.
        if (!e->bIsReplayable || e->bCreatedInIR || pNewReplayBuffer == nullptr)
            continue;
        unsigned char* out = pNewReplayBuffer->OpenPacket(tEffect::uReplayTypeUID, e->uReplayUID, tPhysicsEngine::rT0);
        if (out == nullptr)
            continue;
        // Zeroed first, so the fields not set below are recorded as 0 and not as stray memory.
        tEffectReplayPacket packet{};
        packet.type = e->eType;
        packet.fAge = e->fAge;
        packet.uRandomSeed = e->uRandomSeed;
        packet.vPosition[0] = e->vEffectPosition.x;
        packet.vPosition[1] = e->vEffectPosition.y;
        packet.vPosition[2] = e->vEffectPosition.z;
        std::memcpy(out, &packet, sizeof packet);
        pNewReplayBuffer->ClosePacket(sizeof packet);
    }
}

void tEffectManager::Render(tTask*, float, float)
{
    // The teams' and the puck's passes are the frame's whether or not a
    // manager holds effects.
    tEffectManager* m = pEffectManager;
    // An empty list stands in when there is no manager, so the loops below need no checks of their
    // own.
    bTList<tEffect> none;
    bTList<tEffect>& effects = m != nullptr ? m->mEffectList : none;
    // The effects draw in three full passes, with the teams, the puck and the game drawn between
    // the first and the second.
    for (tEffect* e = effects.GetFirst(); e != nullptr; e = effects.GetNextOf(e))
        if (Runs(e))
            e->PreRender();
    // These passes are left out during a fight, when the indicators are switched off, and in
    // states other than the game.
    if (State() == nTS_INGAME && tEffectDirector::ShowIndicators && !FightUnderWay()) {
        if (pHome != nullptr)
            pHome->DrawTeamEffects();
        if (pAway != nullptr)
            pAway->DrawTeamEffects();
        if (pPuck != nullptr)
            pPuck->DrawEffects();
    }
    if (pTheGame != nullptr)
        pTheGame->DrawGameEffects();
    for (tEffect* e = effects.GetFirst(); e != nullptr; e = effects.GetNextOf(e))
        if (Runs(e))
            e->Render();
    for (tEffect* e = effects.GetFirst(); e != nullptr; e = effects.GetNextOf(e))
        if (Runs(e))
            e->PostRender();
}

int tEffectManager::EffectsEventHandler(tEvent* e)
{
    tEffectManager* m = pEffectManager;
    if (m == nullptr)
        return 0;
    switch (e->m_type) {
    case ET_NEW_STATE:
        if (e->SubType == nTS_USERREPLAY || e->SubType == nTS_AUTOREPLAY) {
            for (tEffect* x = m->mEffectList.GetFirst(); x != nullptr; x = m->mEffectList.GetNextOf(x))
                x->bVisible = 0;
        } else if (e->SubType == nTS_INGAME && e->SubType2 == nTS_USERPAUSE) {
            // Back in the game from the user pause, effects that were made for a user replay are
            // deleted; the match's own stay.
            tEffect* x = m->mEffectList.GetFirst();
            while (x != nullptr) {
                tEffect* next = m->mEffectList.GetNextOf(x);
                if (x->bCreatedInIR)
                    m->Forget(x);
                else
                    x->bVisible = 1;
                x = next;
            }
        }
        break;
    case ET_GAME_PAUSED: Stadium_ResetGlass(); break;
    case ET_BREAK_GLASS: m->CreateParticleEffect(e); break;
    case ET_PLAYERHITBOARDS: {
        // A player's hit only wobbles the pane, by a tenth of the intensity: 5 gives 0.5. A
        // negative index means there is no pane at that place.
        const int index = Stadium_GetGlassBreakInfo(&e->v3Location, nullptr);
        if (index >= 0)
            Stadium_WobbleGlassPane(index, 0.1f * e->Intensity);
        break;
    }
    default: break;
    }
    return 0;
}

float Stadium_GetGlassHeight(bVector3* position)
{
    // A missing position, pane or corner gives the standard height. Corner D is not read; Init
    // takes it as the one below A.
    pane p{};
    if (position == nullptr || GetPane(position->x, position->y, &p) < 0 || p.A == nullptr || p.B == nullptr ||
        p.C == nullptr)
        return DEFAULT_GLASS_HEIGHT;
    float top = p.A->z;
    if (p.B->z > top)
        top = p.B->z;
    if (p.C->z > top)
        top = p.C->z;
    return top;
}

// Playback rebuilds the break in each frame, so the one from the frame before is deleted first,
// which also frees its particle system for the new one.
void tGlassBreakReplayHandler::BeginFrame()
{
    if (pEffectManager != nullptr && pEffect != nullptr)
        pEffectManager->DeleteEffect(pEffect);
    // DeleteEffect already clears the pointer through Forget; this covers the case of no manager.
    pEffect = nullptr;
}

// Needed because the manager's own render task passes over a glass break during a replay.
void tGlassBreakReplayHandler::Draw()
{
    if (pEffect != nullptr)
        pEffect->Render();
}

// Deletes the last playback frame's break, which no further BeginFrame would remove.
void tGlassBreakReplayHandler::ExitReplay()
{
    BeginFrame();
}

// Rebuilds a break by making up the event that would have caused it and sending it through
// CreateParticleEffect.
void tGlassBreakReplayHandler::HandlePacket(unsigned int, const tPacketBuffer* data, const tPacketBuffer*, float)
{
    // Ignores packets that are too short, and takes no more than one break per frame: once pEffect
    // is set, later packets are dropped.
    if (pEffectManager == nullptr || data == nullptr || data->uSize < sizeof(tEffectReplayPacket) || pEffect != nullptr)
        return;
    tEffectReplayPacket packet;
    std::memcpy(&packet, data->aData, sizeof packet);
    if (packet.type != FX_GLASS_BREAK)
        return;
    tEvent e;
    e.m_type = ET_BREAK_GLASS;
    // Init reads its seed from Players[0], so the recorded seed travels there.
    e.Players[0] = static_cast<int>(packet.uRandomSeed);
    e.v3Location = bVector3(packet.vPosition[0], packet.vPosition[1], packet.vPosition[2]);
    // The packet does not hold the shard count, so the standard 289 is used; the same seed gives
    // the same shards only with the same count.
    e.SubType = static_cast<int>(GLASSBREAK_NUMBER_OF_PARTICLES);
    e.SubType2 = GLASS_BROKEN_BY_PUCK;
    pEffect = pEffectManager->CreateParticleEffect(&e);
}
