// Reading the playbooks and decision scripts: the records as the file lays
// them out, damaged files refused, and the program stopped naming a file it
// cannot play without.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "host/ee/ee.h"
#include "tests/Global/ai/playbook_fixture.h"
#include "tests/bWare/FileTestSupport.h"
#include "tools/mkdisc/PlayFiles.h"

namespace {

using aitest::BookBuilder;
using Bytes = std::vector<uint8_t>;

// Checks how playbook and script images become the program's data, from single records up to
// loading a whole disc. One image is written byte by byte, so its offsets do not lean on the
// record structs; the others come from BookBuilder and are then damaged in one place. Parsing
// looks at one book alone, and the links between books are checked only once all three are read.
// Loading from a disc runs in child processes, because loaded books stay loaded and a bad file
// ends the program, so the result comes back as an exit code.
void Put(Bytes& b, size_t at, uint32_t value, int size)
{
    // Lowest byte first, whatever the host's own order: 0x1234 over two bytes becomes 34 12. The
    // caller must keep at + size within the image.
    for (int i = 0; i < size; ++i)
        b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
void PutFloat(Bytes& b, size_t at, float value)
{
    uint32_t bits;
    // Copies the bits of the float; a plain conversion to an integer would turn 12.5 into 12.
    std::memcpy(&bits, &value, 4);
    Put(b, at, bits, 4);
}
void PutIndices(Bytes& b, size_t at, std::initializer_list<int> list, int length)
{
    int i = 0;
    for (int v : list)
        Put(b, at + 2 * i++, static_cast<uint16_t>(v), 2);
    // 0xFFFF reads back as -1, the end mark. Left at zero, the unused entries would each name
    // record 0.
    for (; i < length; ++i)
        Put(b, at + 2 * i, 0xFFFF, 2);
}

// One play, one global constraint, one constraint and two conditions, laid
// out byte by byte at the offsets of the format.
Bytes HandMadePlaybook()
{
    // The header takes 16 bytes, the play 56, the global constraint and the constraint 16 each,
    // and the two conditions 28 each: 16 + 56 + 16 + 16 + 56 = 160. The size must match exactly,
    // since both missing and surplus bytes are refused.
    Bytes b(160, 0);
    std::memcpy(b.data(), "DEBUGXXX", 8);
    // The four counts are for plays, global constraints, constraints and conditions, the same
    // order in which the records follow.
    Put(b, 8, 1, 2);
    Put(b, 10, 1, 2);
    Put(b, 12, 1, 2);
    Put(b, 14, 2, 2);
    // The play at 16.
    Put(b, 16, 7, 4);
    b[20] = 2;
    b[21] = 1;
    b[22] = 0xFD;  // -3
    b[23] = 4;
    PutFloat(b, 24, 12.5f);
    // Six pointers of 4 bytes each, filled with a pattern that is not zero, so a reader that
    // copied them would not produce the nulls expected later.
    std::memset(&b[28], 0xAA, 24);  // pointers the console left
    PutIndices(b, 52, {0}, 10);
    // The global constraint at 72.
    b[72] = 7;
    b[73] = 9;
    b[74] = 0xFE;  // -2
    b[75] = 5;
    Put(b, 76, 0x0101, 2);
    PutIndices(b, 78, {1}, 5);
    // The constraint at 88.
    b[88] = 3;
    b[89] = 1;
    b[90] = 4;
    b[91] = 8;
    Put(b, 92, 0x0010, 2);
    PutIndices(b, 94, {0, 1}, 5);
    // The conditions at 104 and 132.
    b[104] = 13;
    b[105] = 3;
    Put(b, 106, 0x1234, 2);
    Put(b, 108, 0x0402, 2);
    Put(b, 110, 0x2000, 2);
    Put(b, 112, 0x80000001u, 4);
    PutFloat(b, 116, -3.5f);
    PutFloat(b, 120, 20.25f);
    PutFloat(b, 124, 2.75f);
    // The place of the test function in the record. Its value means nothing here, since the reader
    // binds the function by the condition's type.
    Put(b, 128, 0xDEADBEEF, 4);
    b[132] = 11;  // a type without a test
    Put(b, 156, 0xDEADBEEF, 4);
    return b;
}

TEST(PlaybookRead, TheRecordsAreReadAtTheirOffsets)
{
    const Bytes bytes = HandMadePlaybook();
    tPlaybook book;
    char why[200] = "";
    // Asserted, not just expected, because the lines below index into arrays that a refused book
    // does not have.
    ASSERT_TRUE(ParsePlaybook(bytes.data(), static_cast<int>(bytes.size()), &book, why, sizeof why)) << why;
    ASSERT_EQ(book.nNumPlays, 1);
    ASSERT_EQ(book.nNumGlobalConstraints, 1);
    ASSERT_EQ(book.nNumConstraints, 1);
    ASSERT_EQ(book.nNumConditions, 2);

    const tPlay& play = book.pPlays[0];
    EXPECT_EQ(play.ePlayId, 7);
    EXPECT_EQ(play.eType, 2);
    EXPECT_EQ(play.ePlaySet, 1);
    EXPECT_EQ(play.nScore, -3);
    EXPECT_EQ(play.nTimesRun, 4);
    EXPECT_EQ(play.fExpireTime, 12.5f);
    for (tPlayer* p : play.pMatchedPlayer)
        EXPECT_EQ(p, nullptr) << "the file's pointers are never taken";
    EXPECT_EQ(play.aConstraintIndex[0], 0);
    for (int i = 1; i < tPlay::MAX_CONSTRAINTS; ++i)
        EXPECT_EQ(play.aConstraintIndex[i], -1);

    const tPlayConstraint& g = book.pGlobalConstraints[0];
    EXPECT_EQ(g.eType, 7);
    EXPECT_EQ(g.nConstraintId, 9);
    EXPECT_EQ(g.nScoreBonus, -2);
    EXPECT_EQ(g.nScoreBonus2, 5);
    EXPECT_EQ(g.eSetTarget, 0x0101);
    EXPECT_EQ(g.aConditionIndex[0], 1);
    EXPECT_EQ(g.aConditionIndex[1], -1);

    const tPlayConstraint& c = book.pConstraints[0];
    EXPECT_EQ(c.eType, 3);
    EXPECT_EQ(c.nScoreBonus, 4);
    EXPECT_EQ(c.nScoreBonus2, 8);
    EXPECT_EQ(c.eSetTarget, 0x0010);
    EXPECT_EQ(c.aConditionIndex[0], 0);
    EXPECT_EQ(c.aConditionIndex[1], 1);
    EXPECT_EQ(c.aConditionIndex[2], -1);

    const tCondition& k = book.pConditions[0];
    EXPECT_EQ(k.eType, 13);
    EXPECT_EQ(k.eAttribute, 3);
    EXPECT_EQ(k.cData, 0x1234);
    EXPECT_EQ(k.eSrcTarget, 0x0402);
    EXPECT_EQ(k.eDstTarget, 0x2000);
    EXPECT_EQ(k.zbArea, 0x80000001u);
    EXPECT_EQ(k.v2BestSpot.x, -3.5f);
    EXPECT_EQ(k.v2BestSpot.y, 20.25f);
    EXPECT_EQ(k.fHotSpotRadius, 2.75f);
    EXPECT_EQ(book.pConditions[1].eType, 11);
    const tCondition& untested = book.pConditions[1];
    // Either form will do: no function at all, or one that answers false. The null check comes
    // first, so the call is made only when there is something to call.
    EXPECT_TRUE(untested.pTestConditionFn == nullptr || !untested.pTestConditionFn(untested))
        << "a type without a test never holds";
    FreePlaybook(&book);
    // Freeing also resets the book, so its counts never describe arrays that are gone.
    EXPECT_EQ(book.pPlays, nullptr);
    EXPECT_EQ(book.nNumPlays, 0);
}

TEST(PlaybookRead, DamagedImagesAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(BookBuilder&)> records;  // damage to the records
        // Each case sets one of the two. Damage to the records is done before the image is made,
        // so the counts and the size still agree; damage to the image comes after.
        std::function<void(Bytes&)> image;           // or to the image
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"shorter than its header", nullptr, [](Bytes& b) { b.resize(15); }},
        {"counts past its end", nullptr, [](Bytes& b) { b.resize(b.size() - 1); }},
        {"bytes after its last record", nullptr, [](Bytes& b) { b.push_back(0); }},
        {"more plays counted than there are", nullptr, [](Bytes& b) { Put(b, 8, 3, 2); }},
        {"a fourth script set", [](BookBuilder& k) { k.plays[0].ePlaySet = 3; }, nullptr},
        {"a play time that is not a number", [nan](BookBuilder& k) { k.plays[1].fExpireTime = nan; }, nullptr},
        {"a play constraint below the end mark", [](BookBuilder& k) { k.plays[1].aConstraintIndex[0] = -2; }, nullptr},
        {"a global constraint naming a condition past the list",
         [](BookBuilder& k) { k.globals[0].aConditionIndex[0] = 2; }, nullptr},
        {"a constraint naming a negative condition", [](BookBuilder& k) { k.constraints[0].aConditionIndex[1] = -3; },
         nullptr},
        {"a spot that is not a number",
         [](BookBuilder& k) { k.conditions[1].v2BestSpot[1] = std::numeric_limits<float>::infinity(); }, nullptr},
        {"a radius that is not a number", [nan](BookBuilder& k) { k.conditions[0].fHotSpotRadius = nan; }, nullptr},
    };
    for (const Case& c : cases) {
        BookBuilder k;
        // The undamaged book is sound: two conditions, a constraint and a global constraint that
        // name them, and two plays that name constraint 0. A case that names condition 2 is
        // therefore exactly one past the list.
        k.Condition(1);
        k.Condition(2);
        k.Rule(1, {0, 1});
        k.Global(7, {1});
        k.Play(2, 5, {0});
        k.Play(4, 5, {0});
        if (c.records)
            c.records(k);
        Bytes bytes = k.Bytes();
        if (c.image)
            c.image(bytes);
        tPlaybook book;
        // A wrong count put in beforehand shows that a refused image empties the book and does not
        // just leave it untouched.
        book.nNumPlays = 99;
        char why[200] = "";
        EXPECT_FALSE(ParsePlaybook(bytes.data(), static_cast<int>(bytes.size()), &book, why, sizeof why)) << c.what;
        EXPECT_NE(why[0], '\0') << c.what;
        EXPECT_EQ(book.nNumPlays, 0) << c.what;
        EXPECT_EQ(book.pPlays, nullptr) << c.what;
    }
}

