// The test disc's three playbooks: each is whole and consistent (counts,
// sizes, every index inside its list), names its plays by their place and
// its own set, holds the plays the match sets by id and a candidate for
// every situation, and never aborts a play in a place where that play
// would be picked again at once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Global/src/ai/PlayFile.h"
#include "Global/src/tutorial/Tutorial.h"
#include "tools/mkdisc/PlayFiles.h"

namespace {

constexpr uint8_t kZoneTypes[] = {0, 1};
constexpr uint16_t kPuck = 8192;

struct Book {
    tPlayFileHeader header;
    std::vector<tPlayFileRecord> plays;
    std::vector<tPlayConstraintFileRecord> globals;
    std::vector<tPlayConstraintFileRecord> constraints;
    std::vector<tConditionFileRecord> conditions;
};

template <typename T>
void Read(const Bytes& b, size_t* at, T* out)
{
    ASSERT_LE(*at + sizeof(T), b.size());
    std::memcpy(out, b.data() + *at, sizeof(T));
    *at += sizeof(T);
}

template <typename T>
void ReadList(const Bytes& b, size_t* at, int count, std::vector<T>* out)
{
    out->resize(count);
    for (T& item : *out)
        Read(b, at, &item);
}

Book Parse(const Bytes& b)
{
    Book book;
    size_t at = 0;
    Read(b, &at, &book.header);
    ReadList(b, &at, book.header.nNumPlays, &book.plays);
    ReadList(b, &at, book.header.nNumGlobalConstraints, &book.globals);
    ReadList(b, &at, book.header.nNumConstraints, &book.constraints);
    ReadList(b, &at, book.header.nNumConditions, &book.conditions);
    EXPECT_EQ(at, b.size()) << "bytes after the last condition";
    return book;
}

// The indices of a -1 terminated list, with every entry after the end -1
// as well.
template <size_t N>
std::vector<int> IndexList(const int16_t (&list)[N])
{
    std::vector<int> out;
    size_t n = 0;
    for (; n < N && list[n] != -1; ++n)
        out.push_back(list[n]);
    for (; n < N; ++n)
        EXPECT_EQ(list[n], -1) << "an index after the list's end";
    return out;
}

bool IsZoneOfThePuck(const tConditionFileRecord& c)
{
    return (c.eType == kZoneTypes[0] || c.eType == kZoneTypes[1]) && c.eSrcTarget == kPuck;
}

// The zones where every required constraint of the play holds as far as
// its puck-zone conditions go, and the zones where an abort constraint of
// the play fires on one.
uint32_t RequiredZones(const Book& book, const tPlayFileRecord& play)
{
    uint32_t zones = 0xFFFFFFFFu;
    for (int k : IndexList(play.aConstraintIndex)) {
        const tPlayConstraintFileRecord& c = book.constraints[k];
        if (c.eType != 1)
            continue;
        for (int i : IndexList(c.aConditionIndex))
            if (IsZoneOfThePuck(book.conditions[i]))
                zones &= book.conditions[i].zbArea;
    }
    return zones;
}

uint32_t AbortZones(const Book& book, const tPlayFileRecord& play)
{
    uint32_t zones = 0;
    for (int k : IndexList(play.aConstraintIndex)) {
        const tPlayConstraintFileRecord& c = book.constraints[k];
        if (c.eType != 4 && c.eType != 5)
            continue;
        for (int i : IndexList(c.aConditionIndex))
            if (IsZoneOfThePuck(book.conditions[i]))
                zones |= book.conditions[i].zbArea;
    }
    return zones;
}

bool IsCandidate(const tPlayFileRecord& play, int situation)
{
    return play.eType == situation || (situation == 1 && (play.eType & 0x40) != 0);
}

class DiscPlaybook : public ::testing::TestWithParam<int> {
protected:
    int Set() const { return GetParam(); }
    Book book = Parse(MakePlaybook(GetParam()));
};

}  // namespace

