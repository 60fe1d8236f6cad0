// The module protocol as the driver speaks it: the words each builder puts
// in the block, the sends, and the mirrors a reply leaves behind.
#include <gtest/gtest.h>

#include "FakeSoundModule.h"
#include "bSound/src/Psx2/bDriverLowPS2.h"
#include "host/iop/iop.h"

namespace {

// Each test starts with a driver that has just initialised against the fake module, limited to
// eight streams (0 to 7), with an empty command block. Tests queue commands through the builders,
// then either decode the words still in the block or send them and look at what the fake received
// and what its reply left in the SOUND_ mirrors. Those mirrors are globals, so they are reset on
// both sides of a test.
class SoundProtocol : public ::testing::Test {
protected:
    void SetUp() override
    {
        iopReset();
        SOUND_ResetForTests();
        fake().Install();
        ASSERT_EQ(SOUND_InitIOP(), 1);
        SOUND_SetMaxStreamLimit(8);
        // Sends whatever the set-up queued and then forgets it, so that a test finds its own first
        // send at blocks[0] and only its own commands in the block.
        FlushIOPCommand(0);
        fake().blocks.clear();
    }
    void TearDown() override
    {
        // Answers may still be held when a test ends; the hold must not carry over into the next
        // one.
        iopHoldRpcAnswers(false);
        iopReset();
        SOUND_ResetForTests();
    }
    static FakeSoundModule& fake() { return FakeSoundModule::Get(); }
    // Sends the block and answers it with the fake's reply.
    void Exchange() { ASSERT_GE(FlushIOPCommand(0), 0); }
};

using Words = std::vector<uint16_t>;

// The pitch word is hz * 4096 / 48000, rounded down: 22050 Hz gives 1881.6 and so 1881, 11025 Hz
// gives 940.8 and so 940.
TEST_F(SoundProtocol, HzToSPU)
{
    const struct {
        uint32_t hz, word;
    } cases[] = {{48000, 4096}, {24000, 2048}, {44100, 3763}, {22050, 1881}, {11025, 940}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SOUND_HzToSPU(c.hz), c.word) << c.hz;
}

TEST_F(SoundProtocol, BuildersPutTheirOperandsInOrderLongValuesHighHalfFirst)
{
    // The third member of each entry is sent before the second, so the values differ enough to
    // show a swap: entry 9 goes out as 6, 0x7890 and then 1, 0x2345.
    SOUND_CHAIN_INFO chain[2] = {{9, 0x00012345, 0x00067890}, {10, 0, 7}};
    // Lambdas without captures convert to plain function pointers, which lets builders with
    // different parameters share one table. Two small operands can share a word, the first in the
    // low byte: 26 and 10 become 26 + 256 * 10 = 2586. File names go two characters to a word and
    // end in a zero byte, so the even-length "abcd" needs a further zero word while "ab.cd" has
    // room beside its last letter.
    const struct {
        void (*build)();
        int id;
        Words ops;
    } cases[] = {
        {[] { SOUND_PlaySFX(12, 5, 100, 200, 4096, 26, 10, 0, 3); }, 0, {12, 5, 100, 200, 4096, 26 + 256 * 10, 0, 3}},
        {[] { SOUND_SetChannelVolume(7, 1, 2); }, 2, {7, 1, 2}},
        {[] { SOUND_SetChannelPitch(7, 940); }, 3, {7, 940}},
        {[] { SOUND_StopSound(47); }, 4, {47}},
        {[] { SOUND_AllocateStreamBuffer(2, 0x25010, 0x20000); }, 13, {2, 0x0002, 0x5010, 0x0002, 0x0000}},
        {[] { SOUND_SetSPUWriteAddress(0x95010); }, 14, {0x0009, 0x5010}},
        {[] { SOUND_PatchSFX(3, 0x123456); }, 28, {3, 0x0012, 0x3456}},
        {[] { SOUND_SetFileInfo(4, 0x10002, 0x30004, 1, 48); }, 30, {4, 1, 2, 3, 4, 1, 0, 48}},
        {[] { SOUND_StoreHOST0FileName(6, "ab.cd"); }, 34, {6, 'a' | 'b' << 8, '.' | 'c' << 8, 'd'}},
        {[] { SOUND_StoreHOST0FileName(6, "abcd"); }, 34, {6, 'a' | 'b' << 8, 'c' | 'd' << 8, 0}},
        {[] { SOUND_SetFileOffsetAndPlaySize(5, 0x10000, 0x2345); }, 41, {5, 1, 0, 0, 0x2345}},
        {[] { SOUND_SetStreamParent_Int(2, 0, 0x8000); }, 43, {2, 0, 0, 0x8000}},
        {[] { SOUND_SetStreamChild_Int(3, 2, 9, 1, 5, 16383, 0x35010); }, 44, {3 * 256 + 2, 9, 1, 5, 16383, 3, 0x5010}},
        {[] { SOUND_StreamDisableKeyOn(4); }, 47, {4}},
        {[] { SOUND_TransIOPToSPU(0x1000, 0x95010, 0x20000); }, 52, {0, 0x1000, 9, 0x5010, 2, 0}},
        {[] { SOUND_SetSmoothChannelVolume(1, 2, 3, 6); }, 203, {1, 2, 3, 6}},
        {[] { SOUND_GetStatus(-1, 0); }, 9, {0xFFFF, 0}},
    };
    for (const auto& c : cases) {
        // The reset also undoes what earlier cases did to the streams, so the limit has to be set
        // again before a builder that checks its stream number.
        SOUND_ResetForTests();
        SOUND_SetMaxStreamLimit(8);
        // Both counters go back to zero together: this empties the block, and the command under
        // test is then the only one found in it.
        IOP_Cnt = 0;
        SOUND_COMMAND_COUNTER = 0;
        c.build();
        const auto queued = QueuedCommands();
        ASSERT_EQ(queued.size(), 1u) << c.id;
        EXPECT_EQ(queued[0].id, c.id);
        EXPECT_EQ(queued[0].ops, c.ops) << c.id;
    }
    // The chain builder is tested outside the table because a lambda without captures cannot reach
    // the local array. Its operands are stream and count, then five words for each entry: 2 + 2 *
    // 5 = 12.
    IOP_Cnt = 0;
    SOUND_COMMAND_COUNTER = 0;
    ASSERT_EQ(SOUND_ChainStreams(3, 2, chain), 0);
    const auto queued = QueuedCommands();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].ops, (Words{3, 2, 9, 0x0006, 0x7890, 0x0001, 0x2345, 10, 0, 7, 0, 0}));
}

