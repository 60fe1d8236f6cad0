// The commentary catalogue: every entry in its place, the topic bits and part
// layouts the commentary relies on, and the memory an entry keeps between
// plays.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <tuple>
#include <vector>

#include "Global/src/sound/BroadcastSentences.h"
#include "bSound/src/bSpeechGame.h"
#include "tools/mkdisc/SpeechFiles.h"

namespace {

// Walks the live global list, which ends at EndOfList and not at null. The casts go down from the
// node through bTNode to the sentence, so the compiler corrects for a node that does not sit at
// the start of the object.
std::vector<cGameSentence*> Catalogue()
{
    std::vector<cGameSentence*> all;
    for (bNode* n = ResourceSentenceList.GetHead(); n != ResourceSentenceList.EndOfList(); n = n->GetNext())
        all.push_back(static_cast<cGameSentence*>(static_cast<bTNode<cGameSentence>*>(n)));
    return all;
}

using Layout = std::tuple<int, int, int, int, int>;  // giver, receiver, vary A, vary B, name

// Each number is the index of a part within the sentence, or -1 for a role the sentence lacks. The
// tables below and Layout(1, 2, 3, 4, 5) count on this order of the five.
Layout LayoutOf(const cGameSentence& s)
{
    return {s.m_nLastActionGiverPartNum, s.m_nLastActionReceiverPartNum, s.m_nLastVaryAPartNum,
            s.m_nLastVaryBPartNum, s.m_nLastNamePartNum};
}

// Finding Id i at position i over the full count proves order, completeness and the absence of
// duplicates in one pass.
TEST(CatalogueEntries, TheListHoldsEveryEntryOnceInIdOrder)
{
    const std::vector<cGameSentence*> all = Catalogue();
    ASSERT_EQ(all.size(), size_t(NUM_BROADCAST_SENTENCES));
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->Id, i);
        EXPECT_EQ(all[i]->pSpeaker, nullptr) << i;
        // An entry points at itself. Plays use copies, and the rotation tests below see the
        // entry's memory advance through them, so a copy needs a way back to its entry.
        EXPECT_EQ(all[i]->m_pSentenceStatic, all[i]) << i;
        EXPECT_STREQ(all[i]->m_szName, "") << i;
        EXPECT_FLOAT_EQ(all[i]->m_fPlayVolume, 1.0f) << i;
        EXPECT_EQ(all[i]->m_nNumAlternate, 0) << i;
        EXPECT_EQ(all[i]->m_pSentenceAlternate[0], nullptr) << i;
        EXPECT_EQ(all[i]->m_nLastActionPartNum, 0) << i;
        EXPECT_EQ(all[i]->m_nLastActionGiver, 0) << i;
        EXPECT_EQ(all[i]->m_nLastActionReceiver, 0) << i;
        EXPECT_EQ(all[i]->m_nLastName, 0) << i;
        EXPECT_EQ(all[i]->m_nPriority, 0) << i;
    }
    EXPECT_EQ(all.front(), &InAllAloneX);
    EXPECT_EQ(all.back(), &FranchiseVelmontCupNIS_WinShakeHandsN);
}

