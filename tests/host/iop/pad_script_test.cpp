// Pad scripts: a script plays pad 0 and pad 5 (through the second port's
// multitap), read back through the game's pads; bad scripts are refused with
// the line that is wrong.
#include "tests/Global/pad/PadTestSupport.h"

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

#include "host/iop/pad/PadScript.h"

namespace {

// Pad scripts are loaded as text or from a file and judged by what comes out: the game's pads
// after whole frames, the host's pad state, or the error returned. The playback tests load the
// script first and start the pads after it, since script frames are counted from the loading. The
// error tests give the same text to the parser alone and to the loader, which puts the script's
// name and the line number in front of the parser's reason.
class PadScriptTest : public PadFixture {};

TEST_F(PadScriptTest, DrivesPadZeroAndAMultitapPad)
{
    // A line holds its pad's state until that pad's next line: pad 0 keeps cross and up through
    // frame 41, and pad 5 keeps start from 41 through 49. A line without stick values puts the
    // sticks at 128.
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
        bool pass0, up0, start5, connected5;
        int leftX0, rightY0;
    };
    std::vector<Seen> seen;
    // The 121 passes record script frames 1 to 121, enough for at(120). at(0) must not be asked
    // for, as it would index before the vector's start.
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
    // The stick values run left x, left y, right x, right y, so "0 128 128 255" shows as 0 in the
    // left x and 255 in the right y.
    EXPECT_EQ(at(40).leftX0, 0);
    EXPECT_EQ(at(40).rightY0, 255);
    EXPECT_TRUE(at(41).pass0);
    EXPECT_FALSE(at(42).pass0);
    EXPECT_EQ(at(42).leftX0, 128);

    EXPECT_TRUE(at(40).connected5);
    EXPECT_FALSE(at(40).start5);
    EXPECT_TRUE(at(41).start5);
    EXPECT_TRUE(at(49).start5);
    EXPECT_FALSE(at(50).connected5);
    EXPECT_FALSE(at(69).connected5);
    // Plugged back in: configured again, then the held start shows.
    bool back = false;
    // The number of frames the configuration takes is left open, so start may first show anywhere
    // in this range; the check at 120 then proves it is still held.
    for (int f = 70; f <= 120; ++f)
        back = back || at(f).start5;
    EXPECT_TRUE(back);
    EXPECT_TRUE(at(120).start5);
    // The count covers the whole run, so the same event sent again on later frames would fail
    // here.
    EXPECT_EQ(CountEvents(ET_CONTROLLER_STATUS_CHANGED, 0, 5), 1);
}

TEST_F(PadScriptTest, PlugLinesChooseTheKind)
{
    std::string error;
    ASSERT_TRUE(padHostLoadScriptText("0 1 plug digital\n0 2 plug DualShock\n", "kinds.pads", &error)) << error;
    StartPads();
    ASSERT_TRUE(RunUntilReady(1));
    ASSERT_TRUE(RunUntilReady(2));
    EXPECT_FALSE(padHostIsAnalog(1));
    EXPECT_TRUE(padHostIsAnalog(2));
    EXPECT_FALSE(padHostIsPressureMode(2));
    // No line of this script names pad 0, and such a pad is not plugged in.
    EXPECT_FALSE(padHostIsPlugged(0));
    EXPECT_FALSE(Pad(0)->IsConnected());
}

TEST_F(PadScriptTest, LoadsFromAFile)
{
    std::string path = ::testing::TempDir() + "pads_ok.txt";
    {
        // The inner scope closes the stream, so the text is written out before the loader opens
        // the file.
        std::ofstream out(path);
        out << "0 0 square\r\n";  // written on another system: CR LF
    }
    std::string error;
    ASSERT_TRUE(padHostLoadScript(path.c_str(), &error)) << error;
    StartPads();
    ASSERT_TRUE(RunUntilReady(0));
    // If the CR were kept, it would become part of the button's name and the script would be
    // refused.
    EXPECT_TRUE(Pad(0)->IsPressed(PAD_SHOT, 1));
    std::remove(path.c_str());

    EXPECT_FALSE(padHostLoadScript("/no/such/dir/pads.txt", &error));
    EXPECT_NE(error.find("/no/such/dir/pads.txt"), std::string::npos);
}

struct BadCase {
    // A std::string rather than a C string, because one case has a zero byte in the middle and
    // must keep what follows it.
    std::string text;
    int line;
    const char* reason;  // must appear in the reason
    const char* word;    // the offending text, which the error never quotes
};