// A refused call must leave the word count alone, since a half-built command would shift every
// command after it in the block.
TEST_F(SoundProtocol, FailedChecksQueueNothing)
{
    SOUND_CHAIN_INFO chain[9] = {};
    // The limits are tested at the first value outside them: stream 8 with eight streams, voice 48
    // of 48, and chains of 0 or 9 entries. SOUND_StopStream takes a stream number or 64 plus a
    // voice, so 64 + 48 fails on the range and 64 + 3 on the missing owner. The chain is passed in
    // because the lambdas capture nothing.
    const struct {
        int (*build)(SOUND_CHAIN_INFO*);
        int result;
    } cases[] = {
        {[](SOUND_CHAIN_INFO* c) { return SOUND_ChainStreams(1, 0, c); }, -2},
        {[](SOUND_CHAIN_INFO* c) { return SOUND_ChainStreams(1, 9, c); }, -2},
        {[](SOUND_CHAIN_INFO* c) { return SOUND_ChainStreams(8, 1, c); }, -1},
        {[](SOUND_CHAIN_INFO*) { return SOUND_PlaySFX(0, 48, 0, 0, 0, 0, 0, 0, 0); }, -1},
        {[](SOUND_CHAIN_INFO*) { return SOUND_PlayStream(0, 8, 0, 0, 0, 0, 1, 0, 0); }, -1},
        {[](SOUND_CHAIN_INFO*) { return SOUND_PlayStream(0, 1, 48, 0, 0, 0, 1, 0, 0); }, -1},
        {[](SOUND_CHAIN_INFO*) { return SOUND_StopStream(-1); }, -1},
        {[](SOUND_CHAIN_INFO*) { return SOUND_StopStream(64 + 48); }, -1},
        {[](SOUND_CHAIN_INFO*) { return SOUND_StopStream(64 + 3); }, -1},  // no stream owns voice 3
        {[](SOUND_CHAIN_INFO*) { return SOUND_StreamDisableKeyOn(8); }, -1},
        {[](SOUND_CHAIN_INFO*) { return SOUND_SetMaxStreamLimit(48); }, -1},
        {[](SOUND_CHAIN_INFO*) { return SOUND_SetStreamChild_Int(8, 0, 0, 1, 0, 0, 0); }, -1},
        {[](SOUND_CHAIN_INFO*) { return SOUND_SetStreamChild_Int(1, 48, 0, 1, 0, 0, 0); }, -1},
        {[](SOUND_CHAIN_INFO*) { return SOUND_SetStreamChild_Int(1, 0, 48, 1, 0, 0, 0); }, -1},
        {[](SOUND_CHAIN_INFO*) { return SOUND_SetStreamParent_Int(8, 0, 0); }, -1},
    };
    int i = 0;
    for (const auto& c : cases) {
        const int before = IOP_Cnt;
        EXPECT_EQ(c.build(chain), c.result) << "case " << i;
        EXPECT_EQ(IOP_Cnt, before) << "case " << i;
        ++i;
    }
    // The refused limit of 48 must not have replaced the 8 from the set-up.
    EXPECT_EQ(SOUND_LastStream, 8);
}

