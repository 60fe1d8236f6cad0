// A shot as it leaves the stick, on the real rink: its speed by rating,
// power and distance, the point of the goal face it is aimed at (bands,
// ties, blocked points), how far it strays (spread, the goalie's save
// pushing misses, the height cap, a miss angle kept short of a quarter
// turn), and its worth to the goalie's fatigue (the terms, the zeros, the
// one-timer under pressure, a screened goalie).
#include <cmath>
#include <set>
#include <utility>

#include "Global/src/ai/handling.h"
#include "Global/src/ai/intersct.h"
#include "Global/src/clock/Clock.h"
#include "tests/Global/ai/shot_fixture.h"

namespace {

using shottest::kGoalLine;
using shottest::kNetBodyY;
using shottest::kUp;
using shottest::ShotFixture;

constexpr float kPi = 3.14159265358979f;

// The next normal deviate of the match's stream, leaving it where it was.
float PeekDeviate()
{
    const unsigned saved = g_unGameRandomSeed;
    const float z = GaussianRandom(0.0f, 1.0f);
    g_unGameRandomSeed = saved;
    return z;
}

// A seed whose first normal deviate lies in (low, high) in magnitude.
unsigned SeedWithDeviate(float low, float high, unsigned from = 1)
{
    for (unsigned k = from;; ++k) {
        g_unGameRandomSeed = k * 2654435761u;
        const float z = std::fabs(PeekDeviate());
        if (z > low && z < high)
            return g_unGameRandomSeed;
    }
}

class ShotAimTest : public ShotFixture {
protected:
    // The home centre carrying the puck `distance` straight out from the
    // cage he attacks, at `x` across.
    tSkater& Shooter(float distance, float x = 0.0f)
    {
        tSkater& me = Home();
        Put(me, x, kNetBodyY - distance - 0.8f);
        Carry(me);
        Settle();
        return me;
    }
    void Rating(int side, int slot, int shooting) { scene->rosters[side][slot].shooting[0] = static_cast<uint8_t>(shooting); }
    // The home centre's shooting rating, the match's own adjustment zero.
    void Rating(int shooting)
    {
        Advanced().shooting = 0;
        Rating(0, 1, shooting);
    }
};

// ---------------------------------------------------------------------------
// Speed.

TEST_F(ShotAimTest, ShotSpeedsByRatingAndPower)
{
    struct Case {
        int rating;
        float power;
        float low, high;
    };
    const Case cases[] = {
        {100, 0.0f, 28.0f, 30.0f}, {0, 0.0f, 20.0f, 22.0f}, {50, 0.0f, 24.0f, 26.0f}, {100, 1.0f, 56.0f, 60.0f},
        {0, 1.0f, 40.0f, 44.0f},
    };
    Ice();
    tSkater& me = Shooter(15.0f);
    for (const Case& c : cases) {
        Rating(c.rating);
        for (unsigned k = 1; k <= 25; ++k) {
            g_unGameRandomSeed = k * 2654435761u;
            const float speed = me.CalcShotSpeed(SHOT_SLAP, c.power);
            EXPECT_GE(speed, c.low) << c.rating << " " << c.power;
            EXPECT_LT(speed, c.high) << c.rating << " " << c.power;
        }
    }
}

TEST_F(ShotAimTest, PowerOneDoublesTheSameDraw)
{
    Ice();
    tSkater& me = Shooter(15.0f);
    Rating(70);
    for (unsigned k = 1; k <= 10; ++k) {
        g_unGameRandomSeed = k * 2654435761u;
        const float plain = me.CalcShotSpeed(SHOT_SLAP, 0.0f);
        g_unGameRandomSeed = k * 2654435761u;
        EXPECT_FLOAT_EQ(me.CalcShotSpeed(SHOT_SLAP, 1.0f), 2.0f * plain);
    }
}

// In-close and diving one-timers and deflections go at 22.5 m/s and a
// normal variate of deviation 3, whoever shoots them and however hard.
TEST_F(ShotAimTest, InCloseShotsIgnoreRatingAndPower)
{
    Ice();
    tSkater& me = Shooter(15.0f);
    for (tShotType type : {SHOT_ONETIMER_INCLOSE, SHOT_ONETIMER_DIVING, SHOT_DEFLECTION}) {
        for (unsigned k = 1; k <= 10; ++k) {
            g_unGameRandomSeed = k * 2654435761u;
            const float expected = 22.5f + 3.0f * PeekDeviate();
            for (int rating : {0, 100}) {
                for (float power : {0.0f, 1.0f}) {
                    Rating(rating);
                    g_unGameRandomSeed = k * 2654435761u;
                    EXPECT_NEAR(me.CalcShotSpeed(type, power), expected, 1e-4f) << type;
                }
            }
        }
    }
}

// Inside 9 m of the net a shot loses a metre a second for every metre
// closer, unless it is no faster than 9 m/s.
TEST_F(ShotAimTest, CloseShotsAreSlowedByTheirDistanceInside9Metres)
{
    struct Case {
        float distance, power, loss;
    };
    const Case cases[] = {
        {8.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 7.0f}, {9.5f, 0.0f, 0.0f}, {8.0f, -0.6f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " m, power " << c.power);
        Ice();
        Rating(0);
        tSkater& me = Home();
        Put(me, 0.0f, 0.0f);
        Carry(me);
        Settle();
        g_unGameRandomSeed = 99u * 2654435761u;
        const float open = me.CalcShotSpeed(SHOT_SLAP, c.power);
        PuckAt(0.0f, kNetBodyY - c.distance);
        Settle();
        g_unGameRandomSeed = 99u * 2654435761u;
        EXPECT_NEAR(me.CalcShotSpeed(SHOT_SLAP, c.power), open - c.loss, 1e-3f);
    }
}

// ---------------------------------------------------------------------------
// The aim point.

class ShotTargetTest : public ShotAimTest {
protected:
    // The shooter of `side` 10 m out; the goalie he faces has his save
    // spheres far off the face, so that only the face's edges score.
    tPlayer& Against(int side)
    {
        Ice();
        tSkater& me = *scene->skaters[side][0];
        const float d = side == 0 ? 1.0f : -1.0f;
        Put(me, 0.0f, d * 13.5f, side == 0 ? kUp : shottest::kDown);
        Carry(me);
        Settle();
        goalie = scene->goalies[1 - side];
        const int n = goalie->nNumBodyCollisionSpheres + goalie->nNumStickCollisionSpheres + 1;
        for (int i = 0; i < n; ++i) {
            goalie->m_v4SaveCollisionSpheres[i].pos = bVector3(100.0f, 100.0f, 100.0f);
            goalie->m_v4SaveCollisionSpheres[i].radius = 0.1f;
        }
        net = me.GetTheirNet();
        return me;
    }
    bVector3 From(float y) const { return bVector3(0.0f, y, 0.0f); }
    // Marks the face so that the points an aim search scores show.
    void MarkFace()
    {
        for (auto& row : net->NetVerts)
            for (tNetFaceVert& v : row)
                v.closestDistSquared = -1.0f;
    }
    // The rows and columns scored since the face was marked.
    std::pair<std::set<int>, std::set<int>> Scored() const
    {
        std::set<int> rows, columns;
        for (int r = 0; r < tNet::NUM_FACE_ROWS; ++r)
            for (int c = 0; c < tNet::NUM_FACE_COLUMNS; ++c)
                if (net->NetVerts[r][c].closestDistSquared != -1.0f) {
                    rows.insert(r);
                    columns.insert(c);
                }
        return {rows, columns};
    }
    static std::set<int> Span(int first, int last)
    {
        std::set<int> s;
        for (int i = first; i <= last; ++i)
            s.insert(i);
        return s;
    }