// The ranges join without a gap: each firstId is one more than the lastId before it, from 0 to
// 711. A block that is moved or renumbered shows at its ends. The Id also picks the sentence in
// the speech header, so a wrong one would make an entry speak another sentence.
TEST(CatalogueEntries, EachRoleStartsAndEndsAtItsId)
{
    const struct {
        const cGameSentence2& first;
        unsigned firstId;
        const cGameSentence2& last;
        unsigned lastId;
    } roles[] = {
        {InAllAloneX, 0, BreakawayOTX, 7},
        {MatchUpTonight, 8, TeamVelmontCupWinN, 58},
        {Icing, 59, CC_OffsidePass_Far, 73},
        {GiveAwayByPlayerN, 74, PlayerPassInterceptedX, 87},
        {GoalN, 88, TheyScoreXX, 93},
        {GoalPlayerPutTeamAheadN, 94, GoalWinOTX, 142},
        {SaveX, 143, DUO_SaveWraparoundX, 182},
        {HardShotComment, 183, HeShootsX, 203},
        {ShotSaveByGoalieX, 204, ReboundX, 240},
        {HeHitBreakGlassX, 241, CC_BigHitX, 273},
        {PuckFrozen, 274, PuckFrozen_PlayerPressure, 276},
        {Part1_FightIntro, 277, Fight_PlayerAboutWin, 288},
        {PullGoalieOnFly, 289, PullGoaliePlayerOnFly, 291},
        {CC_PenBad, 292, TeamTimeOut, 306},
        {CC_GoalReplay_Generic, 307, CC_GoalReplay_OneTimerFace, 358},
        {ReplaySave_Player, 359, Part2_HLGWG, 377},
        {CC_TeamStory_BigLeadP1, 378, CC_TeamStory_Stoppages, 404},
        {CC_GStory_Bad, 405, CC_GStory_Trail_BreakawayGoal, 426},
        {CC_PStory_GoAheadGoal, 427, CC_PStory_Checked, 450},
        {Stress_PlayerN, 451, Pass_PlayerSaucerN, 516},
        {ClearDownN, 517, DumpIn_PlayerOffensiveN, 522},
        {FightBothPlayersAboutToFallN, 523, Fight_PlayerDemolishedX, 537},
        {GreatMoveN, 538, TeamWinsDrawX, 547},
        {Part1_EarlyPeriodOne, 548, Part2_MPTeamTrailOutShooting, 620},
        {EndGameSignOffN, 621, Part2_GameStarGoalsMarginVic, 641},
        {EndOfPeriod1_Tie, 642, EndGame_Tie, 669},
        {StyleOfPlay_TeamNegativeDefense, 670, StyleOfPlay_TeamPositiveOffense, 674},
        {FranchiseNIS_TeamReceiveTrophyN, 675, FranchiseVelmontCupNIS_WinShakeHandsN, 711},
    };
    for (const auto& r : roles) {
        EXPECT_EQ(r.first.Id, r.firstId);
        EXPECT_EQ(r.last.Id, r.lastId);
    }
    // Entries the rest of the commentary names.
    EXPECT_EQ(GoalX.Id, 90u);
    EXPECT_EQ(CC_TeamStory_PossGood.Id, 400u);
    EXPECT_EQ(KillingTime_TeamPenaltyKillN.Id, 679u);
    EXPECT_EQ(Powerplay_TeamEndingN.Id, 702u);
}

// `alone` counts the masks that are exactly this bit, `inAll` those that have it at all. For 0x20
// that is 1 and 44: 44 entries carry the bit and one of them has nothing else set. A 0 in the last
// column requires the bit to be absent from the catalogue. An entry may carry several bits, so
// that column adds up to more than 712.
TEST(CatalogueEntries, TopicBitsAreCarriedAsTheCommentaryCountsOnThem)
{
    const struct {
        uint32_t bit;
        int alone;  // -1: not counted
        int inAll;
    } bits[] = {
        {0x1, 301, 415},      {0x2, 8, 10},         {0x4, 17, 33},        {0x8, 29, 39},      {0x10, 25, 46},
        {0x20, 1, 44},        {0x40, -1, 6},        {0x80, -1, 1},        {0x100, 3, 5},      {0x200, -1, 4},
        {0x400, 16, 22},      {0x800, -1, 50},      {0x1000, -1, 3},      {0x2000, -1, 6},    {0x4000, 7, 8},
        {0x8000, -1, 10},     {0x10000, -1, 97},    {0x20000, -1, 0},     {0x40000, -1, 4},   {0x80000, -1, 1},
        {0x100000, -1, 17},   {0x200000, -1, 1},    {0x400000, -1, 0},    {0x800000, -1, 2},  {0x1000000, -1, 6},
        {0x2000000, -1, 24},  {0x4000000, -1, 0},   {0x8000000, -1, 0},   {0x10000000, -1, 0},
        {0x20000000, -1, 0},  {0x40000000, 17, 81}, {0x80000000, -1, 0},
    };
    const std::vector<cGameSentence*> all = Catalogue();
    for (const auto& b : bits) {
        int alone = 0, inAll = 0;
        for (const cGameSentence* s : all) {
            // Unsigned, so that the top bit, 0x80000000, is compared and masked like the others.
            const uint32_t mask = static_cast<uint32_t>(s->m_nLastActionType);
            alone += mask == b.bit;
            inAll += (mask & b.bit) != 0;
        }
        if (b.alone >= 0) {
            EXPECT_EQ(alone, b.alone) << std::hex << b.bit;
        }
        EXPECT_EQ(inAll, b.inAll) << std::hex << b.bit;
    }
    for (const cGameSentence* s : all) {
        EXPECT_NE(s->m_nLastActionType, 0) << s->Id;
        // The deep-puck bit only qualifies a chance or a possession.
        if (s->m_nLastActionType & SENTENCE_DEEP) {
            EXPECT_NE(s->m_nLastActionType & (SENTENCE_CHANCE | SENTENCE_POSSESSION), 0) << s->Id;
        }
        // Pronoun-led shots are asked for but never recorded.
        EXPECT_NE(s->m_nLastActionType, 0x02000010) << s->Id;
    }
}