TEST_F(SoundProtocol, PlayStreamTakesTheFirstFreeStreamAndOwnsItsVoice)
{
    SOUND_STREAM_STATUS[0] = SOUND_STREAM_PLAYING;
    SOUND_STREAM_STATUS[1] = SOUND_STREAM_STARTING;
    SOUND_STREAM_STATUS[2] = SOUND_STREAM_STOPPING;  // a stopped stream is free at once
    // Streams 0 and 1 are taken, so the search stops at 2. The call reserves voice 20 and records
    // stream 2 as its owner at once, before any reply from the module.
    EXPECT_EQ(SOUND_PlayStream(7, 0x80, 20, 1, 2, 3, 1, 26, 10), 2);
    EXPECT_EQ(SOUND_STREAM_STATUS[2], SOUND_STREAM_STARTING);
    EXPECT_EQ(SOUND_GetKeyStatus(20), SOUND_KEY_RESERVED);
    EXPECT_EQ(SOUND_GetStreamChannel(20), 2);
    const auto queued = QueuedCommands();
    ASSERT_EQ(queued.size(), 1u);
    // Voice and stream share the second word: 20 + 256 * 2 = 532.
    EXPECT_EQ(queued[0].ops, (Words{7, 20 + 256 * 2, 1, 2, 3, 1, 26 + 256 * 10}));

    // With all eight streams playing there is none to hand out. Only the statuses are overwritten
    // here; voice 20 still belongs to stream 2, which the stop by voice below relies on.
    for (int s = 0; s < 8; ++s)
        SOUND_STREAM_STATUS[s] = SOUND_STREAM_PLAYING;
    EXPECT_EQ(SOUND_PlayStream(7, 0x80, 21, 1, 2, 3, 1, 26, 10), -1);
    // Stopping by voice names the owner and clears the ownership.
    EXPECT_EQ(SOUND_StopStream(64 + 20), 0);
    EXPECT_EQ(SOUND_STREAM_STATUS[2], SOUND_STREAM_STOPPING);
    EXPECT_EQ(SOUND_GetStreamChannel(20), -1);
    // The two failures differ: -1 is a valid voice that no stream owns, -2 a voice out of range.
    EXPECT_EQ(SOUND_GetStreamChannel(48), -2);
    EXPECT_EQ(SOUND_GetKeyStatus(48), -1);
}