TEST_P(DiscPlaybook, IsWholeWithEveryIndexInsideItsList)
{
    const size_t expected = sizeof(tPlayFileHeader) + book.plays.size() * sizeof(tPlayFileRecord) +
                            (book.globals.size() + book.constraints.size()) * sizeof(tPlayConstraintFileRecord) +
                            book.conditions.size() * sizeof(tConditionFileRecord);
    EXPECT_EQ(MakePlaybook(Set()).size(), expected);
    ASSERT_FALSE(book.plays.empty());
    for (size_t p = 0; p < book.plays.size(); ++p) {
        SCOPED_TRACE("play " + std::to_string(p));
        for (int k : IndexList(book.plays[p].aConstraintIndex)) {
            ASSERT_GE(k, 0);
            ASSERT_LT(k, static_cast<int>(book.constraints.size()));
        }
    }
    std::vector<tPlayConstraintFileRecord> all = book.globals;
    all.insert(all.end(), book.constraints.begin(), book.constraints.end());
    for (const tPlayConstraintFileRecord& c : all) {
        const std::vector<int> conditions = IndexList(c.aConditionIndex);
        EXPECT_FALSE(conditions.empty()) << "constraint " << int(c.nConstraintId) << " tests nothing";
        for (int i : conditions) {
            ASSERT_GE(i, 0);
            ASSERT_LT(i, static_cast<int>(book.conditions.size()));
        }
    }
}

TEST_P(DiscPlaybook, NamesEachPlayByItsPlaceAndItsOwnSet)
{
    for (size_t p = 0; p < book.plays.size(); ++p) {
        EXPECT_EQ(book.plays[p].ePlayId, static_cast<int>(p));
        EXPECT_EQ(book.plays[p].ePlaySet, Set()) << "play " << p;
        EXPECT_GT(book.plays[p].fExpireTime, 0.0f) << "play " << p;
    }
}

// The faceoff and creation plays belong to no situation, so no pick takes
// them; the shootout and fight plays last as long as the match wants them.
TEST_P(DiscPlaybook, HoldsThePlaysTheMatchSetsById)
{
    ASSERT_GE(book.plays.size(), static_cast<size_t>(NUM_PLAYBOOK_PLAYS));
    for (int id : {PLAY_FACEOFF, PLAY_TEAM_CREATED})
        for (int situation : {1, 2, 4})
            EXPECT_FALSE(IsCandidate(book.plays[id], situation)) << "play " << id;
    for (int id : {PLAY_SHOOTOUT_SHOOT, PLAY_SHOOTOUT_DEFEND, PLAY_FIGHT})
        EXPECT_EQ(book.plays[id].eType, 8) << "play " << id;
}

// Every lesson of the hockey school names plays the book holds; the
// school's own are for no situation, so a match never picks them.
TEST_P(DiscPlaybook, HoldsEveryLessonsPlaysAndNoPickTakesTheSchoolsOwn)
{
    for (const tTutorialData& lesson : TutorialInitializationList) {
        EXPECT_LT(lesson.eHomePlay, static_cast<int>(book.plays.size())) << "lesson " << lesson.eTutorialType;
        EXPECT_LT(lesson.eAwayPlay, static_cast<int>(book.plays.size())) << "lesson " << lesson.eTutorialType;
    }
    ASSERT_EQ(book.plays.size(), static_cast<size_t>(NUM_DISC_PLAYS));
    for (int id = NUM_PLAYBOOK_PLAYS; id < NUM_DISC_PLAYS; ++id)
        for (int situation : {1, 2, 4})
            EXPECT_FALSE(IsCandidate(book.plays[id], situation)) << "play " << id;
}

