// Key scripts: the headless keyboards' input, and the library calls the
// keyboard manager makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ee/ee.h"
#include "host/usbkb/UsbKbHost.h"
#include "host/usbkb/UsbKbScript.h"
#include "host/usbkb/libusbkb.h"

namespace {

// Tests the keyboard script parser, the host side that plays scripts or types directly, and the
// library calls that read the result. Input goes in through usbkbHostLoadScriptText or
// usbkbHostType, and ReadAll takes it out with a single sceUsbKbRead, so what it returns is gone
// from the next read. It renders a code with the raw flag as its low byte in angle brackets, such
// as <41>, and others as characters. The keyboards are shared state, so the fixture resets them
// around each test and initializes the library before it is used.
std::string ReadAll(unsigned kb)
{
    sceUsbKbData data = {};
    std::string out;
    if (sceUsbKbRead(kb, &data) != 0)
        return "<not connected>";
    for (int i = 0; i < data.len; ++i) {
        unsigned short code = data.keycode[i];
        if (code & SCE_USBKB_RAWKEY)
            out += "<" + std::to_string(code & 0xFF) + ">";
        else
            out += static_cast<char>(code);
    }
    return out;
}

class UsbKbScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        usbkbHostReset();
        int max = 0;
        sceUsbKbInit(&max);
    }
    void TearDown() override { usbkbHostReset(); }
    // A keyboard reports raw usage ids until this is called, so tests that expect characters call
    // it before reading.
    static void Configure(unsigned kb) { sceUsbKbSetCodeType(kb, SCE_USBKB_CODETYPE_ASCII); }
};

TEST_F(UsbKbScriptTest, BadLinesAreRefusedWithTheirNumber)
{
    const struct {
        const char* text;
        int line;
        const char* reason;
    } cases[] = {
        {"x 0 plug", 1, "the frame must be a whole number"},
        {"0 0 plug\n\n# note\n5 32 plug", 4, "the keyboard must be 0 to 31"},
        {"5 0 plug\n4 0 unplug", 2, "frames never go back"},
        {"0 0 plug now", 1, "plug and unplug take nothing more"},
        {"0 0 key f1", 1, "unknown key name"},
        {"0 0 key", 1, "key needs at least one key name"},
        {"0 0 type", 1, "type needs a text"},
        {"0 0 type \xC3\xA9t\xC3\xA9", 1, "type takes printable ASCII characters only"},
        {"0 0 jump", 1, "expected plug, unplug, type or key"},
    };
    for (const auto& c : cases) {
        std::vector<UsbKbScriptLine> lines;
        HostScriptError error;
        EXPECT_FALSE(usbkbScriptParse(c.text, &lines, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(std::string(error.reason).rfind(c.reason, 0), 0u) << error.reason;
        std::string message;
        EXPECT_FALSE(usbkbHostLoadScriptText(c.text, "keys.txt", &message));
        EXPECT_EQ(message.rfind("keys.txt line " + std::to_string(c.line) + ": " + c.reason, 0), 0u) << message;
    }
}

TEST_F(UsbKbScriptTest, ErrorsNeverQuoteTypedText)
{
    std::string error;
    // The first line is valid and the second names keyboard 99, so the refused line itself holds
    // the typed text.
    ASSERT_FALSE(usbkbHostLoadScriptText("0 0 type MyPassw0rd\n0 99 type MyPassw0rd", "keys.txt", &error));
    EXPECT_EQ(error.find("MyPassw0rd"), std::string::npos) << error;
}

TEST_F(UsbKbScriptTest, TextIsTakenAsItStands)
{
    std::vector<UsbKbScriptLine> lines;
    HostScriptError error;
    ASSERT_TRUE(usbkbScriptParse("3 2 type  a #b\r\n4 2 key Enter escape\n", &lines, &error)) << error.reason;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].frame, 3);
    EXPECT_EQ(lines[0].kb, 2);
    std::string typed;
    for (const UsbKbScriptKey& k : lines[0].keys)
        typed += k.character;
    // One space ends the command and the second belongs to the text; a # inside it starts no
    // comment, and the carriage return is dropped.
    EXPECT_EQ(typed, " a #b");
    ASSERT_EQ(lines[1].keys.size(), 2u);
    EXPECT_EQ(lines[1].keys[0].character, 10);
    EXPECT_EQ(lines[1].keys[1].usage, SCE_USBKB_USAGE_ESCAPE);
}