    tGoalie* goalie = nullptr;
    tNet* net = nullptr;
};

// Left and right are the goalie's: a goalie attacking +y guards the -y net
// and his left is the -x side of it.
TEST_F(ShotTargetTest, TheZoneBandsForEitherGoalie)
{
    struct Case {
        const char* what;
        int zone;
        int firstRow, lastRow;
        int columnsPositiveGoalie[2];  // first and last, for a goalie attacking +y
        int columnsNegativeGoalie[2];
    };
    const Case cases[] = {
        {"the whole face", szMiddle, 0, 13, {0, 19}, {0, 19}},
        {"the middle", szMiddleMask, 4, 8, {6, 12}, {6, 12}},
        {"top", szTop, 0, 8, {0, 19}, {0, 19}},
        {"top, narrow", szTop | szHeightMask, 0, 2, {0, 19}, {0, 19}},
        {"bottom", szBottom, 1, 13, {0, 19}, {0, 19}},
        {"bottom, narrow", szBottom | szHeightMask, 11, 13, {0, 19}, {0, 19}},
        {"top wins over bottom", szTop | szBottom, 0, 8, {0, 19}, {0, 19}},
        {"left", szLeft, 0, 13, {0, 7}, {12, 19}},
        {"left, narrow", szLeft | szSideMask, 0, 13, {0, 3}, {16, 19}},
        {"right", szRight, 0, 13, {12, 19}, {0, 7}},
        {"right, narrow", szRight | szSideMask, 0, 13, {16, 19}, {0, 3}},
        {"left wins over right", szLeft | szRight, 0, 13, {0, 7}, {12, 19}},
        {"bottom right, narrow both ways", szBottomRight | szHeightMask | szSideMask, 11, 13, {16, 19}, {0, 3}},
        {"the middle, then top", szMiddleMask | szTop, 0, 8, {6, 12}, {6, 12}},
    };
    for (int side = 0; side < 2; ++side) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", shooter of side " << side);
            tPlayer& me = Against(side);
            // The away shooter faces the home goalie, who attacks +y.
            const int* columns = side == 1 ? c.columnsPositiveGoalie : c.columnsNegativeGoalie;
            MarkFace();
            bVector3 target;
            me.ChooseBestShotTarget(target, From(side == 0 ? 14.0f : -14.0f), true, static_cast<tSubZones>(c.zone));
            const auto scored = Scored();
            EXPECT_EQ(scored.first, Span(c.firstRow, c.lastRow));
            EXPECT_EQ(scored.second, Span(columns[0], columns[1]));
        }
    }
}

