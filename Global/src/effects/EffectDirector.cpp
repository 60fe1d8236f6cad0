/*
 * Turns game events into visual effects for the puck, the players and the arena, and advances and
 * draws those effects from two tasks. EventHandler passes an event to a helper, which starts and
 * stops effects through handles kept as static members, so a later event can replace what an
 * earlier one began. Refresh picks the trail, shadow and glow kinds from the settings, and the
 * helpers start whatever it chose. In play Update writes CurrentPuckShotState to the replay
 * buffer; in a replay EffectReplayHandler reads it back and starts or fades the shot effect to
 * match.
 */
#include "Global/src/effects/EffectDirector.h"

#include <cstring>
#include <initializer_list>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/player.h"
#include "Global/src/arenascript/TriggerManager.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"

tEffectDirector* pEffectDirector = nullptr;
EffectReplayHandler* pEffectReplayHandler = nullptr;
// The shot effect that replays must reproduce: 0 for none, otherwise an effect kind. Live play
// puts only 0 or the fire kind here.
int CurrentPuckShotState = 0;
// Holds the live value while replayed packets overwrite CurrentPuckShotState.
int SavedPuckState = 0;
unsigned char NotInReplay = 1;
// The constructor passes both identifiers to RegisterReplayObject by address, and Update opens its
// packets with them.
unsigned int EffectReplayTypeUID = 0;
unsigned int EffectReplayUID = 0;
bool gShowScoringDebugInfo = false;

namespace {

constexpr int kTaskStates = ~(nTS_LIMBO | nTS_VIEWER | nTS_INTERMISSION);
// Also leaves out the movie player; meant for the render task made anew at ET_INIT_LOADING.
constexpr int kLoadedRenderStates = ~(nTS_LIMBO | nTS_VIEWER | nTS_INTERMISSION | nTS_MOVIEPLAYER);
constexpr int kMaxPositionedEffects = 20;
// Least gap between two impact effects, in GetSystemTime's units: after one at 10.0, hits up to
// and including 10.5 show none.
constexpr float kPuckHitEffectInterval = 0.5f;
constexpr int kFireShot = SFX_PUCK_FIRE;

EffectSystem& fx = gEffectsSystem;

// Null without a database or game settings, so callers must test the result.
const tAdvancedSettings* Advanced()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr && db->GetGameSettings() != nullptr ? db->GetAdvancedSettings() : nullptr;
}

// Null for SFX_NONE and for kinds out of range, which keeps a bad kind from indexing outside
// mEffect.
EffectGroup* Group(int kind)
{
    return kind > SFX_NONE && kind < SFX_MAX ? fx.mEffect[kind] : nullptr;
}

// Calls Create even if the kind has no group, which then arrives as null. With a null handle the
// caller has nothing to give Remove or EmitNoMore later, which suits one-shot effects such as a
// goal's.
void Start(int kind, FXGroup* handle, bVector3* at = nullptr, tPlayer* player = nullptr)
{
    fx.Create(Group(kind), handle, at, player, nullptr);
}

bool OnFire(const tPlayer* player)
{
    return player != nullptr && tEffectDirector::IsFireVisualEffectOn(player->m_pTeam, Advanced());
}

// A person word: the roster number in the low byte, the side in bits 8-15.
tPlayer* PlayerOfWord(int word, int side)
{
    // Only zero or non-zero counts: 0 is home, anything else away. A word 0x0117 whose side is
    // taken from bits 8-15 gives side 1, away, and roster number 0x17, which is 23.
    const tTeam* team = side != 0 ? pAway : pHome;
    return team != nullptr ? team->GetPlayerFromRosterNumber(word & 0xFF) : nullptr;
}

// Shots and pass releases carry the side in e->Team, other events in the person word itself.
// EventHandler calls this before it looks at the event type, so the result means something only in
// the cases that use it.
tPlayer* FirstPlayer(const tEvent* e)
{
    if (e->m_type == ET_SHOT || e->m_type == ET_PASSRELEASED)
        return PlayerOfWord(e->Players[0], e->Team);
    return PlayerOfWord(e->Players[0], e->Players[0] >> 8 & 0xFF);
}

