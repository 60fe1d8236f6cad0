// The one door through which the game starts, pauses, ends and draws its
// visual effects, and the effects files it reads into three region slots.
#pragma once

#include <cstdint>

#include "Global/src/effects/EffectsData.h"
#include "Global/src/effects/FXGroup.h"
#include "bWare/inc/bList.h"
#include "bWare/inc/bMemory.h"

class DadiTexture;
class bFile;
class tDrawableBiped;
class tPlayer;
class cScriptObject;
struct bVector3;

// The kinds of effect group the game starts by kind; the names are also
// the names of the effect groups looked up for them.
enum eEffect {
    SFX_NONE = 0,
    SFX_SHOT,
    SFX_SLAPSHOT,
    SFX_SUPER_SLAPSHOT,
    SFX_ONETIMER,
    SFX_PUCKACTIVE,
    SFX_PUCKKNOCKEDLOOSE,
    SFX_PUCKIMPACT,
    SFX_GOAL_LOCATION,
    SFX_GOAL,
    SFX_GAME_INTRO,
    MINIGAME_INTRO_KOTR,
    SFX_LIGHTNING_STRIKE,
    SFX_TICTAC_O,
    SFX_TICTAC_X,
    SFX_TICTAC_BLOCK,
    SFX_OWNICE_HOME,
    SFX_OWNICE_AWAY,
    SFX_OWNICE_NONE,
    SFX_PLAYER_SMOKE,
    SFX_HOME_HOTSPOT,
    SFX_AWAY_HOTSPOT,
    SFX_PUCK_STREAK,
    SFX_PUCK_SHOT_STREAK,
    SFX_PUCK_PASS_STREAK,
    SFX_PUCK_TRAIL,
    SFX_PUCK_BLUR,
    SFX_PUCK_GLOW_GREEN,
    SFX_PUCK_GLOW_YELLOW,
    SFX_PUCK_GLOW_RED,
    SFX_PUCK_GLOW_BLUE,
    SFX_PUCK_FIRE,
    SFX_PUCK_EXPLOSION,
    SFX_PLAYER_SHOCK,
    SFX_HOME_PLAYER_FIRE,
    SFX_HOME_PLAYER_FIRE_FIZZLE,
    SFX_HOME_TEAM_FIRE,
    SFX_HOME_TEAM_FIRE_FIZZLE,
    SFX_AWAY_PLAYER_FIRE,
    SFX_AWAY_PLAYER_FIRE_FIZZLE,
    SFX_AWAY_TEAM_FIRE,
    SFX_AWAY_TEAM_FIRE_FIZZLE,
    SFX_PLAYER_LIGHTENING_STRICK,
    SFX_NIS_LIGHTENING_STRICK,
    SFX_BREAKGLASS_RED,
    SFX_BREAKGLASS_BLUE,
    SFX_FIGHTFIRE_HOME,
    SFX_FIGHTFIRE_AWAY,
    SFX_PUCK_TRAIL_BLUE,
    SFX_PUCK_TRAIL_YELLOW,
    SFX_PUCK_TRAIL_RED,
    SFX_PUCK_TRAIL_GREEN,
    SFX_PUCK_SGALL,
    SFX_SGALL_SHOT_TARGET,
    SFX_TTT_SHOT_TARGET,
    SFX_KOTR_LEADER_BLUE,
    SFX_KOTR_LEADER_RED,
    SFX_KOTR_LEADER_GREEN,
    SFX_KOTR_LEADER_YELLOW,
    SFX_KOTR_LEADER_ORANGE,
    SFX_KOTR_LEADER_PURPLE,
    SFX_KOTR_LEADER_CYAN,
    SFX_KOTR_LEADER_MAGENTA,
    SFX_HOME_TARGET,
    SFX_AWAY_TARGET,
    SFX_REDOWNER,
    SFX_BLUEOWNER,
    SFX_SWEAT_SPRAY,
    SFX_HOME_FIRE_FIGHT,
    SFX_AWAY_FIRE_FIGHT,
    SFX_MAX
};

// The situations an effect may play in, as bits.
enum FX_PLAYMODE : int {
    FX_PLAYIN_GAME = 1,
    FX_PLAYIN_REPLAY = 2,
    FX_PLAYIN_NIS = 4,
    FX_PLAYIN_PAUSE = 8,
    FX_PLAYIN_FE = 16,
};

enum FX_TYPE : int {
    SFX_NewFX = 0,
    SFX_tEffectsParticle = 1,
    SFX_tEffectsBolt = 2,
};

// A running effect of the system: in the active list while its play modes
// include the current one, else in the paused list.
class NewFX : public bTNode<NewFX> {
public:
    NewFX() : link(this) {}
    // The owner unlinks the effect from its list first; the link leaves its
    // handle by itself.
    virtual ~NewFX() {}
    NewFX(const NewFX&) = delete;
    NewFX& operator=(const NewFX&) = delete;

