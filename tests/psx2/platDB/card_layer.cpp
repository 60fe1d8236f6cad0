// The card device layer: one pending call, its result turned into one error
// code, and the Shift-JIS title conversion.
#include "tests/host/iop/McTestSupport.h"

#include <cstring>
#include <functional>

using namespace mctest;

namespace {

// Drives the memory card layer through cMC::mMCInstance against cards simulated on the host, and
// checks the error code a call ends with. A call has two halves: the start, which returns 0 when
// accepted, and MCSync, which waits when given 0, polls when given 1, and turns the result into an
// eMC_ERRORS value. A read or write, good or failed, leaves a close pending, so a second MCSync is
// needed before the descriptor is free. Port 0 holds a formatted card from the start; tests put
// other cards into port 1.
class CardLayerTest : public CardTest {
protected:
    cMC& mc() { return *cMC::mMCInstance; }

    // Starts a call through the layer and waits for it.
    eMC_ERRORS Run(int startResult)
    {
        // The argument is evaluated before this body runs, so the call is already under way here.
        // A refused start is recorded but not fatal, because a function that returns a value
        // cannot use ASSERT.
        EXPECT_EQ(startResult, 0);
        return mc().MCSync(0);
    }

    // The folder result is dropped because the folder may be there already, as when a test writes
    // the same file twice. A failed ASSERT leaves only this helper; the test that called it goes
    // on.
    void MakeFile(const char* folder, const char* path, const Bytes& data)
    {
        Run(mc().MCMakeDir(0, 0, folder));
        ASSERT_EQ(Run(mc().MCOpen(0, 0, path, SCE_MC_CREAT | SCE_MC_RDWR)), eMC_OK);
        ASSERT_EQ(Run(mc().MCWrite(0, 0, path, data.data(), static_cast<int>(data.size()))), eMC_OK);
        ASSERT_EQ(mc().MCSync(0), eMC_OK);  // the close the write started
    }
};

TEST_F(CardLayerTest, TheTitleBecomesDoubleByteTextLeadByteFirst)
{
    unsigned short out[16];
    // The filler is not zero, so the zero found in out[12] after the twelve codes must have been
    // written by the conversion.
    std::memset(out, 0x55, sizeof out);
    cMC::AsciiString2Sjis("TKB Krex Pro", out);
    // Compared byte by byte because the order in memory matters: T must be stored as 0x82 then
    // 0x73, which a little-endian read of the unsigned short would show as 0x7382.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(out);
    const uint16_t expected[12] = {0x8273, 0x826A, 0x8261, 0x8140, 0x826A, 0x8292,
                                   0x8285, 0x8298, 0x8140, 0x826F, 0x8292, 0x828F};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(bytes[2 * i], expected[i] >> 8) << i;
        EXPECT_EQ(bytes[2 * i + 1], expected[i] & 0xFF) << i;
    }
    EXPECT_EQ(out[12], 0);
}

TEST_F(CardLayerTest, EveryPrintableCharacterHasItsCode)
{
    struct Case {
        char ch;
        unsigned short code;
    };
    // Digits and letters appear only by the ends of their runs, which rise in step with ASCII:
    // 0x824F + 9 is 0x8258 for '9', and 0x8260 + 25 is 0x8279 for 'Z'.
    const Case cases[] = {
        {' ', 0x8140}, {'!', 0x8149}, {'"', 0x8168}, {'#', 0x8194}, {'$', 0x8190}, {'%', 0x8193},
        {'&', 0x8195}, {'\'', 0x8166}, {'(', 0x8169}, {')', 0x816A}, {'*', 0x8196}, {'+', 0x817B},
        {',', 0x8143}, {'-', 0x817C}, {'.', 0x8144}, {'/', 0x815E}, {':', 0x8146}, {';', 0x8147},
        {'<', 0x8171}, {'=', 0x8181}, {'>', 0x8172}, {'?', 0x8148}, {'@', 0x8197}, {'[', 0x816D},
        {'\\', 0x818F}, {']', 0x816E}, {'^', 0x814F}, {'_', 0x8151}, {'`', 0x8165}, {'{', 0x816F},
        {'|', 0x8162}, {'}', 0x8170}, {'~', 0x8150}, {'0', 0x824F}, {'9', 0x8258}, {'A', 0x8260},
        {'Z', 0x8279}, {'a', 0x8281}, {'z', 0x829A},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cMC::Ascii2Sjis(static_cast<unsigned char>(c.ch)), c.code) << c.ch;
}

