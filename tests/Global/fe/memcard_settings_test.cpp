// The settings on the memory card: read once at start-up, written when a
// screen that edited them is left, and the card screen's listing and
// delete, over the host's card folders.
#include "tests/Global/fe/memcard_Fixture.h"

#include <string>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/fe/overlay/PKSaveSettings.h"
#include "Global/src/fe/overlay/SeasonHubSupport.h"

using namespace memcardtest;

namespace {

// Follows the settings to the card and back through LoadSettingsAtBoot, SaveSettingsIfChanged and
// the cPKSaveSettings screen. What is known to be on the card decides whether a save is needed, so
// SetUp forgets it and one test cannot influence the next. A restart is played within the same run
// by putting the defaults back and loading again. SaveSettingsIfChanged gives its outcome as its
// result, so no frames are serviced for it here, while the screen's listing and delete need
// Service calls until their flags change.
class MemCardSettingsTest : public MemCardWidgetTest {
protected:
    void SetUp() override
    {
        MemCardWidgetTest::SetUp();
        ForgetSettingsOnCard();
    }
    // A reference into the live database: writing through it is an edit as a screen would make it,
    // and reading it after a load shows what the load brought.
    tGameSettings& S() { return *pDBManager->mDBGame->GetGameSettings(); }
    std::string SettingsPath() { return SaveFolder() + "/KREXPRO.db"; }
    bool SettingsOnCard() { return HostFileExists(SettingsPath()); }
};

TEST_F(MemCardSettingsTest, ASavedChangeIsWhatTheNextStartReads)
{
    // A blank card: nothing to read, nothing said.
    testing::internal::CaptureStderr();
    LoadSettingsAtBoot();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const uint8_t standard = S().periodLength;

    // Set relative to the default, so it is sure to differ from it whatever the default is.
    S().periodLength = static_cast<uint8_t>(standard + 4);
    EXPECT_EQ(SaveSettingsIfChanged(), MEMCARD_MSG_SAVE_DONE);
    EXPECT_TRUE(SettingsOnCard());
    EXPECT_STREQ(SettingsCardText(), "SETTINGS SAVED");
    // Leaving a screen without a change writes nothing.
    const Bytes written = ReadHostFile(SettingsPath());
    EXPECT_EQ(SaveSettingsIfChanged(), MEMCARD_MSG_NONE);

    // The next start: defaults first, then the card.
    pDBManager->mDBGame->SetDefaultGameSettings(true);
    // Without this check a load that did nothing could pass, because the edited value would still
    // be there.
    ASSERT_EQ(S().periodLength, standard);
    LoadSettingsAtBoot();
    EXPECT_EQ(S().periodLength, standard + 4);
    EXPECT_EQ(SaveSettingsIfChanged(), MEMCARD_MSG_NONE) << "what was read is what the card holds";
    EXPECT_EQ(ReadHostFile(SettingsPath()), written);
}

TEST_F(MemCardSettingsTest, ADamagedOrForeignFileIsNamedTheDefaultsStandAndTheFileStays)
{
    S().periodLength = 9;
    ASSERT_EQ(SaveSettingsIfChanged(), MEMCARD_MSG_SAVE_DONE);
    const Bytes good = ReadHostFile(SettingsPath());
    struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"a byte changed", good},
        {"too short", Bytes(good.begin(), good.begin() + 100)},
        {"too long", good},
    };
    // One bit differs and the length is right, so this file can be told from a good one by its
    // contents alone; the extra byte further down tests the length instead.
    cases[0].file[200] ^= 0x40;
    cases[2].file.push_back(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteHostFile(SettingsPath(), c.file);
        // The file was saved with a period length of 9, so starting from the defaults makes a
        // damaged file that was accepted show up as 9.
        pDBManager->mDBGame->SetDefaultGameSettings(true);
        const uint8_t standard = S().periodLength;
        testing::internal::CaptureStderr();
        LoadSettingsAtBoot();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("KREXPRO.db"), std::string::npos) << said;
        EXPECT_EQ(S().periodLength, standard);
        EXPECT_EQ(ReadHostFile(SettingsPath()), c.file) << "kept until the next change";
    }
    // The next change replaces it with a good one.
    S().periodLength = 7;
    // The refused file does not count as the settings on the card, so this edit is written over
    // it.
    EXPECT_EQ(SaveSettingsIfChanged(), MEMCARD_MSG_SAVE_DONE);
    EXPECT_EQ(ReadHostFile(SettingsPath()).size(), good.size());
    pDBManager->mDBGame->SetDefaultGameSettings(true);
    LoadSettingsAtBoot();
    EXPECT_EQ(S().periodLength, 7);
}