void DeleteRenderTask()
{
    if (tEffectDirector::pRenderTask != nullptr && pTaskManager != nullptr)
        pTaskManager->DeleteTask(tEffectDirector::pRenderTask);
    tEffectDirector::pRenderTask = nullptr;
}

// The puck changes hands.
void PossessionChange()
{
    // The shot effect is left to die out, while the shadow below is swapped at once.
    fx.EmitNoMore(&tEffectDirector::mPuckShotHandle);
    CurrentPuckShotState = 0;
    // State 1 is the normal shadow, 2 the pulsing one of a loose puck, 0 none. The test keeps a
    // string of completed passes from restarting a shadow that already shows.
    if (tEffectDirector::mPuckEffectState != 1) {
        tEffectDirector::mPuckEffectState = 1;
        fx.Remove(&tEffectDirector::mPuckShadowHandle);
        Start(tEffectDirector::ShadowEffect, &tEffectDirector::mPuckShadowHandle);
    }
    if (tEffectDirector::MoveEffect != SFX_NONE) {
        fx.Remove(&tEffectDirector::mPuckEffectHandle);
        Start(tEffectDirector::MoveEffect, &tEffectDirector::mPuckEffectHandle);
    } else {
        fx.EmitNoMore(&tEffectDirector::mPuckEffectHandle);
    }
}

// Play stops: the shot effect dies out.
void PlayStops()
{
    CurrentPuckShotState = 0;
    fx.EmitNoMore(&tEffectDirector::mPuckShotHandle);
    // The last owner's team decides: if it is on fire and a move effect is chosen, that effect
    // starts afresh; otherwise the current one fades.
    const tPlayer* previous = pPuck != nullptr ? pPuck->m_pPrevOwner : nullptr;
    if (OnFire(previous) && tEffectDirector::MoveEffect != SFX_NONE) {
        fx.Remove(&tEffectDirector::mPuckEffectHandle);
        Start(tEffectDirector::MoveEffect, &tEffectDirector::mPuckEffectHandle);
    } else {
        fx.EmitNoMore(&tEffectDirector::mPuckEffectHandle);
    }
}

void ClearPuckEffects()
{
    fx.Remove(&tEffectDirector::mPuckShotHandle);
    fx.Remove(&tEffectDirector::mPuckEffectHandle);
    fx.Remove(&tEffectDirector::mPuckShadowHandle);
    // Must go with the shadow's removal: left at 1, the next PossessionChange would take the
    // shadow as showing and not start it.
    tEffectDirector::mPuckEffectState = 0;
}

void NewState(int state)
{
    switch (state) {
    case nTS_USERREPLAY:
    case nTS_AUTOREPLAY: fx.SetPlayMode(FX_PLAYIN_REPLAY); break;
    case nTS_USERPAUSE:
    case nTS_INTERMISSION: fx.SetPlayMode(FX_PLAYIN_PAUSE); break;
    // Coming back from a pause or replay has to restore the mode that was running, so the flag set
    // by the animatic events decides.
    case nTS_INGAME: fx.SetPlayMode(tEffectDirector::CurrentlyPlayingNIS ? FX_PLAYIN_NIS : FX_PLAYIN_GAME); break;
    case nTS_FRONTEND:
        fx.SetPlayMode(FX_PLAYIN_FE);
        // Cleared so that the next nTS_INGAME does not begin in NIS mode.
        tEffectDirector::CurrentlyPlayingNIS = false;
        break;
    default: break;
    }
}