TEST_F(UsbKbScriptTest, ScriptPlaysFrameByFrame)
{
    std::string error;
    ASSERT_TRUE(usbkbHostLoadScriptText("0 0 type hi\n"
                                        "2 0 key enter escape left\n"
                                        "3 1 plug\n"
                                        "3 1 type x\n"
                                        "4 0 unplug\n",
                                        "k", &error))
        << error;
    // Keyboard 0 has no plug line, so it is there from the start.
    EXPECT_TRUE(usbkbHostIsPlugged(0));
    EXPECT_FALSE(usbkbHostIsPlugged(1)) << "a keyboard whose first line is plug waits for it";
    Configure(0);
    EXPECT_EQ(ReadAll(0), "hi");
    eeWaitVBlank();
    EXPECT_EQ(ReadAll(0), "");
    eeWaitVBlank();
    // Enter has a character, 10, while Escape and the left arrow have none and come as raw ids
    // 0x29 and 0x50.
    EXPECT_EQ(ReadAll(0), "\n<41><80>");
    eeWaitVBlank();
    // Keyboard 1 is plugged in only at frame 3, so it is configured here and not beside keyboard
    // 0.
    Configure(1);
    EXPECT_EQ(ReadAll(1), "x");
    eeWaitVBlank();
    EXPECT_EQ(ReadAll(0), "<not connected>");
}

TEST_F(UsbKbScriptTest, LibraryReportsConnectionsAndCodeTypes)
{
    usbkbHostPlug(0);
    usbkbHostPlug(4);
    sceUsbKbInfo info = {};
    ASSERT_EQ(sceUsbKbGetInfo(&info), 0);
    EXPECT_EQ(info.maxConnect, SCE_USBKB_MAX_KEYBOARDS);
    EXPECT_EQ(info.nowConnect, 2);
    EXPECT_EQ(info.status[0], 1);
    EXPECT_EQ(info.status[1], 0);
    EXPECT_EQ(info.status[4], 1);
    // Raw mode reports every key by its usage id.
    usbkbHostType(0, "a1\n");
    EXPECT_EQ(ReadAll(0), "<4><30><40>");
    Configure(0);
    usbkbHostType(0, "a1\n");
    EXPECT_EQ(ReadAll(0), "a1\n");
    // At most 64 codes a read.
    usbkbHostType(0, std::string(70, 'z'));
    EXPECT_EQ(ReadAll(0).size(), 64u);
    EXPECT_EQ(ReadAll(0).size(), 6u);
    sceUsbKbClearRbuf(0);
    usbkbHostType(0, "q");
    sceUsbKbClearRbuf(0);
    EXPECT_EQ(ReadAll(0), "");
    int result = 1;
    EXPECT_EQ(sceUsbKbSetRepeat(9, 30, 2), SCE_USBKB_NOT_CONNECTED);
    // result starts at 1 so that the write shows: the sync itself succeeds and hands over the
    // outcome of the call before it.
    EXPECT_EQ(sceUsbKbSync(SCE_USBKB_WAIT, &result), 0);
    EXPECT_EQ(result, SCE_USBKB_NOT_CONNECTED);
    EXPECT_EQ(sceUsbKbSetCodeType(0, 7), SCE_USBKB_ERROR);
}

TEST_F(UsbKbScriptTest, UsageIdsOfAUsKeyboard)
{
    const struct {
        char c;
        unsigned char usage;
    } cases[] = {{'a', 0x04}, {'Z', 0x1D}, {'1', 0x1E}, {'0', 0x27}, {'!', 0x1E}, {')', 0x27},
                 {' ', 0x2C}, {'-', 0x2D}, {'_', 0x2D}, {'/', 0x38}, {'~', 0x35}, {'\x01', 0}};
    // A shifted character shares its key's id, as ! does with 1, and a character on no key gives
    // 0. Letters run on from a, so Z is 0x04 + 25 = 0x1D.
    for (const auto& c : cases)
        EXPECT_EQ(usbkbHostUsageOf(c.c), c.usage) << c.c;
}

TEST_F(UsbKbScriptTest, NothingWorksBeforeInit)
{
    // Undoes the sceUsbKbInit of SetUp; plugging a keyboard in does not make up for it.
    usbkbHostReset();
    usbkbHostPlug(0);
    sceUsbKbInfo info = {};
    EXPECT_EQ(sceUsbKbGetInfo(&info), SCE_USBKB_ERROR);
    sceUsbKbData data = {};
    EXPECT_EQ(sceUsbKbRead(0, &data), SCE_USBKB_ERROR);
}

} // namespace
