// A staged rink (tests/Global/ai/SceneFixture.h) with five skaters a side (or four
// or three), the test disc's playbooks bound in the match's play engine and
// the decision script of that skater count, the scripts run through the
// match's interpreter: the test disc's computer-team content at work.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/PlayEngine.h"
#include "Global/src/zones/PositionTable.h"
#include "tests/Global/ai/SceneFixture.h"
#include "tests/Global/ai/playbook_fixture.h"
#include "tools/mkdisc/PlayFiles.h"

namespace aitest {

// The image of the script set (0 five skaters, 1 four, 2 three) as the disc
// holds it.
inline std::vector<uint8_t> DiscScript(int set)
{
    static const char* const names[] = {"AI/SMACK5.BIN", "AI/SMACK4.BIN", "AI/SMACK3.BIN"};
    DiscBuilder disc;
    AddScriptFiles(disc);
    for (const DiscBuilder::File& f : disc.Files())
        if (f.path == names[set])
            return f.data;
    return {};
}

inline bool HasIdea(const tPlayer& p, int idea)
{
    for (int i = 0; i < p.m_nNumberIdeas && i < tPerson::MAX_IDEAS; ++i)
        if (p.m_aIdeas[i].Idea == idea)
            return true;
    return false;
}

class DiscAIScene : public SceneFixture {
protected:
    // Slots of the scene's skaters by the positions it gives them.
    static constexpr int C = 0, LD = 1, RD = 2, LW = 3, RW = 4;
    // Spread over the ice, nobody on top of anybody: the home side's spots;
    // the away side takes the same ones seen from its own end.
    static constexpr float kSpread[5][2] = {{0.0f, -2.0f}, {-6.0f, -14.0f}, {6.0f, -14.0f}, {-8.0f, 2.0f}, {8.0f, 2.0f}};

    void SetUp() override
    {
        SceneFixture::SetUp();
        for (int set = 0; set < NUM_DISC_PLAYBOOKS; ++set)
            books[set] = std::make_unique<ParsedBook>(MakePlaybook(set), false);
        Stage(0);
    }
    // A fresh scene for the script set (0 five skaters a side, 1 four, 2
    // three), its image the one the players run.
    void Stage(int scriptSet)
    {
        set = scriptSet;
        Parked(5 - set);
        // The decision scripts' constraint tests ask the match's interpreter
        // whom it runs: the scripts run through it.
        scene->ComputerPlay();
        tGame::pGameClock->Start();
        for (int book = 0; book < NUM_DISC_PLAYBOOKS; ++book)
            pPlayEngine->pPlaybook[book] = &books[book]->book;
        image = DiscScript(set);
        ASSERT_FALSE(image.empty());
        for (int side = 0; side < 2; ++side)
            scene->goalies[side]->m_ePosition = pGoal;
    }
    void TearDown() override
    {
        for (int set = 0; set < NUM_DISC_PLAYBOOKS; ++set)
            pPlayEngine->pPlaybook[set] = nullptr;
        SceneFixture::TearDown();
    }

    tTeam& Side(int side) { return scene->teams[side]; }
    tPlayer& Skater(int side, int slot) { return *scene->skaters[side][slot]; }
    float Dir(int side) { return static_cast<float>(Side(side).m_nDirection); }
    // A point given in the side's own frame (+y towards the net it attacks)
    // on the rink.
    void PlaceSeen(int side, tPlayer& p, float x, float y)
    {
        const float d = Dir(side);
        Scene::Place(p, d * x, d * y, side == 0 ? 0x4000 : 0xC000, ANM_STAND);
    }
    // Both sides in the same spots of their own frames: the home side's
    // skaters at the given points, the away side's at the points mirrored.
    void StageBoth(const float (&spots)[5][2])
    {
        for (int side = 0; side < 2; ++side)
            for (int slot = 0; slot < 5 - set; ++slot)
                PlaceSeen(side, Skater(side, slot), spots[slot][0], spots[slot][1]);
        NextTableCycle();
    }
    void RunPlay(int side, int play)
    {
        Side(side).m_pCurrentPlay = &books[set]->book.pPlays[play];
    }
    int Think(tPlayer& p)
    {
        return pBrain->RunImage(&p, image.data(), static_cast<int>(image.size()));
    }
    // His destination seen from his side's end.
    bVector2 DestSeen(int side, const tPlayer& p)
    {
        return bVector2(Dir(side) * p.m_vDesiredXY.x, Dir(side) * p.m_vDesiredXY.y);
    }

    std::unique_ptr<ParsedBook> books[NUM_DISC_PLAYBOOKS];
    // The puck loose at (x, y), its zone as its own step would find it.
    static void Loose(float x, float y)
    {
        LayPuck(x, y);
        pPuck->m_nZone = GetZoneFromV2(bVector2(x, y));
    }

    std::vector<uint8_t> image;
    int set = 0;
};

}  // namespace aitest