void Shot(tEvent* e, tPlayer* player)
{
    fx.Remove(&tEffectDirector::mPuckEffectHandle);
    fx.Remove(&tEffectDirector::mPuckShotHandle);
    bVector3* at = &e->v3Location;
    // Bit 0x100 gives the fire shot even when the team is not on fire. It is tested before the
    // one-timer, and 4 is compared as a whole value, so 0x104 is a fire shot.
    if (OnFire(player) || (e->SubType2 & 0x100) != 0) {
        Start(SFX_PUCK_FIRE, &tEffectDirector::mPuckShotHandle, at, player);
        CurrentPuckShotState = kFireShot;
    } else if (e->SubType2 == 4) {
        Start(SFX_ONETIMER, &tEffectDirector::mPuckShotHandle, at, player);
        Start(tEffectDirector::ShotEffect, &tEffectDirector::mPuckEffectHandle, at, player);
    } else {
        Start(SFX_SHOT, &tEffectDirector::mPuckShotHandle, at, player);
        Start(tEffectDirector::ShotEffect, &tEffectDirector::mPuckEffectHandle, at, player);
    }
}

void PassReleased(tEvent* e, tPlayer* player)
{
    fx.Remove(&tEffectDirector::mPuckEffectHandle);
    // The previous puck effect is already gone here, so a bad pass, or one with -1 as its second
    // player, starts none of its own.
    if ((pPuck != nullptr && pPuck->m_bBadPass) || e->Players[1] == -1)
        return;
    if (OnFire(player)) {
        // A pass on fire uses the shot handle and shot state, so it is recorded and replayed just
        // as a fire shot is.
        fx.Remove(&tEffectDirector::mPuckShotHandle);
        Start(SFX_PUCK_FIRE, &tEffectDirector::mPuckShotHandle, &e->v3Location, player);
        CurrentPuckShotState = kFireShot;
    } else {
        Start(tEffectDirector::PassEffect, &tEffectDirector::mPuckEffectHandle, &e->v3Location, player);
    }
}

void PuckHit(tEvent* e, tPlayer* player)
{
    const tPlayer* previous = pPuck != nullptr ? pPuck->m_pPrevOwner : nullptr;
    const float now = pTaskManager != nullptr ? pTaskManager->GetSystemTime() : 0.0f;
    if (OnFire(previous) && now > tEffectDirector::fTimeOfLastPuckHitEffect + kPuckHitEffectInterval) {
        tEffectDirector::fTimeOfLastPuckHitEffect = now;
        Start(SFX_PUCKIMPACT, nullptr, &e->v3Location, player);
    }
    // Runs on every hit, including those too soon for another impact effect.
    PlayStops();
}

void FightStart()
{
    for (tTeam* team : {pHome, pAway}) {
        if (team == nullptr)
            continue;
        // The second bound stops the loop at MAX_PLAYERS whatever the count says; empty slots are
        // skipped, not taken as the end.
        for (int i = 0; i < team->m_nNumOnIcePlayers && i < tTeam::MAX_PLAYERS; ++i) {
            tPlayer* p = team->m_aNowPlaying[i];
            if (p == nullptr || !OnFire(p) || !p->bVisible)
                continue;
            // The handle belongs to the player, so his earlier effect has to go before the fight
            // fire takes it over.
            fx.Remove(&p->m_PlayerEffect);
            Start(team->m_nTeamType == 0 ? SFX_FIGHTFIRE_HOME : SFX_FIGHTFIRE_AWAY, &p->m_PlayerEffect, nullptr, p);
        }
    }
}

void ShowHotSpots()
{
    // Refresh can post ET_SHOW_HOTSPOTS again while the spots are showing; removing them first
    // avoids a second pair and picks up moved positions.
    fx.Remove(&tEffectDirector::mHomeHotSpotEffect);
    fx.Remove(&tEffectDirector::mAwayHotSpotEffect);
    if (pHome != nullptr) {
        bVector3 at(pHome->m_fHotSpotX, pHome->m_fHotSpotY, 0.0f);
        Start(SFX_HOME_HOTSPOT, &tEffectDirector::mHomeHotSpotEffect, &at);
    }
    if (pAway != nullptr) {
        bVector3 at(pAway->m_fHotSpotX, pAway->m_fHotSpotY, 0.0f);
        Start(SFX_AWAY_HOTSPOT, &tEffectDirector::mAwayHotSpotEffect, &at);
    }
}

