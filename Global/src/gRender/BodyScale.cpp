/*
 * Turns a roster record's height, weight and slider bytes into an overall scale, a build class and
 * the per-joint scale records. CalcScaleFactors drives this: it sets the body-wide values, lets
 * SetJointScaleValues reset and fill the joint records, then multiplies the bulk or the costume
 * head's size into them. Because of that reset, repeated calls do not build up. The big-head
 * functions change only the head record and only for a while, so they must run after
 * CalcScaleFactors, which would wipe the enlargement, and be paired with RestoreHeadScale.
 */
#include "Global/src/gRender/BodyScale.h"

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "psx2/dadi/inc/DadiTreeES.h"

float rAverageHeight = 185.0f;
float rAverageWeight = 200.0f;
float rPlayerScaleFactor = 1.0f;
float rPlayerScaleExaggeration = 1.1f;
float rPlayerBulkExaggeration = 0.2f;
float rBigHeadScaleFactor = 1.5f;
float rHugeHeadScaleFactor = 2.5f;

const float jointScaleMin[NUM_BODY_SLIDERS] = {
    0.85f, 0.85f, 0.85f, 0.7f, 0.7f, 0.7f, 0.8f, 0.7f, 0.8f, 0.7f, 0.8f, 0.75f, 0.75f, 0.7f,
    0.7f,  0.8f,  0.8f,  0.8f, 0.8f, 0.8f, 0.8f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,  0.5f,  0.5f,
};
const float jointScaleMax[NUM_BODY_SLIDERS] = {
    1.35f, 1.35f, 1.35f, 1.15f, 1.15f, 1.16f, 1.12f, 1.15f, 1.12f, 1.14f, 1.15f, 1.25f, 1.25f, 1.3f,
    1.3f,  1.5f,  1.4f,  1.4f,  1.4f,  1.25f, 1.6f,  1.5f,  1.5f,  1.5f,  1.5f,  1.5f,  1.5f,  1.5f,
};
const float gFantasyHeadNormalScale[NUM_FANTASY_HEAD_SCALES] = {
    0.7619140f, 1.0f,       1.0f,       0.8999940f, 0.7671240f, 1.0f,       1.0f, 1.0f,
    1.0f,       0.8293160f, 1.0f,       1.0f,       1.0f,       0.8297200f, 0.8493160f, 0.7475280f,
    1.0f,       1.0f,       1.0f,       0.7871220f, 0.8793140f, 1.0f,       0.9299960f, 1.0f,
    0.6301360f, 1.0299960f, 1.0f,       1.0f,       0.9041100f, 1.0f,       0.7171080f, 1.0399960f,
};

namespace {

// Shares uDrawAttributes with the user bits 0 to 7 that GetUserNumber reads, so it has to stay
// clear of them.
constexpr unsigned DRAW_ATTR_SCALE_OFF = 1u << 13;
// Height times weight (cm x lb) past which a body is large, below which small.
constexpr int LARGE_BODY_MASS = 37800;
constexpr int SMALL_BODY_MASS = 31500;

// Which joints the sliders shape: the first slider of a row sets the y axis
// and the second the z axis (the head's three set x, y and z); a left and
// right pair shares its sliders.
struct tSliderJoints {
    int firstSlider;
    int numSliders;
    eBipedJointIndex joints[2];
    int numJoints;
    int kind;
};
constexpr tSliderJoints kSliderJoints[] = {
    {0, 3, {eBJI_Head, eBJI_Head}, 1, 2},
    {3, 2, {eBJI_Spine1, eBJI_Spine2}, 2, 1},
    {5, 2, {eBJI_Spine, eBJI_Spine}, 1, 1},
    {7, 2, {eBJI_Pelvis, eBJI_Pelvis}, 1, 1},
    {9, 2, {eBJI_L_Clavicle, eBJI_R_Clavicle}, 2, 1},
    {11, 2, {eBJI_L_UpperArm, eBJI_R_UpperArm}, 2, 1},
    {13, 2, {eBJI_L_Forearm, eBJI_R_Forearm}, 2, 1},
    {15, 2, {eBJI_L_Thigh, eBJI_R_Thigh}, 2, 1},
    {17, 2, {eBJI_L_Calf, eBJI_R_Calf}, 2, 1},
    {19, 2, {eBJI_L_Foot, eBJI_R_Foot}, 2, 2},
};

// A record that can be scaled from: bound, not an empty slot, and with a
// height to divide by.
bool IsValidRecord(const tFEPlayer* player)
{
    return player && player->uid != 0xFFFF && player->heightCm != 0;
}


}  // namespace

