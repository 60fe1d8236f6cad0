// The people renderer's work over the match's two sides: the team set-up
// resolving everybody's slot, and the heads loaded before a cinematic.
#include <gtest/gtest.h>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/skater.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/human/FaceLoaders.h"
#include "Global/src/human/ReferenceHead.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "tests/psx2/humanPSX/assets_fixture.h"

namespace {

// Puts five players from the disc's databases on two teams and checks what the people renderer
// makes of them. SetUp builds the people from kPeople, gives each a drawable id and a roster
// entry, and points the globals pHome and pAway at the fixture's own teams. The tests then run
// SetupTeams or LoadAllHeads on the global Human and read the outcome from its texture slots or
// from the face loaders. The globals outlive a test, so TearDown puts them back before the fixture
// is destroyed.
class TeamAssetsTest : public assetstest::AssetsTest {
protected:
    struct Person {
        int side, roster, slot;
        bool goalie;
    };
    // The expected slot is side * 23 + roster: side 1 with roster 22 gives 23 + 22 = 45. Roster 1
    // appears on both sides, so a slot worked out without the side would give two people the same
    // one.
    static constexpr Person kPeople[] = {
        {0, 4, 4, false}, {0, 1, 1, true}, {1, 1, 24, true}, {1, 22, 45, false}, {1, 5, 28, false},
    };
    static constexpr int kCount = sizeof kPeople / sizeof kPeople[0];

    void SetUp() override
    {
        AssetsTest::SetUp();
        UseTestDisc();
        players = new cDBPlayers("fe\\players.db");
        rosters = new cDBRosters("fe\\rosters.db", players);
        for (int side = 0; side < 2; ++side)
            teams[side].m_nTeamType = side;
        savedHome = pHome;
        savedAway = pAway;
        pHome = &teams[0];
        pAway = &teams[1];
        int filled[2] = {};
        for (int i = 0; i < kCount; ++i) {
            const Person& p = kPeople[i];
            // The casts give both branches one type, which the conditional operator needs.
            tPlayer* person = p.goalie ? static_cast<tPlayer*>(new tGoalie(p.side, p.roster, filled[p.side]))
                                       : static_cast<tPlayer*>(new tSkater(p.side, p.roster, filled[p.side]));
            person->nTeamType = p.side;
            person->nRosterNumber = static_cast<int16_t>(p.roster);
            // The id is 900 plus the index in kPeople, so a slot tells whose it is: person 3
            // carries 903.
            person->nDrawableUID.uValue = 900u + i;
            person->pRosterEntry = players->GetPlayer(rosters->GetRoster(3 + p.side)->players[p.roster]);
            people[i] = person;
            // The ninth slot is filled too: every slot of a side counts.
            teams[p.side].m_aNowPlaying[p.side == 1 && filled[1] == 2 ? 8 : filled[p.side]] = person;
            // On side 1 the counts 0, 1 and 2 put its three people at indices 0, 1 and 8.
            ++filled[p.side];
        }
    }
    void TearDown() override
    {
        // The teams are members and are destroyed after this function, so their entries are
        // cleared before the people they point to are deleted.
        for (tTeam& t : teams)
            for (tPlayer*& p : t.m_aNowPlaying)
                p = nullptr;
        for (tPlayer* p : people)
            delete p;
        pHome = savedHome;
        pAway = savedAway;
        delete rosters;
        delete players;
        FreeExpressions();
        referenceHead.Release();
        AssetsTest::TearDown();
    }

    tTeam teams[2];
    tPlayer* people[kCount] = {};
    tTeam* savedHome = nullptr;
    tTeam* savedAway = nullptr;
    cDBPlayers* players = nullptr;
    cDBRosters* rosters = nullptr;
};

TEST_F(TeamAssetsTest, SetupResolvesEveryPersonOfBothSides)
{
    ASSERT_TRUE(RunStartUpLoad());
    Human.SetupTeams(nullptr);
    bool used[tHumanPSX::NUM_DYNAMIC_TEX] = {};
    for (int i = 0; i < kCount; ++i) {
        const cDynamicTex& slot = Human.pHumanDynamicTex[kPeople[i].slot];
        used[kPeople[i].slot] = true;
        EXPECT_EQ(slot.bfID, kPeople[i].slot) << i;
        EXPECT_EQ(slot.nDrawableUID, 900u + i) << i;
        // No face pack is open: the default face.
        EXPECT_EQ(slot.pfTEX, pDefaultFaceTexture) << i;
    }
    // The slots that kPeople does not name must stay free, which catches a person given a second
    // slot.
    for (int s = 0; s < tHumanPSX::NUM_DYNAMIC_TEX; ++s) {
        if (!used[s]) {
            EXPECT_EQ(Human.pHumanDynamicTex[s].bfID, cDynamicTex::FREE) << s;
        }
    }
    // The checks above are EXPECTs, which do not return early, so this runs even when one of them
    // fails.
    Human.SetdownTeams();
}

// After the heads are loaded every player's face shape and face texture
// are there at once, with no reading left to do.
TEST_F(TeamAssetsTest, AllHeadsAreInAfterLoadingThem)
{
    ASSERT_TRUE(LoadReferenceHead("Heads/reference.phead")) << LoadReferenceHeadFailure();
    ASSERT_TRUE(faceGeoLoader.Init(kFaceGeoPack, 19));
    ASSERT_TRUE(faceTextureLoader.Init(kFaceTexturePack, 23));
    faceGeoLoader.DefaultHashValue = JerseyLoader::GetHash("default");
    faceTextureLoader.DefaultHashValue = JerseyLoader::GetHash("default");

    Human.LoadAllHeads();
    EXPECT_FALSE(faceGeoLoader.IsBusy());
    EXPECT_FALSE(faceTextureLoader.IsBusy());
    for (tPlayer* person : people) {
        tFEPlayer* p = person->pRosterEntry;
        ASSERT_NE(p, nullptr);
        EXPECT_NE(faceGeoLoader.LoadItem(p, p->faceID, 0, false), nullptr) << p->lastName;
        EXPECT_NE(faceTextureLoader.LoadItem(p, p->faceID, 0, false), nullptr) << p->lastName;
    }
}

// A player whose items neither the pack nor a default can give does not
// keep the load waiting for ever.
TEST_F(TeamAssetsTest, LoadingHeadsEndsWhenAFaceCannotBeHad)
{
    ASSERT_TRUE(faceTextureLoader.Init(kFaceTexturePack, 23));
    faceTextureLoader.DefaultHashValue = 0;
    // SetUp opens the players database anew for each test, so the changed face does not reach
    // another test.
    people[0]->pRosterEntry->faceID = 0x12345u;
    // A wait that never ended would show here as a hanging test, not as a failed check.
    Human.LoadAllHeads();
    EXPECT_FALSE(faceTextureLoader.IsBusy());
    EXPECT_EQ(faceTextureLoader.LoadItem(people[0]->pRosterEntry, 0x12345u, 0, false), nullptr);
}

} // namespace