    virtual void Destroy() {}
    virtual void Render() {}
    virtual void Update(float) {}
    virtual bool GetPlayMode(FX_PLAYMODE mode) { return (mPlayMode & mode) != 0; }
    virtual bool isFinished() { return fCurrentActiveTime > fTotalActiveTime; }
    // True: the caller is to end the effect at once.
    virtual bool ForceFinish() { return true; }
    virtual void SetPos(bVector3*) {}
    virtual bool TestEffect() { return false; }
    // Called as the effect finishes: a sequence starts its next effect.
    virtual void NextSequence() {}
    virtual FX_TYPE GetType() { return SFX_NewFX; }

    // Effects keep their player as (team type << 8) + index in the team's
    // now-playing array, -1 for none.
    static int PackPlayerAndTeamData(tPlayer* player);
    static tPlayer* ExtractPlayerFromIndexData(int packed);

    FXLink link;
    float fCurrentActiveTime = 0.0f;  // negative while a start delay runs
    float fTotalActiveTime = 0.0f;
    int mPlayMode = 0;
};

// One region slot: an effects file read into memory.
struct EffectsList {
    char fileName[64] = {};
    unsigned char* fileData = nullptr;  // owned while it is read; the records are copied out of it
    int fileSize = 0;
    bool fileLoaded = false;
    bool free = true;
    int pyrodaneHandle = -1;
    int id = -1;
};

class EffectSystem {
public:
    static constexpr int NUM_REGIONS = 3;

    EffectSystem();
    virtual ~EffectSystem();
    EffectSystem(const EffectSystem&) = delete;
    EffectSystem& operator=(const EffectSystem&) = delete;

    // Starts a group at a position or on a player or an object, linking what
    // runs into the caller's handle (which may be null); true when anything
    // started. A null group starts nothing.
    bool Create(EffectGroup* group, FXGroup* handle, bVector3* position, tPlayer* player, cScriptObject* object);
    bool Create(const char* name, FXGroup* handle, bVector3* position, tPlayer* player, cScriptObject* object);
    bool Create(int index, FXGroup* handle, bVector3* position, tPlayer* player, cScriptObject* object);
    // Ends every effect of the handle at once.
    void Remove(FXGroup* handle);
    // Lets the handle's effects die out; those that cannot end at once.
    void EmitNoMore(FXGroup* handle);
    void KillEffectsAssociatedWithObject(cScriptObject* object);
    void EffectsRemoveAll();
    void EffectsUpdate(float dt);
    void EffectsRender();
    void SetPlayMode(FX_PLAYMODE mode);
    // Refills the kind table by name; with textures, also asks the texture
    // manager for every record's texture.
    void CacheData(bool cacheTextures);

    // Starts reading an effects file into a free slot: its id 0-2, or -1
    // (no free slot, a missing or empty file).
    int Effects_LoadRegion(const char* fileName);
    bool Effects_IsRegionReady(int id) const;
    // Ends every effect and drops the slot's file; id 0 drops every file's
    // records.
    void Effects_UnLoadRegion(int id);
    int NumLoadedRegions() const { return numEffectsFiles; }

    // Inserts a new effect into the list its play modes choose and, with a
    // handle, at the head of the handle.
    void Insert(NewFX* fx, FXGroup* handle);

    // The target's position(s) into out[0] (and out[1]): how many, or -1
    // when the target has none (out is left as it was).
    static int GetPosition(bVector3* out, SFX_TARGET target, tPlayer* player, cScriptObject* object);

    EffectGroup* mEffect[SFX_MAX] = {};  // the group of each kind, null when absent
    bTList<NewFX> pausedEffectList;
    bTList<NewFX> activeEffectList;
    EffectsList effectsFileList[NUM_REGIONS];
    int numEffectsFiles = 0;
    FX_PLAYMODE mCurrentPlayMode = static_cast<FX_PLAYMODE>(0);

private:
    void End(NewFX* fx);
    void EndAll(bTList<NewFX>& list);
    static void EffectsLoadSuccess(bFile* file, intptr_t id);
};

extern EffectSystem gEffectsSystem;

// A new effect from the game's pool, 32-byte aligned as the particle pools
// need: the top of the pool unless flags ask for its low end. The effect
// system deletes what it ends.
template <class T, class... Args>
T* NewEffect(int flags, Args&&... args)
{
    void* memory = bMalloc(static_cast<int>(sizeof(T)), flags | BMALLOC_ALIGN_32);
    return new (memory) T(static_cast<Args&&>(args)...);
}

// The names of the kinds, which are also the names of their groups.
extern const char* const gEffectNames[SFX_MAX];

// The texture manager's texture of that name, the effects data's names
// carrying a final ".tga" that the textures do not; null when unknown.
DadiTexture* tEffectsGetTexture(const char* name);

// The turbo and on-fire looks a player asks of his drawable; they draw
// nothing in this game.
inline void AddTek(tDrawableBiped*, int, int) {}
inline void RemoveTek(tDrawableBiped*, int, int) {}
