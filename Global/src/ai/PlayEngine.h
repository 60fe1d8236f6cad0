// The sides' plays: which situation a play is for, how long it may run and
// who fills its roles.
#pragma once

#include <cstdint>

class tPlayer;
class tTeam;

// One play of a playbook as the engine holds it (the file's 56-byte record
// read into native fields).
struct tPlay {
    static constexpr int NUM_ROLES = 6;  // pCentre .. pGoal
    static constexpr int MAX_CONSTRAINTS = 10;

    int32_t ePlayId = 0;
    // 1 loose puck, 2 the side has it, 4 the other side has it; 0x40 also
    // a loose puck while the goalie is in net; 8 never aborted.
    uint8_t eType = 0;
    uint8_t ePlaySet = 0;
    int8_t nScore = 0;
    uint8_t nTimesRun = 0;
    float fExpireTime = 0.0f;
    tPlayer* pMatchedPlayer[NUM_ROLES] = {};
    int16_t aConstraintIndex[MAX_CONSTRAINTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// Runs the sides' playbooks. The match makes one and takes it down with it;
// until the playbooks are read it holds no plays.
class tPlayEngine {
public:
    tPlayEngine() = default;
    tPlayEngine(const tPlayEngine&) = delete;
    tPlayEngine& operator=(const tPlayEngine&) = delete;

    // The play of that id for the side; null while no playbook is read.
    tPlay* GetPlay(tTeam* team, int id)
    {
        (void)team, (void)id;
        return nullptr;
    }
};

// Null outside a match.
extern tPlayEngine* pPlayEngine;