// Runs linearly on each side of 0, with separate slopes because the two limits are not equally far
// from 1. Slider 0 at -64 gives 1 + -64 * -0.15 / -128 = 0.925. The divisors differ because a
// signed byte reaches -128 but only 127, so both ends hit their limit exactly.
float BodySliderFactor(int slider, int8_t value)
{
    if (slider < 0 || slider >= NUM_BODY_SLIDERS)
        return 1.0f;
    if (value < 0)
        return 1.0f + value * (jointScaleMin[slider] - 1.0f) / -128.0f;
    return 1.0f + value * (jointScaleMax[slider] - 1.0f) / 127.0f;
}

float FantasyHeadNormalScale(int head)
{
    if (head < 0 || head >= NUM_FANTASY_HEAD_SCALES)
        return 1.0f;
    return gFantasyHeadNormalScale[head];
}

// Both limits are exclusive, so 37800 and 31500 themselves count as normal. 190 cm at 200 lb is
// 38000 and large, 185 at 200 is 37000 and normal, 180 at 170 is 30600 and small.
int16_t BodyTypeOf(int heightCm, int weightLbs)
{
    const int mass = heightCm * weightLbs;
    if (mass > LARGE_BODY_MASS)
        return 1;
    if (mass < SMALL_BODY_MASS)
        return 2;
    return 0;
}

// Stretches the distance from the average height, not the height itself. 148 cm is 0.8 of the
// average, so the factor is 1 - 0.2 * 1.1 = 0.78.
float HeightScaleFactor(int heightCm)
{
    const float h = heightCm / rAverageHeight;
    return rPlayerScaleFactor * (1.0f + (h - 1.0f) * rPlayerScaleExaggeration);
}

// Compares pounds per centimetre with the average build and lets a fifth of the difference show.
// 185 cm at 250 lb is 1.25 times the average, giving 1.05. The height must not be zero;
// CalcScaleFactors checks that through IsValidRecord.
float BulkScaleFactor(int heightCm, int weightLbs)
{
    const float bulk = (weightLbs * rAverageHeight) / (heightCm * rAverageWeight) - 1.0f;
    return 1.0f + bulk * rPlayerBulkExaggeration;
}

// The team setting wins and applies whoever controls the person; the player setting needs a
// controlling user. Any nonzero value other than 1 counts as huge.
float BigHeadScaleFactor(int bigHeadTeam, int bigHeadPlayer, int userNumber)
{
    if (bigHeadTeam != 0)
        return bigHeadTeam == 1 ? rBigHeadScaleFactor : rHugeHeadScaleFactor;
    if (bigHeadPlayer != 0 && userNumber >= 0)
        return bigHeadPlayer == 1 ? rBigHeadScaleFactor : rHugeHeadScaleFactor;
    return 1.0f;
}

bVector3 ApplyBigHeadRule(tDrawableBiped* biped, int bigHeadTeam, int bigHeadPlayer)
{
    if (!biped || !biped->pJointScale)
        return bVector3(1.0f, 1.0f, 1.0f);
    tJointScale& head = biped->pJointScale[eBJI_Head];
    const bVector3 saved = head.vScale;
    if (bigHeadTeam == 0 && bigHeadPlayer == 0)
        return saved;
    const float factor = BigHeadScaleFactor(bigHeadTeam, bigHeadPlayer, biped->GetUserNumber());
    head.vScale = bVector3(saved.x * factor, saved.y * factor, saved.z * factor);
    return saved;
}

bVector3 ApplyBigHeadRule(tDrawableBiped* biped)
{
    cDBGame* game = cDBGame::mDBGameInstance;
    if (!game || !game->GetGameSettings())
        return ApplyBigHeadRule(biped, 0, 0);
    const tAdvancedSettings* settings = game->GetAdvancedSettings();
    return ApplyBigHeadRule(biped, settings->bigHeadTeam, settings->bigHeadPlayer);
}