// Test names show the reason under test, not the bytes of the case.
void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.reason;
}

class PadScriptErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(PadScriptErrorTest, RefusedNamingTheLineWithoutQuotingIt)
{
    const BadCase& c = GetParam();
    std::vector<PadScriptLine> lines;
    HostScriptError error;
    EXPECT_FALSE(padScriptParse(c.text, &lines, &error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(std::string(error.reason).find(c.reason), std::string::npos) << error.reason;

    std::string message;
    EXPECT_FALSE(padHostLoadScriptText(c.text, "bad.pads", &message));
    // rfind from position 0 can match only at the very start, so the message has to open with the
    // name and the line.
    EXPECT_EQ(message.rfind("bad.pads line " + std::to_string(c.line) + ": ", 0), 0u) << message;
    EXPECT_EQ(message.find(c.word), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PadScriptErrorTest,
    ::testing::Values(BadCase{"0 0 -\n0 0 jump\n", 2, "unknown button", "jump"},
                      BadCase{"# c\n\n0 8 -\n", 3, "the pad must be 0 to 7", " 8"},
                      BadCase{"x 0 -\n", 1, "the frame must be a whole number", "x 0"},
                      BadCase{"-1 0 -\n", 1, "the frame must be a whole number", "-1"},
                      BadCase{"99999999999 0 -\n", 1, "the frame must be a whole number", "99999999999"},
                      BadCase{"10 0 -\n5 0 -\n", 2, "frames never go back", "5 0"},
                      BadCase{"0 0\n", 1, "expected FRAME PAD", "0 0"},
                      BadCase{"0 0 cross 1 2\n", 1, "give all four stick values", "cross"},
                      BadCase{"0 0 cross 1 2 3 256\n", 1, "a stick value must be", "256"},
                      BadCase{"0 0 cross++up\n", 1, "empty button name", "cross"},
                      BadCase{"0 0 unplug now\n", 1, "unplug takes nothing more", "now"},
                      BadCase{"0 0 plug digital now\n", 1, "plug takes nothing more", "now"},
                      BadCase{"0 0 plug joystick\n", 1, "unknown controller kind", "joystick"},
                      // Bytes that would drive a terminal never reach the message.
                      BadCase{"0 0 \x1b[2J\n", 1, "unknown button", "\x1b"},
                      BadCase{std::string("0 0 -\n0 0 cr\0ss\n", 16), 2, "not a text line", "cr"}));

TEST(PadScriptParse, CommentsBlankLinesAndCase)
{
    std::vector<PadScriptLine> lines;
    HostScriptError error;
    ASSERT_TRUE(padScriptParse("\n  # nothing\n5\t3  L1+R2+Select 1 2 3 4 # trailing\n6 3 UNPLUG\n", &lines, &error))
        << error.reason;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].frame, 5);
    EXPECT_EQ(lines[0].pad, 3);
    EXPECT_EQ(lines[0].lineNumber, 3);
    EXPECT_EQ(lines[0].input.buttons, PADHOST_L1 | PADHOST_R2 | PADHOST_SELECT);
    EXPECT_EQ(lines[0].input.leftX, 1);
    EXPECT_EQ(lines[0].input.leftY, 2);
    EXPECT_EQ(lines[0].input.rightX, 3);
    EXPECT_EQ(lines[0].input.rightY, 4);
    // A button named in a script counts as fully pressed: 255 in L1's slot, while slot 0 stays at
    // 0.
    EXPECT_EQ(lines[0].input.pressure[8], 255);  // L1
    EXPECT_EQ(lines[0].input.pressure[0], 0);
    EXPECT_EQ(lines[1].what, PadScriptLine::UNPLUG);
}

TEST(PadScriptFile, ErrorNamesTheFileAndTheLine)
{
    std::string path = ::testing::TempDir() + "pads_bad.txt";
    {
        std::ofstream out(path);
        out << "0 0 -\n1 0 triangel\n";
    }
    std::string error;
    EXPECT_FALSE(padHostLoadScript(path.c_str(), &error));
    // For a script read from a file, the path itself serves as the name in the message.
    EXPECT_EQ(error.rfind(path + " line 2: unknown button", 0), 0u) << error;
    EXPECT_EQ(error.find("triangel"), std::string::npos) << error;
    std::remove(path.c_str());
}

} // namespace
