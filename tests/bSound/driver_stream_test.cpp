// File slots and the module's data requests: shared open files, requests
// read from one or more files into I/O processor memory and answered once
// with their check value, requests that cannot be read answered empty.
#include "SoundDriverFixture.h"

#include "bSound/src/Psx2/bDriverLowPS2.h"

namespace {

using Words = std::vector<uint16_t>;

// Byte i is i * step modulo 256, so a wrong offset or a wrong file shows up in the data: with step
// 7, byte 48 is 336 - 256 = 80.
std::vector<uint8_t> Pattern(int size, int step)
{
    std::vector<uint8_t> bytes(size);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * step);
    return bytes;
}

// Plays the module's part in a data request. A test first plays files to fill the driver's slots,
// then PostRequest puts a request in the fake's reply and delivers it, RunFrames lets the driver
// read and answer, and Answers collects the replies sent since that request.
class SoundRequestsTest : public SoundDriverTest {
protected:
    struct Piece {
        uint32_t slot, seek, playSize;
    };
    // The module asks for size bytes at the I/O processor address, the first
    // piece from `first`, the next ones from the positions after it.
    void PostRequest(uint32_t request, uint32_t check, uint32_t address, uint32_t size, uint32_t firstSize,
                     std::vector<Piece> pieces, uint32_t loadType = 0)
    {
        // The scalars sit behind the stream records in a reply, so the number of records is
        // settled first.
        SoundReply& r = fake().reply;
        r.SetStreams(0);
        r.Scalar(SOUND_REPLY_REQUEST) = request;
        r.Scalar(SOUND_REPLY_DATA_ADDRESS) = address;
        r.Scalar(SOUND_REPLY_DATA_SIZE) = size;
        r.Scalar(SOUND_REPLY_DATA_CHECK) = check;
        // Only the first piece's length is given; later pieces supply the rest. Of 120 bytes with
        // 50 here, the next piece owes 70.
        r.Scalar(SOUND_REPLY_DATA_REMAIN) = firstSize;
        r.Scalar(SOUND_REPLY_DATA_OFFSET) = pieces[0].seek;
        r.Scalar(SOUND_REPLY_CHAIN_POS) = 0;
        // Counts the pieces after the first: 0 for a single file, 1 for two.
        r.Scalar(SOUND_REPLY_CHAIN_COUNT) = static_cast<uint32_t>(pieces.size() - 1);
        r.Scalar(SOUND_REPLY_LOAD_TYPE) = loadType;
        for (size_t i = 0; i < pieces.size(); ++i) {
            r.Scalar(SOUND_REPLY_DATA_ID + int(i)) = pieces[i].slot;
            r.Scalar(SOUND_REPLY_DATA_SEEK + int(i)) = pieces[i].seek;
            r.Scalar(SOUND_REPLY_DATA_PLAYSIZE + int(i)) = pieces[i].playSize;
        }
        // The flush carries the reply to the driver. Its own block is then forgotten, so Answers
        // sees only what follows the request.
        bSnd_Flush(true);
        fake().blocks.clear();
    }
    // Frames as the library runs them: file service, driver update, and the
    // frame's send when the driver is not busy.
    void RunFrames(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            bServiceFileSystem();
            if (!bSnd_DriverUpdate())
                bSnd_Flush(false);
        }
    }
    // Each ordinary send also ends in a status command, with 0xFFFF as its request; those are no
    // answers and are left out.
    std::vector<Words> Answers()
    {
        std::vector<Words> out;
        for (const SoundCommand& c : fake().AllCommands())
            if (c.id == SOUND_CMD_GET_STATUS && c.ops[0] != 0xFFFF)
                out.push_back(c.ops);
        return out;
    }
};