TEST_F(CardLayerTest, ABadCharacterGivesZeroAndIsReported)
{
    // One code below the printable range, the one just above '~', and one beyond 7 bits. Being
    // unsigned, 0xE9 prints as 0xe9 and not as a sign-extended number.
    for (unsigned char ch : {0x09, 0x7F, 0xE9}) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(cMC::Ascii2Sjis(ch), 0);
        std::string text = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        char expected[32];
        std::snprintf(expected, sizeof expected, "bad ASCII code 0x%x\n", ch);
        EXPECT_EQ(text, expected);
    }
}

TEST_F(CardLayerTest, ANewCardIsReportedOnceThenKnown)
{
    EXPECT_EQ(Run(mc().MCGetInfo(0, 0)), eMC_NEW_CARD);
    EXPECT_EQ(Run(mc().MCGetInfo(0, 0)), eMC_OK);
    EXPECT_EQ(mc().mType, sceMcTypePS2);
    EXPECT_EQ(mc().mFreeSpace, MC_CARD_KILOBYTES);
    EXPECT_EQ(Run(mc().MCGetInfo(1, 0)), eMC_NO_CARD);
    mcHostInsertBlankCard(1, 0, false);
    EXPECT_EQ(Run(mc().MCGetInfo(1, 0)), eMC_NOT_FORMATTED);
    EXPECT_EQ(mc().mFreeSpace, 8000);
    mcHostInsertForeignCard(1, 0, sceMcTypePDA);
    EXPECT_EQ(Run(mc().MCGetInfo(1, 0)), eMC_INVALID_DEVICE);
}

TEST_F(CardLayerTest, PollingARunningCallKeepsItPending)
{
    // Started without Run, which would wait for the end and leave nothing to poll.
    ASSERT_EQ(mc().MCGetInfo(0, 0), 0);
    EXPECT_EQ(mc().mLastError, eMC_IN_PROGRESS);
    EXPECT_EQ(mc().MCSync(1), eMC_IN_PROGRESS);
    EXPECT_EQ(mc().mCurrentExecFunc, sceMcFuncNoCardInfo);
    eMC_ERRORS r;
    int polls = 0;
    // The limit keeps a call that does not end from hanging the test; r is then still
    // eMC_IN_PROGRESS and the next check fails.
    while ((r = mc().MCSync(1)) == eMC_IN_PROGRESS && polls < 100)
        ++polls;
    EXPECT_EQ(r, eMC_NEW_CARD);
    EXPECT_EQ(mc().mCurrentExecFunc, 0);
}

TEST_F(CardLayerTest, ARefusedCallIsUnregisteredAndNothingPends)
{
    ASSERT_EQ(mc().MCGetInfo(0, 0), 0);
    // The library runs one call at a time: the second start is refused.
    EXPECT_NE(sceMcGetInfo(0, 0, nullptr, nullptr, nullptr), 0);
    SyncNow();
    mc().mCurrentExecFunc = 0;
    EXPECT_NE(mc().MCGetInfo(5, 0), 0);
    EXPECT_EQ(mc().mLastError, eMC_FUNC_UNREGISTERED);
    EXPECT_EQ(mc().mCurrentExecFunc, 0);
}