TEST_F(MemCardSettingsTest, NoCardOrAFullCardIsSaidAndTheSettingsHoldForTheRun)
{
    struct {
        const char* what;
        void (*card)();
        unsigned message;
    } cases[] = {
        {"no card", [] { mcHostRemoveCard(0, 0); }, MEMCARD_MSG_NO_CARD},
        {"a full card", [] { mcHostFillCard(0, 0, 0); }, MEMCARD_MSG_NO_ROOM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts the case from a fresh card, so that the removed card of the first case does not
        // carry over into the second.
        mcHostReset(true);
        mcHostInsertCard(0, 0);
        c.card();
        Settle();
        // With nothing known to be on the card, the save below has to be attempted.
        ForgetSettingsOnCard();
        S().periodLength = 12;
        EXPECT_EQ(SaveSettingsIfChanged(), c.message);
        EXPECT_STREQ(SettingsCardText(), seasonhub::CardMessage(c.message));
        EXPECT_EQ(S().periodLength, 12);
        EXPECT_FALSE(SettingsOnCard());
        // Still not on the card: the next leave tries again.
        EXPECT_EQ(SaveSettingsIfChanged(), c.message);
    }
}

TEST_F(MemCardSettingsTest, TheCardScreenListsTheSavesAndDeletesOneOnASecondPress)
{
    ASSERT_EQ(SaveSettings(), MEMCARD_MSG_SAVE_DONE);
    ASSERT_TRUE(SettingsOnCard());
    cPKSaveSettings screen("savesettings.fng");
    // The listing takes a number of frames; 200 of them, a little over three seconds, bound the
    // wait, and the assertion after the loop catches a listing that never came.
    for (int frame = 0; frame < 200 && !screen.mbListed; ++frame)
        screen.Service(1.0f / 60);
    ASSERT_TRUE(screen.mbListed);
    ASSERT_EQ(screen.mNumEntries, 1);
    EXPECT_EQ(screen.mEntries[0].type, eSETTINGS_FILE);

    // The screen gets its buttons as hashed message names, so the test sends the hash instead of
    // pressing a pad.
    screen.NotificationMessage(FEHashUpper("CARD DELETE"), nullptr, 1, nullptr);
    EXPECT_TRUE(SettingsOnCard()) << "the first press only asks";
    EXPECT_NE(std::string(screen.mStatus).find("SQUARE AGAIN"), std::string::npos);
    screen.NotificationMessage(FEHashUpper("CARD DELETE"), nullptr, 1, nullptr);
    // Waits for two things, the end of the delete and the new listing after it, because the number
    // of entries checked below comes from that listing.
    for (int frame = 0; frame < 200 && (screen.mbDeleting || !screen.mbListed); ++frame)
        screen.Service(1.0f / 60);
    EXPECT_FALSE(SettingsOnCard());
    EXPECT_STREQ(screen.mStatus, "DELETED");
    EXPECT_EQ(screen.mNumEntries, 0);

    // Saving from the screen puts them back.
    screen.NotificationMessage(FEHashUpper("CARD SAVE SETTINGS"), nullptr, 1, nullptr);
    // No frame is serviced between the message and this check: the save is complete when the call
    // returns. The new listing still takes frames.
    EXPECT_TRUE(SettingsOnCard());
    for (int frame = 0; frame < 200 && !screen.mbListed; ++frame)
        screen.Service(1.0f / 60);
    EXPECT_EQ(screen.mNumEntries, 1);
}

}  // namespace