// Whole masks are compared, so a stray extra bit fails as surely as a missing one. 0x40000040, for
// example, is 0x40000000 and 0x40 together, two bits the test above counts separately.
TEST(CatalogueEntries, TellingMasks)
{
    const struct {
        const cGameSentence2& entry;
        int mask;
    } cases[] = {
        {GoalX, 0x40000040},
        {GoalN, 0x40000040},
        {TheyScoreXX, 0x40000040},
        {SaveX, 0x40000020},
        {GreatKickSaveX, 0x40000020},
        {ShotPostX, 0x40000010},
        {HeHitBreakGlassX, 0x02000004},
        {HePassToPlayerN, 0x02000008},
        {TurnOverN, 0x00000500},
        {TurnOverX, 0x00000500},
        {SaveAnotherX, 0x41000020},
        {BlockedAgainX, 0x41080000},
        {ReboundX, 0x40800000},
        {Rebound_PlayerPicksUpN, 0x00800400},
        {Action_LotsOfX, 0x00044000},
        {StolenByPlayerN, 0x80},
        {PokecheckedN, 0x200000},
        {InDeepN, SENTENCE_DEEP | SENTENCE_CHANCE},
        {PossesionCenterN, SENTENCE_POSSESSION | SENTENCE_CHANCE},
        {Part2_FightGeneric, SENTENCE_SECOND_PART | SENTENCE_GENERAL},
        {Part1_FightIntro, SENTENCE_FIRST_PART | SENTENCE_GENERAL},
        {KillingTime_TeamPenaltyKillN, SENTENCE_GENERAL},
        {Powerplay_TeamEndingN, SENTENCE_GENERAL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.entry.m_nLastActionType, c.mask) << c.entry.Id;
    }

    // Every goal call, every pronoun-led sentence and every save tells its
    // kind with the same mask.
    for (const cGameSentence* s : Catalogue()) {
        const int m = s->m_nLastActionType;
        if (m & SENTENCE_GOAL) {
            EXPECT_EQ(m, 0x40000040) << s->Id;
        }
        // A pronoun mask is 0x02000000 with either 0x4 or 0x8 and nothing more, which agrees with
        // the absence of 0x02000010 checked in the test above.
        if (m & SENTENCE_PRONOUN) {
            EXPECT_TRUE(m == 0x02000004 || m == 0x02000008) << s->Id;
        }
    }
}

