// The cinematics of a match: their database, the choice of one for a
// stoppage, and the load queue that plays them.
#pragma once

#include <cstddef>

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

// The fight cinematics, filed by where the fight is and by whether a goalie
// fights.
inline bool IsFightAnimatic(int kind)
{
    return kind == ANIMATIC_HOME_BEGIN_FIGHT || kind == ANIMATIC_AWAY_BEGIN_FIGHT ||
           (kind >= ANIMATIC_HOME_FIGHT_PUNCH && kind <= ANIMATIC_AWAY_FIGHT_PUNCH_3) ||
           (kind >= ANIMATIC_END_FIGHT_HOME_WINNER && kind <= ANIMATIC_END_FIGHT_DRAW);
}

// What happens to a finished animatic's cast: handed back at once, left
// standing until the next animatic starts, or until the camera lets go.
enum eAnimaticCleanupMode {
    ACM_DEFAULT = 0,
    ACM_NEXT_ANIMATIC = 1,
    ACM_NEXT_CAMERA = 2,
};


// The parts of the rink a goal or fight cinematic is authored for: the centre
// band, then the four corners (2 and 3 at negative y, 4 and 5 at positive y;
// the even ones at x <= 0).
enum eAnimaticZone {
    ZONE_1 = 0,
    ZONE_2,
    ZONE_3,
    ZONE_4,
    ZONE_5,
    MAX_ZONE,
};

// Which side fills a role.
enum eTeamType {
    TEAM_HOME = 0,
    TEAM_AWAY,
    TEAM_SCORED,
    TEAM_SCORED_ON,
    TEAM_WON_GAME,
    TEAM_LOST_GAME,
    TEAM_WON_FIGHT,
    TEAM_LOST_FIGHT,
    TEAM_UP_ICE,
    TEAM_DOWN_ICE,
    TEAM_WINNING,
    TEAM_LOSING,
    TEAM_OOI,
    TEAM_NOT_OOI,
    MAX_TEAM_TYPE,
};

// Which person of that side fills a role.
enum eActorType {
    ACTOR_GOALIE = 0,
    ACTOR_CENTRE,
    ACTOR_R_WINGER,
    ACTOR_L_WINGER,
    ACTOR_R_DEFENSE,
    ACTOR_L_DEFENSE,
    ACTOR_SCORER,
    ACTOR_ASSIST,
    ACTOR_FIRSTSTAR,
    ACTOR_SECONDSTAR,
    ACTOR_THIRDSTAR,
    ACTOR_FIGHTER_INITIATOR,
    ACTOR_FIGHTER_INITIATEE,
    ACTOR_SUBSTITUTE,
    ACTOR_GOALIE_SUBSTITUTE,
    ACTOR_LOSTFIGHT,
    ACTOR_WONFIGHT,
    ACTOR_PENALIZED_PLAYER,
    ACTOR_REFEREE,
    ACTOR_SHOOTOUT_NEXT_SHOOTER,
    ACTOR_SHOOTOUT_NEXT_GOALIE,
    ACTOR_ANY,
    ACTOR_BENCH,
    ACTOR_COACH,
    ACTOR_OOI,
    ACTOR_GOALIE_UP_ICE,
    ACTOR_GOALIE_DOWN_ICE,
    ACTOR_FIGHTER_PUNCHER,
    ACTOR_FIGHTER_PUNCHEE,
    MAX_ACTOR_TYPE,
};

// One record of the cinematic database "nis\nis.bin": 560 bytes,
// little-endian, as authored.
struct cameraField {
    unsigned cameraId;
    unsigned speechFileId;
};

struct actorField {
    int actorType;  // eActorType
    int teamType;   // eTeamType
    int scaleType;  // 1: drawn without the person's size scaling
    int propType;   // 0 none; 1-4 holds the puck (2: size class 1, 3 and 4: size class 2)
    char animFile[16];  // "NISPlayer01" to "NISPlayer22": the role's body animation
};