TEST_F(CardLayerTest, OpenResultsMapToTheirErrors)
{
    // Takes the new-card report, which the first information call on a fresh card gives, before
    // the results under test.
    Run(mc().MCGetInfo(0, 0));
    EXPECT_EQ(Run(mc().MCOpen(0, 0, "/NONE/FILE", SCE_MC_RDONLY)), eMC_FILE_NOT_FOUND);
    EXPECT_EQ(Run(mc().MCOpen(0, 0, "/../FILE", SCE_MC_RDONLY)), eMC_ERROR);
    EXPECT_EQ(Run(mc().MCOpen(1, 0, "/NONE", SCE_MC_RDONLY)), eMC_NO_CARD);
    mcHostInsertBlankCard(1, 0, false);
    EXPECT_EQ(Run(mc().MCOpen(1, 0, "/NONE", SCE_MC_RDONLY)), eMC_NOT_FORMATTED);
    EXPECT_EQ(Run(mc().MCMakeDir(0, 0, "/SAVE")), eMC_OK);
    EXPECT_EQ(Run(mc().MCMakeDir(0, 0, "/SAVE")), eMC_FILE_EXISTS);
    EXPECT_EQ(Run(mc().MCGetDir(0, 0, "/NONE/*")), eMC_NON_EXISTENT_PATH);
    // The test's card is in slot 0 of port 1, and these two go to slot 1. The failure is named
    // after the operation, not after the state of the slot.
    EXPECT_EQ(Run(mc().MCFormat(1, 1)), eMC_COULD_NOT_FORMAT);
    EXPECT_EQ(Run(mc().MCUnformat(1, 1)), eMC_COULD_NOT_UNFORMAT);
}

TEST_F(CardLayerTest, AFinishedReadStartsTheCloseAndCountsTheBytes)
{
    Bytes data = filetest::Pattern(600, 11);
    MakeFile("/SAVE", "/SAVE/FILE", data);
    ASSERT_EQ(Run(mc().MCOpen(0, 0, "/SAVE/FILE", SCE_MC_RDONLY)), eMC_OK);
    Bytes back(1000, 0);
    // Asks for 1000 bytes of a 600-byte file: a short read is no error, and mLastReadBytes tells
    // how much of the buffer is valid.
    EXPECT_EQ(Run(mc().MCRead(0, 0, "/SAVE/FILE", back.data(), 1000)), eMC_OK);
    EXPECT_EQ(mc().mCurrentExecFunc, sceMcFuncNoClose);
    EXPECT_EQ(mc().mLastReadBytes, 600);
    EXPECT_EQ(mc().MCSync(0), eMC_OK);
    EXPECT_EQ(mcHostOpenDescriptors(), 0);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
}

TEST_F(CardLayerTest, AFailedWriteIsClosedAndItsErrorOutlivesTheClose)
{
    Bytes oldData = filetest::Pattern(900, 12);
    MakeFile("/SAVE", "/SAVE/FILE", oldData);
    ASSERT_EQ(Run(mc().MCOpen(0, 0, "/SAVE/FILE", SCE_MC_CREAT | SCE_MC_RDWR)), eMC_OK);
    // Filled only after the open, so that the write is the call that fails.
    mcHostFillCard(0, 0, 0);
    Bytes big = filetest::Pattern(5000, 13);
    EXPECT_EQ(Run(mc().MCWrite(0, 0, "/SAVE/FILE", big.data(), 5000)), eMC_INSUFFICIENT_FREE_SPACE);
    EXPECT_EQ(mc().mCurrentExecFunc, sceMcFuncNoClose);
    // This sync ends the close, yet returns the write's error, so a caller that looks only at the
    // last result still sees the failure.
    EXPECT_EQ(mc().MCSync(0), eMC_INSUFFICIENT_FREE_SPACE);
    EXPECT_EQ(mcHostOpenDescriptors(), 0);
    EXPECT_EQ(ReadHostFile(mcHostCardFolder(0, 0) + "/SAVE/FILE"), oldData);
}