void PuckReleased()
{
    if (pPuck == nullptr)
        return;
    if (pPuck->m_eReleaseType == RT_KNOCKEDLOOSE) {
        // A puck knocked loose again keeps its running pulse. PossessionChange sets the state back
        // to 1 and restores the normal shadow.
        if (tEffectDirector::mPuckEffectState == 2)
            return;
        tEffectDirector::mPuckEffectState = 2;
        fx.Remove(&tEffectDirector::mPuckShadowHandle);
        Start(tEffectDirector::PulseShadowEffect, &tEffectDirector::mPuckShadowHandle);
    } else if (pPuck->m_eReleaseType == RT_DUMP) {
        fx.Remove(&tEffectDirector::mPuckEffectHandle);
        Start(tEffectDirector::PassEffect, &tEffectDirector::mPuckEffectHandle);
    }
}

void SweatSpray(const tEvent* e)
{
    // This event carries its person word in SubType, not in Players[0].
    tPlayer* player = PlayerOfWord(e->SubType, e->SubType >> 8 & 0xFF);
    if (player == nullptr)
        return;
    bVector3 at = player->GetPosition(eBJI_Head, bVector3(gHeadHeightAdjust, 0.0f, 0.0f));
    Start(SFX_SWEAT_SPRAY, nullptr, &at, player);
}

}  // namespace

// The task and event managers must exist already, as both are used without a test.
tEffectDirector::tEffectDirector()
{
    pEffectDirector = this;
    pUpdateTask = pTaskManager->CreateTask(Update, "Update Visual Effects", 24, kTaskStates);
    pRenderTask = pTaskManager->CreateTask(Render, "Render Visual Effects", 37, kTaskStates);
    pEffectNode = pEventManager->AddEventHandler(EventHandler, 2, ED_VISUAL_EFFECTS, 1);
    StaticCamera = false;
    CurrentlyPlayingNIS = false;
    mPuckShadowHandle.InitList();
    mPuckShotHandle.InitList();
    const int pending = pTaskManager->nPendingState;
    // A director made on the way into a replay does not register, so both identifiers keep the
    // values they have.
    if (pending != nTS_USERREPLAY && pending != nTS_AUTOREPLAY)
        RegisterReplayObject("Effects", pEffectReplayHandler, &EffectReplayTypeUID, &EffectReplayUID);
}

// Takes the pointers by reference and clears them even if a manager is already gone, so none is
// left pointing at a deleted task or handler.
void RemoveEffectTasks(tTask*& update, tTask*& render, tEventHandlerNode*& handler)
{
    if (pTaskManager != nullptr) {
        if (update != nullptr)
            pTaskManager->DeleteTask(update);
        if (render != nullptr)
            pTaskManager->DeleteTask(render);
    }
    update = render = nullptr;
    if (handler != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(handler);
    handler = nullptr;
}

tEffectDirector::~tEffectDirector()
{
    gEffectsSystem.Effects_UnLoadRegion(0);
    RemoveEffectTasks(pUpdateTask, pRenderTask, pEffectNode);
    // Leaves the pointer alone if another director has taken it over since.
    if (pEffectDirector == this)
        pEffectDirector = nullptr;
}

void tEffectDirector::Update(tTask*, float, float dt)
{
    gEffectsSystem.EffectsUpdate(dt);
    // Effects advance whenever the task runs, but packets are written only in play, so a running
    // replay does not record itself.
    if (pTaskManager == nullptr || pTaskManager->GetState() != nTS_INGAME || pNewReplayBuffer == nullptr)
        return;
    unsigned char* out = pNewReplayBuffer->OpenPacket(EffectReplayTypeUID, EffectReplayUID, tPhysicsEngine::rT0);
    if (out == nullptr)
        return;
    // HandlePacket reads only the first word; the second is always 0.
    const int32_t words[2] = {CurrentPuckShotState, 0};
    std::memcpy(out, words, sizeof words);
    pNewReplayBuffer->ClosePacket(EFFECTS_PACKET_BYTES);
}

void tEffectDirector::Render(tTask*, float, float)
{
    // An identity world matrix, so that a transform left by earlier drawing does not shift the
    // effects.
    bMatrix4x4 world{};
    world.m11 = world.m22 = world.m33 = world.m44 = 1.0f;
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, world);
    if (StaticCamera) {
        // A fixed view. With the translation in the fourth row, a point (x, y, z) becomes (y, -z,
        // 2.5 - x), which puts the world's origin at depth 2.5.
        bMatrix4x4 view{};
        view.m13 = -1.0f;
        view.m21 = 1.0f;
        view.m32 = -1.0f;
        view.m43 = 2.5f;
        view.m44 = 1.0f;
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, view);
    }
    // Has to follow the SetTransform calls and precede the drawing, so that the effects use the
    // matrices just set.
    DadiMatrixSystem::RebuildCTM(0);
    gEffectsSystem.EffectsRender();
}