// Every situation has candidates, among them plays with required, bonus
// and abort constraints; a loose puck also has a play for a goalie in net;
// and each situation's plays end on a global abort when the puck changes
// hands.
TEST_P(DiscPlaybook, OffersEverySituationItsCandidatesAndGlobalAborts)
{
    const struct {
        int situation;
        int globalAbort;
    } situations[] = {{1, 8}, {2, 7}, {4, 6}};
    for (const auto& s : situations) {
        SCOPED_TRACE("situation " + std::to_string(s.situation));
        bool kinds[6] = {};
        int candidates = 0;
        for (const tPlayFileRecord& play : book.plays) {
            if (!IsCandidate(play, s.situation))
                continue;
            ++candidates;
            for (int k : IndexList(play.aConstraintIndex))
                if (book.constraints[k].eType < 6)
                    kinds[book.constraints[k].eType] = true;
        }
        EXPECT_GE(candidates, 2);
        EXPECT_TRUE(kinds[1]) << "no required constraint";
        EXPECT_TRUE(kinds[3]) << "no bonus";
        EXPECT_TRUE(kinds[4] || kinds[5]) << "no abort";
        bool global = false;
        for (const tPlayConstraintFileRecord& c : book.globals)
            global |= c.eType == s.globalAbort;
        EXPECT_TRUE(global);
    }
    bool goalieInNet = false;
    for (const tPlayFileRecord& play : book.plays)
        goalieInNet |= play.eType == (1 | 0x40);
    EXPECT_TRUE(goalieInNet);
}

// A play dropped for where the puck is must not be the play picked in its
// place the same frame, or a side would drop and pick it every frame: its
// aborts fire only where its required constraints fail. And wherever the
// puck is, the side with the puck and the side without it each have a
// play whose requirements hold there.
TEST_P(DiscPlaybook, AbortsOnlyWhereThePlayWouldNotBePickedAndCoversTheIce)
{
    uint32_t covered[5] = {};
    for (size_t p = 0; p < book.plays.size(); ++p) {
        const tPlayFileRecord& play = book.plays[p];
        const uint32_t required = RequiredZones(book, play);
        EXPECT_EQ(required & AbortZones(book, play), 0u) << "play " << p;
        for (int situation : {1, 2, 4})
            if (IsCandidate(play, situation) && (play.eType & 0x40) == 0)
                covered[situation] |= required;
    }
    for (int situation : {1, 2, 4})
        EXPECT_EQ(covered[situation], 0xFFFFFFFFu) << "situation " << situation;
}

// The scripts ask whether a role is the side's skater nearest the puck: it
// must be nearer than each role the side fields, and never measured
// against a role it lacks (which would stand at centre ice).
TEST_P(DiscPlaybook, AsksWhoIsNearestThePuckAmongTheRolesTheSideFields)
{
    const uint16_t roles[NUM_PUCK_CHASERS] = {1, 2, 4, 16, 32};  // C, LW, RW, LD, RD
    const std::vector<std::vector<int>> fielded = {{0, 1, 2, 3, 4}, {0, 1, 3, 4}, {0, 3, 4}};
    for (int role : fielded[Set()]) {
        SCOPED_TRACE("role " + std::to_string(role));
        const size_t k = PLAYBOOK_NEAREST_TO_PUCK + role;
        ASSERT_LT(k, book.constraints.size());
        const tPlayConstraintFileRecord& c = book.constraints[k];
        EXPECT_NE(c.eType, 1);
        EXPECT_NE(c.eType, 3);
        EXPECT_LT(c.eType, 4) << "an asked constraint must not abort or score a play";
        std::vector<uint16_t> others;
        for (int i : IndexList(c.aConditionIndex)) {
            const tConditionFileRecord& condition = book.conditions[i];
            EXPECT_EQ(condition.eType, 44);
            EXPECT_EQ(condition.eSrcTarget, roles[role]);
            EXPECT_EQ(condition.cData, kPuck);
            others.push_back(condition.eDstTarget);
        }
        std::vector<uint16_t> expected;
        for (int other : fielded[Set()])
            if (other != role)
                expected.push_back(roles[other]);
        EXPECT_EQ(others, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(EverySkaterCount, DiscPlaybook, ::testing::Values(0, 1, 2));

TEST(DiscPlaybooks, LieOnTheDiscUnderTheirNames)
{
    DiscBuilder disc;
    AddPlayFiles(disc);
    const char* names[] = {"AI/PLAYS5.BIN", "AI/PLAYS4.BIN", "AI/PLAYS3.BIN"};
    for (int set = 0; set < NUM_DISC_PLAYBOOKS; ++set) {
        bool found = false;
        for (const DiscBuilder::File& f : disc.Files())
            if (f.path == names[set]) {
                found = true;
                EXPECT_EQ(f.data, MakePlaybook(set));
            }
        EXPECT_TRUE(found) << names[set];
    }
}