TEST(PlaybookRead, APlaysConstraintsBelongToTheBookOfItsScriptSet)
{
    BookBuilder five, four, three;
    five.Rule(3, {});
    five.Play(2, 1, {0});
    four.Rule(3, {});
    four.Rule(3, {});
    // Constraint 1 is four's, not three's own.
    three.Play(2, 1, {1}, 1);
    // The three-skater book parses although it has no constraints of its own, since the parser
    // cannot know what the other books hold.
    aitest::ParsedBook b5(five), b4(four), b3(three);
    tPlaybook* books[NUM_PLAYBOOKS] = {&b5.book, &b4.book, &b3.book};
    char why[200] = "";
    // Takes all three books, because a play's script set may point into another one than its own.
    EXPECT_TRUE(CheckPlaybookLinks(books, 0, why, sizeof why)) << why;
    EXPECT_TRUE(CheckPlaybookLinks(books, 2, why, sizeof why)) << why;
    // The same play now refers to its own book, which holds no constraints, so index 1 is out of
    // range.
    b3.book.pPlays[0].ePlaySet = 2;
    EXPECT_FALSE(CheckPlaybookLinks(books, 2, why, sizeof why));
    EXPECT_NE(std::string(why).find("constraint 1"), std::string::npos) << why;
}

TEST(PlaybookRead, AScriptImageMustBeReachableByItsOffsets)
{
    const struct {
        int size;
        bool sound;
    } cases[] = {{0, false}, {-1, false}, {1, true}, {0x10000, true}, {0x10001, false}};
    for (const auto& c : cases) {
        char why[200] = "";
        EXPECT_EQ(SmackImageSizeIsSound(c.size, why, sizeof why), c.sound) << c.size;
    }
}

