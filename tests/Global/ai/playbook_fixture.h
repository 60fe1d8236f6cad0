// Small playbooks made in memory from the file's records, and two sides of
// skaters for the play engine to pick plays, score and deal roles for.
//
// The engine's own tests do not depend on what each condition type tests:
// their conditions are answered from a table the test fills (by the
// condition's data word), and may hand players to the engine's scratch list
// as a matching test does.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "Global/src/ai/AIScripts.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/PlayFile.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/skater.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/taskman/TaskMan.h"

namespace aitest {

// A playbook image built record by record; each adder answers the new
// record's index.
struct BookBuilder {
    std::vector<tPlayFileRecord> plays;
    std::vector<tPlayConstraintFileRecord> globals;
    std::vector<tPlayConstraintFileRecord> constraints;
    std::vector<tConditionFileRecord> conditions;

    int Play(uint8_t type, int8_t score, std::initializer_list<int16_t> list = {}, uint8_t set = 0,
             float seconds = 10.0f)
    {
        tPlayFileRecord r{};
        r.ePlayId = static_cast<int32_t>(plays.size());
        r.eType = type;
        r.ePlaySet = set;
        r.nScore = score;
        r.fExpireTime = seconds;
        for (uint32_t& p : r.aMatchedPlayer)
            p = 0xDEADBEEF;  // what the console left there; never read
        Fill(r.aConstraintIndex, PLAY_FILE_PLAY_CONSTRAINTS, list);
        plays.push_back(r);
        return static_cast<int>(plays.size()) - 1;
    }
    static tPlayConstraintFileRecord Constraint(uint8_t type, std::initializer_list<int16_t> list, int8_t bonus,
                                                int8_t bonus2, uint16_t role)
    {
        tPlayConstraintFileRecord r{};
        r.eType = type;
        r.nScoreBonus = bonus;
        r.nScoreBonus2 = bonus2;
        r.eSetTarget = role;
        Fill(r.aConditionIndex, PLAY_FILE_CONSTRAINT_CONDITIONS, list);
        return r;
    }
    int Rule(uint8_t type, std::initializer_list<int16_t> list, int8_t bonus = 0, int8_t bonus2 = 0,
             uint16_t role = 0)
    {
        constraints.push_back(Constraint(type, list, bonus, bonus2, role));
        return static_cast<int>(constraints.size()) - 1;
    }
    int Global(uint8_t type, std::initializer_list<int16_t> list)
    {
        globals.push_back(Constraint(type, list, 0, 0, 0));
        return static_cast<int>(globals.size()) - 1;
    }
    // A condition the test answers by its data word (see Answers).
    int Condition(uint16_t data, uint8_t type = 11)
    {
        tConditionFileRecord r{};
        r.eType = type;
        r.cData = data;
        r.pTestConditionFn = 0xDEADBEEF;
        conditions.push_back(r);
        return static_cast<int>(conditions.size()) - 1;
    }
    std::vector<uint8_t> Bytes() const
    {
        tPlayFileHeader head{};
        std::memcpy(head.aTag, "DEBUGXXX", PLAY_FILE_TAG_SIZE);
        head.nNumPlays = static_cast<uint16_t>(plays.size());
        head.nNumGlobalConstraints = static_cast<uint16_t>(globals.size());
        head.nNumConstraints = static_cast<uint16_t>(constraints.size());
        head.nNumConditions = static_cast<uint16_t>(conditions.size());
        std::vector<uint8_t> out;
        Append(out, &head, sizeof head);
        for (const auto& r : plays)
            Append(out, &r, sizeof r);
        for (const auto& r : globals)
            Append(out, &r, sizeof r);
        for (const auto& r : constraints)
            Append(out, &r, sizeof r);
        for (const auto& r : conditions)
            Append(out, &r, sizeof r);
        return out;
    }

private:
    static void Fill(int16_t* out, int n, std::initializer_list<int16_t> list)
    {
        int i = 0;
        for (int16_t v : list)
            out[i++] = v;
        for (; i < n; ++i)
            out[i] = -1;
    }
    static void Append(std::vector<uint8_t>& out, const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
};

// What the test's conditions answer, by data word, and who a passing one
// matches (appended to the engine's scratch list, as the matching tests do).
struct Answers {
    static constexpr int SIZE = 64;
    bool holds[SIZE] = {};
    tPlayer* matches[SIZE] = {};
    int asked[SIZE] = {};
    const tTeam* sideAsked[SIZE] = {};
};
inline Answers* gAnswers = nullptr;

inline bool AnsweredCondition(const tCondition& c)
{
    Answers& a = *gAnswers;
    const int k = c.cData % Answers::SIZE;
    ++a.asked[k];
    a.sideAsked[k] = pPlayEngine != nullptr ? pPlayEngine->pCurrentTeam : nullptr;
    if (!a.holds[k])
        return false;
    if (a.matches[k] != nullptr && pPlayEngine != nullptr)
        for (tPlayer*& slot : pPlayEngine->pMatchedPlayer)
            if (slot == nullptr || slot == a.matches[k]) {
                slot = a.matches[k];
                break;
            }
    return true;
}

// A parsed playbook, freed with the test.
struct ParsedBook {
    explicit ParsedBook(const BookBuilder& b, bool answered = true) : ParsedBook(b.Bytes(), answered) {}
    // An image made elsewhere, its conditions bound by their types unless
    // the test answers them.
    ParsedBook(const std::vector<uint8_t>& bytes, bool answered)
    {
        char why[200] = "";
        parsed = ParsePlaybook(bytes.data(), static_cast<int>(bytes.size()), &book, why, sizeof why);
        EXPECT_TRUE(parsed) << why;
        if (answered)
            for (int i = 0; i < book.nNumConditions; ++i)
                book.pConditions[i].pTestConditionFn = AnsweredCondition;
    }
    ~ParsedBook() { FreePlaybook(&book); }
    ParsedBook(const ParsedBook&) = delete;
    ParsedBook& operator=(const ParsedBook&) = delete;
    tPlaybook book;
    bool parsed = false;
};

// Two sides of up to six skaters (slots 0..), each with a goalie after them,
// the puck loose at centre ice and a play engine holding the test's books.
class PlaybookFixture : public ::testing::Test {
protected:
    static constexpr int MAX_SKATERS = 6;

