// Banks in sound memory: stacked at the write address, unloaded in reverse,
// queued while another loads, slots reloaded in place, patches found by
// name; and the bank header read from its bytes.
#include "SoundDriverFixture.h"

#include "bSound/src/Psx2/bDriverLowPS2.h"

namespace {

using Words = std::vector<uint16_t>;

std::string Numbered(char prefix, int i)
{
    char name[16];
    std::snprintf(name, sizeof(name), "%c%d", prefix, i);
    return name;
}

class SoundBanks : public SoundDriverTest {
protected:
    void WriteSimpleBank(const std::string& name, int sounds, uint32_t bodySize)
    {
        std::vector<SOUND_PATCH_INFO> patches;
        for (int i = 0; i < sounds; ++i)
            patches.push_back(MakePatch(Numbered('p', i).c_str(), 0, static_cast<uint32_t>(i * 16)));
        WriteBank(name, patches, bodySize);
    }
    // The module moves its write address past a bank it has loaded; the
    // stand-in reports that in its replies from now on.
    void ModuleWroteUpTo(uint32_t address) { fake().reply.Scalar(SOUND_REPLY_SPU_ADDR) = address; }
};

TEST_F(SoundBanks, BanksStackAndUnloadInReverse)
{
    WriteSimpleBank("A", 2, 0x100);
    WriteSimpleBank("B", 3, 0x200);
    ModuleWroteUpTo(0x95010);
    ASSERT_EQ(LoadBank("A"), 0);
    ModuleWroteUpTo(0x95110);
    bSnd_Flush(true);
    ASSERT_EQ(LoadBank("B"), 0);
    ModuleWroteUpTo(0x95310);
    bSnd_Flush(true);
    EXPECT_EQ(bSnd_BankNumber("A"), 0);
    EXPECT_EQ(bSnd_BankNumber("B"), 1);
    EXPECT_EQ(bSnd_BankNumber("C"), BSND_ERR_BANK_NOT_LOADED);
    EXPECT_EQ(bSndDrv.m_aPatch[0].Offset, 0x95010u);
    EXPECT_EQ(bSndDrv.m_aPatch[1].Offset, 0x95020u);
    EXPECT_EQ(bSndDrv.m_aPatch[2].Offset, 0x95110u);
    EXPECT_EQ(bSndDrv.m_lNumPatchesLoaded, 5);
    // The module was told where each patch lies.
    const auto patched = SentWithId(SOUND_CMD_PATCH_SFX);
    ASSERT_EQ(patched.size(), 5u);
    EXPECT_EQ(patched[4].ops, (Words{4, 0x0009, 0x5130}));

    fake().blocks.clear();
    EXPECT_EQ(bSnd_BankUnload("A"), 2);
    EXPECT_EQ(bSnd_BankUnload("Z"), 1);
    EXPECT_EQ(bSnd_BankUnload("B"), 0);
    EXPECT_EQ(SOUND_SPU_ADDR, 0x95110u);
    EXPECT_EQ(SentWithId(SOUND_CMD_FREE_SPOTFX_ID).size(), 3u);
    EXPECT_EQ(bSnd_GetIsBankLoaded("B"), 0);
    EXPECT_EQ(bSndDrv.m_lNumPatchesLoaded, 2);
    EXPECT_EQ(bSnd_BankUnload("A"), 0);
    EXPECT_EQ(SOUND_SPU_ADDR, 0x95010u);
    EXPECT_EQ(bSndDrv.m_lNumRegionsLoaded, 0);
    EXPECT_EQ(bSndDrv.m_MostPatchesLoadedYet, 5);
}

TEST_F(SoundBanks, AModuleDrivenLoadStreamsTheBodyThroughTheFirstFreeEvenStream)
{
    WriteSimpleBank("A", 1, 0x80);
    SOUND_STREAM_STATUS[0] = SOUND_STREAM_PLAYING;
    ASSERT_EQ(bSnd_BankLoad("A", BSND_NEXT_REGION, false), 0);
    EXPECT_EQ(bSndDrv.m_Bank.State, 1);
    EXPECT_EQ(bSndDrv.m_Bank.StrmChan, 2);
    const auto plays = SentWithId(SOUND_CMD_PLAY_STREAM);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].ops, (Words{2, 0 + 256 * 2, 0, 0, 0, 127, 0}));
    EXPECT_STREQ(bSndDrv.m_OpenFileList[2].Name, "host0:sound\\A.msb");
    EXPECT_EQ(bSnd_DriverUpdate(), 1);
    EXPECT_EQ(bSnd_GetIsBankLoaded("A"), 0);  // not before the module is done
    FinishModuleLoad();
    EXPECT_EQ(bSnd_GetIsBankLoaded("A"), 1);
}

