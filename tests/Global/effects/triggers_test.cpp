// The arena's triggers: a block of records in file order, found by index and
// by name whatever the case, the one shared centre, and blocks that lie.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Global/src/arenascript/TriggerManager.h"
#include "Global/src/effects/IndicatorSprites.h"

namespace {

// Writes the count and record size exactly as given, without deriving them from the records, so a
// test can make a header that disagrees with its contents. The records follow the eight header
// bytes as raw memory in the machine's own byte order.
std::vector<uint8_t> Block(int32_t count, int32_t size, const std::vector<TriggerStruct>& records)
{
    std::vector<uint8_t> b(8);
    std::memcpy(b.data(), &count, 4);
    std::memcpy(b.data() + 4, &size, 4);
    for (const TriggerStruct& t : records) {
        const auto* p = reinterpret_cast<const uint8_t*>(&t);
        b.insert(b.end(), p, p + sizeof t);
    }
    return b;
}

// The structure starts zeroed and at most one byte less than the name's size is copied, so the
// name is terminated even when cut. The heights 0 and 2 put the centre at 1.
TriggerStruct Box(const char* name, float x0, float y0, float x1, float y1)
{
    TriggerStruct t{};
    t.min = {x0, y0, 0.0f};
    t.max = {x1, y1, 2.0f};
    std::strncpy(t.name, name, sizeof t.name - 1);
    return t;
}

class Triggers : public ::testing::Test {
protected:
    TriggerManager m;
    void TearDown() override { m.ReleaseAll(); }
    void Load(const std::vector<uint8_t>& b) { m.LoadData(b.data(), static_cast<int>(b.size())); }
};

}  // namespace

TEST_F(Triggers, ABlockOfThreeGivesThreeInFileOrderFoundByNameWhateverTheCase)
{
    // The 56 is the size of one record: two corners of 12 bytes each and a name of 32.
    Load(Block(3, 56, {Box("one", 0, 0, 2, 2), Box("Two", 2, 2, 4, 6), Box("three", -2, -2, 0, 0)}));
    ASSERT_EQ(m.NumTriggers(), 3);
    EXPECT_STREQ(m.GetTrigger(0)->triggerData.name, "one");
    EXPECT_STREQ(m.GetTrigger(2)->triggerData.name, "three");
    EXPECT_EQ(m.GetTrigger(3), nullptr);
    EXPECT_EQ(m.GetTrigger(-1), nullptr);
    EXPECT_EQ(m.GetTrigger("TWO"), m.GetTrigger(1));
    EXPECT_EQ(m.GetTrigger("four"), nullptr);

    bVector3* first = m.GetTrigger(0)->GetPosition();
    bVector3* second = m.GetTrigger(1)->GetPosition();
    EXPECT_EQ(first, second) << "one centre shared by every trigger";
    // The shared centre holds the result of the latest call, here for "Two": (2 + 4) / 2 = 3, (2 +
    // 6) / 2 = 4 and (0 + 2) / 2 = 1. A caller that needs two centres must copy the first.
    EXPECT_FLOAT_EQ(second->x, 3.0f);
    EXPECT_FLOAT_EQ(second->y, 4.0f);
    EXPECT_FLOAT_EQ(second->z, 1.0f);

    // The triggers already there stay; the loader releases between arenas.
    Load(Block(1, 56, {Box("four", 0, 0, 1, 1)}));
    EXPECT_EQ(m.NumTriggers(), 4);
    EXPECT_EQ(m.ReleaseAll(), 0);
    EXPECT_EQ(m.GetTrigger(0), nullptr);
}

TEST_F(Triggers, BlocksThatLieLoadOnlyWhatTheyReallyHold)
{
    TriggerStruct unended = Box("x", 0, 0, 1, 1);
    // Fills the whole name, terminator included, so nothing inside the record ends the string.
    std::memset(unended.name, 'a', sizeof unended.name);
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        int loaded;
    } cases[] = {
        {"record size 60", Block(2, 60, {Box("a", 0, 0, 1, 1), Box("b", 0, 0, 1, 1)}), 0},
        {"count 0", Block(0, 56, {Box("a", 0, 0, 1, 1)}), 0},
        {"a negative count", Block(-3, 56, {Box("a", 0, 0, 1, 1)}), 0},
        {"more records counted than the block holds", Block(5, 56, {Box("a", 0, 0, 1, 1), Box("b", 0, 0, 1, 1)}), 2},
        {"a name that does not end within 32 bytes", Block(2, 56, {unended, Box("b", 0, 0, 1, 1)}), 1},
        {"shorter than its header", std::vector<uint8_t>(5, 0), 0},
    };
    for (const Case& c : cases) {
        // Loading adds to what is already there, so each case needs an empty manager for its count
        // to be right.
        m.ReleaseAll();
        Load(c.block);
        EXPECT_EQ(m.NumTriggers(), c.loaded) << c.what;
    }
}

TEST(IndicatorSprites, DrawAttributesPickTheMarker)
{
    struct Case {
        unsigned attributes;
        int entry;
    } cases[] = {{0x8004, 2}, {0x1004, 11}, {0x0004, 11}, {0x8003, 8}, {0x88000, 8}, {0x8080, 7}, {0x0001, 9}};
    // Several bits are read together: 0x0004 alone gives 11, with 0x8000 added it gives 2, and
    // with 0x1000 added it stays 11.
    for (const Case& c : cases)
        EXPECT_EQ(GetIndicatorSpriteIndex(c.attributes), c.entry) << std::hex << c.attributes;
}
