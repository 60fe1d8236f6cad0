// The memory-card widget over the test disc's database and the host's card
// folders: a widget whose messages are recorded, and the helpers its tests
// share.
#pragma once

#include "bWare/inc/bBytes.h"
#include "tests/common/DBManagerTeardown.h"
#include "tests/host/iop/McTestSupport.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/fe/OBMemCardBase.h"
#include "Global/src/db/DBEquipment.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRecords.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBTeams.h"

using namespace mctest;

namespace memcardtest {

// Records what a memory-card widget reports and drives it frame by frame. SetUp hooks
// RecordMessage onto a new widget, so a message it raises lands in tMessages together with its
// answer count. RunUntil services the widget and looks at the newest message to decide when an
// operation has ended; SaveSettings and Load start an operation and wait that way, after clearing
// what earlier ones left. The two lists grow in step, but these helpers clear `seen` alone, so a
// test that pairs messages with answers has to clear both itself.
struct tMessages {
    std::vector<unsigned> seen;
    std::vector<unsigned> answers;
};

inline void RecordMessage(void* object, unsigned message, unsigned, unsigned answerCount)
{
    tMessages* m = static_cast<tMessages*>(object);
    m->seen.push_back(message);
    m->answers.push_back(answerCount);
}

// A season that runs while the test holds it, set up as the season screens
// would set it up.
class cFakeSeason : public cDBSeason {
public:
    cFakeSeason()
    {
        // Team 17, for example, lands in conference 1 at place 2 and in division 3 at place 2.
        for (int i = 0; i < SEASON_FILE_TEAMS; ++i) {
            mTeams[i] = static_cast<uint32_t>(i);
            mConferences[i / 15][i % 15] = static_cast<uint32_t>(i);
            mDivisions[i / 5][i % 5] = static_cast<uint32_t>(i);
        }
        mUserTeams = 3;
        mPlayoffLength = 7;
        mTradeDeadline = 1;
        mTradeLogic = 1;
    }
};

// The object registered with this callback must be an int; it goes up by one per call.
inline void CountFreeSpace(void* object)
{
    ++*static_cast<int*>(object);
}

// Puts the checksum word of an image right again after a change.
inline void FixCheckSum(Bytes& image)
{
    uint32_t sum = 0;
    // Word 0 is left out because it holds the checksum itself.
    for (size_t i = 4; i + 4 <= image.size(); i += 4)
        sum += bLoad32(image.data() + i);
    // The complement makes all the words, checksum included, add up to 0xFFFFFFFF: if the others
    // sum to 5, the checksum is 0xFFFFFFFA, stored as FA FF FF FF.
    uint32_t check = ~sum;
    for (int k = 0; k < 4; ++k)
        image[k] = static_cast<uint8_t>(check >> (8 * k));
}

class MemCardWidgetTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
        bFileInit();
        manager = new cDBManager();
        widget = new cOBMemCardBase();
        widget->mOverlayCallback = RecordMessage;
        widget->mOverlayObject = &messages;
    }
    void TearDown() override
    {
        delete widget;
        DeleteDBManagerForTest(manager);
        CardTest::TearDown();
    }

    // Frames until the widget raised one of the messages; false after a bound.
    bool RunUntil(std::initializer_list<unsigned> wanted, int maxFrames = 600)
    {
        for (int frame = 0; frame < maxFrames; ++frame) {
            widget->Service(1.0f / 60.0f);
            // Just the newest message is compared, so a wanted one that is followed by another
            // within the same frame is missed, and one left over from before counts after the
            // first frame.
            if (!messages.seen.empty() &&
                std::find(wanted.begin(), wanted.end(), messages.seen.back()) != wanted.end())
                return true;
        }
        return false;
    }

    // Gives the widget 40 frames, two thirds of a second, to notice a card that was changed behind
    // its back.
    void Settle()
    {
        for (int frame = 0; frame < 40; ++frame)
            widget->Service(1.0f / 60.0f);
    }

    // The image a save would write now, for comparing the whole database before and after. A
    // season image needs a running season.
    Bytes DatabaseImage(eFILE_TYPE type)
    {
        Bytes image(cOBMemCardBase::ImageSize(type));
        EXPECT_TRUE(pDBManager->GetSaveImage(type, image.data(), static_cast<unsigned>(image.size()), "", false));
        return image;
    }

    // Saves the settings and waits for the outcome; the last message.
    unsigned SaveSettings()
    {
        messages.seen.clear();
        // A refused request may already have raised its message inside the call, so that one is
        // returned without waiting for frames.
        if (!widget->SaveKrexFile(eSETTINGS_FILE, nullptr, nullptr))
            return messages.seen.empty() ? MEMCARD_MSG_NONE : messages.seen.back();
        EXPECT_TRUE(RunUntil({MEMCARD_MSG_SAVE_DONE, MEMCARD_MSG_SAVE_FAILED, MEMCARD_MSG_NO_ROOM,
                              MEMCARD_MSG_NO_CARD, MEMCARD_MSG_NOT_FORMATTED, MEMCARD_MSG_CARD_ERROR}));
        return messages.seen.back();
    }

    // A finished load leaves the file in the widget; the database takes it when ApplyLoadedImage
    // is called.
    unsigned Load(eFILE_TYPE type, const char* name = nullptr)
    {
        messages.seen.clear();
        if (!widget->LoadKrexFile(type, name))
            return messages.seen.empty() ? MEMCARD_MSG_NONE : messages.seen.back();
        EXPECT_TRUE(RunUntil({MEMCARD_MSG_LOAD_DONE, MEMCARD_MSG_LOAD_FAILED, MEMCARD_MSG_LOAD_NO_CARD,
                              MEMCARD_MSG_NO_ROOM, MEMCARD_MSG_NO_CARD, MEMCARD_MSG_CARD_ERROR}));
        return messages.seen.back();
    }

    void ChangeDatabase() { pDBManager->mDBUsers->CreateUser("Changed"); }

    cDBManager* manager = nullptr;
    cOBMemCardBase* widget = nullptr;
    // The widget holds a bare pointer to this, so it must outlive the widget, which TearDown
    // deletes first.
    tMessages messages;
};

}  // namespace memcardtest