// Row {0, 2, 1, 3, 2}, the goalie pull, reads: giver in part 0, receiver in part 2, rotating parts
// 1 and 3, and the name to remember in part 2. Some layouts stand in several rows so that more
// than one example is checked; the 20 rows hold 15 different layouts, whose counts add up to 712.
TEST(CatalogueEntries, PartLayoutsOccurAsCounted)
{
    const struct {
        Layout layout;
        int count;
        const cGameSentence2& example;
    } layouts[] = {
        {{-1, -1, 0, -1, -1}, 358, GoalX},
        {{0, -1, 1, -1, -1}, 181, GoalTeamGoAheadX},
        {{-1, -1, 1, -1, -1}, 5, GoalieGreatSaveX},
        {{0, -1, 1, -1, 0}, 94, PlayerShotX},
        {{1, -1, 0, -1, 1}, 31, ShotByPlayerX},
        {{-1, 1, 0, -1, 1}, 15, PassToPlayerN},
        {{0, -1, -1, -1, 0}, 10, PlayerPossessionUPN},
        {{0, 2, 1, -1, 2}, 5, PlayerPassToPlayerN},
        {{0, 2, 1, -1, -1}, 4, EndGameWinN},
        {{0, -1, -1, -1, -1}, 3, WelcomeToVenueN},
        {{0, -1, -1, -1, -1}, 3, TeamNameAnnounce},
        {{0, -1, -1, -1, -1}, 3, PlayerFullNameXX},
        {{-1, 0, -1, -1, 0}, 2, ShotNowPlayerUPN},
        {{-1, 0, -1, -1, 0}, 2, ShotNowPlayerDNN},
        {{0, 2, 1, 3, 2}, 1, PullGoalieOnFly},
        {{2, 0, 1, -1, 2}, 1, GoalieSaveShotByPlayerX},
        {{-1, -1, 2, -1, 1}, 1, MatchUpTonight},
        {{1, -1, 0, -1, -1}, 1, GoalAnotherByPlayerX},
        {{0, -1, 1, -1, -1}, 181, KillingTime_TeamPenaltyKillN},
        {{0, -1, 1, -1, -1}, 181, Powerplay_TeamEndingN},
    };
    std::map<Layout, int> counted;
    const std::vector<cGameSentence*> all = Catalogue();
    for (const cGameSentence* s : all)
        ++counted[LayoutOf(*s)];
    int total = 0;
    for (const auto& l : layouts) {
        // operator[] adds a layout that no entry uses with a count of 0, which fails here. After
        // this loop each listed layout is in the map, so a size above 15 can only come from a
        // layout the table lacks.
        EXPECT_EQ(counted[l.layout], l.count) << l.example.Id;
        EXPECT_EQ(LayoutOf(l.example), l.layout) << l.example.Id;
    }
    for (const auto& [layout, count] : counted)
        total += count;
    EXPECT_EQ(counted.size(), 15u) << "no layout beyond the fifteen";
    EXPECT_EQ(total, NUM_BROADCAST_SENTENCES);

    // Only the goalie pull rotates a second part.
    for (const cGameSentence* s : all) {
        if (s != &PullGoalieOnFly) {
            EXPECT_EQ(s->m_nLastVaryBPartNum, -1) << s->Id;
        }
    }
}

// 143 and 569 make 712, so the two counts together leave no entry with an intensity other than 1
// or 2. Each pair below has a calm entry at 1 and its excited counterpart at 2.
TEST(CatalogueEntries, IntensityIsRaisedForTheExcitedReadings)
{
    int raised = 0, calm = 0;
    for (const cGameSentence* s : Catalogue()) {
        raised += s->m_nIntensity == 2;
        calm += s->m_nIntensity == 1;
    }
    EXPECT_EQ(raised, 143);
    EXPECT_EQ(calm, 569);
    const struct {
        const cGameSentence2& n;
        const cGameSentence2& x;
    } pairs[] = {{NowInFrontN, NowInFrontX}, {PuckOutOfPlayN, PuckOutOfPlayX}, {GoalTyingN, GoalTyingX},
                 {GreatPlayN, GreatPlayX}, {TurnOverN, TurnOverX}, {ClearOutN, ClearOutX}};
    for (const auto& p : pairs) {
        EXPECT_EQ(p.n.m_nIntensity, 1) << p.n.Id;
        EXPECT_EQ(p.x.m_nIntensity, 2) << p.x.Id;
    }
}

// The constructor puts the entry into the global list while its storage is on the stack, so it
// must leave the list before the test ends. Id 712 is the first past the catalogue, and the five
// part numbers all differ, so swapped constructor arguments would show.
TEST(CatalogueEntries, AnEntryLinksItselfAtTheTailAndMarksItsLinksWhenDestroyed)
{
    alignas(cGameSentence2) unsigned char storage[sizeof(cGameSentence2)];
    const int before = ResourceSentenceList.CountElements();
    auto* entry = new (storage) cGameSentence2(712, 0x40000040, 1, 2, 3, 4, 5, 2, "late");
    EXPECT_EQ(ResourceSentenceList.GetTail(), static_cast<bNode*>(entry));
    EXPECT_EQ(ResourceSentenceList.CountElements(), before + 1);
    EXPECT_EQ(entry->Id, 712u);
    EXPECT_EQ(entry->m_nLastActionType, 0x40000040);
    EXPECT_EQ(LayoutOf(*entry), Layout(1, 2, 3, 4, 5));
    EXPECT_EQ(entry->m_nIntensity, 2);
    EXPECT_STREQ(entry->m_szName, "late");
    EXPECT_EQ(entry->m_pSentenceStatic, entry);
    EXPECT_EQ(entry->m_nLastVaryA, 0);
    EXPECT_EQ(entry->m_nLastVaryB, 0);
    EXPECT_FLOAT_EQ(entry->m_nLastTimeUsed, 0.0f);

    // Take it out again so the catalogue's list stays whole, then destroy it:
    // destruction frees nothing and leaves the destroyed marker in both links.
    static_cast<bNode*>(entry)->Remove();
    // The node's place in the object is worked out while the object still exists, since a cast to
    // its base cannot be relied on after destruction.
    const size_t nodeAt = reinterpret_cast<unsigned char*>(static_cast<bNode*>(entry)) - storage;
    // The destructor is called by hand because the entry came from placement new; delete would try
    // to free stack memory.
    entry->~cGameSentence2();
    bNode* links[2];
    // The raw bytes are copied because there is no live object left to ask. This takes the two
    // links to be the first two pointers of the node.
    std::memcpy(links, storage + nodeAt, sizeof links);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(links[0]), bNode::MARKER_DESTROYED);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(links[1]), bNode::MARKER_DESTROYED);
    EXPECT_EQ(ResourceSentenceList.CountElements(), before);
}