// A missing team or missing settings counts as not on fire, and the setting must be exactly 1.
bool tEffectDirector::IsFireVisualEffectOn(const tTeam* team, const tAdvancedSettings* advanced)
{
    return team != nullptr && team->m_bOnFire && advanced != nullptr && advanced->onFireEffect == 1;
}

bool tEffectDirector::IsFireVisualEffectOn(int side, const tAdvancedSettings* advanced)
{
    return IsFireVisualEffectOn(SideOf(side), advanced);
}

void tEffectDirector::Refresh()
{
    const tAdvancedSettings* a = Advanced();
    // Without settings both values are 0, which leaves the puck with no trail and no glow.
    const int puckEffect = a != nullptr ? a->puckEffect : 0;
    const int puckGlow = a != nullptr ? a->puckGlow : 0;
    fx.Remove(&mPuckEffectHandle);
    switch (puckEffect) {
    case 2: {
        static constexpr eEffect kTrails[] = {SFX_PUCK_TRAIL, SFX_PUCK_TRAIL_GREEN, SFX_PUCK_TRAIL_YELLOW,
                                              SFX_PUCK_TRAIL_RED, SFX_PUCK_TRAIL_BLUE};
        // The glow setting also colours the trail: 3 picks SFX_PUCK_TRAIL_RED, while 0 or a value
        // above 4 gives the plain trail. Only this choice sets a move effect, the one that
        // possession changes restart.
        ShotEffect = PassEffect = MoveEffect = puckGlow >= 1 && puckGlow <= 4 ? kTrails[puckGlow] : SFX_PUCK_TRAIL;
        break;
    }
    case 3:
        ShotEffect = PassEffect = SFX_PUCK_BLUR;
        MoveEffect = SFX_NONE;
        break;
    case 1:
        ShotEffect = SFX_PUCK_SHOT_STREAK;
        PassEffect = SFX_PUCK_PASS_STREAK;
        MoveEffect = SFX_NONE;
        break;
    default: ShotEffect = PassEffect = MoveEffect = SFX_NONE; break;
    }
    Start(MoveEffect, &mPuckEffectHandle);

    fx.Remove(&mPuckGlowHandle);
    // Entry 0 is never read, since the range test starts at 1; it keeps the indices in step with
    // the setting.
    static constexpr eEffect kGlows[] = {SFX_NONE, SFX_PUCK_GLOW_GREEN, SFX_PUCK_GLOW_YELLOW, SFX_PUCK_GLOW_RED,
                                         SFX_PUCK_GLOW_BLUE};
    GlowEffect = puckGlow >= 1 && puckGlow <= 4 ? kGlows[puckGlow] : SFX_NONE;
    Start(GlowEffect, &mPuckGlowHandle);

    if (pPuck != nullptr && a != nullptr) {
        // Each step of size adds 15 percent: 0 gives 1.0 and 2 gives 1.3. The factor is stored
        // before ReScale is called.
        gPuckScale = 1.0f + 0.15f * static_cast<float>(a->puckSize);
        pPuck->ReScale();
    }
    const bool shadow = a != nullptr && a->puckShadow != 0;
    ShadowEffect = shadow ? SFX_PUCKACTIVE : SFX_NONE;
    PulseShadowEffect = shadow ? SFX_PUCKKNOCKEDLOOSE : SFX_NONE;

    cDBGame* db = cDBGame::mDBGameInstance;
    const bool hotSpots = db != nullptr && db->GetGameSettings() != nullptr && db->GetGameSettings()->showHotSpot &&
                          pTheGame != nullptr && pTheGame->GetGameType() == GT_NORMAL;
    // One of the two events goes out on each Refresh, so switching the setting off also takes away
    // spots already showing.
    PostEvent(hotSpots ? ET_SHOW_HOTSPOTS : ET_HIDE_HOTSPOTS);

    // With state 0 and the shadow removed, the next possession change or loose puck starts a
    // shadow of the kind just chosen.
    mPuckEffectState = 0;
    fx.Remove(&mPuckShadowHandle);
}