void RestoreHeadScale(tDrawableBiped* biped, const bVector3& saved)
{
    if (biped && biped->pJointScale)
        biped->pJointScale[eBJI_Head].vScale = saved;
}

// The reset comes before the record check, so a drawable that changes from a created player to a
// stock one loses the old slider shapes.
void tDrawableBiped::SetJointScaleValues()
{
    if (!pJointScale)
        return;
    for (int j = 0; j < eBJI_NumJoints; ++j) {
        pJointScale[j].vScale = bVector3(1.0f, 1.0f, 1.0f);
        pJointScale[j].bScale = 0;
    }
    if (!IsValidRecord(pRosterEntry) || pRosterEntry->uid < FIRST_CREATED_PLAYER_UID)
        return;

    for (const tSliderJoints& row : kSliderJoints) {
        float factor[3] = {1.0f, 1.0f, 1.0f};
        // Two sliders shape y and z; three shape x, y and z.
        const int firstAxis = 3 - row.numSliders;
        for (int s = 0; s < row.numSliders; ++s) {
            const int slider = row.firstSlider + s;
            // The stored byte is read as signed: 0xFF means -1, just under the neutral setting,
            // not 255.
            factor[firstAxis + s] = BodySliderFactor(slider, static_cast<int8_t>(pRosterEntry->packedJoint[slider]));
        }
        for (int j = 0; j < row.numJoints; ++j) {
            tJointScale& scale = pJointScale[row.joints[j]];
            scale.vScale = bVector3(factor[0], factor[1], factor[2]);
            scale.bScale = row.kind;
        }
    }
}

// Without a valid record everything keeps its earlier value. Goalies and drawables with scaling
// switched off get an overall scale of 1, but their build class, bulk and sliders still apply.
void tDrawableBiped::CalcScaleFactors()
{
    if (!IsValidRecord(pRosterEntry))
        return;
    const int height = pRosterEntry->heightCm;
    const int weight = pRosterEntry->weightLbs;

    const bool scaled = ObjectType != GOALIE && !(uDrawAttributes & DRAW_ATTR_SCALE_OFF);
    rScaleFactor = scaled ? HeightScaleFactor(height) : 1.0f;
    nBodyType = BodyTypeOf(height, weight);
    const float bulk = BulkScaleFactor(height, weight);

    // Has to precede the multiplications below, which work on the scales it leaves; otherwise each
    // call would multiply the bulk in again.
    SetJointScaleValues();
    if (!pJointScale)
        return;

    if (nDisplayMode == 1 && nFantasyIndex != 255) {
        // The costume head stands in for the head: the upper body carries
        // its size, and the build is not shown.
        tJointScale& spine2 = pJointScale[eBJI_Spine2];
        const float head = FantasyHeadNormalScale(nFantasyIndex);
        spine2.bScale = 2;
        spine2.vScale = bVector3(spine2.vScale.x * head, spine2.vScale.y * head, spine2.vScale.z * head);
        return;
    }

    pJointScale[eBJI_Head].bScale = 2;
    for (int j = 1; j < eBJI_Puck; ++j) {
        if (j == eBJI_Head || j == eBJI_Head_Prop || j == eBJI_L_Prop || j == eBJI_R_Prop)
            continue;
        tJointScale& scale = pJointScale[j];
        scale.bScale = 1;
        // The x axis is put back to 1, so bulk thickens a joint without lengthening it. A slider
        // factor of 1.2 with a bulk of 1.05 gives 1.26.
        scale.vScale = bVector3(1.0f, scale.vScale.y * bulk, scale.vScale.z * bulk);
    }
}

void tDrawableBiped::SetScaleOff()
{
    uDrawAttributes |= DRAW_ATTR_SCALE_OFF;
    CalcScaleFactors();
}

void tDrawableBiped::SetScaleOn()
{
    uDrawAttributes &= ~DRAW_ATTR_SCALE_OFF;
    CalcScaleFactors();
}