struct Animatic {
    char nisFile[16];
    unsigned hashId;  // the item in "nis\nis.pck"
    int type;         // eAnimaticType, as refined
    int zone;         // eAnimaticZone (goal and fight records)
    int dof;          // 1: the camera uses depth of field
    cameraField cameraList[5];
    int numCameras;
    actorField actorList[15];
    int numActors;  // 0..15 once read
};
static_assert(sizeof(actorField) == 32, "the role layout of the database");
static_assert(sizeof(Animatic) == 560, "the record layout of the database");

constexpr int MAX_ANIMATIC_ACTORS = 15;
constexpr int NUM_NIS_PLAYER_SLOTS = 22;

// The body-animation slot a role names ("NISPlayer01" is 0), or -1 when its
// name is not one of them: such a role is left out of the cast.
int AnimaticRoleSlot(const actorField& role);

// What the choice of a cinematic needs to know of the match, gathered in one
// place so that the choice itself depends on nothing else.
struct tAnimaticSituation {
    unsigned arena = 0;
    int period = 1;
    int score[2] = {0, 0};  // home, away
    int direction[2] = {1, -1};  // m_nDirection of home, away
    int faceoffZone = 0;  // tFaceoffZone
    int gameWinner = 0;   // non-zero: away won
    bool dunmarCupWon = false;
    bool franchiseCupWon = false;
    int starSide = 0;  // the side of the player of the game
    // The kept goal: scoring side, and the scorer as found on the ice.
    bool haveGoal = false;
    int goalTeam = 0;
    bool haveScorer = false;
    bool scorerIsGoalie = false;
    float scorerX = 0.0f, scorerY = 0.0f;
    bool penaltyRunning = false;  // either penalty box has an active penalty
    // The kept penalty.
    bool havePenalty = false;
    int penaltyReason = 0;  // ePenaltyReason
    int penaltyTeam = 0;
    // The fight: each person's side, -1 for nobody.
    int initiatorSide = -1;
    int winnerSide = -1;
    int loserSide = -1;
    int puncherSide = -1;
    int punches[2] = {0, 0};  // by side
    float fightX = 0.0f, fightY = 0.0f;
    bool fighter0IsGoalie = false;
    // The game story's player and team.
    bool storyPlayerIsGoalie = false;
    int storyTeamDirection = 1;
};

class AnimaticStream;
class tEvent;
class tPerson;
class tTeam;

class AnimaticLoader {
public:
    // Reads the cinematic database "nis\nis.bin" whole, starts keeping the
    // match's goals and penalties, and makes the two streams over one pool.
    static void Initialize();
    // Frees the database, the streams, their pool and the inventory "nis",
    // and gives back what it kept.
    static void Shutdown();
    static bool IsInitialized() { return m_bInitialized; }

    // The database. LoadDatabase takes a file's bytes whole (the records
    // are copied); a partial record at the end is ignored. False, with the
    // reason, when the bytes hold no record. Roles are clamped to the 15 a
    // record has room for and every name ends within its 16 bytes.
    static bool LoadDatabase(const void* bytes, size_t size, const char** reason);
    static void FreeDatabase();
    static int NumAnimatics() { return m_nNumAnimatics; }
    static const Animatic* GetAnimatic(int index);
    static int ReferenceCount(int index);
    static int MostRecentlyUsed(eAnimaticType refined) { return m_aMostRecentlyUsed[refined]; }

    static eAnimaticZone GetAnimaticZone(float x, float y);
    static bool IsValidStadium(int arena)
    {
        (void)arena;
        return true;
    }
    // The kind the records are filed under for a request in this situation.
    static eAnimaticType RefineAnimaticType(eAnimaticType kind, const tAnimaticSituation& situation);
    // Whether a record serves the refined kind here (zone and first role).
    static bool RecordMatches(const Animatic& record, eAnimaticType refined, const tAnimaticSituation& situation);
    // The record for a refined kind: the last choice only when it is the one
    // candidate, else one of the least used, drawn from the match stream.
    // Null when no record serves the kind.
    static const Animatic* ChooseAnimatic(eAnimaticType refined, const tAnimaticSituation& situation);
    // The situation of the match now.
    static tAnimaticSituation CurrentSituation();
    // Refines a request from the match and chooses its record; null when
    // none serves it, which plays as an empty cinematic ending at once.
    static const Animatic* QueryDatabaseForAnimatic(eAnimaticType kind);