// In the narrow left band the best column's points all score alike from
// row 4 down; the first of them in row-by-row, column-by-column order wins.
TEST_F(ShotTargetTest, TiesGoToTheFirstPoint)
{
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(testing::Message() << "shooter of side " << side);
        tPlayer& me = Against(side);
        bVector3 target;
        ASSERT_TRUE(me.ChooseBestShotTarget(target, From(side == 0 ? 14.0f : -14.0f), true,
                                            static_cast<tSubZones>(szLeft | szSideMask)));
        const int column = side == 1 ? 3 : 16;
        for (int r = 5; r <= 13; ++r)
            ASSERT_EQ(net->NetVerts[r][column].closestDistSquared, net->NetVerts[4][column].closestDistSquared);
        EXPECT_GT(net->NetVerts[4][column].closestDistSquared, net->NetVerts[3][column].closestDistSquared);
        const bVector3& first = net->NetVerts[4][column].pos;
        EXPECT_EQ(target.x, first.x);
        EXPECT_EQ(target.y, first.y);
        EXPECT_EQ(target.z, first.z);
    }
}

// A point exactly on the surface of a goalie sphere counts as hidden by it.
TEST_F(ShotTargetTest, APointOnASpheresSurfaceIsBlocked)
{
    for (float radius : {0.5f, 0.49999f}) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        tPlayer& me = Against(0);
        const tNetFaceVert& v = net->NetVerts[13][3];
        // Straight at the point along the ice; the sphere half a metre above
        // the line.
        const bVector3 from(v.pos.x, v.pos.y - 5.0f, 0.0f);
        goalie->m_v4SaveCollisionSpheres[0].pos = bVector3(v.pos.x, v.pos.y - 2.0f, 0.5f);
        goalie->m_v4SaveCollisionSpheres[0].radius = radius;
        bVector3 target;
        me.ChooseBestShotTarget(target, from, true, szMiddle);
        EXPECT_EQ(net->NetVerts[13][3].occluded, radius == 0.5f ? 1 : 0);
    }
}

TEST_F(ShotTargetTest, AWhollyCoveredMouthAimsAtTheMiddleOfTheGoalLine)
{
    tPlayer& me = Against(0);
    goalie->m_v4SaveCollisionSpheres[0].pos = bVector3(0.0f, kGoalLine, 0.6f);
    goalie->m_v4SaveCollisionSpheres[0].radius = 3.0f;
    bVector3 target(5.0f, 5.0f, 5.0f);
    EXPECT_FALSE(me.ChooseBestShotTarget(target, From(14.0f), true, szMiddle));
    EXPECT_EQ(target.x, 0.0f);
    EXPECT_EQ(target.y, kGoalLine);
    EXPECT_EQ(target.z, 0.0f);
    for (const auto& row : net->NetVerts)
        for (const tNetFaceVert& v : row)
            EXPECT_EQ(v.occluded, 1);
}

// The goalie's spheres cut the score of the points behind them: the shot
// goes for the open side.
TEST_F(ShotTargetTest, TheAimAvoidsTheGoalie)
{
    for (float goalieX : {-0.5f, 0.5f}) {
        tPlayer& me = Against(0);
        goalie->m_v4SaveCollisionSpheres[0].pos = bVector3(goalieX, kGoalLine - 0.3f, 0.5f);
        goalie->m_v4SaveCollisionSpheres[0].radius = 0.45f;
        bVector3 target;
        ASSERT_TRUE(me.ChooseBestShotTarget(target, From(14.0f), true, szMiddle));
        EXPECT_LT(target.x * goalieX, 0.0f) << "the far side from a goalie at " << goalieX;
        EXPECT_EQ(target.y, kGoalLine);
    }
}

