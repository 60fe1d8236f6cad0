// The loaded effect description files, one per region slot.
#pragma once

class DadiTexture;
class FXGroup;
class tDrawableBiped;
class tPlayer;
class cScriptObject;
struct EffectGroup;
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

class EffectSystem {
public:
    static constexpr int NUM_REGIONS = 8;
    static constexpr int PATH_SIZE = 64;

    // Starts loading an effects file into a free slot; its handle (1 to
    // NUM_REGIONS), or -1 when every slot is taken.
    int Effects_LoadRegion(char* path);
    // Region 0 unloads every file.
    void Effects_UnLoadRegion(int region);
    int NumLoadedRegions() const;

    // Starts an effect group at a position or on a player, linking what runs
    // into the caller's handle. Effect data is not loaded yet, so no group
    // ever starts; a missing group starts nothing.
    void Create(EffectGroup* group, FXGroup* handle, bVector3* position, tPlayer* player, cScriptObject* object);
    // Stops everything started through the handle and empties it.
    void Remove(FXGroup* handle);
    // Stops every effect started; as no group ever starts there is none.
    void EffectsRemoveAll() {}

    EffectGroup* mEffect[SFX_MAX] = {};  // the group of each kind, null when absent
    bool m_abUsed[NUM_REGIONS] = {};
    char m_aszPath[NUM_REGIONS][PATH_SIZE] = {};
};

extern EffectSystem gEffectsSystem;

// The texture manager's texture of that name, the effects data's names
// carrying a final ".tga" that the textures do not; null when unknown.
DadiTexture* tEffectsGetTexture(const char* name);

// The turbo and on-fire looks a player asks of his drawable; they draw
// nothing in this game.
inline void AddTek(tDrawableBiped*, int, int) {}
inline void RemoveTek(tDrawableBiped*, int, int) {}