TEST(PlaybookRead, TheTestDiscsPlaybooksReadAsTheGameReadsThem)
{
    aitest::ParsedBook* books[NUM_PLAYBOOKS];
    tPlaybook* parsed[NUM_PLAYBOOKS];
    for (int set = 0; set < NUM_PLAYBOOKS; ++set) {
        const Bytes bytes = MakePlaybook(set);
        // The conditions keep the functions bound by their types, as they do in the game.
        books[set] = new aitest::ParsedBook(bytes, false);
        parsed[set] = &books[set]->book;
        EXPECT_TRUE(books[set]->parsed) << kPlaybookFileNames[set];
    }
    char why[200] = "";
    // A loop of its own, since checking one book may read any of the others and all must be parsed
    // by then.
    for (int set = 0; set < NUM_PLAYBOOKS; ++set)
        EXPECT_TRUE(CheckPlaybookLinks(parsed, set, why, sizeof why)) << kPlaybookFileNames[set] << ": " << why;
    EXPECT_GE(parsed[0]->nNumPlays, NUM_FIXED_PLAYS);
    // The checks above are expectations and do not leave the test, so this loop is reached even
    // when one fails.
    for (aitest::ParsedBook* b : books)
        delete b;
}

// The six files on a disc of their own; the loading runs in a child process
// (a death test), since the books it loads are the program's.
class AIScriptsLoadTest : public filetest::FileSystemTest {
protected:
    static Bytes Book(int plays, uint8_t set = 0)
    {
        BookBuilder b;
        b.Rule(3, {});
        for (int i = 0; i < plays; ++i)
            b.Play(2, 1, {0}, set);
        return b.Bytes();
    }
    filetest::DiscFiles Sound() const
    {
        // The play counts 6, 2 and 1 and the sizes 50, 40 and 30 all differ, so LoadedAsOnTheDisc
        // can tell from a number alone which file it got.
        return {{"ai/plays5.bin", Book(6)}, {"ai/plays4.bin", Book(2, 1)}, {"ai/plays3.bin", Book(1, 2)},
                {"ai/smack5.bin", Bytes(50, 0x05)}, {"ai/smack4.bin", Bytes(40, 0x05)},
                {"ai/smack3.bin", Bytes(30, 0x05)}};
    }
    static void Replace(filetest::DiscFiles& files, const std::string& name, const Bytes* bytes)
    {
        for (auto it = files.begin(); it != files.end(); ++it)
            if (it->first == name) {
                if (bytes != nullptr)
                    it->second = *bytes;
                else
                    files.erase(it);
                // Leaves at once, because erase has made the iterator invalid. A name that is not
                // in the list changes nothing.
                return;
            }
    }
};

