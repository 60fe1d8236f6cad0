// What a match's set-up dresses its people with: every player's own face,
// the referee's and the coaches' faces asked for by name, the one
// low-resolution face for everybody when the camera is far, and each
// player's own stamped jersey back with its low-resolution companion,
// which lives until the arena's clean-up.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/skater.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/human/FaceLoaders.h"
#include "Global/src/human/ReferenceHead.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bStrings.h"
#include "psx2/src/humanPSX/HumanHelper.h"
#include "psx2/src/render/VUdb.h"
#include "tests/psx2/humanPSX/assets_fixture.h"

namespace {

constexpr int kSides = 2;
constexpr int kNowPlaying = 9;
// The test disc's face pack holds faces for the first eight players of the
// rosters of league teams 0 and 1; each side's ninth player has none.
constexpr int kWithFace = 8;

// The name a face texture item carries: the player's surname and first
// name as the pack was made from them, up to the first "." (where a file
// name's extension would start).
unsigned FaceName(const tFEPlayer* p)
{
    const std::string name = std::string(p->lastName) + "_" + p->firstName;
    return bStringHash(name.substr(0, name.find('.')).c_str());
}

// The slot of the loader asked for this item by this owner, or null.
const ItemBuffer* Asked(const ItemLoader& loader, const tFEPlayer* owner, unsigned hash)
{
    const uint32_t key = ItemLoader::OwnerKey(owner, hash);
    for (long n = 0; n < loader.BufferCount; ++n)
        if (loader.pBuffer[n].PlayerID == key && loader.pBuffer[n].ItemID == hash)
            return &loader.pBuffer[n];
    return nullptr;
}

int SlotsInUse(const ItemLoader& loader)
{
    int used = 0;
    for (long n = 0; n < loader.BufferCount; ++n)
        used += loader.pBuffer[n].PlayerID != ItemLoader::NO_ID;
    return used;
}

bool HasCompanion(const DadiTexture* t)
{
    return t->PseudoMipMap != nullptr && t->PseudoMipMap != t;
}

// The jersey-back list entries that hold this companion for this player.
int Recorded(const DadiTexture* companion, int player)
{
    int n = 0;
    for (int i = 0; i < NUM_JBACK_MIPMAPS; ++i)
        n += jbackmipmaps[i] == companion && jbackroster[i] == player;
    return n;
}

int RecordedEntries()
{
    int n = 0;
    for (DadiTexture* companion : jbackmipmaps)
        n += companion != nullptr;
    return n;
}

// A match's two sides on the test disc: the jersey loader started with its
// stamped backs, the face packs open, nine players now playing on each side
// (side s from the roster of league team s, roster slots 0-8, the goalie
// first), and the people renderer's start-up load done.
class MatchAssetsTest : public assetstest::AssetsTest {
protected:
    void SetUp() override
    {
        AssetsTest::SetUp();
        UseTestDisc();
        savedGame = cDBGame::mDBGameInstance;
        game = new cDBGame;
        cDBGame::mDBGameInstance = game;
        jerseyLoader.Startup();
        ASSERT_TRUE(RunStartUpLoad());
        ASSERT_TRUE(LoadReferenceHead("Heads/reference.phead")) << LoadReferenceHeadFailure();
        ASSERT_TRUE(faceGeoLoader.Init(kFaceGeoPack, 19));
        ASSERT_TRUE(faceTextureLoader.Init(kFaceTexturePack, 23));
        faceGeoLoader.DefaultHashValue = JerseyLoader::GetHash("default");
        faceTextureLoader.DefaultHashValue = JerseyLoader::GetHash("default");

        players = new cDBPlayers("fe\\players.db");
        rosters = new cDBRosters("fe\\rosters.db", players);
        savedHome = pHome;
        savedAway = pAway;
        pHome = &teams[0];
        pAway = &teams[1];
        for (int side = 0; side < kSides; ++side) {
            teams[side].m_nTeamType = side;
            for (int i = 0; i < kNowPlaying; ++i) {
                tPlayer* person = i == 0 ? static_cast<tPlayer*>(new tGoalie(side, i, i))
                                         : static_cast<tPlayer*>(new tSkater(side, i, i));
                person->nTeamType = side;
                person->nRosterNumber = static_cast<int16_t>(i);
                person->nDrawableUID.uValue = 700u + 100u * side + i;
                person->pRosterEntry = players->GetPlayer(rosters->GetRoster(side)->players[i]);
                ASSERT_NE(person->pRosterEntry, nullptr) << side << "/" << i;
                people[side][i] = person;
                teams[side].m_aNowPlaying[i] = person;
            }
        }
        savedUnderSJC = underSJC;
    }