TEST_F(SoundProtocol, EverySendEndsWithOneStatusCommand)
{
    SOUND_StopSound(3);
    const int words = FlushIOPCommand(0);
    // A command takes two words besides its operands: the stop has one operand and so 3 words, the
    // status command two and so 4.
    EXPECT_EQ(words, 3 + 4);
    ASSERT_EQ(fake().blocks.size(), 1u);
    auto sent = DecodeBlock(fake().blocks[0].data());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].id, SOUND_CMD_GET_STATUS);
    // 0xFFFF is -1 in a 16-bit word: this status command answers no data request.
    EXPECT_EQ(sent[1].ops, (Words{0xFFFF, 0}));
    EXPECT_EQ(IOP_Cnt, 0);

    // A status command already in the block is not doubled.
    SOUND_GetStatus(5, 77);
    EXPECT_EQ(SOUND_IOP_REQUEST_LOAD, -1);
    FlushIOPCommand(0);
    sent = DecodeBlock(fake().blocks[1].data());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].ops, (Words{5, 77}));
    EXPECT_EQ(fake().blocks[1].size(), size_t(SOUND_SEND_WORDS));  // the whole 8192 bytes travel
}

TEST_F(SoundProtocol, ASendWhileTheLastIsRunningKeepsTheBlock)
{
    // While answers are held the first send stays unfinished, so the next one returns -1. The
    // refused send must keep its commands, or the stop of voice 2 would be lost; it travels alone
    // in the second block once the answers are released.
    iopHoldRpcAnswers(true);
    SOUND_StopSound(1);
    EXPECT_GT(FlushIOPCommand(1), 0);
    SOUND_StopSound(2);
    EXPECT_EQ(FlushIOPCommand(1), -1);
    EXPECT_EQ(QueuedCommands().size(), 1u);
    iopHoldRpcAnswers(false);
    EXPECT_GT(FlushIOPCommand(0), 0);
    ASSERT_EQ(fake().blocks.size(), 2u);
    EXPECT_EQ(DecodeBlock(fake().blocks[1].data())[0].ops, Words{2});
}

TEST_F(SoundProtocol, ABlockNearlyFullIsSentAtOnce)
{
    // Each stop takes 3 words; the block goes out once it is within 16 words
    // of its 4096, before the next command is built.
    int sends = 0;
    // 1500 stops make 4500 words, enough to fill one block but not two. The remaining 140 stops
    // leave 420 words waiting.
    for (int i = 0; i < 1500; ++i) {
        SOUND_StopSound(i % 48);
        // A stop has just added words, so a count of zero here can only mean that the same call
        // sent the block.
        if (IOP_Cnt == 0)
            ++sends;
        ASSERT_LT(IOP_Cnt + 16, SOUND_SEND_WORDS);
    }
    EXPECT_EQ(sends, 1);
    ASSERT_EQ(fake().blocks.size(), 1u);
    // Sent without a status command: only the stops.
    const auto sent = DecodeBlock(fake().blocks[0].data());
    EXPECT_EQ(sent.size(), 1360u);  // 3 x 1360 + 16 = 4096
    for (const auto& c : sent)
        EXPECT_EQ(c.id, SOUND_CMD_STOP_SOUND);
}