// With no goalie the shot is aimed at the cage itself.
TEST_F(ShotTargetTest, AnEmptyNetIsAimedAtItsCage)
{
    Ice();
    EmptyNet(1);
    tSkater& me = Shooter(10.0f);
    bVector3 target;
    EXPECT_TRUE(me.ChooseBestShotTarget(target, From(14.0f), false, szMiddle));
    EXPECT_EQ(target.x, 0.0f);
    EXPECT_NEAR(target.y, kNetBodyY, 1e-5f);
    EXPECT_EQ(target.z, 0.0f);
}

// ---------------------------------------------------------------------------
// Accuracy.

class AccuracyTest : public ShotAimTest {
protected:
    // The home shooter 5 m straight out from `aim` on the goal line, so that
    // his miss lies in the face's plane: its length is 5 x tan(miss angle).
    tSkater& StraightAt(const bVector3& aim)
    {
        tSkater& me = Shooter(10.0f);
        PuckAt(aim.x, aim.y - 5.0f, aim.z);
        Settle();
        return me;
    }
    static float MissDegrees(const bVector3& aim, const bVector3& hit)
    {
        const float dx = hit.x - aim.x, dz = hit.z - aim.z;
        return std::atan(std::sqrt(dx * dx + dz * dz) / 5.0f) * 180.0f / kPi;
    }
};

// spread = (1 + 5 - setting) / (0.1 + 0.9 x rating / 100) x 0.25 x divisor x
// the kind's multiplier, degrees; the miss angle is spread x a normal deviate.
TEST_F(AccuracyTest, TheSpreadBySettingRatingKindAndDivisor)
{
    struct Case {
        const char* what;
        float setting;
        int rating;
        tShotType type;
        float divisor;
        float spread;
    };
    const Case cases[] = {
        {"wrist, best setting, rating 100", 5.0f, 100, SHOT_WRIST, 1.0f, 0.5f},
        {"backhand alike", 5.0f, 100, SHOT_BACKHAND, 1.0f, 0.5f},
        {"slap", 5.0f, 100, SHOT_SLAP, 1.0f, 1.25f},
        {"diving one-timer", 5.0f, 100, SHOT_ONETIMER_DIVING, 1.0f, 3.0f},
        {"deflection", 5.0f, 100, SHOT_DEFLECTION, 1.0f, 10.0f},
        {"wrist, rating 0", 5.0f, 0, SHOT_WRIST, 1.0f, 5.0f},
        {"wrist, setting 2", 2.0f, 100, SHOT_WRIST, 1.0f, 2.0f},
        {"wrist, a pressured one-timer's divisor 3", 5.0f, 100, SHOT_WRIST, 3.0f, 1.5f},
    };
    for (const Case& c : cases) {
        for (unsigned from : {1u, 40u, 90u}) {
            SCOPED_TRACE(testing::Message() << c.what << ", seeds from " << from);
            Ice();
            EmptyNet(1);
            Rating(c.rating);
            Advanced().shotAccuracy = c.setting;
            const bVector3 aim(0.2f, kGoalLine, 0.5f);
            tSkater& me = StraightAt(aim);
            pPuck->m_fLastShotAccuracySpeedDivisor = c.divisor;
            SeedWithDeviate(0.2f, 1.2f, from);
            const float z = std::fabs(PeekDeviate());
            bVector3 hit = aim;
            me.AdjustShotForAccuracy(hit, c.type);
            EXPECT_NEAR(hit.y, kGoalLine, 1e-4f);
            EXPECT_NEAR(MissDegrees(aim, hit), c.spread * z, 0.01f + 0.002f * c.spread * z);
        }
    }
}