// 0 when the disc's books and images are the program's, and a side runs
// the images of its play's script set, or of its skater count between plays.
int LoadedAsOnTheDisc()
{
    // Loads first, since the engine made below takes its books when it is constructed. Each
    // failure has a return value of its own, which becomes the exit code of the child process.
    LoadAIScripts();
    // Has to exist before the engine, which puts its handler on the event bus as it is made.
    tEventManager events;
    tTaskManager tasks(nTS_INGAME);
    int size = 0;
    if (GetPlaybook(0)->nNumPlays != 6 || GetPlaybook(1)->nNumPlays != 2 || GetPlaybook(2)->nNumPlays != 1 ||
        GetSmackData(1, &size) == nullptr || size != 40)
        return 1;
    // The front end asks again at every fresh start: what is loaded stays.
    const tPlay* plays = GetPlaybook(0)->pPlays;
    // Compares addresses, not contents: a second load that read the same files again would give
    // equal data somewhere else.
    const uint8_t* image = GetSmackData(0, &size);
    LoadAIScripts();
    if (GetPlaybook(0)->pPlays != plays || GetSmackData(0, &size) != image)
        return 5;
    tPlayEngine engine;
    if (engine.pPlaybook[2] != GetPlaybook(2))
        return 2;
    tTeam side;
    tSkater skater(0, 1, 0);
    skater.m_pTeam = &side;
    // With no current play the skater count decides, so three skaters get the image of 30 bytes.
    side.m_nNumOnIceSkaters = 3;
    engine.GetSmack(&skater, &size);
    if (size != 30)
        return 3;
    // Play 1 of the four-skater book, whose script set is 1. It outranks the count of three
    // skaters, so the size must now be 40.
    side.m_pCurrentPlay = engine.GetPlay(&side, 0x1001);
    engine.GetSmack(&skater, &size);
    side.m_pCurrentPlay = nullptr;
    return size == 40 ? 0 : 4;
}