TEST_F(SoundProtocol, AReplyFillsTheStreamAndScalarMirrors)
{
    SoundReply& r = fake().reply;
    r.SetStreams(2);
    // Record 0 describes stream 5 on voice 17: a record's place in the reply is not its stream
    // number, and the mirrors must be filled by the number inside it.
    r.SetStream(0, 5, 17, 0, true, 0x1234, 0x7FFF);
    // The shift binds tighter than the or, so this sets 1 | 8 = 9: bit 0 becomes CDAccess and the
    // 2 above it becomes PlayHalf.
    r.Stream(0)[0] |= 1 | 2 << 2;  // reading the disc, second half playing
    r.Stream(0)[1] = 0x25010;
    r.Stream(0)[4] = 0x26000;
    r.Stream(0)[5] = 0x40;
    r.SetStream(1, 6, 18, 1, false, 9);
    r.Scalar(SOUND_REPLY_SPU_ADDR) = 0x96000;
    r.Scalar(SOUND_REPLY_MAX_IOP_RAM) = 0x1000;
    r.Scalar(SOUND_REPLY_CD_FLAGS) = 4;
    r.Scalar(SOUND_REPLY_NUM_BUFFERS) = 2;
    r.Scalar(SOUND_REPLY_BUFFERS + 1) = 0x8000;
    Exchange();

    SOUND_STREAM_INFO info;
    ASSERT_EQ(SOUND_GetStreamInfo(5, &info), 0);
    EXPECT_EQ(info.Status, 1);
    EXPECT_EQ(info.Active, 1);
    EXPECT_EQ(info.FileID, 0x1234u);
    EXPECT_EQ(info.Envelope, 0x7FFF);
    EXPECT_EQ(info.PlayHalf, 2);
    EXPECT_EQ(info.SPUChannel, 17);
    // Both addresses come from word 1 of the record, while the write address is word 4 and the
    // play offset word 5.
    EXPECT_EQ(info.SPUAddress, 0x25010u);
    EXPECT_EQ(info.DestinationAddress, 0x25010u);
    EXPECT_EQ(info.WriteAddress, 0x26000u);
    EXPECT_EQ(info.PlayOffset, 0x40u);
    EXPECT_EQ(info.CDAccess, 1);
    EXPECT_EQ(info.CDChannel, 5);
    // Flag 4 means the disc is not ready, so CDReady is 0.
    EXPECT_EQ(info.CDReady, 0);
    EXPECT_EQ(info.MaxIOPRAM, 0x1000u);
    EXPECT_EQ(SOUND_STREAM_IOP_BUFFER_ADDR[1], 0x8000u);
    EXPECT_EQ(SOUND_SPU_ADDR, 0x96000u);
    // Only a type-0 stream owns the voice its record names.
    EXPECT_EQ(SOUND_GetStreamChannel(17), 5);
    EXPECT_EQ(SOUND_GetStreamChannel(18), -1);
    // Out of range: the disc fields only.
    EXPECT_EQ(SOUND_GetStreamInfo(8, &info), -1);
}

TEST_F(SoundProtocol, AReplyWithTheLastSerialChangesNothing)
{
    fake().reply.SetStreams(1);
    fake().reply.SetStream(0, 2, 4, 0, true, 1);
    Exchange();
    // With the serial frozen, the next reply looks like one already taken. The freed stream, the
    // new address and the key of voice 9 must all be ignored.
    fake().freezeSerial = true;
    fake().reply.SetStreams(0);
    fake().reply.Scalar(SOUND_REPLY_SPU_ADDR) = 0x12345;
    fake().reply.SetKey(9, 2);
    Exchange();
    EXPECT_EQ(SOUND_STREAM_STATUS[2], SOUND_STREAM_PLAYING);
    EXPECT_EQ(SOUND_GetStreamChannel(4), 2);
    EXPECT_NE(SOUND_SPU_ADDR, 0x12345u);
    EXPECT_EQ(SOUND_GetKeyStatus(9), 0);
}