TEST_F(SoundBanks, ABlockingLoadMovesTheBodyInStagingBufferPieces)
{
    // Stream 0's buffer in I/O processor memory, as the module reports it.
    fake().reply.Scalar(SOUND_REPLY_NUM_BUFFERS) = 1;
    fake().reply.Scalar(SOUND_REPLY_BUFFERS) = 0x40000;
    ModuleWroteUpTo(0x95010);
    bSnd_Flush(true);
    WriteSimpleBank("Big", 1, 0x28000);  // a piece of 0x20000 and one of 0x8000
    ASSERT_EQ(bSnd_BankLoad("Big", BSND_NEXT_REGION, true), 0);
    ASSERT_GT(RunUntilIdle(), 0);
    EXPECT_EQ(bSnd_GetIsBankLoaded("Big"), 1);
    const auto copies = SentWithId(SOUND_CMD_TRANS_IOP_TO_SPU);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].ops, (Words{0x0004, 0x0000, 0x0009, 0x5010, 0x0002, 0x0000}));
    EXPECT_EQ(copies[1].ops, (Words{0x0004, 0x0000, 0x000B, 0x5010, 0x0000, 0x8000}));
    EXPECT_EQ(SOUND_SPU_ADDR, 0x95010u + 0x28000u);
    // The last piece is in the stream's buffer: body bytes 0x20000 on.
    const uint8_t* iop = iopMemoryAt(0x40000, 0x8000);
    ASSERT_NE(iop, nullptr);
    EXPECT_EQ(iop[0], BodyByte(0x20000, {0x28000}));
    EXPECT_EQ(iop[0x7FFF], BodyByte(0x27FFF, {0x28000}));
    EXPECT_EQ(iop[0x7FF1], BodyByte(0x27FF1, {0x28000}));
    EXPECT_EQ(iop[0x12], BodyByte(0x20012, {0x28000}));
    EXPECT_EQ(SOUND_STREAM_STATUS[0], SOUND_STREAM_FREE);
}

TEST_F(SoundBanks, LoadsRequestedDuringALoadAreServedInOrder)
{
    for (const char* name : {"A", "B", "C", "D"})
        WriteSimpleBank(name, 1, 0x40);
    ASSERT_EQ(bSnd_BankLoad("A", BSND_NEXT_REGION, false), 0);
    EXPECT_EQ(bSnd_BankLoad("B", 1, false), 0);
    EXPECT_EQ(bSnd_BankLoad("C", 2, false), 0);
    EXPECT_EQ(bSnd_BankLoad("D", 3, false), 0);
    EXPECT_EQ(bSndDrv.m_lBankQueueSize, 3);
    for (int i = 0; i < 4; ++i)
        FinishModuleLoad();
    EXPECT_EQ(bSndDrv.m_lBankQueueSize, 0);
    const char* order[] = {"A", "B", "C", "D"};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(bSnd_BankNumber(order[r]), r) << order[r];
    // At most 15 wait.
    WriteSimpleBank("E", 1, 0x40);
    ASSERT_EQ(bSnd_BankLoad("E", BSND_NEXT_REGION, false), 0);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(bSnd_BankLoad(Numbered('Q', i).c_str(), 5 + i, false), 0);
    EXPECT_EQ(bSnd_BankLoad("Q15", 20, false), BSND_ERR_BANK_LOAD);
}

TEST_F(SoundBanks, LoadsForTheNextRegionQueuedDuringALoadEachGetARegionOfTheirOwn)
{
    for (const char* name : {"A", "B", "C"})
        WriteSimpleBank(name, 1, 0x40);
    ASSERT_EQ(bSnd_BankLoad("A", BSND_NEXT_REGION, false), 0);
    EXPECT_EQ(bSnd_BankLoad("B", BSND_NEXT_REGION, false), 0);
    EXPECT_EQ(bSnd_BankLoad("C", BSND_NEXT_REGION, false), 0);
    for (int i = 0; i < 3; ++i)
        FinishModuleLoad();
    EXPECT_EQ(bSndDrv.m_lNumRegionsLoaded, 3);
    const char* order[] = {"A", "B", "C"};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(bSnd_BankNumber(order[r]), r) << order[r];
}

TEST_F(SoundBanks, ALoadThatCannotStartGivesWayToTheNext)
{
    WriteSimpleBank("A", 1, 0x40);
    WriteSimpleBank("C", 1, 0x40);
    ASSERT_EQ(bSnd_BankLoad("A", BSND_NEXT_REGION, false), 0);
    EXPECT_EQ(bSnd_BankLoad("Missing", 1, false), 0);
    EXPECT_EQ(bSnd_BankLoad("C", 1, false), 0);
    FinishModuleLoad();
    FinishModuleLoad();
    EXPECT_EQ(bSnd_BankNumber("C"), 1);
    EXPECT_EQ(bSndDrv.m_lBankQueueSize, 0);
}

