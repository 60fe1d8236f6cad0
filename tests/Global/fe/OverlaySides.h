// Two sides on the ice as the match's overlays read them: five skaters
// (roster numbers 1-5) and a goalie (0) each, a penalty box a side, the
// sides attacking opposite ends. pHome and pAway point at them while they
// are dressed.
#pragma once

#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/skater.h"

struct OverlaySides {
    static constexpr int SKATERS = 5;

    void Dress()
    {
        for (int side = 0; side < 2; ++side) {
            tTeam& t = teams[side];
            t.m_nTeamType = side;
            t.m_nDirection = side == 0 ? 1 : -1;
            t.m_pOtherTeam = &teams[1 - side];
            t.m_pPenaltyBox = new tPenaltyBox(&t);
            for (int i = 0; i < SKATERS; ++i) {
                skaters[side][i] = new tSkater(side, 1 + i, i);
                skaters[side][i]->m_pTeam = &t;
                t.m_aNowPlaying[i] = skaters[side][i];
            }
            goalies[side] = new tGoalie(side, 0, SKATERS);
            goalies[side]->m_pTeam = &t;
            t.m_aNowPlaying[SKATERS] = goalies[side];
            t.m_nNumOnIceSkaters = SKATERS;
            t.m_nNumOnIcePlayers = SKATERS + 1;
        }
        pHome = &teams[0];
        pAway = &teams[1];
    }
    // The team's destructor would free its penalty box: it goes here, and
    // the team is left without one.
    void Undress()
    {
        for (int side = 0; side < 2; ++side) {
            for (tPlayer*& p : teams[side].m_aNowPlaying)
                p = nullptr;
            for (tSkater*& s : skaters[side]) {
                delete s;
                s = nullptr;
            }
            delete goalies[side];
            goalies[side] = nullptr;
            delete teams[side].m_pPenaltyBox;
            teams[side].m_pPenaltyBox = nullptr;
        }
        pHome = pAway = nullptr;
    }

    tTeam teams[2];
    tSkater* skaters[2][SKATERS] = {};
    tGoalie* goalies[2] = {};
};
