// The statistics screens on the real path with a synthetic league: the test
// disc's thirty teams and their rosters from the league's tables, season and
// playoff totals written from a formula, a season of the thirty teams and a
// playoff of the first sixteen, a match between two of them with its box
// score, and the user profiles.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlays/PKPauseMenuNew.h"
#include "tests/common/DBManagerTeardown.h"
#include "tests/Global/fe/scr_Fixture.h"
#include "tools/mkdisc/League.h"

namespace statstest {

using namespace pkgtest;
using namespace scrtest;

class StatsTest : public ScrTest {
protected:
    static constexpr unsigned kHome = 4;
    static constexpr unsigned kAway = 11;
    static constexpr float kPeriodMinutes = 5;

    void SetUp() override
    {
        ScrTest::SetUp();
        StartOnLeagueDisc();
        pk = cPKManager::mpPKManagerInstance;
        db = new cDBManager;
        game = cDBGame::mDBGameInstance;
        rosters = db->mDBRosters;
        teams = db->mDBTeams;
        users = db->mDBUsers;
        savedScratch = cPackage::mScratchData;
        savedPausedPad = g_iPausedPadIndex;
        manager.mFEArea = eFE_SEASON;
        // A season's store starts the season's own totals: they are written
        // once it stands.
        season = new cDBSeason;
        for (unsigned i = 0; i < cDBSeason::NUM_TEAMS; ++i)
            season->mTeams[i] = i;
        playoff = new cDBPlayoff(7, 16);
        for (unsigned i = 0; i < cDBDataTree::MAX_TEAMS; ++i)
            playoff->mTeams[i] = i;
        WriteTotals();
        SetUpMatch();
    }
    void TearDown() override
    {
        pk->FreeAllPackages();
        delete playoff;
        delete season;
        cPackage::mScratchData = savedScratch;
        g_iPausedPadIndex = savedPausedPad;
        DeleteDBManagerForTest(db);
        ScrTest::TearDown();
    }

    // A figure that differs from player to player and never runs out of its
    // field: the league's points, goals and the rest come from it.
    static unsigned Figure(unsigned team, unsigned slot, unsigned salt)
    {
        return (team * 131 + slot * 17 + salt * 29) % 41;
    }
    void WriteTotals()
    {
        for (unsigned team = 0; team < kLeagueLeagueTeams; ++team) {
            tFERosterStats* stats = rosters->GetRosterStats(team);
            for (unsigned slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
                for (tPlayerTotalStats* s : {&stats->season[slot], &stats->playoff[slot]}) {
                    const unsigned salt = s == &stats->season[slot] ? 0 : 7;
                    *s = {};
                    s->gamesPlayed = static_cast<uint8_t>(40 + Figure(team, slot, salt + 1) % 20);
                    s->goals = static_cast<uint8_t>(Figure(team, slot, salt + 2));
                    s->assists = static_cast<uint8_t>(Figure(team, slot, salt + 3));
                    s->shots = static_cast<uint16_t>(s->goals * 4 + Figure(team, slot, salt + 4));
                    if (slot < FE_ROSTER_GOALIE_SLOTS) {
                        s->u.g.shotsAgainst = static_cast<uint16_t>(900 + Figure(team, slot, salt + 5));
                        s->u.g.goalsAgainst = static_cast<uint16_t>(80 + Figure(team, slot, salt + 6));
                        s->u.g.wins = static_cast<uint8_t>(Figure(team, slot, salt + 7) % 30);
                        s->secondsPlayed = 3600.0f * s->gamesPlayed;
                    } else {
                        s->u.p.breakaways = static_cast<uint8_t>(Figure(team, slot, salt + 8) % 9);
                    }
                }
            }
        }
    }
    // Home 4 against away 11; pads 0 and 1 on the home side, pad 2 away.
    void SetUpMatch()
    {
        game->mGameTeams[eHOME] = kHome;
        game->mGameTeams[eAWAY] = kAway;
        game->GetGameSettings()->periodLength = static_cast<uint8_t>(kPeriodMinutes);
        game->GetGameSettings()->clockType = 0;
        tGameData* data = game->GetGameData();
        for (int pad = 0; pad < 8; ++pad)
            data->padSides[pad] = eNO_SIDES;
        data->padSides[0] = eHOME;
        data->padSides[1] = eHOME;
        data->padSides[2] = eAWAY;
        for (int side = 0; side < 2; ++side)
            for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
                tPlayerGameStats* s = game->GetPlayerGameStats(side, slot);
                *s = {};
                s->goals = static_cast<uint8_t>((slot * 7 + side * 3) % 5);
                s->shots = static_cast<uint8_t>(s->goals + slot % 3);
            }
    }
    // The share of the match that the settings turn into exactly `seconds`
    // of ice time or the least float above it.
    float IceShareFor(float seconds)
    {
        const float length = 3.0f * 60.0f * kPeriodMinutes;
        float share = seconds / length;
        tPlayerGameStats probe{};
        probe.timeOnIce = share;
        while (probe.calcTimeOnIce() < seconds) {
            share = std::nextafter(share, 1.0f);
            probe.timeOnIce = share;
        }
        return share;
    }

    // The text a list shows in one of its cells (data coordinates).
    static std::string Cell(const FECodeListBox* list, unsigned column, unsigned row)
    {
        if (!list)
            return "<no list>";
        const int c = list->GetRealColumn(static_cast<int>(column));
        const int r = list->GetRealRow(static_cast<int>(row));
        if (c < 0 || r < 0)
            return "<outside>";
        const FEListBoxCell& cell = list->mpstCells[static_cast<unsigned>(r) * list->mulNumColumns + static_cast<unsigned>(c)];
        std::string text;
        for (const short* p = cell.u.psString; cell.ulType == FE_CELL_TEXT && p && *p; ++p)
            text += static_cast<char>(*p);
        return text;
    }
    // The script an object of a package plays, by name ("" for none).
    static std::string ScriptOf(const char* package, const char* object, std::initializer_list<const char*> names)
    {
        FEObject* o = cPackage::FindObject(package, object);
        if (!o || !o->pCurrentScript)
            return "";
        for (const char* n : names)
            if (o->pCurrentScript->ID == FEHashUpper(n))
                return n;
        return "?";
    }
    // The messages waiting in the engine's queue, oldest first.
    std::vector<unsigned> Queued() const
    {
        std::vector<unsigned> ids;
        for (const FEMinNode* n = engine.MsgQ.head; n; n = n->next)
            ids.push_back(static_cast<const FEMessageNode*>(n)->MsgID);
        return ids;
    }
    // The name of a roster slot's player, as the lists write it.
    std::string NameOf(unsigned team, unsigned slot)
    {
        tFEPlayer* p = cPackage::GetPlayer(team, slot);
        return p ? std::string(p->initial) + p->lastName : "";
    }

    cDBManager* db = nullptr;
    cDBGame* game = nullptr;
    cDBRosters* rosters = nullptr;
    cDBTeams* teams = nullptr;
    cDBUsers* users = nullptr;
    cDBSeason* season = nullptr;
    cDBDataTree* playoff = nullptr;
    tScratchData savedScratch{};
    int savedPausedPad = -1;
};

}  // namespace statstest