TEST_F(SoundBanks, SlotReloads)
{
    WriteSimpleBank("A", 2, 0x100);
    WriteSimpleBank("Slot", 2, 0x100);
    WriteSimpleBank("B", 1, 0x100);
    ModuleWroteUpTo(0x95010);
    ASSERT_EQ(LoadBank("A"), 0);
    ModuleWroteUpTo(0x95110);
    bSnd_Flush(true);
    ASSERT_EQ(LoadBank("Slot"), 0);
    ModuleWroteUpTo(0x95210);
    bSnd_Flush(true);
    ASSERT_EQ(LoadBank("B"), 0);
    ModuleWroteUpTo(0x95310);
    bSnd_Flush(true);

    // Another patch count: refused, slot and write address untouched.
    WriteSimpleBank("Three", 3, 0x80);
    EXPECT_EQ(bSnd_BankLoad("Three", 1, false), BSND_ERR_BANK_LOAD);
    bSnd_Flush(true);
    EXPECT_EQ(SOUND_SPU_ADDR, 0x95310u);
    EXPECT_EQ(bSndDrv.m_aPatch[2].Offset, 0x95110u);
    EXPECT_STREQ(bSndDrv.m_aPatch[2].Name, "p0");
    // A body larger than the slot's room: refused.
    WriteSimpleBank("Wide", 2, 0x101);
    EXPECT_EQ(bSnd_BankLoad("Wide", 1, false), BSND_ERR_BANK_LOAD);
    EXPECT_EQ(SOUND_SPU_ADDR, 0x95310u);

    // Same count, fits: loads into the slot, then the top of the stack returns.
    std::vector<SOUND_PATCH_INFO> other = {MakePatch("q0", 0, 0), MakePatch("q1", 0, 0x40)};
    WriteBank("Other", other, 0xC0);
    ASSERT_EQ(bSnd_BankLoad("Other", 1, false), 0);
    EXPECT_EQ(SOUND_SPU_ADDR, 0x95110u);
    fake().blocks.clear();
    ModuleWroteUpTo(0x951D0);
    FinishModuleLoad();
    EXPECT_EQ(SOUND_SPU_ADDR, 0x95310u);
    EXPECT_EQ(bSnd_BankNumber("Other"), 1);
    EXPECT_EQ(bSnd_GetPatchID("Other", "q1"), 3);
    EXPECT_EQ(bSndDrv.m_aPatch[3].Offset, 0x95150u);
    EXPECT_EQ(bSndDrv.m_lNumRegionsLoaded, 3);
    // The next bank goes on top, not into the slot.
    WriteSimpleBank("C", 1, 0x40);
    ModuleWroteUpTo(0x95310);
    bSnd_Flush(true);
    ASSERT_EQ(LoadBank("C"), 0);
    EXPECT_EQ(bSndDrv.m_aPatch[5].Offset, 0x95310u);
    EXPECT_EQ(bSnd_BankNumber("C"), 3);
}

TEST_F(SoundBanks, RefusedLoads)
{
    WriteSimpleBank("A", 1, 0x40);
    ASSERT_EQ(LoadBank("A"), 0);
    EXPECT_EQ(bSnd_BankLoad("A", BSND_NEXT_REGION, false), BSND_ERR_BANK_LOAD);  // already loaded
    EXPECT_EQ(bSnd_BankLoad("NoSuch", BSND_NEXT_REGION, false), BSND_ERR_BANK_LOAD);
    WriteSimpleBank("B", 1, 0x40);
    EXPECT_EQ(bSnd_BankLoad("B", 5, false), BSND_ERR_BANK_LOAD);   // past the stack
    EXPECT_EQ(bSnd_BankLoad("B", 50, false), BSND_ERR_BANK_LOAD);  // past the table
    // A body larger than the sound memory above the write address.
    ModuleWroteUpTo(0x1F0000);
    bSnd_Flush(true);
    WriteSimpleBank("Huge", 1, 0x10001);
    EXPECT_EQ(bSnd_BankLoad("Huge", BSND_NEXT_REGION, false), BSND_ERR_BANK_LOAD);
    WriteSimpleBank("Fits", 1, 0x10000);
    EXPECT_EQ(bSnd_BankLoad("Fits", BSND_NEXT_REGION, false), 0);
    FinishModuleLoad();
    // Patches whose data lies past the body: the header is damaged.
    WriteBank("Bad", {MakePatch("x", 0, 0x40)}, 0x40);
    EXPECT_EQ(bSnd_BankLoad("Bad", BSND_NEXT_REGION, false), BSND_ERR_BANK_LOAD);
    // More patches than the table holds.
    std::vector<SOUND_PATCH_INFO> many(300, MakePatch("m", 0, 0));
    WriteBank("Many", many, 0x40);
    EXPECT_EQ(bSnd_BankLoad("Many", BSND_NEXT_REGION, false), BSND_ERR_BANK_LOAD);
    EXPECT_EQ(bSndDrv.m_lNumRegionsLoaded, 2);
    EXPECT_EQ(bSndDrv.m_Bank.State, 0);
}

