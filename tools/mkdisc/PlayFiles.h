// The test disc's playbooks: "ai/plays5.bin", "ai/plays4.bin" and
// "ai/plays3.bin", one for each number of skaters a side can field, written
// from tables with the game's own file records.
#pragma once

#include "tools/mkdisc/mkdisc.h"

// The plays every playbook lists, by id (= index in the file). The first
// five are the ones the match sets by id; the rest are candidates a side
// picks from as the puck changes hands and moves up and down the ice. The
// decision scripts switch on the same ids.
enum ePlaybookPlay {
    PLAY_FACEOFF = 0,        // every whistle and faceoff
    PLAY_TEAM_CREATED = 1,   // a side just made
    PLAY_SHOOTOUT_SHOOT = 2, // the shooting side of a shootout attempt
    PLAY_SHOOTOUT_DEFEND = 3,
    PLAY_FIGHT = 4,
    PLAY_LOOSE_CHASE = 5,    // loose puck anywhere
    PLAY_LOOSE_OWN_END = 6,  // loose puck in our end, goalie in net
    PLAY_BREAKOUT = 7,       // our puck in our end
    PLAY_RUSH = 8,           // our puck in the neutral zone
    PLAY_CYCLE = 9,          // our puck in their end, worked low
    PLAY_POINT_SHOT = 10,    // our puck in their end, fed to the points
    PLAY_FORECHECK = 11,     // their puck in their end
    PLAY_TRAP = 12,          // their puck in the neutral zone
    PLAY_DEFEND_ZONE = 13,   // their puck in our end
    PLAY_BACKCHECK = 14,     // their puck, whatever else holds
    NUM_PLAYBOOK_PLAYS = 15, // the match's plays
    // The hockey school's lessons set these by id; no pick takes them.
    PLAY_SCHOOL_FAKE_SHOT = 15,
    PLAY_SCHOOL_FAKE_SHOT_PASS = 16,
    PLAY_SCHOOL_DEKE = 17,
    PLAY_SCHOOL_GUARD_PUCK = 18,
    NUM_DISC_PLAYS = 19
};

// The skater roles the decision scripts ask about by constraint: constraint
// PLAYBOOK_NEAREST_TO_PUCK + r of every playbook holds for the player of
// role r when he is the side's skater nearest the puck (looking 0.3 s
// ahead).
enum ePuckChaser { CHASER_C, CHASER_LW, CHASER_RW, CHASER_LD, CHASER_RD, NUM_PUCK_CHASERS };
constexpr int PLAYBOOK_NEAREST_TO_PUCK = 12;

constexpr int NUM_DISC_PLAYBOOKS = 3;
extern const char* const kPlaybookFileNames[NUM_DISC_PLAYBOOKS];

// Playbook `set` (0 five skaters, 1 four, 2 three) as it lies on the disc.
Bytes MakePlaybook(int set);
void AddPlayFiles(DiscBuilder& disc);