// A goalie's save opens part of the net: an odd (high) save zone sends the
// miss up, an even one down, a zone on his right to the shooter's -x
// (attacking +y), one on his left to +x; his middle zones leave the side.
TEST_F(AccuracyTest, MissesGoWhereTheSaveLeavesTheNetOpen)
{
    struct Case {
        int zone;
        int up;    // +1 never below the aim, -1 never above
        int side;  // +1 never at lower x (attacking +y), -1 never at higher x, 0 either
    };
    const Case cases[] = {{eMiddleHigh, 1, 0}, {eMiddleLow, -1, 0}, {eNearLeftHigh, 1, 1}, {eFarLeftLow, -1, 1},
                          {eFarRightLow, -1, -1}, {eExtremeRightHigh, 1, -1}, {-1, 1, -1}};
    static const tSaveAnimData save{SM_SAVE_READY, eReady, 0, 0, 5.0f, nullptr};
    for (int side = 0; side < 2; ++side) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "zone " << c.zone << ", shooter of side " << side);
            int below = 0, above = 0, left = 0, right = 0;
            for (unsigned k = 1; k <= 30; ++k) {
                Ice();
                Rating(0, 1, 0);
                Rating(1, 1, 0);
                Advanced().shooting = 0;
                Advanced().shotAccuracy = 3.0f;
                tSkater& me = *scene->skaters[side][0];
                const float d = side == 0 ? 1.0f : -1.0f;
                Put(me, 0.0f, d * 13.0f, side == 0 ? kUp : shottest::kDown);
                Carry(me);
                const bVector3 aim(0.1f, d * kGoalLine, 0.5f);
                PuckAt(aim.x, aim.y - d * 5.0f, aim.z);
                Settle();
                tGoalie& goalie = *scene->goalies[1 - side];
                goalie.m_pCurrentSaveInfo = &save;
                tSaveAnimData::nSaveZone = c.zone;
                g_unGameRandomSeed = k * 2654435761u;
                bVector3 hit = aim;
                me.AdjustShotForAccuracy(hit, SHOT_WRIST);
                goalie.m_pCurrentSaveInfo = nullptr;
                below += hit.z < aim.z - 1e-4f;
                above += hit.z > aim.z + 1e-4f;
                left += hit.x < aim.x - 1e-4f;
                right += hit.x > aim.x + 1e-4f;
            }
            tSaveAnimData::nSaveZone = -1;
            if (c.up > 0)
                EXPECT_EQ(below, 0);
            else
                EXPECT_EQ(above, 0);
            // The side is the shooter's +x or -x turned with his direction.
            const int towardsPositive = side == 0 ? c.side : -c.side;
            if (towardsPositive > 0)
                EXPECT_EQ(left, 0);
            else if (towardsPositive < 0)
                EXPECT_EQ(right, 0);
            else
                EXPECT_TRUE(left > 0 && right > 0) << "no side forced";
        }
    }
}

TEST_F(AccuracyTest, NoShotIsAimedAboveHalfAMetreOverTheCrossbar)
{
    for (float z : {3.0f, 2.5f}) {
        Ice();
        EmptyNet(1);
        Rating(100);
        Advanced().shotAccuracy = 5.0f;
        const bVector3 aim(0.0f, kGoalLine, z);
        tSkater& me = StraightAt(bVector3(0.0f, kGoalLine, 0.5f));
        g_unGameRandomSeed = 17u * 2654435761u;
        bVector3 hit = aim;
        me.AdjustShotForAccuracy(hit, SHOT_WRIST);
        EXPECT_FLOAT_EQ(hit.z, 1.7192f);
    }
}

// With the worst settings the miss angle can reach a quarter turn, where the
// sideways miss would divide by its cosine; it stays finite.
TEST_F(AccuracyTest, AMissAngleOfAQuarterTurnStaysFinite)
{
    for (float sign : {1.0f, -1.0f}) {
        Ice();
        EmptyNet(1);
        Rating(0);
        Advanced().shotAccuracy = 0.0f;
        const bVector3 aim(0.0f, kGoalLine, 0.5f);
        tSkater& me = StraightAt(aim);
        // A draw whose deviate has the wanted sign, and the divisor that
        // turns it into a miss of 90.002 degrees.
        unsigned from = 1;
        float z = 0.0f;
        do {
            SeedWithDeviate(0.3f, 2.0f, from++);
            z = PeekDeviate();
        } while (z * sign < 0.0f);
        const unsigned seed = g_unGameRandomSeed;
        const float base = 6.0f / 0.1f * 0.25f * ShotAccuracy[SHOT_DEFLECTION];
        pPuck->m_fLastShotAccuracySpeedDivisor = 90.002f / (base * std::fabs(z));
        g_unGameRandomSeed = seed;
        bVector3 hit = aim;
        me.AdjustShotForAccuracy(hit, SHOT_DEFLECTION);
        EXPECT_TRUE(std::isfinite(hit.x) && std::isfinite(hit.y) && std::isfinite(hit.z));
        EXPECT_NEAR(hit.y, kGoalLine, 0.05f);
    }
}

// ---------------------------------------------------------------------------
// The shot's worth to the goalie's fatigue.

class FatigueBonusTest : public ShotAimTest {
protected:
    // The home centre 10 m straight out with the puck, rating 100, every
    // bonus setting at 1 and the fatigue setting halfway, so that the bonus
    // is a third (0.33) of its terms.
    tSkater& Shot()
    {
        Ice();
        Rating(100);
        tAdvancedSettings& a = Advanced();
        a.openShotBonus = a.unused_hotSpotBonus = a.g_fatigueBonusOneTimer = a.fakeShotBonus = 1.0f;
        a.g_fatigueBonusShots = a.breakAwayBonus = 1.0f;
        a.g_fatigue = 1.0f;
        tSkater& me = Shooter(10.0f);
        // The puck's distance and power, as the goalie's fatigue leaves them.
        pPuck->m_fLastShotDistanceFromNet = 10.0f;
        pPuck->m_fLastShotPower = 0.0f;
        // The defenders far up the ice, behind him.
        Put(Away(0), -5.0f, -20.0f, shottest::kDown);
        Put(Away(1), 5.0f, -20.0f, shottest::kDown);
        Put(Home(1), -12.0f, -20.0f);
        Settle();
        return me;
    }
    float Bonus(tSkater& me) { return me.CalcShotFatigueBonus(&AwayGoalie()); }
};

