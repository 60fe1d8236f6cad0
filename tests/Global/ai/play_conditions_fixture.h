// A staged rink for the play conditions: five skaters a side in the five
// positions, a goalie each, a match database for scores and settings, the
// play engine of the match with one side running its playbook. Conditions
// are bound by type as a playbook binds them and asked as the engine asks.
#pragma once

#include <vector>

#include "Global/src/ai/PlayEngine.h"
#include "Global/src/db/DBGame.h"
#include "tests/Global/ai/SceneFixture.h"

namespace aitest {

class PlayConditionFixture : public SceneFixture {
protected:
    static constexpr unsigned short kUp = 0x4000;    // facing +y
    static constexpr unsigned short kDown = 0xC000;  // facing -y
    static constexpr int kSkaters = 5;

    void SetUp() override
    {
        SceneFixture::SetUp();
        savedGame = cDBGame::mDBGameInstance;
        db = new cDBGame;
        cDBGame::mDBGameInstance = db;
    }
    void TearDown() override
    {
        if (pPlayEngine != nullptr) {
            pPlayEngine->pCurrentTeam = nullptr;
            pPlayEngine->pCurrentConstraint = nullptr;
            pPlayEngine->pCurrentPlay = nullptr;
        }
        scene.reset();
        delete db;
        cDBGame::mDBGameInstance = savedGame;
        SceneFixture::TearDown();
    }

    // Everybody parked in his own half out of the way, the skater in slot i
    // playing position i (centre, left and right defence, left and right
    // wing), the puck loose and still at centre ice; `playbookSide` (0 home
    // attacking +y, 1 away attacking -y) runs the playbook.
    Scene& Staged(int playbookSide = 0)
    {
        Scene& s = Build(kSkaters);
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < kSkaters; ++i) {
                tSkater& k = *s.skaters[side][i];
                k.m_ePosition = static_cast<tPosition>(i);
                k.m_ePreferredPosition = static_cast<tPosition>(i);
                Put(k, -10.0f + 5.0f * static_cast<float>(i), side == 0 ? -5.0f : 5.0f);
            }
            s.goalies[side]->m_ePosition = pGoal;
        }
        LayPuck(0.0f, 0.0f);
        pPuck->pOwner = nullptr;
        pPuck->m_pPassTarget = nullptr;
        pPuck->m_pTeamInControl = nullptr;
        pPuck->m_eReleaseType = RT_NONE;
        RunFor(playbookSide);
        ResetScratch();
        NextTableCycle();
        return s;
    }

    // The playbook side: its engine context, nothing under test yet.
    void RunFor(int side)
    {
        pPlayEngine->pCurrentTeam = &scene->teams[side];
        pPlayEngine->pCurrentConstraint = nullptr;
        pPlayEngine->pCurrentPlay = nullptr;
    }
    // A constraint under test that hands its first matched player the
    // role `eSetTarget` (0: names no role).
    void UnderConstraint(uint16_t eSetTarget)
    {
        constraint = tPlayConstraint{};
        constraint.eType = 1;
        constraint.eSetTarget = eSetTarget;
        pPlayEngine->pCurrentConstraint = &constraint;
    }
    static void ResetScratch()
    {
        for (tPlayer*& p : pPlayEngine->pMatchedPlayer)
            p = nullptr;
    }

    tSkater& Skater(int side, tPosition position) { return *scene->skaters[side][position]; }
    tGoalie& Goalie(int side) { return *scene->goalies[side]; }

    // Standing still at (x, y), facing the way his side attacks.
    void Put(tPlayer& p, float x, float y)
    {
        Scene::Place(p, x, y, p.m_pTeam != nullptr && p.m_pTeam->m_nDirection == -1 ? kDown : kUp, ANM_STAND);
        NextTableCycle();
    }
    static void Move(tPlayer& p, float vx, float vy)
    {
        p.SetVelocity(bVector3(vx, vy, 0.0f));
        NextTableCycle();
    }
    // The puck on the carrier's stick, his side in control.
    static void Carry(tPlayer& carrier)
    {
        GivePuck(carrier);
        NextTableCycle();
    }
    // A pass from nobody on its way to the receiver, close enough that he
    // can still take it, his side in control.
    static void PassTo(tPlayer& receiver)
    {
        const bVector4& at = receiver.Current().a.v4Position;
        LayPuck(at.x, at.y - 1.0f);
        pPuck->pOwner = nullptr;
        pPuck->m_pPassTarget = &receiver;
        pPuck->m_eReleaseType = RT_PASS;
        pPuck->m_nCollidedSinceRelease = 0;
        pPuck->m_pTeamInControl = receiver.m_pTeam;
        pPuck->m_pPassClock->Reset(0.0f, 2.0f, 1.0f);
        pPuck->m_pPassClock->Start();
        NextTableCycle();
    }

    static tCondition Condition(uint8_t type, uint16_t src = 0, uint16_t dst = 0, uint16_t data = 0)
    {
        tCondition c;
        c.eType = type;
        c.eSrcTarget = src;
        c.eDstTarget = dst;
        c.cData = data;
        return c;
    }
    // The condition bound by its type and asked once.
    static bool Holds(tCondition c)
    {
        SetConditionTestFn(&c);
        return c.pTestConditionFn != nullptr && c.pTestConditionFn(c);
    }
    // The scratch list's players in order, up to the first gap.
    static std::vector<tPlayer*> Matched()
    {
        std::vector<tPlayer*> out;
        for (tPlayer* p : pPlayEngine->pMatchedPlayer) {
            if (p == nullptr)
                break;
            out.push_back(p);
        }
        return out;
    }

    cDBGame* db = nullptr;
    cDBGame* savedGame = nullptr;
    tPlayConstraint constraint;
};

}  // namespace aitest