TEST_F(SoundBanks, PatchLookups)
{
    // One stereo and two mono sounds: four entries, three sounds.
    WriteBank("Mix", {MakePatch("Wide", 0, 0, 32000, 0x100), MakePatch("Wide", 1, 16, 32000, 0x100),
                      MakePatch("Beep", 0, 32, 11025, 0x200), MakePatch("Boop", 0, 48)},
              64);
    ASSERT_EQ(LoadBank("Mix"), 0);
    EXPECT_EQ(bSnd_GetNumberOfPatches(0), 3);
    EXPECT_EQ(bSnd_GetNumberOfPatches(1), 0);
    EXPECT_STREQ(bSnd_PatchName(0, 0), "Wide");
    EXPECT_STREQ(bSnd_PatchName(0, 1), "Beep");
    EXPECT_STREQ(bSnd_PatchName(0, 2), "Boop");
    EXPECT_EQ(bSnd_PatchName(0, 3), nullptr);
    EXPECT_EQ(bSnd_PatchName(1, 0), nullptr);
    EXPECT_EQ(bSnd_GetPatchID("Mix", "Wide"), 1);  // the highest entry of the sound
    EXPECT_EQ(bSnd_GetPatchChannels("Mix", "Wide"), 2);
    EXPECT_EQ(bSnd_GetPatchChannels("Mix", "Beep"), 1);
    EXPECT_EQ(bSnd_GetPatchPitch("Mix", "Beep"), 11025);
    EXPECT_EQ(bSnd_GetPatchVolume("Mix", "Beep"), 0x200);
    EXPECT_EQ(bSnd_GetPatchVolume("Mix", "None"), 0);
    EXPECT_EQ(bSnd_GetPatchID("Gone", "Wide"), BSND_ERR_PATCH_NOT_FOUND);
    EXPECT_EQ(bSnd_GetPatchID("#", "\x03"), 3);
    EXPECT_EQ(bSnd_GetPatchID("#", "\x04"), BSND_ERR_PATCH_NOT_FOUND);
}

TEST(SoundBankHeader, ReadsTheRecordsTheHeadCounts)
{
    const SOUND_PATCH_INFO records[3] = {MakePatch("one", 0, 0), MakePatch("two", 0, 16), MakePatch("two", 1, 32)};
    std::vector<uint8_t> image = bSnd_WriteBankHeader(records, 3, 4);
    ASSERT_EQ(image.size(), 172u);  // 12 + 3 x 52 + 4
    // A hand-made record: the layout from its table, byte for byte.
    const uint8_t* r = image.data() + 12 + 52;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r)), "two");
    EXPECT_EQ(r[33], 0x00);
    EXPECT_EQ(r[34] | r[35] << 8, 22050);
    EXPECT_EQ(r[40], 16);
    EXPECT_EQ(image[12 + 2 * 52 + 33], 0x10);
    EXPECT_EQ(image[4], 4);
    EXPECT_EQ(image[8], 3);

    SOUND_PATCH_INFO out[4] = {};
    EXPECT_EQ(bSnd_ReadBankPatches(image.data(), int(image.size()), out, 4), 3);
    EXPECT_STREQ(out[2].Name, "two");
    EXPECT_EQ(out[2].LoopChannel, 0x10);
    EXPECT_EQ(out[1].Offset, 16u);
    // Too small a table, a short file, padding past the end, a count the bytes do not hold.
    EXPECT_EQ(bSnd_ReadBankPatches(image.data(), int(image.size()), out, 2), -1);
    EXPECT_EQ(bSnd_ReadBankPatches(image.data(), 11, out, 4), -1);
    EXPECT_EQ(bSnd_ReadBankPatches(image.data(), int(image.size()) - 5, out, 4), -1);
    image[4] = 200;
    EXPECT_EQ(bSnd_ReadBankPatches(image.data(), int(image.size()), out, 4), -1);
    image[4] = 4;
    image[8] = 4;
    EXPECT_EQ(bSnd_ReadBankPatches(image.data(), int(image.size()), out, 4), -1);
    // A name without its end is cut inside its field.
    image[8] = 3;
    std::memset(image.data() + 12, 'x', 32);
    EXPECT_EQ(bSnd_ReadBankPatches(image.data(), int(image.size()), out, 4), 3);
    EXPECT_EQ(std::strlen(out[0].Name), 31u);
}

} // namespace