TEST_F(FatigueBonusTest, TheTermsOfTheBonus)
{
    // From 10 m: r = 7.5, 35 x ((7.5 - 23.831) / 23.831)^4.
    const float x = (7.5f - 23.831f) / 23.831f;
    const float distance = 35.0f * x * x * x * x;
    struct Case {
        const char* what;
        int setup;
        float terms;
    };
    enum { ALONE, LEAD_3, CAUGHT_OPEN_3_35, CAUGHT_2ON1, WRAP, FAKE, POWER_1, MATE_DOWN, SHOOTOUT, RATING_0 };
    const Case cases[] = {
        {"alone: the distance, a full breakaway and the rating", ALONE, distance + 25.0f + 20.0f},
        {"3 m ahead of the nearest defender", LEAD_3, distance + 16.0f + 20.0f},
        {"caught, 3.35 m of room", CAUGHT_OPEN_3_35, distance + 15.0f + 20.0f},
        {"caught on a two on one", CAUGHT_2ON1, distance + 17.5f + 15.0f + 20.0f},
        {"a wrap-around counts a quarter of the distance", WRAP, distance / 4.0f + 25.0f + 20.0f},
        {"after a fake", FAKE, distance + 2.0f + 25.0f + 20.0f},
        {"full power", POWER_1, distance + 4.0f + 25.0f + 20.0f},
        {"a team-mate down in the zone", MATE_DOWN, 10.0f + distance + 25.0f + 20.0f},
        {"in the shootout", SHOOTOUT, distance + 20.0f},
        {"rating 0 takes it below nothing", RATING_0, distance + 25.0f - 40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSkater& me = Shot();
        switch (c.setup) {
        case LEAD_3:
            // Straight behind him, 13 m from the net.
            Put(Away(0), 0.0f, kNetBodyY - 13.0f, shottest::kDown);
            break;
        case CAUGHT_OPEN_3_35:
        case CAUGHT_2ON1:
            Put(Away(0), 3.35f, kNetBodyY - 10.8f, shottest::kDown);
            if (c.setup == CAUGHT_2ON1)
                Situation(PSIT_2ON1);
            break;
        case WRAP:
            me.m_eCurrentAction = A_WRAPAROUND;
            break;
        case FAKE:
            me.m_pFakeShotClock->Reset(0.0f, 1.5f, 1.0f);
            me.m_pFakeShotClock->Start();
            break;
        case POWER_1:
            pPuck->m_fLastShotPower = 1.0f;
            break;
        case MATE_DOWN:
            Put(Home(1), 4.0f, 18.0f);
            Home(1).m_eCurrentAction = A_FALLDOWN;
            break;
        case SHOOTOUT:
            tGame::ePlaySubState = PSS_SHOOTOUT;
            break;
        case RATING_0:
            Rating(0);
            break;
        default:
            break;
        }
        Settle();
        const float bonus = Bonus(me);
        tGame::ePlaySubState = PSS_GAME_PLAY;
        EXPECT_NEAR(bonus, std::fmax(0.0f, c.terms * 0.33f), 2e-3f);
    }
}

TEST_F(FatigueBonusTest, ZerosFromFarOutAndWithTheFatigueSettingAtItsTop)
{
    {
        SCOPED_TRACE("from 30 m on a breakaway");
        tSkater& me = Shot();
        Situation(PSIT_BREAKAWAY);
        pPuck->m_fLastShotDistanceFromNet = 30.0f;
        EXPECT_EQ(Bonus(me), 0.0f);
        EXPECT_TRUE(pPuck->m_bIsBreakawayShot);
    }
    {
        SCOPED_TRACE("fatigue setting at 2.0");
        tSkater& me = Shot();
        Situation(PSIT_BREAKAWAY);
        Advanced().g_fatigue = 2.0f;
        pPuck->m_fLastShotPower = 1.0f;
        EXPECT_EQ(Bonus(me), 0.0f);
    }
}

// A one-timer with the nearest defender half a metre off on the side the
// pass came from loses two thirds of its power and triples its spread.
TEST_F(FatigueBonusTest, APressuredOneTimerIsDividedDown)
{
    // divisor = 0.5 + (o - 2.5)^2 / 6.25 + 0.5 + (k - 24576)^2 / 24576^2 with
    // o the defender's distance less 0.5 and k his bearing off the line from
    // the puck to the passer, while o <= 2.5 and k <= 24576.
    struct Case {
        const char* what;
        bool oneTimer;
        float defenderOffDegrees;  // from the line to the passer
        float defenderDistance;
        float divisor;
    };
    const Case cases[] = {
        {"on the passing side, 0.5 m", true, 0.0f, 0.5f, 3.0f},
        {"on the passing side, 1.75 m", true, 0.0f, 1.75f, 2.25f},
        {"on the passing side, 3 m", true, 0.0f, 3.0f, 2.0f},
        {"on the passing side, 3.1 m", true, 0.0f, 3.1f, 1.0f},
        {"0.5 m, a quarter turn off the passing line", true, -90.0f, 0.5f, 2.0f + 1.0f / 9.0f},
        {"0.5 m, 150 degrees off the passing line", true, -150.0f, 0.5f, 1.0f},
        {"no one-timer", false, 0.0f, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSkater& me = Shot();
        tSkater& passer = Home(1);
        Put(passer, -6.0f, kNetBodyY - 10.8f);
        Settle();
        pPuck->m_pPrevOwner = &passer;
        me.m_eCurrentAction = c.oneTimer ? A_ONETIMER : A_NONE;
        pPuck->m_fLastShotPower = 0.9f;
        const bVector4& puckAt = pPuck->Current().v4Position;
        const bVector4& passerAt = passer.Current().a.v4Position;
        const float toPasser =
            std::atan2(passerAt.y - puckAt.y, passerAt.x - puckAt.x) + c.defenderOffDegrees * kPi / 180.0f;
        const bVector4& at = me.Current().a.v4Position;
        Put(Away(0), at.x + c.defenderDistance * std::cos(toPasser), at.y + c.defenderDistance * std::sin(toPasser),
            shottest::kDown);
        Settle();
        Bonus(me);
        EXPECT_NEAR(pPuck->m_fLastShotAccuracySpeedDivisor, c.divisor, 2e-3f);
        EXPECT_NEAR(pPuck->m_fLastShotPower, 0.9f / c.divisor, 1e-3f);
    }
}

TEST_F(FatigueBonusTest, ATeamMateInFrontOfTheGoalieOnThePucksLineScreensHim)
{
    struct Case {
        const char* what;
        float x, y;
        bool screened;
    };
    // The goalie stands at (0, 22.5); the puck lies straight out.
    const Case cases[] = {
        {"2 m in front on the line", 0.0f, 20.5f, true},
        {"2.9 m in front on the line", 0.0f, 19.6f, true},
        {"3.1 m in front on the line", 0.0f, 19.4f, false},
        {"2 m in front, 1.5 m aside", 1.5f, 20.5f, false},
        {"beside the goalie", 2.0f, 22.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSkater& me = Shot();
        Put(AwayGoalie(), 0.0f, 22.5f, shottest::kDown);
        Put(Home(1), c.x, c.y);
        Settle();
        Bonus(me);
        EXPECT_EQ(pPuck->m_bLastShotGoalieScreened, c.screened);
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// The release.

class ReleaseTest : public ShotAimTest {
protected:
    // The bearing of the puck's flight in the plane, in radians off +y.
    static float FlightOffStraight()
    {
        const bVector4& v = pPuck->Current().v4Velocity;
        return std::atan2(v.x, v.y);
    }
};

// Without a goalie no fatigue bonus is worked out, so nothing resets the
// one-timer divisor: a shot with nobody in the net keeps the divisor the
// previous shot left and strays by it.
TEST_F(ReleaseTest, AShotAtAnEmptyNetKeepsThePreviousShotsDivisor)
{
    // A draw whose miss goes well sideways: the speed, the deviate, then the
    // miss's turn round the shot line.
    unsigned seed = 0;
    for (unsigned k = 1; seed == 0; ++k) {
        g_unGameRandomSeed = k * 2654435761u;
        GameRandomDebug(2.0f, __FILE__, __LINE__);
        const float z = std::fabs(GaussianRandom(0.0f, 1.0f));
        const unsigned short roll =
            static_cast<unsigned short>(GameRandomDebug(-1, __FILE__, __LINE__) & 0xFFFF);
        if (z > 0.5f && z < 1.5f && std::fabs(bCos(roll)) > 0.8f)
            seed = k * 2654435761u;
    }
    float off[2] = {0.0f, 0.0f};
    const float divisors[2] = {1.0f, 3.0f};
    for (int i = 0; i < 2; ++i) {
        Ice();
        EmptyNet(1);
        Rating(100);
        Advanced().shotAccuracy = 5.0f;
        tSkater& me = Shooter(10.0f);
        pPuck->m_fLastShotAccuracySpeedDivisor = divisors[i];
        g_unGameRandomSeed = seed;
        me.ReleaseShot(0.0f, SHOT_WRIST);
        ASSERT_FALSE(me.HasPuck());
        EXPECT_EQ(pPuck->m_fLastShotAccuracySpeedDivisor, divisors[i]) << "kept";
        off[i] = FlightOffStraight();
    }
    ASSERT_NE(off[0], 0.0f);
    EXPECT_NEAR(off[1] / off[0], 3.0f, 0.05f);
}

// From behind the goalie's own goal line on his half the shot goes to the
// other side of the mouth, and he does not read it.
TEST_F(ReleaseTest, FromBehindTheGoalLineTheAimIsMirrored)
{
    Ice();
    tGoalie& goalie = AwayGoalie();
    Put(goalie, 0.6f, 22.8f, shottest::kDown);
    // Posed, so that his spheres stand where he does.
    scene->Run(2);
    tSkater& me = Home();
    Put(me, 2.6f, 24.6f, 0x8000);
    Carry(me, 0.3f);
    scene->Run(1);
    ASSERT_TRUE(me.HasPuck());
    Settle();
    const bVector4& at = pPuck->Current().v4Position;
    ASSERT_GT(at.y, kGoalLine);
    bVector3 aimed;
    ASSERT_TRUE(me.ChooseBestShotTarget(aimed, bVector3(at.x, at.y, at.z), false, szMiddle));
    const bVector3 from(at.x, at.y, at.z);
    g_unGameRandomSeed = 3u * 2654435761u;
    me.ReleaseShot(0.0f, SHOT_WRIST);
    const bVector4& v = pPuck->Current().v4Velocity;
    const float expected = std::atan2(-aimed.x - from.x, aimed.y - from.y);
    EXPECT_NEAR(std::atan2(v.x, v.y), expected, 1e-3f);
}

}  // namespace

namespace {

// The goalie's read of a shot just launched that does not cross in front of
// him: a save prepared to catch the puck that he had given up on is dropped,
// any other save kept, and he stands still for it. A goalie already throwing
// a save is left alone. The goalie is caught in a poke check, so that the
// save choice at the release keeps the save he had prepared.
TEST_F(ReleaseTest, TheGoalieReadsTheShotAsItLeaves)
{
    struct Case {
        const char* what;
        float shooterX;  // the goalie stands at x = -0.5, the open side is +x
        tSaveState stance;
        int nextSubState;
        eAction goalieAction;
        bool kept, stillForIt;
    };
    const Case cases[] = {
        {"a ready save, shot wide of him", 3.0f, eReady, 1, A_POKING, true, true},
        {"a catch given up on, shot wide of him", 3.0f, eReadyCatchPuck, 1, A_POKING, false, false},
        {"a catch still on, shot wide of him", 3.0f, eReadyCatchPuck, 0, A_POKING, true, true},
        {"already throwing a save", 3.0f, eReadyCatchPuck, 1, A_THROWSAVE, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ice();
        tGoalie& goalie = AwayGoalie();
        Put(goalie, -0.5f, 21.5f, shottest::kDown);
        scene->Run(2);
        Put(goalie, -0.5f, 21.5f, shottest::kDown);
        tSkater& me = Home();
        Put(me, c.shooterX, 14.0f, me.m_aCurrentBodyDirection);
        Settle();
        Put(me, c.shooterX, 14.0f, me.GetAngleToNet());
        Carry(me);
        Settle();
        const tSaveAnimData save{SM_SAVE_READY, c.stance, 0, 0, 5.0f, nullptr};
        goalie.m_pCurrentSaveInfo = &save;
        goalie.m_nNextActionSubState = c.nextSubState;
        goalie.m_eCurrentAction = c.goalieAction;
        goalie.m_nActionSubState = 1;
        goalie.m_bUpdateDesiredXY = true;
        goalie.m_bAllowBodyRotation = true;
        goalie.m_vDesiredXY = bVector2(5.0f, 5.0f);
        g_unGameRandomSeed = 11u * 2654435761u;
        me.ReleaseShot(0.0f, SHOT_WRIST);
        ASSERT_FALSE(me.HasPuck());
        EXPECT_GT(pPuck->Current().v4Velocity.x * (0.0f - c.shooterX), 0.0f) << "towards the middle";
        EXPECT_EQ(goalie.m_pCurrentSaveInfo == &save, c.kept);
        EXPECT_EQ(!goalie.m_bUpdateDesiredXY, c.stillForIt);
        EXPECT_EQ(!goalie.m_bAllowBodyRotation, c.stillForIt);
        if (c.stillForIt) {
            EXPECT_EQ(goalie.m_vDesiredXY.x, goalie.Current().a.v4Position.x);
            EXPECT_EQ(goalie.m_vDesiredXY.y, goalie.Current().a.v4Position.y);
        }
        goalie.m_pCurrentSaveInfo = nullptr;
        goalie.m_eCurrentAction = A_NONE;
        goalie.m_nActionSubState = 0;
    }
}

}  // namespace