// A speech header whose sentences all have four parts: names (8), three
// readings, names again (8) and two readings. Sentence 6 is a lone part of
// three readings.
class CatalogueRotation : public ::testing::Test {
protected:
    // One sentence is written for each Id, so any catalogue entry finds its own, and the sentences
    // share the four parts by index. The sizes 3 and 2 of the rotating parts let a test tell from
    // the wrap which part was turned.
    void SetUp() override
    {
        SpeechPack pack;
        auto part = [](int n) {
            SpeechPart p;
            for (int i = 0; i < n; ++i) {
                SpeechElement e;
                e.sound.assign(64, uint8_t(i + 1));
                p.elements.push_back(e);
            }
            return p;
        };
        pack.parts = {part(8), part(3), part(8), part(2)};
        for (int id = 0; id < NUM_BROADCAST_SENTENCES; ++id) {
            SpeechSentence s;
            s.parts = id == 6 ? std::vector<int16_t>{1} : std::vector<int16_t>{0, 1, 2, 3};
            pack.sentences.push_back(s);
        }
        files = WriteSpeechFiles(pack);
        // The entries are globals and playing them moves their rotation. The values are kept here
        // and put back in TearDown, so that one test does not set the starting point of the next.
        for (cGameSentence2* e : touched)
            saved.push_back(Memory{e->m_nLastVaryA, e->m_nLastVaryB, e->m_nLastTimeUsed});
    }
    void TearDown() override
    {
        // `saved` was filled in the order of `touched`, so the same index belongs to the same
        // entry; a test must not reorder either.
        for (size_t i = 0; i < touched.size(); ++i) {
            touched[i]->m_nLastVaryA = saved[i].varyA;
            touched[i]->m_nLastVaryB = saved[i].varyB;
            touched[i]->m_nLastTimeUsed = saved[i].lastUsed;
        }
    }

    // A speaker of a new match over the same speech header.
    void Open(cGameSpeaker& speaker)
    {
        // ASSERT_TRUE can only be used in a function returning void, so the speaker comes in by
        // reference and is not returned.
        ASSERT_TRUE(speaker.OpenFromMemory(files.header.data(), files.header.size(),
                                           static_cast<uint32_t>(files.dataPack.size()), "catalogue.hdr"));
    }

    // What the broadcast speaker does: a copy of the entry, with the names.
    static cGameSentence Queued(cGameSentence2& entry, int giver, int receiver)
    {
        // The names go into the copy alone, so the entry's own giver and receiver stay 0, as the
        // list test expects. The rotation, by contrast, is kept in the entry.
        cGameSentence copy = entry;
        copy.m_nLastActionGiver = giver;
        copy.m_nLastActionReceiver = receiver;
        return copy;
    }

    struct Memory {
        int32_t varyA, varyB;
        float lastUsed;
    };
    // Has to name each entry the tests of this class play; one left out would keep its moved
    // rotation after the test.
    std::vector<cGameSentence2*> touched{&NowInFrontX, &PullGoalieOnFly, &ShotNowPlayerUPN, &MatchUpTonight,
                                         &PlayerShotX};
    std::vector<Memory> saved;
    SpeechFiles files;
};