TEST_F(SoundRequestsTest, SlotsOfOneFileShareItsOpenFile)
{
    WriteFile("a.str", Pattern(600, 1));
    WriteFile("b.str", Pattern(600, 2));
    WriteFile("c.str", Pattern(600, 3));
    // Chain entries fill the slots from 9 upwards and the _STREAM call closes the chain, so a.str
    // is in 9 and 10 and b.str in 11: three slots but two open files.
    bSnd_VoicePlay("_CHAIN", "a.str", -1, 0x1000, uint16_t(0), 0, 0, 48);
    bSnd_VoicePlay("_CHAIN", "a.str", -1, 0x1000, uint16_t(0), 0, 0, 48);
    ASSERT_LT(bSnd_VoicePlay("_STREAM", "b.str", -1, 0x1000, uint16_t(0), 0, 0, 48), 48);
    const SOUND_FILE_EXT_INFO* slots = bSndDrv.m_OpenFileList;
    ASSERT_NE(slots[9].File, nullptr);
    EXPECT_EQ(slots[9].File, slots[10].File);
    EXPECT_EQ(slots[10].size, 600u);
    EXPECT_EQ(bSndDrv.m_NumOpenFiles, 2);
    bFile* shared = slots[10].File;
    // A new file in slot 9 leaves the file open for slot 10.
    bSnd_VoicePlay("_CHAIN", "c.str", -1, 0x1000, uint16_t(0), 0, 0, 48);
    ASSERT_LT(bSnd_VoicePlay("_STREAM", "a.str", -1, 0x1000, uint16_t(0), 0, 0, 48), 48);
    EXPECT_EQ(slots[10].File, shared);
    EXPECT_NE(slots[9].File, shared);
    // The new chain starts at slot 9 again and reuses 9 and 10. Slot 11 still holds b.str, so
    // c.str, a.str and b.str are open.
    EXPECT_EQ(bSndDrv.m_NumOpenFiles, 3);
    EXPECT_EQ(bFileSize(shared), 600);
}

TEST_F(SoundRequestsTest, ARequestAcrossTwoChainedFilesIsAnsweredOnceWithItsCheckValue)
{
    const auto a = Pattern(400, 1);
    const auto b = Pattern(400, 7);
    WriteFile("a.str", a);
    WriteFile("b.str", b);
    bSnd_VoicePlay("_CHAIN", "a.str", -1, 0x1000, uint16_t(0), 0, 0, 48);
    ASSERT_LT(bSnd_VoicePlay("_STREAM", "b.str", -1, 0x1000, uint16_t(0), 0, 0, 48), 48);
    uint8_t* iop = iopMemoryAt(0x50000, 120);
    ASSERT_NE(iop, nullptr);
    // The fill value makes bytes that were never written stand out from file data.
    std::memset(iop, 0xEE, 120);
    // 50 bytes from a.str at 148, then 70 from b.str at 48.
    PostRequest(6, 77, 0x50000, 120, 50, {{9, 148, 300}, {10, 48, 1000}});
    // More frames than the reads need, so a second answer to the same request would be counted
    // too.
    RunFrames(10);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(iop[i], a[148 + i]) << i;
    for (int i = 0; i < 70; ++i)
        ASSERT_EQ(iop[50 + i], b[48 + i]) << i;
    const auto answers = Answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (Words{6, 77}));
    EXPECT_EQ(bSnd_DriverUpdate(), 0);
}

TEST_F(SoundRequestsTest, ARequestThroughTheStagingBufferIsSentOnWhole)
{
    WriteFile("a.str", Pattern(4000, 5));
    ASSERT_LT(bSnd_VoicePlay("_STREAM", "a.str", -1, 0x1000, uint16_t(0), 0, 0, 48), 48);
    PostRequest(6, 5, 0x60000, 1000, 1000, {{6, 48, 4000}}, SOUND_LOAD_TYPE_EE_BUFFER);
    // The driver returns nonzero while it is busy, and RunFrames then skips that frame's send.
    EXPECT_EQ(bSnd_DriverUpdate(), 1);  // the read is outstanding
    RunFrames(5);
    const uint8_t* iop = iopMemoryAt(0x60000, 1000);
    const auto a = Pattern(4000, 5);
    EXPECT_EQ(std::memcmp(iop, a.data() + 48, 1000), 0);
    EXPECT_EQ(Answers().size(), 1u);
    // A new check value is a new request.
    PostRequest(6, 6, 0x60000, 10, 10, {{6, 0, 4000}}, SOUND_LOAD_TYPE_EE_BUFFER);
    RunFrames(5);
    EXPECT_EQ(Answers().size(), 1u);
    EXPECT_EQ(Answers()[0], (Words{6, 6}));
    // The first request left byte 48 of the file here, 48 * 5 = 240; the zero is byte 0 and proves
    // the second read took place.
    EXPECT_EQ(iop[0], 0);
}

