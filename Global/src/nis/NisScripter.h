// The in-game cinematic scripts. At every stoppage the scripter picks one of
// its built-in scripts by the event that opened the stoppage and runs it an
// instruction at a time, waiting on loads, animatics, replays, timers and
// line changes, until the script hands the match back: to a faceoff, to the
// intermission or to the end of the game. One scripter per match.
#pragma once

class cDBGame;
class tClock;
class tEvent;
class tEventHandlerNode;
class tTask;
class tTaskManager;
struct tGameData;

// The instructions. Times are in hundredths of a second.
enum eOPCODE {
    OP_AIR_PLAYBACK_SPEED = 0,
    OP_AIR_TIME = 1,
    OP_BEGIN_BYPASS = 2,
    OP_FIGHT = 3,
    OP_CLOSE_DOOR = 4,
    OP_END = 5,
    OP_END_BYPASS = 6,
    OP_FACEOFF = 7,
    OP_FORCE_ANIMATIC_END = 8,
    OP_HIDE_PLAYERS = 9,
    OP_INTERMISSION = 10,
    OP_JUMP = 11,
    OP_KILL_AIR = 12,
    OP_KILL_HIGHLIGHTS = 13,
    OP_LOAD_ANIMATIC = 14,
    OP_LOAD_FIGHT_ANIMS = 15,
    OP_LOAD_GAME_ANIMS = 16,
    OP_LOAD_REFEREE = 17,
    OP_DUMP_REFEREE = 18,
    OP_NEXT_SHOOTOUT = 19,
    OP_OPEN_DOOR = 20,
    OP_PLAY_AIR = 21,
    OP_PLAY_ANIMATIC = 22,
    OP_PLAY_CAMERA = 23,
    OP_PLAY_INTRO_CAMERA = 24,
    OP_PLAY_TRANSITION = 25,
    OP_POSTGAME = 26,
    OP_QUEUE_HIGHLIGHTS = 27,
    OP_REPLAY_HIGHLIGHTS = 28,
    OP_SFX = 29,
    OP_SHOOTOUT = 30,
    OP_SHOW_PLAYERS = 31,
    OP_SPLIT_SCREEN = 32,
    OP_START_SKILLS = 33,
    OP_START_TUTORIAL = 34,
    OP_WAIT = 35,
    OP_WAIT_ANIM_SWAP = 36,
    OP_WAIT_COMMENTARY = 37,
    OP_WAIT_FIGHT = 38,
    OP_WAIT_AIR = 39,
    OP_WAIT_BUTTON = 40,
    OP_WAIT_ANIMATIC = 41,
    OP_WAIT_CAMERA = 42,
    OP_WAIT_LOAD = 43,
    OP_WAIT_TRANSITION = 44,
    OP_WAIT_CYCLE = 45,
    OP_WAIT_REFEREE = 46,
    OP_GENERIC_ACTION = 47,
    OP_START_INTRO_MUSIC = 48,
    OP_WAIT_SOUND_SYNC = 49,
    OP_DROP_BARS = 50,
    OP_LIFT_BARS = 51,
    OP_BACK_TO_GAME = 52,
    OP_FACEOFF_LINECHANGES = 53,
    OP_END_LINECHANGES = 54,
    OP_WAIT_LINECHANGES = 55,
    OP_NEWPERIOD = 56,
    OP_LOAD_JT_ANIM = 57,
    OP_WAIT_JT_ANIM = 58,
    OP_ENABLE_BE_CAMERAMAN = 59,
    OP_DISABLE_BE_CAMERAMAN = 60,
    OP_REPLAY_GOALOFGAME = 61,
    OP_LOAD_HEADS = 62,
    NUM_OPCODES = 63,
};

// One instruction of a built-in script.
struct Instruction {
    eOPCODE op;
    int param;
    int param2;
};

enum eSCRIPTER_STATE {
    SS_NO_SCRIPT = 0,
    SS_WAITFORSTART = 1,
    SS_PARSING = 2,
    SS_WAITING = 3,
    SS_DONE = 4,
};

// Who may skip the skippable stretch of a script with the select button.
enum eBypassRights {
    BR_EVERYONE = 0,
    BR_LINECHANGE = 1,
    BR_LINECHANGE_FIGHT_WIN = 2,
    BR_SCORING_TEAM = 3,
    BR_FIGHT_WINNING_TEAM = 4,
    BR_WINNING_TEAM = 5,
};

// The conditions a script waits on, one bit each in waitState (what the
// current wait waits for) and waitable (what is still outstanding).
enum eWaitBits : unsigned {
    WAIT_ANIMATIC_LOADING = 0x1,
    WAIT_ANIMATIC_PLAYING = 0x2,
    WAIT_AUTO_REPLAY = 0x4,
    WAIT_INTRO_MUSIC = 0x8,
    WAIT_JUMBOTRON_LOADING = 0x10,
    WAIT_COMMENTARY = 0x20,
    WAIT_TRANSITION = 0x40,
    WAIT_BUTTON = 0x80,
    WAIT_TIMER = 0x100,
    WAIT_CAMERA = 0x200,
    WAIT_FIGHT = 0x400,
    WAIT_REFEREE_LOADED = 0x800,
    WAIT_ANIMS_SWAPPED = 0x1000,
    WAIT_LINECHANGES = 0x2000,
};