    void SetUp() override
    {
        if (pTheGame != nullptr)
            delete pPuck;
        events = new tEventManager;
        tasks = new tTaskManager(nTS_INGAME);
        savedState = tGame::ePlaySubState;
        tGame::ePlaySubState = PSS_GAME_PLAY;
        savedHandicap = gHomeSkaterHandicap;
        // The players take their side from these as they are made.
        pHome = &teams[0];
        pAway = &teams[1];
        for (int side = 0; side < 2; ++side) {
            tTeam& t = teams[side];
            t.m_nTeamType = side;
            t.m_nDirection = side == 0 ? 1 : -1;
            t.m_pOtherTeam = &teams[1 - side];
            clocks[side] = new tClock(0.0f, 1.0f, 1.0f, nTS_INGAME, nullptr, false);
            t.m_pPlayClock = clocks[side];
            for (int i = 0; i < MAX_SKATERS; ++i) {
                skaters[side][i] = new tSkater(side, 2 + i, i);
                skaters[side][i]->pRosterEntry = &rosters[side][i];
            }
            goalies[side] = new tGoalie(side, 0, MAX_SKATERS);
        }
        puck = new tPuck;
        pPuck = puck;
        engine = new tPlayEngine;
        pPlayEngine = engine;
        gAnswers = &answers;
        OnIce(5);
    }
    void TearDown() override
    {
        gAnswers = nullptr;
        pPlayEngine = nullptr;
        delete engine;
        delete puck;
        pPuck = nullptr;
        for (int side = 0; side < 2; ++side) {
            for (tSkater* s : skaters[side])
                delete s;
            delete goalies[side];
            for (tPlayer*& p : teams[side].m_aNowPlaying)
                p = nullptr;
            teams[side].m_pPlayClock = nullptr;
            delete clocks[side];
        }
        pHome = pAway = nullptr;
        gHomeSkaterHandicap = savedHandicap;
        tGame::ePlaySubState = savedState;
        delete tasks;
        delete events;
    }

    // n skaters of each side on the ice, then the goalie.
    void OnIce(int n)
    {
        for (int side = 0; side < 2; ++side) {
            tTeam& t = teams[side];
            for (tPlayer*& p : t.m_aNowPlaying)
                p = nullptr;
            for (int i = 0; i < n; ++i) {
                t.m_aNowPlaying[i] = skaters[side][i];
                skaters[side][i]->SetIndex(i);
            }
            t.m_aNowPlaying[n] = goalies[side];
            t.m_nNumOnIceSkaters = n;
            t.m_nNumOnIcePlayers = n + 1;
        }
    }
    // The engine reads these books in place of the disc's.
    void UseBooks(tPlaybook* five, tPlaybook* four = nullptr, tPlaybook* three = nullptr)
    {
        engine->pPlaybook[0] = five;
        engine->pPlaybook[1] = four;
        engine->pPlaybook[2] = three;
    }
    static void Place(tPlayer& p, float x, float y) { p.Teleport(bVector3(x, y, 0.0f)); }
    void GiveTo(tPlayer* carrier)
    {
        puck->pOwner = carrier;
        puck->m_pTeamInControl = carrier != nullptr ? carrier->m_pTeam : nullptr;
    }

    tTaskManager* tasks = nullptr;
    tEventManager* events = nullptr;
    tTeam teams[2];
    tClock* clocks[2] = {};
    tFEPlayer rosters[2][MAX_SKATERS] = {};
    tSkater* skaters[2][MAX_SKATERS] = {};
    tGoalie* goalies[2] = {};
    tPuck* puck = nullptr;
    tPlayEngine* engine = nullptr;
    Answers answers;

private:
    tPlaySubState savedState = PSS_SETUP_PLAYER_INTRO;
    int savedHandicap = 0;
};

}  // namespace aitest
