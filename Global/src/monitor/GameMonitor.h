// Turns the play of a match into commentary topics and story lines.
#pragma once

class tTask;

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

    tTask* m_pTask = nullptr;
    // The puck carrier's attacking situation (a tPlayerSituation) as of the
    // last update; the shot, pass and goalie decisions read it.
    int mCurrentSituation = 0;
};

extern tGameMonitor* pGameMonitor;
