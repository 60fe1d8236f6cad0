// Decision scripts as raw byte images run on the two small sides of the
// player fixture, with the period clock running so that ideas are chosen.
// The opcode and condition bytes are written here from the script format's
// tables, not taken from the interpreter.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Global/src/ai/Brain.h"
#include "tests/Global/ai/PlayerFixture.h"

namespace aitest {

namespace op {
constexpr uint8_t DEST = 0x00, SKIP2 = 0x02, SKIP3 = 0x03, END = 0x05, CALL = 0x06, JUMP = 0x07, IF = 0x08,
                  IFNOT = 0x09, LEAF = 0x0A, WAITAT = 0x0B, SWITCHPLAY = 0x0D, SWITCHPOS = 0x0E, RANDOM2 = 0x10,
                  RANDOM3 = 0x11, RANDOM4 = 0x12, RETURN = 0x13, NOP = 0x14, IDEAS = 0x15, ATTACKTARGET = 0x16,
                  BLOCKCLOCK = 0x17, GUARDTARGETS = 0x18, PASSTARGET = 0x19, ONETIMERTARGET = 0x1A,
                  DESTMIRROR = 0x1B, NOP1C = 0x1C, TIMEDIDEA = 0x1E, WAITCLOCK = 0x1F, SWITCHPUCKZONE = 0x20,
                  WEIGHTED = 0x38;
}  // namespace op

namespace cc {
constexpr uint8_t AWAY = 0x01, CHANCE = 0x04, PERCENT = 0x0F, CARRIERPRESSURE = 0x21, PUCKHOLDER = 0x22,
                  HOME = 0x23, HASPUCK = 0x24, ZONE = 0x25, NEAR = 0x26, GOALIEPULLED = 0x27, POSITION = 0x28,
                  WRAPAROUND = 0x29, MATEWAITING = 0x2A, MATEACTIVE = 0x2B, MATESUPERACTIVE = 0x2C,
                  MATEDEACTIVE = 0x2D, MATEDOWN = 0x2E, PRESSURE = 0x2F, PUCKZONE = 0x30, PUCKSUBZONE = 0x31,
                  LASTRECEIVER = 0x32, ATTACKINGDOWN = 0x33, ATTACKINGUP = 0x34, NEVER = 0x35, SKILL = 0x36,
                  CONSTRAINT = 0x37, FIGHTERBLOCKING = 0x39, FIGHTERDODGING = 0x3A, FIGHTERGRABBING = 0x3B,
                  FIGHTERPUNCHING = 0x3C;
}  // namespace cc

// The last entry of an idea or zone list.
constexpr uint8_t Last(int value) { return static_cast<uint8_t>(value | 0x80); }
constexpr uint8_t Lo(int offset) { return static_cast<uint8_t>(offset & 0xFF); }
constexpr uint8_t Hi(int offset) { return static_cast<uint8_t>(offset >> 8); }

using Image = std::vector<uint8_t>;

// What a condition does to an if: holds, fails, or jumps whatever the sense.
enum Outcome { HOLDS, FAILS, JUMPS };

// The idea the player ends with when `condition` decides an if of that
// sense: GETOPEN falling through, DUMP after the jump.
inline int RunCondition(tBrain& brain, tPlayer& p, const Image& condition, uint8_t sense)
{
    const int jump = 2 + static_cast<int>(condition.size()) + 2 + 3;
    Image image = {op::LEAF, sense};
    image.insert(image.end(), condition.begin(), condition.end());
    image.insert(image.end(), {Lo(jump), Hi(jump), op::IDEAS, Last(actGETOPEN), op::END});
    image.insert(image.end(), {op::IDEAS, Last(actDUMP), op::END});
    EXPECT_EQ(brain.RunImage(&p, image.data(), static_cast<int>(image.size())), -1);
    return p.m_eCurrentSmackAction;
}

// The outcome read back from both senses, which must agree. A chance draws
// the same number under both.
inline Outcome DecideCondition(tBrain& brain, tPlayer& p, const Image& condition)
{
    const unsigned seed = g_unGameRandomSeed;
    const int underIf = RunCondition(brain, p, condition, op::IF);
    g_unGameRandomSeed = seed;
    const int underIfNot = RunCondition(brain, p, condition, op::IFNOT);
    if (underIf == actGETOPEN && underIfNot == actDUMP)
        return HOLDS;
    if (underIf == actDUMP && underIfNot == actGETOPEN)
        return FAILS;
    EXPECT_TRUE(underIf == actDUMP && underIfNot == actDUMP) << "the senses disagree";
    return JUMPS;
}

class BrainTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        savedClock = tGame::pGameClock;
        tGame::pGameClock = &period;
        period.Start();
        savedSeed = g_unGameRandomSeed;
        g_unGameRandomSeed = 12345;
        me = skaters[0][0];
        for (int side = 0; side < 2; ++side) {
            goalies[side]->m_ePosition = pGoal;
            for (tPlayer* p : teams[side].m_aNowPlaying)
                if (p != nullptr)
                    Stand(*p, 0.0f, side == 0 ? -20.0f : 20.0f);
        }
        Stand(*me, 0.0f, 0.0f);
        me->m_vDesiredXY = bVector2(0.0f, 0.0f);
    }
    void TearDown() override
    {
        puck->pOwner = nullptr;
        for (int side = 0; side < 2; ++side)
            for (tPlayer* p : teams[side].m_aNowPlaying)
                if (p != nullptr)
                    p->pMyPuck = nullptr;
        g_unGameRandomSeed = savedSeed;
        tGame::pGameClock = savedClock;
        PlayerFixture::TearDown();
    }

    static void Stand(tPlayer& p, float x, float y) { p.Current().a.v4Position = bVector4(x, y, 0.0f, 1.0f); }

    int Run(const Image& image, tPlayer* who = nullptr)
    {
        return brain.RunImage(who != nullptr ? who : me, image.data(), static_cast<int>(image.size()));
    }

    // The player carries the puck.
    void GivePuck(tPlayer& p)
    {
        puck->pOwner = &p;
        p.pMyPuck = puck;
    }

    // The next draws of the match's random stream without using them up.
    static int Peek(int range)
    {
        const unsigned saved = g_unGameRandomSeed;
        const int value = GameRandomDebug(range, __FILE__, __LINE__);
        g_unGameRandomSeed = saved;
        return value;
    }
    // A seed whose first draw in [0, range) is `value`.
    static unsigned SeedDrawing(int range, int value)
    {
        const unsigned saved = g_unGameRandomSeed;
        for (unsigned seed = 1; seed < 1000000; ++seed) {
            g_unGameRandomSeed = seed;
            if (GameRandomDebug(range, __FILE__, __LINE__) == value) {
                g_unGameRandomSeed = saved;
                return seed;
            }
        }
        g_unGameRandomSeed = saved;
        ADD_FAILURE() << "no seed draws " << value << " of " << range;
        return saved;
    }

    tBrain brain;
    tGameClock period{1200.0f, 0.0f, -1.0f, -1, nullptr, true};
    tSkater* me = nullptr;

private:
    tGameClock* savedClock = nullptr;
    unsigned savedSeed = 0;
};

}  // namespace aitest
