// Turns the play of a match into commentary topics and story lines.
#pragma once

#include <cstdint>

class tTask;
class cGameSentence2;

// One story line of the table: its kind is 1 a player, 2 a goalie, 3 a team
// story; the side and the player it tells of are written when it qualifies.
struct tGameStoryLine {
    uint8_t nId;
    float fScore;
    uint8_t bUsed;
    uint8_t nType;
    uint8_t nTeam;
    int8_t nPlayerId;
    cGameSentence2* pSentence;
};

// The story chosen at a stoppage; none when pStory is null.
struct tGameStory {
    tGameStoryLine* pStory = nullptr;
};

// How a shot ended: the sub-type of ET_PBYP_SHOT_RESULT.
enum tShotResult {
    SHOT_RESULT_TIMEOUT = 0,
    SHOT_RESULT_GOAL = 1,
    SHOT_RESULT_SAVED = 2,
    SHOT_RESULT_BLOCKED = 3,
    SHOT_RESULT_DEFLECTED = 4,
    SHOT_RESULT_OVER = 5,
    SHOT_RESULT_WIDE = 6,
    SHOT_RESULT_OUT = 7,
};

class tGameMonitor {
public:
    // Creates the task "Play Monitor".
    tGameMonitor();
    ~tGameMonitor();
    tGameMonitor(const tGameMonitor&) = delete;
    tGameMonitor& operator=(const tGameMonitor&) = delete;

    static void Update(tTask* task, float time, float dt);
    // The story line to tell at this stoppage. No story qualifies while the
    // match statistics are not scored for them.
    tGameStory* CheckForGameStory()
    {
        mGameStory.pStory = nullptr;
        return &mGameStory;
    }

    tTask* m_pTask = nullptr;
    // The puck carrier's attacking situation (a tPlayerSituation) as of the
    // last update; the shot, pass and goalie decisions read it.
    int mCurrentSituation = 0;
    tGameStory mGameStory;
};

extern tGameMonitor* pGameMonitor;