    void TearDown() override
    {
        underSJC = savedUnderSJC;
        // Whatever a test left set up goes before the jersey textures.
        Human.SetdownTeams();
        if (gameElements)
            tHumanPSX::DestroyGameElements();
        UseLowResolutionFaces(false);
        for (tTeam& t : teams)
            for (tPlayer*& p : t.m_aNowPlaying)
                p = nullptr;
        for (auto& side : people)
            for (tPlayer*& p : side) {
                delete p;
                p = nullptr;
            }
        pHome = savedHome;
        pAway = savedAway;
        delete rosters;
        delete players;
        FreeExpressions();
        referenceHead.Release();
        jerseyLoader.Shutdown();
        cDBGame::mDBGameInstance = savedGame;
        delete game;
        AssetsTest::TearDown();
    }

    // The render options of a match in live play seen from a game camera at
    // its usual zoom ask for the low-resolution face. Turned off, the
    // options are those the program starts with (full geometry outside
    // live play gives them), which other tests of this program draw with.
    void UseLowResolutionFaces(bool on)
    {
        if (on) {
            if (tasks == nullptr) {
                savedFrontEnd = pFEManager;
                savedTasks = pTaskManager;
                savedFullgeom = fullgeom;
                pFEManager = &frontEnd;
                tasks = new tTaskManager(nTS_INGAME);
            }
            fullgeom = 0;
            RenderTweak::SetOptionsForThisFrame();
            return;
        }
        if (tasks == nullptr)
            return;
        fullgeom = 1;
        RenderTweak::SetOptionsForThisFrame();
        delete tasks;
        tasks = nullptr;
        pTaskManager = savedTasks;
        pFEManager = savedFrontEnd;
        fullgeom = savedFullgeom;
    }

    // The file system serviced until the face loaders have read everything
    // asked of them (bounded).
    void LetTheFacesComeIn()
    {
        for (int i = 0; i < 1000 && (faceTextureLoader.IsBusy() || faceGeoLoader.IsBusy()); ++i)
            bServiceFileSystem();
        EXPECT_FALSE(faceTextureLoader.IsBusy());
        EXPECT_FALSE(faceGeoLoader.IsBusy());
    }

    void InitializeGameElements()
    {
        tHumanPSX::InitializeGameElements();
        gameElements = true;
    }

    static int Slot(int side, int i) { return i + side * tHumanPSX::SLOTS_PER_SIDE; }
    cDynamicTex& SlotOf(int side, int i) { return Human.pHumanDynamicTex[Slot(side, i)]; }
    tFEPlayer* Record(int side, int i) { return people[side][i]->pRosterEntry; }

