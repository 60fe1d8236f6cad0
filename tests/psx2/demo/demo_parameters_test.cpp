// Launch arguments from a demo disc's menu program, and the end of a
// demo-disc run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ee/ee.h"
#include "host/gs/GsSynthesizer.h"
#include "psx2/src/demo/PSX2DemoParameters.h"
#include "psx2/src/demo/sceeDemo.h"

namespace {

// argv as the menu program hands it over: writable strings, path first.
struct Args {
    // The pointers in argv aim into the strings of text, so text has to be filled first and must
    // not change afterwards. argv ends with a null as main's does, and argc leaves that null out.
    explicit Args(std::vector<std::string> words) : text(std::move(words))
    {
        for (std::string& s : text)
            argv.push_back(s.data());
        argv.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(text.size()); }
    std::vector<std::string> text;
    std::vector<char*> argv;
};

void ExpectDefaults(const PSX2DemoParameters& p)
{
    EXPECT_EQ(p.mGameplayTimeout, 300u);
    EXPECT_EQ(p.mInactiveTimeout, 60u);
    EXPECT_EQ(p.mVolumeLevel, 10u);
    EXPECT_EQ(p.mStartInDemoMode, 1);
    EXPECT_EQ(p.mEndReason, DEMO_END_NONE);
}

TEST(DemoParameters, TooFewArgumentsKeepTheDefaults)
{
    PSX2DemoParameters p;
    std::vector<std::string> words = {"krexpro", "0", "0", "0", "45", "180"};
    // Even five arguments, which already include the 45, must leave both timeouts at their
    // defaults: the values are taken together or not at all.
    for (int count = 0; count <= 5; ++count) {
        Args args(std::vector<std::string>(words.begin(), words.begin() + count));
        // Values from an earlier run must not survive a fresh Init.
        p.mGameplayTimeout = 7;
        p.mInactiveTimeout = 7;
        p.mVolumeLevel = 7;
        p.mStartInDemoMode = 0;
        p.mEndReason = DEMO_QUIT;
        // With a count of 0 the argument array is null, so Init has to go by the count before
        // reading it.
        p.Init(count, count ? args.argv.data() : nullptr);
        SCOPED_TRACE(count);
        ExpectDefaults(p);
    }
}

TEST(DemoParameters, SixArgumentsAreTaken)
{
    struct Case {
        std::vector<std::string> args;
        unsigned inactive, gameplay;
        unsigned char demoMode;
    };
    // Argument 3 turns demo mode on only when it parses to 1, so 2 gives 0 but 65537 wraps to 1.
    // Arguments 4 and 5 are the inactive and gameplay timeouts. For "1a" the sum is 1 * 10 + (97 -
    // 48) = 59, and an empty string gives 0.
    const Case cases[] = {
        {{"krexpro", "0", "0", "1", "45", "180"}, 45, 180, 1},
        {{"krexpro", "3", "1", "2", "45", "180"}, 45, 180, 0},
        {{"krexpro", "0", "0", "0", "0", "0"}, 0, 0, 0},
        // Numbers wrap at 16 bits; a non-digit adds its code minus 48.
        {{"krexpro", "0", "0", "1", "65536", "1a"}, 0, 59, 1},
        {{"krexpro", "0", "0", "65537", "", "65535"}, 0, 65535, 1},
        // A seventh argument is ignored.
        {{"krexpro", "0", "0", "1", "10", "20", "99"}, 10, 20, 1},
    };
    for (const Case& c : cases) {
        Args args(c.args);
        PSX2DemoParameters p;
        p.Init(args.argc(), args.argv.data());
        SCOPED_TRACE(c.args[3] + " " + c.args[4] + " " + c.args[5]);
        EXPECT_EQ(p.mInactiveTimeout, c.inactive);
        EXPECT_EQ(p.mGameplayTimeout, c.gameplay);
        EXPECT_EQ(p.mStartInDemoMode, c.demoMode);
        // The volume keeps its default in all these cases, whatever the arguments hold.
        EXPECT_EQ(p.mVolumeLevel, 10u);
        EXPECT_EQ(p.mEndReason, DEMO_END_NONE);
    }
}

TEST(DemoParameters, LibraryParsesAllFiveAndKeepsTheArguments)
{
    Args args({"krexpro", "12", "3", "1", "45", "180"});
    // None of the expected values is 9, so an output that was not written shows up.
    unsigned short language = 9, aspect = 9, mode = 9, inactive = 9, gameplay = 9;
    ASSERT_EQ(sceeDemoStart(args.argc(), args.argv.data(), &language, &aspect, &mode, &inactive, &gameplay), 1);
    EXPECT_EQ(language, 12);
    EXPECT_EQ(aspect, 3);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(inactive, 45);
    EXPECT_EQ(gameplay, 180);
    EXPECT_EQ(sceeDemoArgc(), 6);
    // The same pointer comes back, not a copy, so the array must outlive any use of sceeDemoArgv.
    EXPECT_EQ(sceeDemoArgv(), args.argv.data());

    Args shortArgs({"krexpro", "1"});
    EXPECT_EQ(sceeDemoStart(shortArgs.argc(), shortArgs.argv.data(), &language, &aspect, &mode, &inactive,
                            &gameplay), 0);
    EXPECT_EQ(language, 12) << "nothing parsed from too few arguments";
    // The count is updated even though the call returned 0 and left the outputs alone.
    EXPECT_EQ(sceeDemoArgc(), 2);
}

TEST(DemoParameters, ConsoleIsNoStandAloneDemo)
{
    PSX2DemoParameters p;
    DemoParameters& base = p;
    EXPECT_FALSE(base.IsStandAloneDemo());
}

TEST(DemoParameters, FiniBlanksTheScreenAndEndsTheRun)
{
    const eeConfig config = eeGetConfig();
    // Both registers start nonzero, so the zeros read later can only come from Fini.
    gsWritePrivileged(GS_PMODE, 0x1);
    gsWritePrivileged(GS_BGCOLOR, 0x808080);
    // Stops here if an exit is already pending, since the last check would then prove nothing
    // about Fini.
    ASSERT_FALSE(eeMainLoopShouldExit());
    Args args({"krexpro", "0", "0", "1", "45", "180"});
    PSX2DemoParameters p;
    p.Init(args.argc(), args.argv.data());
    DemoParameters& base = p;
    base.Fini();
    EXPECT_EQ(gsReadPrivileged(GS_PMODE), 0u);
    EXPECT_EQ(gsReadPrivileged(GS_BGCOLOR), 0u);
    EXPECT_TRUE(eeMainLoopShouldExit());
    // Fini leaves the main loop told to exit; setting up again with the saved configuration keeps
    // that from carrying over into tests run later in the same process.
    eeInit(config);
}

} // namespace
