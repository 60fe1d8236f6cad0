// Pad scripts: a script plays pad 0 and pad 5 (through the second port's
// multitap), read back through the game's pads; bad scripts are refused with
// the line that is wrong.
#include "PadTestSupport.h"

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

#include "host/iop/pad/PadScript.h"

namespace {

// Script text is loaded first, then the pads are started, and each Frame moves both the script and
// the game's pads on by one, so what the game sees can be compared with the script's frame
// numbers. Further down, the parser is also called alone, to check the fields it fills and the
// errors it words, and once through the command-line entry, which ends the process on a bad
// script.
class PadScriptTest : public PadFixture {};

TEST_F(PadScriptTest, DrivesPadZeroAndAMultitapPad)
{
    // A line's state holds until the next line for the same pad. The four numbers are left x, left
    // y, right x and right y, so frame 40 pushes the left stick to x 0 and the right stick to y
    // 255.
    const char* script =
        "# two players\n"
        "0 0 -\n"
        "0 5 -\n"
        "40 0 cross+up 0 128 128 255\n"
        "41 5 start\n"
        "42 0 -   # released\n"
        "50 5 unplug\n"
        "70 5 plug\n"
        "71 5 start\n";
    std::string error;
    ASSERT_TRUE(padHostLoadScriptText(script, "two.pads", &error)) << error;
    StartPads();

    // Frame f of the script is the f-th frame from its loading, counted from 0.
    struct Seen {
        // The digit in each name is the pad it was read from.
        bool pass0, up0, start5, connected5;
        int leftX0, rightY0;
    };
    std::vector<Seen> seen;
    for (int f = 0; f <= 120; ++f) {
        Frame();
        seen.push_back({Pad(0)->IsPressed(PAD_PASS, 1) != 0, Pad(0)->IsPressed(PAD_UP, 1) != 0,
                        Pad(5)->IsPressed(PAD_START, 1) != 0, Pad(5)->IsConnected() != 0, Pad(0)->Analog2x(),
                        Pad(0)->Analog1y()});
    }
    // Frame f of the loop saw the state of script frame f + 1 (the blank that
    // starts it comes first).
    auto at = [&](int scriptFrame) { return seen[scriptFrame - 1]; };
    EXPECT_FALSE(at(39).pass0);
    EXPECT_TRUE(at(40).pass0);
    EXPECT_TRUE(at(40).up0);
    EXPECT_EQ(at(40).leftX0, 0);
    EXPECT_EQ(at(40).rightY0, 255);
    // The line at frame 41 is for pad 5 and leaves pad 0's buttons held.
    EXPECT_TRUE(at(41).pass0);
    EXPECT_FALSE(at(42).pass0);
    // The line at frame 42 gives no stick values, which puts the stick back at its centre, 128.
    EXPECT_EQ(at(42).leftX0, 128);

    EXPECT_TRUE(at(40).connected5);
    EXPECT_FALSE(at(40).start5);
    EXPECT_TRUE(at(41).start5);
    EXPECT_TRUE(at(49).start5);
    EXPECT_FALSE(at(50).connected5);
    EXPECT_FALSE(at(69).connected5);
    // Plugged back in: configured again, then the held start shows.
    bool back = false;
    // Configuring takes some frames after the plug at 70, so start is looked for anywhere in the
    // range, not at exactly frame 71.
    for (int f = 70; f <= 120; ++f)
        back = back || at(f).start5;
    EXPECT_TRUE(back);
    EXPECT_TRUE(at(120).start5);
    EXPECT_EQ(CountEvents(ET_CONTROLLER_STATUS_CHANGED, 0, 5), 1);
}

TEST_F(PadScriptTest, PlugLinesChooseTheKind)
{
    std::string error;
    // The kind may be written in mixed case, as DualShock is here.
    ASSERT_TRUE(padHostLoadScriptText("0 1 plug digital\n0 2 plug DualShock\n", "kinds.pads", &error)) << error;
    StartPads();
    ASSERT_TRUE(RunUntilReady(1));
    ASSERT_TRUE(RunUntilReady(2));
    EXPECT_FALSE(padHostIsAnalog(1));
    EXPECT_TRUE(padHostIsAnalog(2));
    // A DualShock plugged by a script comes up analog, but with pressure mode off.
    EXPECT_FALSE(padHostIsPressureMode(2));
    // The script has no line for pad 0, so that pad stays unplugged.
    EXPECT_FALSE(padHostIsPlugged(0));
    EXPECT_FALSE(Pad(0)->IsConnected());
}

TEST_F(PadScriptTest, LoadsFromAFile)
{
    std::string path = ::testing::TempDir() + "pads_ok.txt";
    {
        // The inner block closes the stream, so the text is on disk before the script is loaded.
        std::ofstream out(path);
        out << "0 0 square\r\n";  // written on another system: CR LF
    }
    std::string error;
    ASSERT_TRUE(padHostLoadScript(path.c_str(), &error)) << error;
    StartPads();
    ASSERT_TRUE(RunUntilReady(0));
    // The carriage return must not stick to the button's name, or "square" would be unknown.
    EXPECT_TRUE(Pad(0)->IsPressed(PAD_SHOT, 1));
    std::remove(path.c_str());

    EXPECT_FALSE(padHostLoadScript("/no/such/dir/pads.txt", &error));
    EXPECT_NE(error.find("/no/such/dir/pads.txt"), std::string::npos);
}

struct BadCase {
    // A std::string and not a plain pointer, because one case holds a zero byte in the middle of
    // its text.
    std::string text;
    const char* expect;  // must appear in the error
};

// Test names show the line under test, not the bytes of the case.
void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.expect;
}

class PadScriptErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(PadScriptErrorTest, RefusedNamingTheLine)
{
    std::vector<PadScriptLine> lines;
    std::string error;
    EXPECT_FALSE(padScriptParse(GetParam().text, "bad.pads", &lines, &error));
    EXPECT_NE(error.find(GetParam().expect), std::string::npos) << error;
    // rfind giving 0 means the message begins with the script's name as it was passed in.
    EXPECT_EQ(error.rfind("bad.pads line ", 0), 0u) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PadScriptErrorTest,
    ::testing::Values(BadCase{"0 0 -\n0 0 jump\n", "line 2: unknown button 'jump'"},
                      BadCase{"# c\n\n0 8 -\n", "line 3: bad pad '8'"},
                      BadCase{"x 0 -\n", "line 1: bad frame 'x'"},
                      BadCase{"-1 0 -\n", "line 1: bad frame '-1'"},
                      BadCase{"99999999999 0 -\n", "line 1: bad frame"},
                      BadCase{"10 0 -\n5 0 -\n", "line 2: frame 5 comes before frame 10"},
                      BadCase{"0 0\n", "line 1: expected FRAME PAD"},
                      BadCase{"0 0 cross 1 2\n", "line 1: give all four stick values"},
                      BadCase{"0 0 cross 1 2 3 256\n", "line 1: bad stick value '256'"},
                      BadCase{"0 0 cross++up\n", "line 1: empty button name"},
                      BadCase{"0 0 unplug now\n", "line 1: unexpected 'now'"},
                      BadCase{"0 0 plug joystick\n", "line 1: unknown controller kind 'joystick'"},
                      BadCase{std::string("0 0 -\n0 0 cr\0ss\n", 16), "line 2: not a text line"}));

TEST(PadScriptParse, CommentsBlankLinesAndCase)
{
    std::vector<PadScriptLine> lines;
    std::string error;
    ASSERT_TRUE(padScriptParse("\n  # nothing\n5\t3  L1+R2+Select 1 2 3 4 # trailing\n6 3 UNPLUG\n", "ok", &lines,
                               &error))
        << error;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].frame, 5);
    EXPECT_EQ(lines[0].pad, 3);
    EXPECT_EQ(lines[0].lineNumber, 3);
    EXPECT_EQ(lines[0].input.buttons, PADHOST_L1 | PADHOST_R2 | PADHOST_SELECT);
    EXPECT_EQ(lines[0].input.leftX, 1);
    EXPECT_EQ(lines[0].input.leftY, 2);
    EXPECT_EQ(lines[0].input.rightX, 3);
    EXPECT_EQ(lines[0].input.rightY, 4);
    // The script gives no pressures: a button named in the line gets the full 255 and the others
    // stay at 0.
    EXPECT_EQ(lines[0].input.pressure[8], 255);  // L1
    EXPECT_EQ(lines[0].input.pressure[0], 0);
    EXPECT_EQ(lines[1].what, PadScriptLine::UNPLUG);
}

TEST(PadScriptDeath, CommandLineScriptThatIsWrongExitsWithTwo)
{
    std::string path = ::testing::TempDir() + "pads_bad.txt";
    {
        std::ofstream out(path);
        out << "0 0 -\n1 0 triangel\n";
    }
    // The call runs in a child process, so its exit does not end the tests; the message is matched
    // against what the child wrote to standard error.
    EXPECT_EXIT(padHostUseScript(path.c_str()), ::testing::ExitedWithCode(2), "line 2: unknown button 'triangel'");
    std::remove(path.c_str());
}

} // namespace