// Nobody above the layer closes a file whose read or write failed: the save
// steps end the operation at the first error. The layer closes it itself, so
// that failures, however many, never use up the library's descriptors.
TEST_F(CardLayerTest, AFailedReadOrWriteClosesItsFileAndNoneLeaks)
{
    Bytes data = filetest::Pattern(600, 16);
    MakeFile("/SAVE", "/SAVE/FILE", data);
    struct Case {
        const char* what;
        std::function<eMC_ERRORS()> fail;
        eMC_ERRORS error;
    };
    Bytes buffer(5000, 0);
    // Each entry makes its own open, fails one transfer and returns with the close still pending;
    // the loop below ends it.
    const Case cases[] = {
        {"a write to a file opened for reading",
         [&] {
             EXPECT_EQ(Run(mc().MCOpen(0, 0, "/SAVE/FILE", SCE_MC_RDONLY)), eMC_OK);
             return Run(mc().MCWrite(0, 0, "/SAVE/FILE", buffer.data(), 100));
         },
         eMC_FILE_HANDLER_NOT_OPEN_FOR_WRITE},
        {"a read of a folder",
         [&] {
             EXPECT_EQ(Run(mc().MCOpen(0, 0, "/SAVE", SCE_MC_RDONLY)), eMC_OK);
             return Run(mc().MCRead(0, 0, "/SAVE", buffer.data(), 100));
         },
         eMC_FILE_HANDLER_NOT_OPEN_FOR_WRITE},
        {"a write to a full card",
         [&] {
             EXPECT_EQ(Run(mc().MCOpen(0, 0, "/SAVE/FILE", SCE_MC_CREAT | SCE_MC_RDWR)), eMC_OK);
             mcHostFillCard(0, 0, 0);
             eMC_ERRORS e = Run(mc().MCWrite(0, 0, "/SAVE/FILE", buffer.data(), 5000));
             // Lifted before returning, so that the next round and the final MakeFile have room
             // again; the error is held in e meanwhile.
             mcHostFillCard(0, 0, -1);
             return e;
         },
         eMC_INSUFFICIENT_FREE_SPACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // More failures than the library has descriptors.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c.fail(), c.error);
            EXPECT_EQ(mc().mCurrentExecFunc, sceMcFuncNoClose);
            EXPECT_EQ(mc().MCSync(0), c.error);
            EXPECT_EQ(mcHostOpenDescriptors(), 0);
        }
    }
    EXPECT_EQ(ReadHostFile(mcHostCardFolder(0, 0) + "/SAVE/FILE"), data);
    Bytes next = filetest::Pattern(700, 17);
    MakeFile("/SAVE", "/SAVE/FILE", next);
    EXPECT_EQ(ReadHostFile(mcHostCardFolder(0, 0) + "/SAVE/FILE"), next);
}

TEST_F(CardLayerTest, ADeleteLeavesTheErrorAsItWas)
{
    // The first call reports the new card and the second brings mLastError to eMC_OK, the value
    // the delete of a missing path must then leave alone.
    Run(mc().MCGetInfo(0, 0));
    Run(mc().MCGetInfo(0, 0));
    ASSERT_EQ(mc().mLastError, eMC_OK);
    EXPECT_EQ(Run(mc().MCDelete(0, 0, "/NONE")), eMC_OK);
}

TEST_F(CardLayerTest, SharedFilesNeedBothIconFilesWithTheirSizes)
{
    // Each step mends one thing: no files, the icon alone, icon.sys one byte short at 963, then
    // both at full size. The icon is stored in upper case and asked for in lower, so names must
    // match without regard to case.
    Run(mc().MCMakeDir(0, 0, "/DIR"));
    EXPECT_FALSE(mc().MCCheckSharedFiles(0, 0, "DIR", "tkbkrex.ico", 1500, "icon.sys", 964));
    MakeFile("/DIR", "/DIR/TKBKREX.ICO", filetest::Pattern(1500, 14));
    EXPECT_FALSE(mc().MCCheckSharedFiles(0, 0, "DIR", "tkbkrex.ico", 1500, "icon.sys", 964));
    MakeFile("/DIR", "/DIR/icon.sys", filetest::Pattern(963, 15));
    EXPECT_FALSE(mc().MCCheckSharedFiles(0, 0, "DIR", "tkbkrex.ico", 1500, "icon.sys", 964));
    MakeFile("/DIR", "/DIR/icon.sys", filetest::Pattern(964, 15));
    EXPECT_TRUE(mc().MCCheckSharedFiles(0, 0, "DIR", "tkbkrex.ico", 1500, "icon.sys", 964));
    EXPECT_FALSE(mc().MCCheckSharedFiles(0, 0, "NONE", "tkbkrex.ico", 1500, "icon.sys", 964));
}

} // namespace