// The stored number is the reading to play next, and each play moves it on by one, wrapping at the
// part's size: 0, 1, 2, 0, 1 are heard and 2 is left. The wrap at 3 comes from sentence 6, whose
// lone part has three readings; part 0 of the other sentences has 8 elements.
TEST_F(CatalogueRotation, ARotatingPartTakesEachReadingInTurnAcrossMatches)
{
    NowInFrontX.m_nLastVaryA = 0;
    std::vector<uint32_t> heard;
    {
        cGameSpeaker firstMatch;
        Open(firstMatch);
        cPartIndex index;
        for (int play = 0; play < 2; ++play) {
            cGameSentence copy = Queued(NowInFrontX, -1, -1);
            ASSERT_EQ(firstMatch.SetPartIndex(&copy, index), 0);
            heard.push_back(index.Index[0]);
        }
    }
    // The entry outlives the match's speaker and carries on where it was.
    cGameSpeaker secondMatch;
    Open(secondMatch);
    cPartIndex index;
    for (int play = 0; play < 3; ++play) {
        cGameSentence copy = Queued(NowInFrontX, -1, -1);
        ASSERT_EQ(secondMatch.SetPartIndex(&copy, index), 0);
        heard.push_back(index.Index[0]);
    }
    EXPECT_EQ(heard, (std::vector<uint32_t>{0, 1, 2, 0, 1}));
    EXPECT_EQ(NowInFrontX.m_nLastVaryA, 2);
}

// The two positions wrap separately, part 1 after three readings and part 3 after two. Four plays
// give 0, 1, 2, 0 in one and 0, 1, 0, 1 in the other, and the pairs start over only after six
// plays.
TEST_F(CatalogueRotation, TheGoaliePullRotatesTwoPartsAndNamesItsReceiverLast)
{
    PullGoalieOnFly.m_nLastVaryA = 0;
    PullGoalieOnFly.m_nLastVaryB = 0;
    cGameSpeaker speaker;
    Open(speaker);
    cPartIndex index;
    std::vector<std::pair<uint32_t, uint32_t>> heard;
    for (int play = 0; play < 4; ++play) {
        cGameSentence copy = Queued(PullGoalieOnFly, 5, 6);
        ASSERT_EQ(speaker.SetPartIndex(&copy, index), 0);
        // Names do not rotate: the giver's and receiver's numbers are used directly as element
        // indices, so the numbers chosen here stay below the 8 elements of a name part.
        EXPECT_EQ(index.Index[0], 5u);
        EXPECT_EQ(index.Index[2], 6u);
        heard.push_back({index.Index[1], index.Index[3]});
    }
    EXPECT_EQ(heard, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {1, 1}, {2, 0}, {0, 1}}));
    // The layout's name part is 2, the receiver's slot, so 6 is remembered and not the giver's 5.
    EXPECT_EQ(speaker.m_nLastName, 6);
}

// One speaker plays all three sentences, so each check also shows the older name being replaced: 3
// by 7, then 7 by -1. The commentator's choice between a plain and a pronoun line rests on this
// memory.
TEST_F(CatalogueRotation, TheRememberedNameFollowsTheNamePart)
{
    cGameSpeaker speaker;
    Open(speaker);
    cPartIndex index;

    // PlayerShotX has its giver and its name both in part 0, so the name remembered is the giver,
    // 3.
    cGameSentence shot = Queued(PlayerShotX, 3, -1);
    ASSERT_EQ(speaker.SetPartIndex(&shot, index), 0);
    EXPECT_EQ(index.Index[0], 3u);
    EXPECT_EQ(speaker.m_nLastName, 3) << "the shooter";

    // The receiver alone, in part 0.
    cGameSentence now = Queued(ShotNowPlayerUPN, -1, 7);
    ASSERT_EQ(speaker.SetPartIndex(&now, index), 0);
    EXPECT_EQ(index.Index[0], 7u);
    EXPECT_EQ(speaker.m_nLastName, 7) << "the receiver";

    // Its name part is nobody's slot: the last name is forgotten.
    cGameSentence matchUp = Queued(MatchUpTonight, -1, -1);
    ASSERT_EQ(speaker.SetPartIndex(&matchUp, index), 0);
    // MatchUpTonight has its name in part 1 but neither a giver nor a receiver part, so no player
    // number belongs to that name.
    EXPECT_EQ(speaker.m_nLastName, -1);
}

}  // namespace