void tEffectDirector::StartMaxPositionedEffects()
{
    const int count = gTriggerManager.NumTriggers();
    int started = 0;
    for (int i = 0; i < count && started < kMaxPositionedEffects; ++i) {
        Trigger* trigger = gTriggerManager.GetTrigger(i);
        if (trigger == nullptr)
            break;
        const char* name = trigger->triggerData.name;
        const size_t length = strnlen(name, sizeof trigger->triggerData.name);
        // The group's name sits between 8 leading and 3 trailing characters, so 12 is the shortest
        // usable length. The first test also keeps the unsigned subtraction from wrapping.
        if (length <= 8 || length - 8 < 4)
            continue;
        // Zero-filled, so the copy ends in a null. A 15-character name yields the 4 characters
        // from index 8 on.
        char group[sizeof trigger->triggerData.name] = {};
        std::memcpy(group, name + 8, length - 8 - 3);
        gEffectsSystem.Create(group, nullptr, trigger->GetPosition(), nullptr, nullptr);
        // Skipped names do not count towards the limit of 20.
        ++started;
    }
}

int tEffectDirector::EventHandler(tEvent* e)
{
    tPlayer* player = FirstPlayer(e);
    bVector3* at = &e->v3Location;
    switch (e->m_type) {
    case ET_ANIMATIC_ENDED:
        CurrentlyPlayingNIS = false;
        fx.SetPlayMode(FX_PLAYIN_GAME);
        break;
    case ET_ANIMATIC_STARTED:
        CurrentlyPlayingNIS = true;
        fx.SetPlayMode(FX_PLAYIN_NIS);
        break;
    case ET_NEW_STATE: NewState(e->SubType); break;
    case ET_LEAVE_ARENA: DeleteRenderTask(); break;
    case ET_INIT_LOADING:
        StaticCamera = false;
        DeleteRenderTask();
        // Replaces the render task with one whose mask also excludes the movie player.
        if (pTaskManager != nullptr)
            pRenderTask = pTaskManager->CreateTask(Render, "Render Visual Effects", 37, kLoadedRenderStates);
        break;
    case ET_LEAVE_FRONTEND:
        fx.Effects_UnLoadRegion(0);
        DeleteRenderTask();
        break;
    case ET_ENTER_FRONTEND:
        if (pFEManager != nullptr && pFEManager->mGameContext == eFE_NO_GAME) {
            fx.Effects_UnLoadRegion(0);
            StaticCamera = true;
            DeleteRenderTask();
        }
        break;
    case ET_ENTER_ARENA: ShowIndicators = true; break;
    case ET_TUTORIAL_OVERLAY_HIDE:
        fx.Remove(&mPuckShadowHandle);
        if (pPuck != nullptr)
            Start(ShadowEffect, &mPuckShadowHandle);
        break;
    case ET_TUTORIAL_OVERLAY_SHOW:
        fx.Remove(&mPuckShotHandle);
        fx.Remove(&mPuckShadowHandle);
        if (pPuck != nullptr)
            Start(ShadowEffect, &mPuckShadowHandle);
        break;
    case ET_GAME_RESUMED:
    case ET_PERIOD_START: Refresh(); break;
    case ET_HIDE_HOTSPOTS:
    case ET_SHOOTOUT_START:
        fx.Remove(&mHomeHotSpotEffect);
        fx.Remove(&mAwayHotSpotEffect);
        break;
    case ET_SHOW_HOTSPOTS: ShowHotSpots(); break;
    case ET_FIGHT_START: FightStart(); break;
    case ET_GOAL:
        Start(SFX_GOAL, nullptr, at, player);
        // With the debug flag on, also marks the spot the puck was released from.
        if (gShowScoringDebugInfo && pPuck != nullptr) {
            bVector3 release(pPuck->m_v2ReleaseXY.x, pPuck->m_v2ReleaseXY.y, 0.0f);
            Start(SFX_GOAL_LOCATION, nullptr, &release, player);
        }
        break;
    case ET_SHOT: Shot(e, player); break;
    case ET_PASSRELEASED: PassReleased(e, player); break;
    case ET_PBYP_SHOT_RESULT:
    case ET_GOALIE_SAVE:
    case ET_WHISTLE_BLOWN: PlayStops(); break;
    case ET_PUCKHITBOARDS:
    case ET_PUCKHITGLASS:
    case ET_PUCKHITICE:
    case ET_PUCKHITNET:
    case ET_PUCKHITPOST:
    case ET_PUCKHITTARGET: PuckHit(e, player); break;
    case ET_PUCK_RELEASED: PuckReleased(); break;
    case ET_PASSINTERCEPTED:
    case ET_PASSCOMPLETED:
    case ET_PUCK_PICKED_UP:
    case ET_PUCK_STOLEN:
    case ET_TURNOVER: PossessionChange(); break;
    case ET_PUCKDROPPED:
        CurrentPuckShotState = 0;
        // Cuts the old effect off at once; with no move effect chosen, PossessionChange alone
        // would only let it fade.
        fx.Remove(&mPuckEffectHandle);
        Start(MoveEffect, &mPuckEffectHandle);
        PossessionChange();
        break;
    case ET_FACEOFFLINEUP: ClearPuckEffects(); break;
    case ET_COUNT_DOWN_SHOW:
        ClearPuckEffects();
        // ClearPuckEffects leaves the glow alone, so it is restarted separately.
        fx.Remove(&mPuckGlowHandle);
        Start(GlowEffect, &mPuckGlowHandle);
        break;
    case ET_ANIM_SWEAT_SPRAY: SweatSpray(e); break;
    case ET_GAME_INTRO:
        if (e->SubType == 0 || e->SubType == 1)
            Start(SFX_GAME_INTRO, nullptr);
        break;
    case ET_READY_TO_ROCK:
        StartMaxPositionedEffects();
        Refresh();
        break;
    default: break;
    }
    return 0;
}