    // The side and the person for a role; null for none.
    static tTeam* GetTeam(eTeamType type);
    static tPerson* GetActor(eActorType role, tTeam* team);

    // Keeps the last goal and penalty events for the choice and the roles.
    static int EventHandler(tEvent* event);
    // Gives the kept events back (at every cinematic's clean-up).
    static void ReleaseKeptEvents();
    static const tEvent* GoalEvent() { return m_pGoalEvent; }
    static const tEvent* PenaltyEvent() { return m_pPenaltyEvent; }

    // The load queue, the scripter's way in. An animatic is loaded into one
    // of the two streams (the one not playing) and waits in the queue, at
    // most two of them, until the scripter plays it. Loading a kind with no
    // record, or whose data the pack lacks, gives an empty animatic: it is
    // loaded at once and ends as soon as it plays.
    static void LoadAnimatic(eAnimaticType kind, eAnimaticCleanupMode mode);
    // The head of the queue starts playing; nothing when the queue is empty.
    static void PlayLoadedAnimatic();
    // The playing animatic ends now (a skip, or the script's say), unless it
    // already waits for the other console.
    static void ForceAnimaticToFinish();
    // Ends the animatic left standing: the kept events go back and its cast
    // returns to the match. Nothing when no stream is current.
    static void CleanupAnimatic();
    // Whether the current stream has finished and waits, its cast holding
    // their last pose, for the camera to let go.
    static bool CurrentStreamWaitsForCamera();
    // Online: once both consoles have finished the animatic (the scripter's
    // shared clearing of its playing wait), the stream that waits for that
    // finishes. Nothing unless the current stream waits for the other
    // console.
    static void DoFinishCurrent();
    // Streams waiting in the queue.
    static int NumQueued();

    // A cast person's streamed animation moved on into its next block: the
    // buffer it leaves has one reader fewer, the other one more.
    static void SwapBuffer();
    // A cast person's animation stopped reading the streamed blocks.
    static void ReleaseBuffer();
    // Told by every person's animation logic each frame: what slot 0 now
    // plays, whether its streamed animation stepped into the next block or
    // waits at a block's end for the next, and whether it has reached its
    // end. A person cast into the playing animatic swaps or lets go of the
    // buffers through it.
    static void PersonAnimated(const tPerson* person, int animId, bool steppedBlock, bool waitsForBlock, bool ended);

    // The streams over the shared pool; null outside Initialize/Shutdown.
    static constexpr int NUM_STREAMS = 2;
    inline static AnimaticStream* stream[NUM_STREAMS] = {};
    // The stream playing or waiting for its clean-up, -1 for none.
    inline static int currentStream = -1;
    inline static AnimaticStream* pLoadQueue = nullptr;
    static AnimaticStream* CurrentStream()
    {
        return currentStream >= 0 && currentStream < NUM_STREAMS ? stream[currentStream] : nullptr;
    }

private:
    static bool m_bInitialized;
    inline static Animatic* m_pDatabase = nullptr;
    inline static int m_nNumAnimatics = 0;
    inline static int* m_pReferenceCount = nullptr;
    inline static int* m_pQueryResult = nullptr;
    inline static int m_aMostRecentlyUsed[MAX_ANIMATIC_TYPE] = {};
    inline static tEvent* m_pGoalEvent = nullptr;
    inline static tEvent* m_pPenaltyEvent = nullptr;
    inline static class tEventHandlerNode* m_pEventHandler = nullptr;
};

// Set while the current cinematic plays mirrored end for end.
inline bool gFlipAnimatic = false;
