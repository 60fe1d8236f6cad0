// The memory-card widget's operations as the screens see them: the messages
// each raises with their answer counts, input off while the card works,
// deletes and listings that finish, and the console's card name and space.
#include "tests/Global/fe/memcard_Fixture.h"

#include <string>

#include "Global/src/fe/FEInputs.h"
#include "psx2/src/platFE/OBMemCardPS2.h"

namespace {

using namespace memcardtest;

// Runs the widget's operations to their end and compares the whole run of messages with their
// answer counts, not just the last message. Outcome services the widget until its file system is
// idle and then empties the record, so successive calls in one test report separate operations. A
// listing raises no message; RecordListing notes its completion in a tListing instead. Between a
// started operation and its end cFEInputs::mReadPad must be off, which the tests check on both
// sides.
struct tListing {
    int calls = 0;
    int finished = 0;
};

// `finished` keeps the latest value, while `calls` tells one completion from several.
void RecordListing(void* object, int finished)
{
    tListing* l = static_cast<tListing*>(object);
    ++l->calls;
    l->finished = finished;
}

class MemCardOpsTest : public MemCardWidgetTest {
protected:
    // Runs the widget until its file system is idle again, and gives the
    // messages raised (with their answer counts) since the start.
    std::vector<std::pair<unsigned, unsigned>> Outcome()
    {
        // The bound of 600 frames, ten seconds, turns a stuck operation into a failed test. If the
        // request already ended inside its own call, the state is idle and no frame is run, but
        // its messages are still gathered.
        for (int frame = 0; frame < 600 && widget->mFileSysState != eFILE_SYS_IDLE; ++frame)
            widget->Service(1.0f / 60.0f);
        std::vector<std::pair<unsigned, unsigned>> out;
        // Index i pairs the two lists, which holds if they were last cleared together; clearing
        // `seen` alone would match new messages with old answer counts.
        for (size_t i = 0; i < messages.seen.size(); ++i)
            out.emplace_back(messages.seen[i], messages.answers[i]);
        messages.seen.clear();
        messages.answers.clear();
        return out;
    }
    bool SettingsOnCard() { return HostFileExists(SaveFolder() + "/KREXPRO.db"); }
};

using Messages = std::vector<std::pair<unsigned, unsigned>>;

// The order of the cases matters: the save leaves the file that the load reads and the delete
// removes, and after the delete the two "of nothing" cases find no file.
TEST_F(MemCardOpsTest, EveryOperationEndsInItsMessagesWithTheirAnswers)
{
    struct Case {
        const char* what;
        void (*stage)();  // the card before the operation
        int operation;    // 0 save, 1 load, 2 delete of the settings
        // Pairs of message and answer count. {{3, 0}, {4, 1}} is the start of a save, which asks
        // nothing, and then its success with one answer. A save without a card gives the single
        // pair {5, 2}, with no start before it.
        Messages expected;
    } cases[] = {
        {"save", [] {}, 0, {{3, 0}, {4, 1}}},
        {"load", [] {}, 1, {{0, 0}, {1, 1}}},
        {"delete", [] {}, 2, {{25, 0}, {26, 1}}},
        {"delete of nothing", [] {}, 2, {{25, 0}, {27, 2}}},
        {"load of nothing", [] {}, 1, {{0, 0}, {2, 1}}},
        {"save without a card", [] { mcHostRemoveCard(0, 0); }, 0, {{5, 2}}},
        {"load without a card", [] { mcHostRemoveCard(0, 0); }, 1, {{18, 1}}},
        {"delete without a card", [] { mcHostRemoveCard(0, 0); }, 2, {{5, 2}}},
        {"save to a full card", [] { mcHostFillCard(0, 0, 0); }, 0, {{3, 0}, {11, 2}}},
        {"save to an unformatted card", [] { mcHostInsertBlankCard(0, 0, false); }, 0, {{3, 0}, {7, 2}}},
        {"load from an unformatted card", [] { mcHostInsertBlankCard(0, 0, false); }, 1, {{2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back a card that an earlier case took out, before this case's stage changes it.
        mcHostInsertCard(0, 0);
        c.stage();
        // The widget must have noticed the staged card before the request, and whatever it raised
        // meanwhile is dropped so that it does not count as part of the outcome.
        Settle();
        messages.seen.clear();
        messages.answers.clear();
        if (c.operation == 0)
            widget->SaveKrexFile(eSETTINGS_FILE, nullptr, nullptr);
        else if (c.operation == 1)
            widget->LoadKrexFile(eSETTINGS_FILE, nullptr);
        else
            widget->DeleteFile(eSETTINGS_FILE, nullptr);
        EXPECT_EQ(Outcome(), c.expected);
        EXPECT_EQ(widget->mFileSysState, eFILE_SYS_IDLE);
        EXPECT_TRUE(cFEInputs::mReadPad) << "input is back on once the card has answered";
    }
}

TEST_F(MemCardOpsTest, InputIsOffWhileTheCardWorksAndASecondRequestIsIgnored)
{
    ASSERT_EQ(SaveSettings(), MEMCARD_MSG_SAVE_DONE);
    // Otherwise the save's own messages would stand in front of the load's in the Outcome below.
    messages.seen.clear();
    messages.answers.clear();
    ASSERT_TRUE(widget->LoadKrexFile(eSETTINGS_FILE, nullptr));
    // Input goes off within the request itself, before any frame has been serviced.
    EXPECT_FALSE(cFEInputs::mReadPad);
    EXPECT_FALSE(widget->LoadKrexFile(eSETTINGS_FILE, nullptr));
    EXPECT_EQ(Outcome(), (Messages{{0, 0}, {1, 1}})) << "the second load raised nothing";
    EXPECT_TRUE(cFEInputs::mReadPad);

    ASSERT_TRUE(widget->DeleteFile(eSETTINGS_FILE, nullptr));
    EXPECT_FALSE(cFEInputs::mReadPad);
    EXPECT_FALSE(widget->DeleteFile(eSETTINGS_FILE, nullptr));
    EXPECT_EQ(Outcome(), (Messages{{25, 0}, {26, 1}}));
    EXPECT_FALSE(SettingsOnCard());
}

TEST_F(MemCardOpsTest, ADeleteRemovesOnlyItsSaveAndIsNotRetried)
{
    // A season has to be running, or the season saves below would be refused.
    cFakeSeason season;
    ASSERT_EQ(SaveSettings(), MEMCARD_MSG_SAVE_DONE);
    for (const char* name : {"First", "Second"}) {
        ASSERT_TRUE(widget->SaveKrexFile(eSEASON_FILE, const_cast<char*>(name), nullptr));
        // Outcome also brings the file system back to idle, which the next save needs because a
        // request made while the card works is ignored.
        ASSERT_EQ(Outcome().back().first, MEMCARD_MSG_SAVE_DONE);
    }
    ASSERT_TRUE(widget->DeleteFile(eSEASON_FILE, "First"));
    EXPECT_EQ(Outcome().back().first, MEMCARD_MSG_DELETE_DONE);
    EXPECT_FALSE(HostFileExists(SaveFolder() + "/First.ds"));
    EXPECT_TRUE(HostFileExists(SaveFolder() + "/Second.ds"));
    EXPECT_TRUE(SettingsOnCard());

    // The save before the delete is not what a retry repeats.
    widget->RetryLastOp();
    // An empty outcome means the retry started nothing at all; repeating the save of "Second"
    // would have raised messages here.
    EXPECT_TRUE(Outcome().empty());
    EXPECT_FALSE(HostFileExists(SaveFolder() + "/First.ds"));
}

TEST_F(MemCardOpsTest, AListingFinishesWithTheSavesOfItsKind)
{
    cFakeSeason season;
    tListing listing;
    widget->mListingCallback = RecordListing;
    widget->mListingObject = &listing;
    for (const char* name : {"Alpha", "Beta"}) {
        ASSERT_TRUE(widget->SaveKrexFile(eSEASON_FILE, const_cast<char*>(name), nullptr));
        ASSERT_EQ(Outcome().back().first, MEMCARD_MSG_SAVE_DONE);
    }
    ASSERT_TRUE(widget->ListFiles(eSEASON_FILE));
    EXPECT_FALSE(cFEInputs::mReadPad);
    EXPECT_TRUE(Outcome().empty()) << "a listing raises no message";
    EXPECT_EQ(listing.calls, 1);
    EXPECT_EQ(listing.finished, 1);
    EXPECT_TRUE(cFEInputs::mReadPad);
    ASSERT_EQ(widget->mDBFile.GetFileCount(), 2);
    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i) {
        char name[40];
        widget->mDBFile.GetFileName(name, i);
        names.push_back(name);
    }
    // Sorted so that the test does not depend on the order in which the card gives its files.
    std::sort(names.begin(), names.end());
    // A listed name ends in ".d", while the file on the card ends in ".ds".
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha.d", "Beta.d"}));

    mcHostRemoveCard(0, 0);
    Settle();
    // The request is refused at once, so the callback does not run a second time and the count
    // below stays at 1.
    EXPECT_FALSE(widget->ListFiles(eSEASON_FILE)) << "no card, no listing";
    EXPECT_EQ(listing.calls, 1);
}

TEST_F(MemCardOpsTest, TheConsoleWidgetNamesItsCardAndItsFreeSpace)
{
    // The fixture's widget is replaced through the same pointer, so the helpers drive the new one
    // and TearDown deletes it. The message callback belonged to the old widget and has to be set
    // again.
    delete widget;
    cOBMemCardPS2* ps2 = new cOBMemCardPS2();
    widget = ps2;
    widget->mOverlayCallback = RecordMessage;
    widget->mOverlayObject = &messages;
    Settle();
    char text[cOBMemCardBase::NAME_SIZE];
    ps2->GetCardName(text);
    EXPECT_STREQ(text, "MEMORY CARD slot 1");
    ps2->GetFreeSpace(text);
    // The expected text is built from the file system's own figure, so it holds for whatever size
    // the card has; the check for more than 0 below keeps an unread card from passing.
    const std::string expected = std::to_string(widget->mDBFile.GetFreeSpaceOnDevice(true, 0)) + " KB Free";
    EXPECT_EQ(text, expected);
    EXPECT_GT(widget->mDBFile.GetFreeSpaceOnDevice(true, 0), 0);
    EXPECT_FALSE(ps2->ValidSharedFiles());
    ASSERT_EQ(SaveSettings(), MEMCARD_MSG_SAVE_DONE);
    EXPECT_TRUE(ps2->ValidSharedFiles()) << "the save wrote the icon files";
}

}  // namespace