    tTeam teams[kSides];
    tPlayer* people[kSides][kNowPlaying] = {};
    cDBPlayers* players = nullptr;
    cDBRosters* rosters = nullptr;
    cDBGame* game = nullptr;
    tTaskManager* tasks = nullptr;
    cFEManager frontEnd;
    bool gameElements = false;

private:
    tTeam* savedHome = nullptr;
    tTeam* savedAway = nullptr;
    cDBGame* savedGame = nullptr;
    cFEManager* savedFrontEnd = nullptr;
    tTaskManager* savedTasks = nullptr;
    int savedFullgeom = 0;
    int savedUnderSJC = 0;
};

// The set-up asks the face loader for every player's item by the face id
// of his record; once read, each player wears his own face, and a player
// whose face the pack lacks wears the pack's default item.
TEST_F(MatchAssetsTest, EveryPlayerOfBothSidesWearsTheFaceOfHisOwnFaceId)
{
    ASSERT_FALSE(RenderTweak::UseLowResFace());
    for (int side = 0; side < kSides; ++side)
        for (int i = 0; i < kNowPlaying; ++i)
            ASSERT_EQ(faceTextureLoader.IsItemInFile(Record(side, i)->faceID), i < kWithFace) << side << "/" << i;
    // A face id is what picks the face, not the name: this player borrows
    // the away goalie's.
    tFEPlayer* borrower = Record(0, kWithFace);
    borrower->faceID = Record(1, 0)->faceID;

    Human.SetupTeams(nullptr);
    for (int side = 0; side < kSides; ++side)
        for (int i = 0; i < kNowPlaying; ++i) {
            const tFEPlayer* p = Record(side, i);
            EXPECT_NE(Asked(faceTextureLoader, p, p->faceID), nullptr) << side << "/" << i;
        }

    LetTheFacesComeIn();
    std::set<unsigned> names;
    for (int side = 0; side < kSides; ++side)
        for (int i = 0; i < kNowPlaying; ++i) {
            cDynamicTex* slot = Human.ResolveCrtDynamicTex(people[side][i]);
            ASSERT_EQ(slot, &SlotOf(side, i));
            ASSERT_NE(slot->pfTEX, nullptr) << side << "/" << i;
            ASSERT_NE(slot->pfTEX, pDefaultFaceTexture) << side << "/" << i;
            const tFEPlayer* p = Record(side, i);
            const unsigned expected = p == borrower ? FaceName(Record(1, 0))
                                      : i < kWithFace ? FaceName(p)
                                                      : bStringHash("default");
            EXPECT_EQ(slot->pfTEX->ID, expected) << side << "/" << i << " " << p->lastName;
            names.insert(slot->pfTEX->ID);
        }
    // Sixteen faces of their own (one worn twice) and the default.
    EXPECT_EQ(names.size(), size_t(2 * kWithFace + 1));
}

// A face neither the pack nor its default can give leaves the player with
// the renderer's default face.
TEST_F(MatchAssetsTest, AFaceThePackCannotGiveIsTheDefaultFace)
{
    faceTextureLoader.DefaultHashValue = 0;
    Human.SetupTeams(nullptr);
    LetTheFacesComeIn();
    for (int side = 0; side < kSides; ++side) {
        EXPECT_EQ(Human.ResolveCrtDynamicTex(people[side][kWithFace])->pfTEX, pDefaultFaceTexture) << side;
        const DadiTexture* own = Human.ResolveCrtDynamicTex(people[side][0])->pfTEX;
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->ID, FaceName(Record(side, 0))) << side;
    }
}

// The referee's face is the item of "ref_ref" and each coach's the item of
// his full name, asked for under their fixed records; the referee wears the
// default face while his is read.
TEST_F(MatchAssetsTest, TheRefereeAndTheCoachesAskForTheirFacesByName)
{
    ASSERT_FALSE(RenderTweak::UseLowResFace());
    InitializeGameElements();
    const unsigned ref = JerseyLoader::GetHash("ref_ref");
    for (const ItemLoader* loader : {static_cast<const ItemLoader*>(&faceTextureLoader),
                                     static_cast<const ItemLoader*>(&faceGeoLoader)}) {
        EXPECT_NE(Asked(*loader, &HumanRefRecord, ref), nullptr);
        for (int side = 0; side < kSides; ++side)
            EXPECT_NE(Asked(*loader, &HumanCoachRecord[side], JerseyLoader::GetHash(HumanHelper::GetCoachName(side))),
                      nullptr)
                << side;
        EXPECT_EQ(SlotsInUse(*loader), 3);
    }
    EXPECT_EQ(HumanREF.pFACE_TEX_R, pDefaultFaceTexture);
    EXPECT_EQ(HumanREF.pHead, nullptr);

    // The test disc has no face of the referee's own: he gets the pack's
    // default, shape and texture.
    LetTheFacesComeIn();
    const ItemBuffer* face = Asked(faceTextureLoader, &HumanRefRecord, ref);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->Status, BUF_LOADED);
    EXPECT_EQ(face->RealItemID, JerseyLoader::GetHash("default"));
}