TEST_F(SoundProtocol, AStoppedStreamIsFreeAtOnceAndClearedWhenNoLongerListed)
{
    fake().reply.SetStreams(1);
    fake().reply.SetStream(0, 3, 10, 0, true, 1);
    Exchange();
    ASSERT_EQ(SOUND_STREAM_STATUS[3], SOUND_STREAM_PLAYING);
    // The stop changes the local status from playing to stopping, and SOUND_GetStreamInfo reports
    // 0 from then on, without waiting for a reply.
    SOUND_StopStream(3);
    SOUND_STREAM_INFO info;
    SOUND_GetStreamInfo(3, &info);
    EXPECT_EQ(info.Status, 0);
    Exchange();  // still listed: the stop stays asked
    EXPECT_EQ(SOUND_STREAM_STATUS[3], SOUND_STREAM_STOPPING);
    // Only a reply that no longer lists the stream moves it from stopping to free.
    fake().reply.SetStreams(0);
    Exchange();
    EXPECT_EQ(SOUND_STREAM_STATUS[3], SOUND_STREAM_FREE);
}

// A reply can report a channel idle before its new sound has started, so one idle report only
// marks the reservation and the next search skips to channel 1. The second report frees channel 0.
// Without the middle state a channel could be handed out twice.
TEST_F(SoundProtocol, AReservedChannelSurvivesOneIdleReport)
{
    const uint8_t noLocks[48] = {};
    ASSERT_EQ(SOUND_FindFreeSPUChannels(0, 47, 1, false, noLocks), 0);
    Exchange();
    EXPECT_EQ(SOUND_GetKeyStatus(0), SOUND_KEY_RESERVED_SEEN_IDLE);
    EXPECT_EQ(SOUND_FindFreeSPUChannels(0, 47, 1, false, noLocks), 1);
    Exchange();
    EXPECT_EQ(SOUND_GetKeyStatus(0), SOUND_KEY_IDLE);
    EXPECT_EQ(SOUND_FindFreeSPUChannels(0, 47, 1, false, noLocks), 0);
    // A channel the module reports in use takes the module's value.
    fake().reply.SetKey(0, 2);
    fake().reply.SetKey(47, 1);
    Exchange();
    EXPECT_EQ(SOUND_GetKeyStatus(0), 2);
    EXPECT_EQ(SOUND_GetKeyStatus(47), 1);
}

