/*
 * Checks a ranked list of index and score pairs, best first, where the chosen order makes either
 * the highest or the lowest score best. A table of add and remove scripts is replayed, each on a
 * new list, and the resulting ranks and count are compared. The remaining tests look into the raw
 * slots, reinitialise a used list and ask for ranks past its end. An index of -1 stands for an
 * empty rank.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/ai/sortscor.h"

namespace {

struct Op {
    char kind;  // 'a' add, 'r' remove
    int index;
    // Read only for an add; a remove goes by index alone.
    float score;
};

struct ListCase {
    const char* name;
    tUpOrDown order;
    int size;
    std::vector<Op> ops;
    // Its length also sets how many ranks are read back, so the case of size 40 lists just 12.
    std::vector<int> ranks;  // indices of ranks 0..size-1
    unsigned int count;
};

std::vector<int> Ranks(const tScoreList& list, unsigned int n)
{
    std::vector<int> out;
    for (unsigned int r = 0; r < n; ++r)
        out.push_back(list.GetIndexOfRank(r));
    return out;
}

TEST(ScoreList, KeepsRankOrderTiesAndCount)
{
    // In the first case 11 (7) passes 10 (5), 12 ties with 11 and lands behind it, and 13 (1)
    // finds the three places taken by better scores: 11, 12, 10.
    const ListCase cases[] = {
        {"high best, ties behind earlier", HIGH_BEST, 3, {{'a', 10, 5}, {'a', 11, 7}, {'a', 12, 7}, {'a', 13, 1}}, {11, 12, 10}, 3},
        {"low best", LOW_BEST, 3, {{'a', 10, 5}, {'a', 11, 7}, {'a', 12, 2}}, {12, 10, 11}, 3},
        {"low best, ties behind earlier", LOW_BEST, 4, {{'a', 1, 3}, {'a', 2, 3}, {'a', 3, 1}}, {3, 1, 2, -1}, 3},
        {"the worst falls off a full list", HIGH_BEST, 2, {{'a', 1, 1}, {'a', 2, 2}, {'a', 3, 3}}, {3, 2}, 2},
        {"remove closes the gap", HIGH_BEST, 3, {{'a', 1, 9}, {'a', 2, 8}, {'a', 3, 7}, {'r', 2, 0}}, {1, 3, -1}, 2},
        {"remove unknown changes nothing", HIGH_BEST, 3, {{'a', 1, 9}, {'a', 2, 8}, {'r', 5, 0}}, {1, 2, -1}, 2},
        {"remove from an empty list", LOW_BEST, 3, {{'r', 1, 0}}, {-1, -1, -1}, 0},
        {"remove the empty filler index", HIGH_BEST, 3, {{'a', 4, 1}, {'r', -1, 0}}, {4, -1, -1}, 1},
        {"remove takes the first of two", HIGH_BEST, 3, {{'a', 6, 5}, {'a', 6, 4}, {'a', 7, 3}, {'r', 6, 0}}, {6, 7, -1}, 2},
        {"size zero stores nothing", HIGH_BEST, 0, {{'a', 1, 5}}, {}, 0},
        {"size above 12 is held at 12", HIGH_BEST, 40, {{'a', 1, 5}}, {1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 1},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        tScoreList list(c.order, c.size);
        for (const Op& op : c.ops) {
            if (op.kind == 'a')
                list.Add2ScoreList(op.index, op.score);
            else
                list.RemoveFromScoreList(op.index);
        }
        EXPECT_EQ(Ranks(list, static_cast<unsigned int>(c.ranks.size())), c.ranks);
        EXPECT_EQ(list.nNumberEntries, c.count);
        EXPECT_LE(list.nSize, tScoreList::MAX_ENTRIES);
    }
}

TEST(ScoreList, EmptySlotsHoldTheWorstScore)
{
    tScoreList high(HIGH_BEST, 2);
    // Even a score this low must rank ahead of the filler in the empty slots.
    high.Add2ScoreList(3, -1000.0f);
    EXPECT_EQ(high.GetIndexOfRank(0), 3);
    EXPECT_FLOAT_EQ(high.LocalList[1].score, -999999.875f);
    // Slot 11 lies beyond the size of 2, yet holds the filler too.
    EXPECT_FLOAT_EQ(high.LocalList[11].score, -999999.875f);

    tScoreList low(LOW_BEST, 2);
    low.Add2ScoreList(4, 1000.0f);
    EXPECT_EQ(low.GetIndexOfRank(0), 4);
    EXPECT_FLOAT_EQ(low.LocalList[1].score, 999999.875f);
    low.RemoveFromScoreList(4);
    EXPECT_EQ(low.LocalList[1].index, -1);
    EXPECT_FLOAT_EQ(low.LocalList[1].score, 999999.875f);
}

TEST(ScoreList, InitClearsAndKeepsTheSize)
{
    tScoreList list(HIGH_BEST, 5);
    for (int i = 0; i < 5; ++i)
        list.Add2ScoreList(i, static_cast<float>(i));
    list.InitScoreList(LOW_BEST);
    EXPECT_EQ(list.nSize, 5u);
    EXPECT_EQ(list.nNumberEntries, 0u);
    EXPECT_EQ(list.eUpOrDown, LOW_BEST);
    for (unsigned int r = 0; r < 5; ++r)
        EXPECT_EQ(list.GetIndexOfRank(r), -1);
    // With the order now reversed, the later but lower score of 9 must come first.
    list.Add2ScoreList(8, 2.0f);
    list.Add2ScoreList(9, 1.0f);
    EXPECT_EQ(list.GetIndexOfRank(0), 9);
    EXPECT_EQ(list.GetIndexOfRank(1), 8);
}

TEST(ScoreList, RanksPastTheListAnswerMinusOne)
{
    tScoreList list(HIGH_BEST, 12);
    for (int i = 0; i < 12; ++i)
        list.Add2ScoreList(100 + i, static_cast<float>(-i));
    // Scores run from 0 down to -11, so the last one added, 111, holds the last rank.
    EXPECT_EQ(list.GetIndexOfRank(11), 111);
    for (unsigned int rank : {12u, 13u, 1000u, 0xFFFFFFFFu})
        EXPECT_EQ(list.GetIndexOfRank(rank), -1) << rank;
}

}  // namespace
