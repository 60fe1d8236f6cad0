// The test disc's animations that the person's animation logic acts on: the
// keys of the sound, facial and expression channels, the fatigue get-ups,
// a played-back turn and the two halves of a linked check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Global/src/animation/animlist.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bFile.h"
#include "host/iop/iop.h"
#include "tests/files/FileTestSupport.h"
#include "tools/mkdisc/AnimationFiles.h"

namespace {

// SetUp loads the animation pack afresh for each test, Row turns an animation row number into its
// animation, and the tests read keys and root tracks from the result. The animations are looked up
// in the loaded inventory, so a pointer from Row is only for use within the test.
class AnimDiscRows : public filetest::FileSystemTest {
protected:
    MasterInventory* inventory = nullptr;
    Inventory* anims = nullptr;

    void SetUp() override
    {
        FileSystemTest::SetUp();
        iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
        bFileInit();
        inventory = new MasterInventory;
        inventory->InstallStandardLoadHandlers();
        // The load handlers go in before the file is read. Both checks are fatal because Row goes
        // through anims without testing it.
        ASSERT_EQ(inventory->LoadFile("anims.pck", "anims", 0x10), 1);
        anims = inventory->FindInventory("anims");
        ASSERT_NE(anims, nullptr);
    }
    void TearDown() override
    {
        // Runs even when a check in SetUp failed; deleting a null inventory is harmless. anims was
        // found through the inventory, so it is not deleted separately.
        delete inventory;
        FileSystemTest::TearDown();
    }
    DadiAnimSkeletonQ* Row(int row)
    {
        DadiAnimSkeletonQ* a = anims->FindAnimation(AnimRowAnimName(row));
        // A fatal ASSERT cannot be used in a function that returns a value, so a missing row is
        // reported here and null still goes back: callers must check it before use.
        EXPECT_NE(a, nullptr) << AnimIndexName(row);
        return a;
    }
};

TEST_F(AnimDiscRows, CelebrationCarriesOneKeyOnEachPersonChannel)
{
    DadiAnimSkeletonQ* a = Row(ANM_GOAL_CELEB_3);
    ASSERT_NE(a, nullptr);
    struct Case {
        uint32_t channel;
        int keys, value, param;
    };
    const Case cases[] = {
        {kSoundChannelId, 1, kCelebrateSound, kCelebrateSoundLevel},
        {kFacialChannelId, 1, kCelebrateFacialAnim, 0},
        {kExpressionChannelId, 2, kCelebrateExpression, 1},
        {kEventChannelId, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        int values[4] = {}, params[4] = {}, extra[4] = {};
        // Asks for the keys over the animation's whole length. The count check is fatal so that
        // values[0] is never judged on a channel with the wrong number of keys.
        ASSERT_EQ(a->GetChannelValue(c.channel, 0.0f, a->Interval.end, values, params, extra, 4), c.keys);
        if (c.keys) {
            EXPECT_EQ(values[0], c.value);
            EXPECT_EQ(params[0], c.param);
        }
    }
    // The smile is put away again before the end.
    int values[2], params[2];
    ASSERT_EQ(a->GetChannelValue(kExpressionChannelId, 0.0f, a->Interval.end, values, params, nullptr, 2), 2);
    // The first expression key carries param 1, checked in the loop above; the second carries 0.
    EXPECT_EQ(params[1], 0);
}

TEST_F(AnimDiscRows, PlayedBackRowsAndTheirRootTracks)
{
    struct Case {
        eAnimIndex row;
        int moveState;
        bool rootRotation;
        // In 16-bit angle units, 65536 to the full circle: 16384 is a quarter turn, 8192 an
        // eighth, and -4096 a sixteenth the other way.
        int turn;   // root rotation from first to last frame
    };
    const Case cases[] = {
        {ANM_FATIGUE_01, MS_PLAYBACK, false, 0},
        {ANM_FATIGUE_02, MS_PLAYBACK, false, 0},
        {ANM_HIT_SMALL_F, MS_PLAYBACK, true, 16384},
        {ANM_RECEIVE_HIPCHECK_0300, MS_PLAYBACK, true, 8192},
        {ANM_THROW_HIPCHECK_0300, MS_PLAYBACK_LINKED, true, -4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AnimIndexName(c.row));
        DadiAnimSkeletonQ* a = Row(c.row);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(animLink[c.row][ALC_MOVEMENT_STATE], c.moveState);
        EXPECT_EQ(animLink[c.row][ALC_APPLY_ROOT_ROTATION] != 0, c.rootRotation);
        unsigned short r0, r1;
        a->GetRootRotation(&r0, 0.0f);
        a->GetRootRotation(&r1, a->Interval.end);
        // The difference is cut to 16 bits and then read as signed, so a turn across zero comes
        // out right: from 0xF000 to 0x1000 gives 0x2000, which is 8192.
        EXPECT_EQ(static_cast<int16_t>(static_cast<uint16_t>(r1 - r0)), c.turn);
        bVector2 p0, p1;
        a->GetRootTranslation(&p0, 0.0f);
        a->GetRootTranslation(&p1, a->Interval.end);
        // Straight-line distance between the first and last positions, not the length of the path.
        EXPECT_GT(std::hypot(p1.x - p0.x, p1.y - p0.y), 0.2f);
    }
    // The two fatigue get-ups are different animations.
    EXPECT_NE(Row(ANM_FATIGUE_01)->Interval.end, Row(ANM_FATIGUE_02)->Interval.end);
}

TEST_F(AnimDiscRows, TheLinkedCheckHalvesShareOneSpace)
{
    DadiAnimSkeletonQ* thrower = Row(ANM_THROW_HIPCHECK_0300);
    DadiAnimSkeletonQ* receiver = Row(ANM_RECEIVE_HIPCHECK_0300);
    ASSERT_NE(thrower, nullptr);
    ASSERT_NE(receiver, nullptr);
    // Equal lengths let the loop below sample both halves at the same frame numbers.
    EXPECT_EQ(thrower->Interval.end, receiver->Interval.end);
    // The receiver starts at the thrower's right (his 0300); the two come
    // together without passing through each other, and the hit pushes the
    // receiver away again.
    bVector2 t0, r0;
    thrower->GetRootTranslation(&t0, 0.0f);
    receiver->GetRootTranslation(&r0, 0.0f);
    EXPECT_FLOAT_EQ(t0.y - r0.y, kHipCheckThrowerStartY);
    // With no sideways offset at the start, the y difference alone is the distance between them.
    EXPECT_FLOAT_EQ(t0.x, r0.x);
    // gap is declared outside the loop because its last sample is needed after it.
    float closest = kHipCheckThrowerStartY, gap = 0.0f;
    for (float f = 0.0f; f <= thrower->Interval.end; f += 1.0f) {
        bVector2 t, r;
        thrower->GetRootTranslation(&t, f);
        receiver->GetRootTranslation(&r, f);
        gap = t.y - r.y;
        EXPECT_GT(gap, 0.4f) << f;
        closest = std::min(closest, gap);
    }
    EXPECT_LT(closest, 0.7f);
    // gap now holds the last whole frame's distance. If the closest was 0.5, the two must end more
    // than 0.8 apart.
    EXPECT_GT(gap, closest + 0.3f);
}

} // namespace