class tNisScripter {
public:
    // Its clocks, its task "nis scripter update." and its handler on the
    // bus; no script yet. The match database is the current one.
    tNisScripter();
    // Leaves the bus and the scheduler and gives back the events it kept.
    ~tNisScripter();
    tNisScripter(const tNisScripter&) = delete;
    tNisScripter& operator=(const tNisScripter&) = delete;

    // The task body: one frame of the running script.
    static void Update(tTask* task, float time, float dt);
    static int EventHandler(void* scripter, tEvent* event);

    // Starts the script the event calls for, if any.
    void SelectScript(tEvent* event);
    // Runs the script while the match is in a cinematic sub-state: a press
    // of select may skip, waits end or time out, then instructions run until
    // the next wait or the end.
    void ParseScript();
    // A pad with a side that the skipping rights allow has just pressed
    // select; notes it in bypassWasPressed.
    bool IsBypassPressed();
    // The animatic being waited for has finished.
    void SignalNISFinished();
    // Online play has ended: what this console saw end no longer waits for
    // the other console to agree.
    void ClearOutstandingWaitables();

    // Fields, in declaration order.
    const Instruction* pc = nullptr;      // the next instruction
    const Instruction* script = nullptr;  // the start of the running script
    eSCRIPTER_STATE state = SS_NO_SCRIPT;
    tClock* waitClock = nullptr;
    tClock* timeoutClock = nullptr;
    unsigned waitState = 0;
    unsigned waitable = 0;
    unsigned m_nLocalWaitClearable = 0;
    unsigned m_nRemoteWaitClearable = 0;
    unsigned m_nOutstandingWaitClearable = 0;
    bool buttonThroughEnable = false;
    eBypassRights bypassRights = BR_EVERYONE;
    tEventHandlerNode* pEventHandler = nullptr;
    tTask* UpdateTask = nullptr;
    tEvent* pGoalEvent = nullptr;
    tEvent* pPenaltyEvent = nullptr;
    cDBGame* pDBGame = nullptr;
    tGameData* pGameData = nullptr;
    int bIsInReplayHighlightLoop = 0;
    bool bReplayHighlightLoopEnabled = false;
    // Waits given up at their time-out since the scripter was made: each is
    // a report that never came and a stoppage held for the whole time-out.
    int m_nWaitsTimedOut = 0;

private:
    void Start(const Instruction* chosen);
    // Select was pressed: an animatic being waited for is cut short, else
    // the script goes on from the end of the skippable stretch.
    void Skip();
    void Execute(const Instruction& in);
    // A wait instruction: waits on the bits (or a single frame with none)
    // unless none of them is outstanding.
    void Wait(unsigned bits, bool withTimeout);
    // A condition the running instruction starts: outstanding until cleared.
    void Raise(unsigned bits);
    // A condition cleared by the event that reports it. Online, a condition
    // the other console sees too is only reported to it here, and ends when
    // both consoles have reported it.
    void Clear(unsigned bits);
    // The conditions both consoles have reported ended end here.
    void TakeAgreedClears();
    // The conditions ended together; an animatic among them finishes.
    void EndConditions(unsigned bits);
    void Keep(tEvent*& held, tEvent* event);
    void ReleaseKeptEvents();
    void ReplayHighlights(const Instruction& in, bool loop);
    const Instruction* WhistleScript(const tEvent* event) const;
    const Instruction* StoppageScript() const;
    const Instruction* GameOverScript(bool overtime) const;
    // The side a video-board animation of that kind is about.
    int JumbotronTeam(int kind) const;
    tTaskManager* m_pTaskOwner = nullptr;
};

extern tNisScripter* pScripter;
// Set when a pad last skipped part of a script.
extern bool bypassWasPressed;
// Keeps the replay loops of the scripts going as if a user held the camera.
extern bool gbDebugHighlights;
// The animated cameras an intro may be filmed with, by name.
extern const char* const gIntroCameras[];
extern const int gNumIntroCameras;

// The built-in scripts, each ending with OP_END.
extern const Instruction introScript[];
extern const Instruction goalScript[];
extern const Instruction endPeriodOddScript[];
extern const Instruction endPeriodEvenScript[];
extern const Instruction startPeriodScript[];
extern const Instruction genericFaceoffScript[];
extern const Instruction gameStorySkaterScript[];
extern const Instruction pickupAndPlayPostWhistleScript[];
extern const Instruction gameStoryGoalieScript[];
extern const Instruction gameStoryTeamScript[];
extern const Instruction endGameScript[];
extern const Instruction overtimeScript[];
extern const Instruction pickupandplayScript[];
extern const Instruction endGameCupScript[];
extern const Instruction overtimeCupScript[];
extern const Instruction endGameVelmontCupScript[];
extern const Instruction overtimeVelmontCupScript[];
extern const Instruction beginFightScript[];
extern const Instruction endFightScript[];
extern const Instruction endFightNoPenaltiesScript[];
extern const Instruction fightPunchScript[];
extern const Instruction penaltyScript[];
extern const Instruction shootoutScript[];
extern const Instruction nextShootoutScript[];

// Every built-in script in the order they are laid out, with its length.
struct tBuiltInScript {
    const char* name;
    const Instruction* code;
    int length;
};
extern const tBuiltInScript gBuiltInScripts[];
extern const int gNumBuiltInScripts;
