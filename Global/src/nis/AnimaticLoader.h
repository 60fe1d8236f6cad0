// Streams the cinematics' animations during a match.
#pragma once

// The kinds of cinematic a script asks for; a request is refined from the
// match situation into the kind the records are filed under.
enum eAnimaticType {
    ANIMATIC_INTRO = 0,
    ANIMATIC_REGULAR_INTRO = 1,
    ANIMATIC_ALTERNATE_INTRO = 2,
    ANIMATIC_CITY_INTRO = 3,
    ANIMATIC_POND_INTRO = 4,
    ANIMATIC_PARKINGLOT_INTRO = 5,
    ANIMATIC_STADIUM_INTRO = 6,
    ANIMATIC_GENERIC_STOPPAGE = 7,
    ANIMATIC_GOAL = 8,
    ANIMATIC_GOAL_HUGE = 9,
    ANIMATIC_GOAL_OVERTIME = 10,
    ANIMATIC_GOAL_SHORTHANDED = 11,
    ANIMATIC_GOALIE_GOAL = 12,
    ANIMATIC_GOALIE_GOAL_SHORTHANDED = 13,
    ANIMATIC_FACEOFF = 14,
    ANIMATIC_FACEOFF_INTRO = 15,
    ANIMATIC_FACEOFF_1 = 16,
    ANIMATIC_FACEOFF_2 = 17,
    ANIMATIC_FACEOFF_3 = 18,
    ANIMATIC_FACEOFF_4 = 19,
    ANIMATIC_FACEOFF_5 = 20,
    ANIMATIC_FACEOFF_6 = 21,
    ANIMATIC_FACEOFF_7 = 22,
    ANIMATIC_FACEOFF_8 = 23,
    ANIMATIC_FACEOFF_9 = 24,
    ANIMATIC_FACEOFF_10 = 25,
    ANIMATIC_FACEOFF_11 = 26,
    ANIMATIC_FACEOFF_12 = 27,
    ANIMATIC_FACEOFF_13 = 28,
    ANIMATIC_PENALTY = 29,
    ANIMATIC_HOME_ROUGHING = 30,
    ANIMATIC_AWAY_ROUGHING = 31,
    ANIMATIC_HOME_CROSSCHECKING = 32,
    ANIMATIC_AWAY_CROSSCHECKING = 33,
    ANIMATIC_HOME_BOARDING = 34,
    ANIMATIC_AWAY_BOARDING = 35,
    ANIMATIC_HOME_CHARGING = 36,
    ANIMATIC_AWAY_CHARGING = 37,
    ANIMATIC_HOME_INTERFERENCE = 38,
    ANIMATIC_AWAY_INTERFERENCE = 39,
    ANIMATIC_FIGHT_PENALTY = 40,
    ANIMATIC_BEGIN_FIGHT = 41,
    ANIMATIC_HOME_BEGIN_FIGHT = 42,
    ANIMATIC_AWAY_BEGIN_FIGHT = 43,
    ANIMATIC_END_FIGHT = 44,
    ANIMATIC_SWITCH_PLAYERS = 45,
    ANIMATIC_SWITCH_AWAY_PLAYER = 46,
    ANIMATIC_SWITCH_HOME_PLAYER = 47,
    ANIMATIC_BEGIN_PERIOD = 48,
    ANIMATIC_END_PERIOD_HOME = 49,
    ANIMATIC_END_PERIOD_AWAY = 50,
    ANIMATIC_END_PERIOD_HOME_WINNER = 51,
    ANIMATIC_END_PERIOD_HOME_LOSER = 52,
    ANIMATIC_END_PERIOD_AWAY_WINNER = 53,
    ANIMATIC_END_PERIOD_AWAY_LOSER = 54,
    ANIMATIC_END_GAME = 55,
    ANIMATIC_END_GAME_HOME_UP = 56,
    ANIMATIC_END_GAME_HOME_DOWN = 57,
    ANIMATIC_END_GAME_AWAY_UP = 58,
    ANIMATIC_END_GAME_AWAY_DOWN = 59,
    ANIMATIC_END_GAME_DUNMAR = 60,
    ANIMATIC_END_GAME_FRANCHISE = 61,
    ANIMATIC_END_GAME_VELMONT = 62,
    ANIMATIC_END_GAME_VELMONT2 = 63,
    ANIMATIC_END_GAME_EXIT_WINNER = 64,
    ANIMATIC_END_GAME_EXIT_LOSER = 65,
    ANIMATIC_GAME_STAR = 66,
    ANIMATIC_GAME_STAR_HOME = 67,
    ANIMATIC_GAME_STAR_AWAY = 68,
    ANIMATIC_GAME_STORY_PLAYER = 69,
    ANIMATIC_GAME_STORY_TEAM = 70,
    ANIMATIC_GAME_STORY_GOALIE_UP_ICE = 71,
    ANIMATIC_GAME_STORY_GOALIE_DOWN_ICE = 72,
    ANIMATIC_SHOOTOUT_GOAL = 73,
    ANIMATIC_SHOOTOUT_SAVE = 74,
    ANIMATIC_SHOOTOUT_SWITCH = 75,
    ANIMATIC_SHOOTOUT_END_GAME = 76,
    ANIMATIC_FIGHT_PUNCH = 77,
    ANIMATIC_HOME_FIGHT_PUNCH = 78,
    ANIMATIC_HOME_FIGHT_PUNCH_1 = 79,
    ANIMATIC_HOME_FIGHT_PUNCH_2 = 80,
    ANIMATIC_HOME_FIGHT_PUNCH_3 = 81,
    ANIMATIC_AWAY_FIGHT_PUNCH = 82,
    ANIMATIC_AWAY_FIGHT_PUNCH_1 = 83,
    ANIMATIC_AWAY_FIGHT_PUNCH_2 = 84,
    ANIMATIC_AWAY_FIGHT_PUNCH_3 = 85,
    ANIMATIC_END_FIGHT_HOME_WINNER = 86,
    ANIMATIC_END_FIGHT_AWAY_WINNER = 87,
    ANIMATIC_END_FIGHT_DRAW = 88,
    ANIMATIC_PREVIEW = 89,
    MAX_ANIMATIC_TYPE = 90,
};