// Far from the play everybody wears the one low-resolution face: every
// player of both sides, the referee and the coaches. No face texture is
// read for anybody, but the face shapes still are.
TEST_F(MatchAssetsTest, LowResolutionFacesDressEveryPlayerTheRefereeAndTheCoaches)
{
    UseLowResolutionFaces(true);
    ASSERT_TRUE(RenderTweak::UseLowResFace());
    ASSERT_NE(pTexLowResFace, nullptr);
    ASSERT_NE(pTexLowResFace, pDefaultFaceTexture);
    EXPECT_EQ(pTexLowResFace, tTextureManager::GetTexture("facelowres"));

    InitializeGameElements();
    Human.SetupTeams(nullptr);
    EXPECT_EQ(HumanREF.pFACE_TEX_R, pTexLowResFace);
    for (int side = 0; side < kSides; ++side)
        for (int i = 0; i < kNowPlaying; ++i)
            EXPECT_EQ(SlotOf(side, i).pfTEX, pTexLowResFace) << side << "/" << i;

    LetTheFacesComeIn();
    for (int side = 0; side < kSides; ++side)
        for (int i = 0; i < kNowPlaying; ++i)
            EXPECT_EQ(Human.ResolveCrtDynamicTex(people[side][i])->pfTEX, pTexLowResFace) << side << "/" << i;
    EXPECT_EQ(SlotsInUse(faceTextureLoader), 0);
    EXPECT_NE(Asked(faceGeoLoader, &HumanRefRecord, JerseyLoader::GetHash("ref_ref")), nullptr);
    for (int side = 0; side < kSides; ++side)
        EXPECT_NE(Asked(faceGeoLoader, &HumanCoachRecord[side], JerseyLoader::GetHash(HumanHelper::GetCoachName(side))),
                  nullptr)
            << side;

    // Back near the play, the next look at a player gives his own face.
    UseLowResolutionFaces(false);
    ASSERT_FALSE(RenderTweak::UseLowResFace());
    Human.ResolveCrtDynamicTex(people[1][2]);
    EXPECT_NE(Asked(faceTextureLoader, Record(1, 2), Record(1, 2)->faceID), nullptr);
}

// While display lists are built a frame ahead, the set-up gives every
// player his own stamped back and a low-resolution companion of it,
// recorded with him in the jersey-back list; drawing keeps each recorded
// once, and the arena's clean-up removes them all. Without display lists
// built ahead no companion is made.
TEST_F(MatchAssetsTest, EveryPlayerGetsHisOwnBackAndItsCompanionUntilTheCleanUp)
{
    for (int parallel : {1, 0}) {
        underSJC = parallel;
        Human.SetupTeams(nullptr);
        std::set<const DadiTexture*> backs, companions;
        for (int side = 0; side < kSides; ++side)
            for (int i = 0; i < kNowPlaying; ++i) {
                const cDynamicTex& slot = SlotOf(side, i);
                tFEPlayer* p = Record(side, i);
                ASSERT_NE(slot.pbTEX, nullptr) << side << "/" << i;
                EXPECT_EQ(slot.pbTEX, jerseyLoader.GetTexture(side, bt_Back, p)) << side << "/" << i;
                backs.insert(slot.pbTEX);
                if (!parallel) {
                    EXPECT_FALSE(HasCompanion(slot.pbTEX)) << side << "/" << i;
                    continue;
                }
                ASSERT_TRUE(HasCompanion(slot.pbTEX)) << side << "/" << i;
                const DadiTexture* companion = slot.pbTEX->PseudoMipMap;
                EXPECT_EQ(companion->data.width * 4, slot.pbTEX->data.width);
                EXPECT_EQ(companion->data.height * 4, slot.pbTEX->data.height);
                EXPECT_EQ(Recorded(companion, p->uid), 1) << side << "/" << i;
                companions.insert(companion);
            }
        EXPECT_EQ(backs.size(), size_t(kSides * kNowPlaying));
        EXPECT_EQ(companions.size(), parallel ? size_t(kSides * kNowPlaying) : 0u);
        EXPECT_EQ(RecordedEntries(), parallel ? kSides * kNowPlaying : 0);

        // Drawing finds each companion recorded with its player and adds
        // no entry.
        for (int side = 0; side < kSides; ++side)
            for (int i = 0; i < kNowPlaying; ++i) {
                cDynamicTex* slot = Human.ResolveCrtDynamicTex(people[side][i]);
                if (parallel) {
                    EXPECT_EQ(companions.count(slot->pbTEX->PseudoMipMap), 1u) << side << "/" << i;
                }
            }
        EXPECT_EQ(RecordedEntries(), parallel ? kSides * kNowPlaying : 0);

        Human.SetdownTeams();
        EXPECT_EQ(RecordedEntries(), 0);
        for (int i = 0; i < NUM_JBACK_MIPMAPS; ++i)
            EXPECT_EQ(jbackroster[i], -1) << i;
        for (const DadiTexture* back : backs)
            EXPECT_FALSE(HasCompanion(back));
    }
}

} // namespace