void EffectReplayHandler::EnterReplay()
{
    NotInReplay = 0;
    SavedPuckState = CurrentPuckShotState;
    // Starting from 0 makes the first packet with a shot effect differ, so HandlePacket starts it.
    CurrentPuckShotState = 0;
    gEffectsSystem.Remove(&tEffectDirector::mPuckShotHandle);
}

void EffectReplayHandler::ExitReplay()
{
    NotInReplay = 1;
    CurrentPuckShotState = SavedPuckState;
    // Drops whatever the replay left on the handle before the live state's effect is started
    // again.
    gEffectsSystem.Remove(&tEffectDirector::mPuckShotHandle);
    Start(CurrentPuckShotState, &tEffectDirector::mPuckShotHandle);
}

void EffectReplayHandler::HandlePacket(unsigned int, const tPacketBuffer* data, const tPacketBuffer*, float)
{
    // The state takes 4 bytes; a shorter packet is ignored and the current effect stays.
    if (data == nullptr || data->uSize < 4)
        return;
    int32_t s = 0;
    std::memcpy(&s, data->aData, sizeof s);
    // Packets repeat the state, so only a change acts: for 0, 0, F, F, 0 the effect F starts once,
    // at the third packet, and fades at the fifth.
    if (s == CurrentPuckShotState)
        return;
    CurrentPuckShotState = s;
    if (s != 0) {
        gEffectsSystem.Remove(&tEffectDirector::mPuckShotHandle);
        Start(s, &tEffectDirector::mPuckShotHandle);
    } else {
        gEffectsSystem.EmitNoMore(&tEffectDirector::mPuckShotHandle);
    }
}