// Whether an animatic kind is one of the faceoff cinematics: the match lines
// up anew when one starts.
inline bool IsFaceoffAnimatic(int kind)
{
    return kind >= ANIMATIC_FACEOFF && kind <= ANIMATIC_FACEOFF_13;
}

// What happens to a finished animatic's cast: handed back at once, left
// standing until the next animatic starts, or until the camera lets go.
enum eAnimaticCleanupMode {
    ACM_DEFAULT = 0,
    ACM_NEXT_ANIMATIC = 1,
    ACM_NEXT_CAMERA = 2,
};

class AnimaticLoader {
public:
    // Reads the cinematic database and opens its two streams.
    static void Initialize();
    // Frees all of it.
    static void Shutdown();
    static bool IsInitialized() { return m_bInitialized; }

    // The load queue, the scripter's way in. An animatic is queued by kind
    // (at most two wait, as there are two streams) and played from the head
    // of the queue. The animatics are not streamed: a queued one is ready at
    // once, and playing it runs it to its end on the spot. A faceoff
    // cinematic still does to the match what its start and end do: the
    // match and both sides prepare the faceoff, the sides hand their players
    // to the cinematic and take them back.
    static void LoadAnimatic(eAnimaticType kind, eAnimaticCleanupMode mode);
    static void PlayLoadedAnimatic();
    // Nothing is ever left playing to be cut short.
    static void ForceAnimaticToFinish() {}
    static int NumQueued() { return m_nNumQueued; }

    // The streamed animation moved into its next block: the other half of
    // the double buffer becomes the current one.
    static void SwapBuffer() { m_nCurrentBuffer ^= 1; }
    // The animation stopped reading streamed data: its half may be refilled.
    static void ReleaseBuffer() { ++m_nReleasedBuffers; }
    static int CurrentBuffer() { return m_nCurrentBuffer; }
    static int ReleasedBuffers() { return m_nReleasedBuffers; }

private:
    struct tQueued {
        eAnimaticType kind;
        eAnimaticCleanupMode mode;
    };
    static constexpr int NUM_STREAMS = 2;

    static bool m_bInitialized;
    inline static int m_nCurrentBuffer = 0;
    inline static int m_nReleasedBuffers = 0;
    inline static tQueued m_aQueue[NUM_STREAMS] = {};
    inline static int m_nNumQueued = 0;
};

// Set while the current cinematic plays mirrored end for end.
inline bool gFlipAnimatic = false;