TEST_F(SoundRequestsTest, RequestsThatCannotBeReadAreAnsweredEmptyAndNeverHoldTheDriver)
{
    WriteFile("a.str", Pattern(100, 1));
    ASSERT_LT(bSnd_VoicePlay("_STREAM", "a.str", -1, 0x1000, uint16_t(0), 0, 0, 48), 48);
    ASSERT_LT(bSnd_VoicePlay("_STREAM", "_MOVIE1", -1, 0x1000, uint16_t(0), 0, 5000, 48), 48);
    // A movie slot has a size, taken from the call's offset argument, but no file the driver can
    // read from.
    EXPECT_EQ(bSndDrv.m_OpenFileList[7].size, 5000u);
    // Each case breaks one condition. The buffer at 0x1FFFF0 starts inside the 2 MB of memory but
    // would end at 0x2000F0, and 0x20001 is one byte more than the staging buffer holds.
    const struct {
        const char* what;
        uint32_t address, size, slot;
    } cases[] = {
        {"a slot past the table", 0x50000, 10, 40},
        {"no slot", 0x50000, 10, 0xFFFFFFFF},
        {"a slot with no file", 0x50000, 10, 8},
        {"a movie slot", 0x50000, 10, 7},
        {"a buffer past the end of I/O processor memory", 0x1FFFF0, 0x100, 6},
        {"a buffer far outside it", 0xFFFFFF00, 0x10, 6},
        {"a staging request larger than the staging buffer", 0x50000, 0x20001, 6},
    };
    // The check value rises with each case, because a repeated one would not count as a new
    // request.
    uint32_t check = 100;
    for (const auto& c : cases) {
        const bool staged = c.size > 0x20000;
        PostRequest(3, ++check, c.address, c.size, c.size, {{c.slot, 0, c.size}},
                    staged ? SOUND_LOAD_TYPE_EE_BUFFER : 0);
        RunFrames(3);
        const auto answers = Answers();
        // An answer is owed even when nothing was read; without it the request would stay open and
        // the driver would not return to idle.
        ASSERT_EQ(answers.size(), 1u) << c.what;
        EXPECT_EQ(answers[0], (Words{3, uint16_t(check)})) << c.what;
        EXPECT_EQ(bSnd_DriverUpdate(), 0) << c.what;
    }
}

TEST_F(SoundRequestsTest, APiecePastTheEndOfItsFileIsSilence)
{
    const auto a = Pattern(100, 3);
    WriteFile("a.str", a);
    ASSERT_LT(bSnd_VoicePlay("_STREAM", "a.str", -1, 0x1000, uint16_t(0), 0, 0, 48), 48);
    uint8_t* iop = iopMemoryAt(0x50000, 64);
    std::memset(iop, 0xEE, 64);
    // The file ends at 100, so 20 of the 50 bytes from position 80 exist and the other 30 must be
    // zeros. The byte after the request has to keep its fill value.
    PostRequest(6, 9, 0x50000, 50, 50, {{6, 80, 50}});
    RunFrames(8);
    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(std::memcmp(iop, a.data() + 80, 20), 0);
    for (int i = 20; i < 50; ++i)
        ASSERT_EQ(iop[i], 0) << i;
    EXPECT_EQ(iop[50], 0xEE);
}

TEST_F(SoundRequestsTest, LoadPath)
{
    EXPECT_STREQ(bSndDrv.m_LoadPath, "host0:sound\\");
    bSnd_SetLoadPath("music\\");
    EXPECT_STREQ(bSndDrv.m_LoadPath, "host0:music\\");
    // A path too long to store is refused whole, and the previous one stays in force instead of a
    // shortened copy.
    const std::string tooLong(250, 'x');
    bSnd_SetLoadPath(tooLong.c_str());
    EXPECT_STREQ(bSndDrv.m_LoadPath, "host0:music\\");
    // Names without a device are refused; missing files leave the slot empty.
    EXPECT_EQ(CreateMultistreamFileInfo(6, "sound\\a.str", 0), -2);
    // A missing file gives -1, apart from the -2 for a name without a device, which is returned
    // before any file is looked for.
    EXPECT_EQ(CreateMultistreamFileInfo(6, "host0:sound\\none.str", 0), -1);
    EXPECT_EQ(bSndDrv.m_OpenFileList[6].File, nullptr);
    EXPECT_EQ(CreateMultistreamFileInfo(99, "host0:sound\\none.str", 0), -1);
}

} // namespace
