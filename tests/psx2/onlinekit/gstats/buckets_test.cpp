// Statistic buckets: the operations by type, averages, names without case,
// texts without backslashes, and the dump's formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gstats/gbucket.h"
#include "tests/psx2/onlinekit/ServiceFixture.h"

namespace {

// Each test owns one fresh set. A test may free it and make another, as long as `set` holds a live
// set at the end, because TearDown frees whatever it finds there.
class Buckets : public ::testing::Test {
protected:
    void SetUp() override
    {
        servicetest::InstallHeapHooks();
        set = NewBucketSet();
        ASSERT_NE(set, nullptr);
    }
    void TearDown() override { FreeBucketSet(set); }
    int Int(const char* name) { return *static_cast<int*>(BucketSet(set, name, bint(Get(name)))); }
    int Get(const char* name) { return BucketFind(set, name)->vals.ival; }
    std::string Dump()
    {
        // The dump's text belongs to the caller, so it is copied and then given back to the kit's
        // own allocator. A null text becomes "(null)", since a std::string cannot be built from a
        // null pointer.
        char* text = DumpBucketSet(set);
        std::string copy = text ? text : "(null)";
        NetRuntimeOnlineKitFree(text);
        return copy;
    }
    bucketset_t set = nullptr;
};

TEST_F(Buckets, IntegerOperations)
{
    // Integer division truncates toward zero (-7 / 2 is -3) and division by zero keeps the old
    // value. Overflow wraps to 32 bits: 65536 * 65536 is 2^32, which leaves 0. Concatenation does
    // not apply to integers and changes nothing.
    const struct {
        int start;
        int op;
        int operand;
        int result;
    } cases[] = {
        {7, bo_add, 5, 12},          {7, bo_sub, 10, -3},       {7, bo_mult, -3, -21},
        {7, bo_div, 2, 3},           {-7, bo_div, 2, -3},       {7, bo_div, 0, 7},
        {2147483647, bo_add, 1, -2147483647 - 1},               {-2147483647 - 1, bo_div, -1, -2147483647 - 1},
        {65536, bo_mult, 65536, 0},  {7, bo_concat, 1, 7},      {7, bo_set, 9, 9},
    };
    for (const auto& c : cases) {
        // Making "n" again replaces the bucket of the round before, so every case begins from its
        // own start value. The operation's code is also its index in `bucketfuncs`.
        BucketNew(set, "n", bt_int, bint(c.start));
        int* value = static_cast<int*>(bucketfuncs[c.op](set, "n", bint(c.operand)));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, c.result) << c.start << " op " << c.op << " " << c.operand;
    }
}

TEST_F(Buckets, AveragesCountTheFirstValueUnlessSetAgain)
{
    // The value given at creation counts as one sample: (10 + 20) / 2 = 15. After BucketSet the
    // stored 10 carries no weight, so averaging in 20 gives 20.
    BucketNew(set, "avg", bt_int, bint(10));
    EXPECT_EQ(*static_cast<int*>(BucketAvg(set, "avg", bint(20))), 15);
    EXPECT_EQ(BucketFind(set, "avg")->nvals, 2);
    BucketSet(set, "avg", bint(10));
    EXPECT_EQ(*static_cast<int*>(BucketAvg(set, "avg", bint(20))), 20);
    BucketNew(set, "f", bt_float, bfloat(1.0));
    BucketAvg(set, "f", bfloat(2.0));
    // The running mean is weighted by the count: 1 and 2 give 1.5, then (1.5 * 2 + 6) / 3 = 3.
    EXPECT_DOUBLE_EQ(*static_cast<double*>(BucketAvg(set, "f", bfloat(6.0))), 3.0);
    // Unlike the integer case, a float divided by zero is not left alone but becomes infinity.
    EXPECT_DOUBLE_EQ(*static_cast<double*>(BucketDiv(set, "f", bfloat(0.0))), INFINITY);
}

TEST_F(Buckets, TextsNamesAndMissingBuckets)
{
    // A backslash separates keys and values in the dump, so texts store a slash instead, both at
    // creation and when appended. Adding to a text appends; subtracting leaves it as it was.
    BucketNew(set, "Team", bt_string, const_cast<char*>("Turku\\Pelicans"));
    EXPECT_STREQ(static_cast<char*>(BucketAdd(set, "TEAM", const_cast<char*>(" A\\B"))), "Turku/Pelicans A/B");
    EXPECT_STREQ(static_cast<char*>(BucketSub(set, "team", const_cast<char*>("x"))), "Turku/Pelicans A/B");
    EXPECT_STREQ(static_cast<char*>(BucketSet(set, "team", const_cast<char*>("new"))), "new");
    // An operation on a name that has no bucket returns null and does not create one.
    EXPECT_EQ(BucketAdd(set, "nothing", bint(1)), nullptr);
    EXPECT_EQ(BucketFind(set, "nothing"), nullptr);
    // A bucket made again under a name of other case replaces it.
    BucketNew(set, "TEAM", bt_int, bint(4));
    EXPECT_EQ(BucketFind(set, "team")->type, bt_int);
    // A single pair in the dump shows that the old text bucket is gone and that the key has the
    // newer spelling.
    EXPECT_EQ(Dump(), "\\TEAM\\4");
}

TEST_F(Buckets, DumpFormats)
{
    BucketNew(set, "score", bt_int, bint(3));
    EXPECT_EQ(Dump(), "\\score\\3");
    // A new set for each format lets the whole dump be compared exactly.
    FreeBucketSet(set);
    set = NewBucketSet();
    BucketNew(set, "rate", bt_float, bfloat(2.5));
    EXPECT_EQ(Dump(), "\\rate\\2.500000");
    FreeBucketSet(set);
    set = NewBucketSet();
    BucketNew(set, "none", bt_string, nullptr);
    EXPECT_EQ(Dump(), "\\none\\");
    // Long dumps grow their text as they go.
    FreeBucketSet(set);
    set = NewBucketSet();
    std::string long_text(5000, 'z');
    BucketNew(set, "long", bt_string, const_cast<char*>(long_text.c_str()));
    BucketNew(set, "big", bt_float, bfloat(1e300));
    std::string dump = Dump();
    EXPECT_NE(dump.find("\\long\\" + long_text), std::string::npos);
    // Every digit of a float's "%f" is written, however many.
    char big[400];
    // 1e300 has 301 digits before the point; with ".000000" that makes 308 characters, which fit
    // in 400.
    std::snprintf(big, sizeof big, "%f", 1e300);
    EXPECT_GT(std::strlen(big), 300u);
    EXPECT_NE(dump.find(std::string("\\big\\") + big), std::string::npos);
    // The null set is the one made last.
    BucketNew(nullptr, "last", bt_int, bint(1));
    EXPECT_NE(BucketFind(set, "last"), nullptr);
}

}  // namespace