TEST_F(AIScriptsLoadTest, SoundFilesLoadAndEachSideRunsTheScriptsOfItsPlay)
{
    // In this style the child starts the test program afresh and runs only this test up to the
    // statement, so it does not inherit books loaded elsewhere in the process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            UseDataRootDisc(Sound());
            std::exit(LoadedAsOnTheDisc());
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(AIScriptsLoadTest, AFileItCannotPlayWithoutStopsTheProgramNamingIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Bytes shortBook = Book(4);
    const Bytes whole = Book(6);
    // Three bytes short while the counts in the header still describe six plays.
    const Bytes truncated(whole.begin(), whole.end() - 3);
    const Bytes wrongLink = [] {
        BookBuilder b;
        // The book is sound when read alone; only the link check against the four-skater book can
        // refuse it.
        b.Play(2, 1, {3}, 1);  // four's book holds one constraint
        return b.Bytes();
    }();
    // A file that is present but holds nothing, which gets another message than a missing one.
    const Bytes empty;
    const struct {
        const char* file;
        const Bytes* bytes;  // null: the file is missing
        const char* message;
    } cases[] = {
        {"ai/plays4.bin", nullptr, "ai/plays4\\.bin: the file is missing"},
        {"ai/smack3.bin", nullptr, "ai/smack3\\.bin: the file is missing"},
        {"ai/plays5.bin", &truncated, "damaged file ai/plays5\\.bin: its counts call for"},
        {"ai/plays5.bin", &shortBook, "damaged file ai/plays5\\.bin: 4 plays: fewer than the 5"},
        {"ai/plays3.bin", &wrongLink, "damaged file ai/plays3\\.bin: play 0 names constraint 3"},
        {"ai/smack4.bin", &empty, "damaged file ai/smack4\\.bin: the image is empty"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so the damage of one does not carry over to the next.
        filetest::DiscFiles files = Sound();
        Replace(files, c.file, c.bytes);
        // Both the exit code and the text on the error output must match. The message is a
        // pattern, hence the escaped dots in the file names.
        EXPECT_EXIT(
            {
                UseDataRootDisc(files);
                LoadAIScripts();
            },
            testing::ExitedWithCode(EE_EXIT_DISC), c.message)
            << c.file;
    }
}

}  // namespace