TEST_F(SoundProtocol, FreeChannelSearch)
{
    uint8_t locked[48] = {};
    locked[46] = 1;
    SOUND_SPUKeyStatus[2] = 1;
    // The cases depend on their order, because each successful search reserves what it returns.
    // Channels 0 and 1 go to the first pair, so with 2 in use the next pair is 3 and 4; the last
    // case fails because the one before it took 47. A downward search returns the lower channel of
    // its pair, 44 for 44 and 45.
    const struct {
        int start, end, channels;
        bool clobber;
        int result;
    } cases[] = {
        {48, 0, 1, false, -2}, {0, 48, 1, false, -3}, {0, 47, 0, false, -4}, {0, 47, 49, false, -4},
        {0, 47, 2, false, 0},   // channels 0 and 1
        {0, 47, 2, false, 3},   // 2 is in use
        {2, 47, 1, true, 2},    // in use (1) but taken when clobbering
        {47, 0, 2, false, 44},  // down from 47: 47 alone, 46 locked, then 45 and 44
        {47, 47, 1, false, 47},
        {47, 47, 1, false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SOUND_FindFreeSPUChannels(c.start, c.end, c.channels, c.clobber, locked), c.result)
            << c.start << " " << c.end << " " << c.channels;
    for (int ch : {0, 1, 3, 4, 2, 44, 45, 47})
        EXPECT_EQ(SOUND_GetKeyStatus(ch), SOUND_KEY_RESERVED) << ch;
}

TEST_F(SoundProtocol, ARepliedAddressSentInTheSameBlockIsKeptOnce)
{
    // The reply may carry an address from before the command took effect, so the one just sent
    // wins for that reply only. The second exchange sends no address and takes the module's
    // 0x90000.
    fake().reply.Scalar(SOUND_REPLY_SPU_ADDR) = 0x90000;
    SOUND_SetSPUWriteAddress(0x95010);
    Exchange();
    EXPECT_EQ(SOUND_SPU_ADDR, 0x95010u);
    Exchange();
    EXPECT_EQ(SOUND_SPU_ADDR, 0x90000u);
}

TEST_F(SoundProtocol, RepliesWithCountsPastTheirWordsAreRefused)
{
    fake().reply.Scalar(SOUND_REPLY_SPU_ADDR) = 0x90000;
    Exchange();
    // N beyond the 48 streams: nothing is read.
    std::memset(sbuff2, 0xFF, sizeof(sbuff2));
    // One record more than there are streams. The rest of the buffer is all ones, so reading any
    // of it would show in the address or the stream status.
    sbuff2[0] = 49;
    SOUND_CopyIOPBuffer();
    EXPECT_EQ(SOUND_SPU_ADDR, 0x90000u);
    EXPECT_EQ(SOUND_STREAM_STATUS[0], SOUND_STREAM_FREE);
    // M beyond the 48 streams: 48 addresses are taken.
    std::memset(sbuff2, 0, sizeof(sbuff2));
    sbuff2[0] = 48;
    // Scalars follow the stream records, six words each, so with 48 records they begin at word
    // 288.
    uint32_t* scalars = &sbuff2[6 * 48];
    // The serial must differ from the last one taken, or the whole reply would be skipped and the
    // buffer count never tested.
    scalars[SOUND_REPLY_SERIAL] = 999;
    scalars[SOUND_REPLY_NUM_BUFFERS] = 0xFFFFFFFF;
    for (int i = 6 * 48 + SOUND_REPLY_BUFFERS; i < SOUND_REPLY_WORDS; ++i)
        sbuff2[i] = 0xABC;
    SOUND_CopyIOPBuffer();
    EXPECT_EQ(SOUND_LastCounter, 999u);
    EXPECT_EQ(SOUND_STREAM_IOP_BUFFER_ADDR[47], 0xABCu);
}

TEST_F(SoundProtocol, DiscErrorsPauseTheStreamsAndAskAgainOnceTheDiscIsReady)
{
    SoundReply& r = fake().reply;
    r.Scalar(SOUND_REPLY_CD_FLAGS) = 1u | 4u;
    Exchange();
    // Forgets the exchange's own send, so that the commands counted below are those of
    // SOUND_HandleCDErrors alone.
    fake().blocks.clear();
    EXPECT_EQ(SOUND_HandleCDErrors(), -1);
    auto sent = fake().AllCommands();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, SOUND_CMD_CD_ERROR);
    EXPECT_EQ(sent[1].id, SOUND_CMD_GET_STATUS);

    // The disc is back: pause once more, then ask for the last stream again.
    r.Scalar(SOUND_REPLY_CD_FLAGS) = 1u;
    Exchange();
    fake().blocks.clear();
    // The error flag is still set although the disc is ready, so the result stays -1; what changes
    // is that the ready command now follows the pause.
    EXPECT_EQ(SOUND_HandleCDErrors(), -1);
    sent = fake().AllCommands();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].id, SOUND_CMD_CD_ERROR);
    EXPECT_EQ(sent[2].id, SOUND_CMD_CD_READY);

    // Only the internal error left: reported, nothing sent.
    r.Scalar(SOUND_REPLY_CD_FLAGS) = 2u;
    Exchange();
    fake().blocks.clear();
    EXPECT_EQ(SOUND_HandleCDErrors(), -2);
    EXPECT_TRUE(fake().blocks.empty());
    r.Scalar(SOUND_REPLY_CD_FLAGS) = 0;
    Exchange();
    EXPECT_EQ(SOUND_HandleCDErrors(), 0);
}

} // namespace
