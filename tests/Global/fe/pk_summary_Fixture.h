// The team comparisons and match summaries on the test disc's packages with
// the test disc's league, over a synthetic match: the match store's team
// figures, goal and penalty records and period set by the test, and a
// period clock of the test's own.
#pragma once

#include <cstring>
#include <string>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/ai/Game.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSummary.h"
#include "Global/src/db/DBTeams.h"
#include "tests/common/DBManagerTeardown.h"
#include "tests/Global/fe/scr_Fixture.h"
#include "tools/mkdisc/League.h"

namespace sumtest {

// The front-end bits of the shoulder buttons the screens hear as
// "Pad_LTrigger" and "Pad_RTrigger".
enum : uint32_t {
    FE_LTRIGGER = 0x200,
    FE_RTRIGGER = 0x800,
};

class SummaryTest : public scrtest::ScrTest {
protected:
    static constexpr unsigned HOME_TEAM = 17;
    static constexpr unsigned AWAY_TEAM = 0;

    void SetUp() override
    {
        ScrTest::SetUp();
        StartOnLeagueDisc();
        pk = cPKManager::mpPKManagerInstance;
        db = new cDBManager;
        game = cDBGame::mDBGameInstance;
        data = game->GetGameData();
        data->period = 1;
        data->tieBreaker = 0;
        savedClock = tGame::pGameClock;
        tGame::pGameClock = &clock;
        clock.m_fDisplayRatio = 1.0f;
        clock.m_fPeriodLen = 1200.0f;
    }
    void TearDown() override
    {
        tGame::pGameClock = savedClock;
        DeleteDBManagerForTest(db);
        ScrTest::TearDown();
    }

    static tGoalSummary Goal(unsigned period, unsigned scorer, unsigned assist1, unsigned assist2, unsigned time,
                             unsigned strength = 0, bool emptyNet = false, unsigned team = HOME_TEAM)
    {
        tGoalSummary g = {};
        g.teamIndex = static_cast<uint8_t>(team);
        g.goalPlayerIndex = static_cast<uint8_t>(scorer);
        g.assist1PlayerIndex = static_cast<uint8_t>(assist1);
        g.assist2PlayerIndex = static_cast<uint8_t>(assist2);
        g.team = team == HOME_TEAM ? eHOME : eAWAY;
        g.strength = static_cast<uint8_t>(strength);
        g.period = static_cast<uint8_t>(period);
        g.emptynetgoal = emptyNet ? 1 : 0;
        g.time = static_cast<uint16_t>(time);
        g.thisGame = 1;
        return g;
    }
    static tPIMSummary Penalty(unsigned period, unsigned team, unsigned slot, ePenaltyReason reason, unsigned time)
    {
        tPIMSummary p = {};
        p.teamIndex = static_cast<uint8_t>(team);
        p.playerIndex = static_cast<uint8_t>(slot);
        p.reason = static_cast<uint8_t>(reason);
        p.period = static_cast<uint8_t>(period);
        p.time = static_cast<uint16_t>(time);
        p.team = team == HOME_TEAM ? eHOME : eAWAY;
        return p;
    }

    // "#jersey first last" of a team's roster slot, as the tables hold it.
    static std::string Player(unsigned team, unsigned slot)
    {
        const tFEPlayer* p = cPackage::GetPlayer(team, slot);
        if (!p)
            return "<nobody>";
        return "#" + std::to_string(p->jerseyNum) + " " + Fixed(p->firstName, sizeof p->firstName) + " " +
               Fixed(p->lastName, sizeof p->lastName);
    }

    // The text of a list's cell (data coordinates); "<none>" when the list
    // does not hold that cell now.
    static std::string Cell(const FECodeListBox* list, unsigned column, unsigned row)
    {
        const FEListBoxCell* cell = Of(list, column, row);
        if (!cell || cell->ulType != FE_CELL_TEXT || !cell->u.psString)
            return "<none>";
        std::string text;
        for (const short* c = cell->u.psString; *c; ++c)
            text += static_cast<char>(*c);
        return text;
    }
    static unsigned Colour(const FECodeListBox* list, unsigned column, unsigned row)
    {
        const FEListBoxCell* cell = Of(list, column, row);
        return cell ? cell->ulColor : 0u;
    }
    // The script an object plays now; "<none>" for none.
    static std::string ScriptOf(const char* package, const char* object)
    {
        FEObject* o = cPackage::FindObject(package, object);
        if (!o || !o->pCurrentScript)
            return "<none>";
        return o->pCurrentScript->pName ? o->pCurrentScript->pName : "<unnamed>";
    }
    static FECodeListBox* ListOf(const char* package, const char* object)
    {
        FEObject* o = cPackage::FindObject(package, object);
        return o && o->Type == FE_CodeList ? static_cast<FECodeListBox*>(o) : nullptr;
    }

    cDBManager* db = nullptr;
    cDBGame* game = nullptr;
    tGameData* data = nullptr;
    tGameClock clock{0.0f, 0.0f, 1.0f, -1, nullptr, false};
    tGameClock* savedClock = nullptr;

private:
    static std::string Fixed(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }
    static const FEListBoxCell* Of(const FECodeListBox* list, unsigned column, unsigned row)
    {
        if (!list || !list->mpstCells)
            return nullptr;
        const int b = list->GetRealColumn(static_cast<int>(column));
        const int a = list->GetRealRow(static_cast<int>(row));
        if (a < 0 || b < 0)
            return nullptr;
        return &list->mpstCells[static_cast<unsigned>(a) * list->mulNumColumns + static_cast<unsigned>(b)];
    }
};

}  // namespace sumtest
