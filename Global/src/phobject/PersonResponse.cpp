#include "Global/src/phobject/PersonResponse.h"

#include <algorithm>
#include <cmath>

#include "Global/src/ai/aipuck.h"
#include "Global/src/eventman/EventTypes.h"
#include "Global/src/phobject/CollisionResponse.h"
#include "Global/src/phobject/PhysicsBiped.h"
#include "Global/src/phobject/PhysicsProp.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/physics/PhysicsEvent.h"

const float gfTweakBipedPuckCoeffRest = 0.25f;
const float tkBipedPuckFriction = 0.07f;
const float tkBipedBipedCoefficientOfRestitution = 0.1f;

// Pads and blocker deaden the puck; the catching glove grabs at it; the stick
// side and the stick kick it away.
const PhysicalProperties aGoalieJointProperties[eBJI_NumJoints] = {
    {0.05f, 0.16f},  // eBJI_Bip01
    {0.05f, 0.16f},  // eBJI_Pelvis
    {0.05f, 0.16f},  // eBJI_Spine
    {0.05f, 0.16f},  // eBJI_L_Thigh
    {0.2f, 0.05f},   // eBJI_L_Calf
    {0.2f, 0.05f},   // eBJI_L_Foot
    {0.2f, 0.16f},   // eBJI_R_Thigh
    {0.2f, 0.05f},   // eBJI_R_Calf
    {0.2f, 0.05f},   // eBJI_R_Foot
    {0.1f, 0.16f},   // eBJI_Spine1
    {0.1f, 0.16f},   // eBJI_Spine2
    {0.1f, 0.16f},   // eBJI_Neck
    {0.05f, 0.16f},  // eBJI_Head
    {0.3f, 0.05f},   // eBJI_Head_Prop
    {0.05f, 0.16f},  // eBJI_L_Clavicle
    {0.05f, 0.16f},  // eBJI_L_UpperArm
    {0.3f, 0.15f},   // eBJI_L_Forearm
    {0.05f, 0.35f},  // eBJI_L_Hand
    {0.05f, 0.16f},  // eBJI_L_Finger0
    {0.05f, 0.16f},  // eBJI_L_Finger01
    {0.05f, 0.16f},  // eBJI_L_Finger1
    {0.05f, 0.16f},  // eBJI_L_Finger11
    {0.1f, 0.35f},   // eBJI_L_Prop
    {0.05f, 0.16f},  // eBJI_R_Clavicle
    {0.05f, 0.16f},  // eBJI_R_UpperArm
    {0.3f, 0.05f},   // eBJI_R_Forearm
    {0.3f, 0.05f},   // eBJI_R_Hand
    {0.3f, 0.05f},   // eBJI_R_Finger0
    {0.3f, 0.05f},   // eBJI_R_Finger01
    {0.3f, 0.05f},   // eBJI_R_Finger1
    {0.3f, 0.05f},   // eBJI_R_Finger11
    {0.3f, 0.0f},    // eBJI_R_Prop
    {0.1f, 0.35f},   // eBJI_Puck
};

namespace {

// Contacts are left this far apart so that the next test starts clear.
constexpr float kSlack = 0.0001f;
// A person is left further out of a net: its three points are coarse.
constexpr float kNetSlack = 0.001f;
// People bounce off the boards and the nets a little.
constexpr float kBounceFactor = 1.1f;
// Below this a body brushing the boards is not worth a sound.
constexpr float kBoardsReportImpulse = 100.0f;
constexpr float kReportImpulse = 0.5f;
// A slow puck dies on whatever it touches.
constexpr float kSlowPuckSpeed = 1.0f;
constexpr float kSlowPuckFriction = 0.1f;
constexpr float kGoalieJointFactor = 0.5f;
// Deflections never leave faster than this, however hard the shot was; the
// limits are soft so that harder shots still come off harder.
constexpr float kDeflectionLimitXY = 18.0f;
constexpr float kDeflectionLimitZ = 12.0f;
// Anything faster than this (squared) is a broken contact, not a deflection.
constexpr float kDeflectionSanitySq = 250000.0f;
constexpr float kBrokenDeflectionRise = 3.0f;
// A deeper overlap between people counts as this deep, so that they are
// parted over several answers instead of in one visible jump.
constexpr float kPersonOverlapLimit = 0.01f;
constexpr float kPersonSlack = 0.001f;
// People closing faster than this are only nudged: the impulse parts them.
constexpr float kFastApproachSpeed = -1.0f;
// A person against a prop: the prop leaves at least as fast as this.
constexpr float kPropApproachLimit = -0.1f;
constexpr float kPropImpulseFactor = 1.01f;

inline bVector4 Scale(const bVector4& v, float s)
{
    return bVector4(v.x * s, v.y * s, v.z * s, v.w * s);
}

inline bVector3 To3(const bVector4& v)
{
    return bVector3(v.x, v.y, v.z);
}

bool IsFinite(const bVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsPassTarget(const tPhysicsBiped* person)
{
    return pPuck != nullptr && person->IsPlayer(pPuck->m_pPassTarget);
}

// The restitution and friction of the puck on the sphere it touches.
PhysicalProperties PuckCoefficients(tPhysicsBiped* person, tPhysicsPuck* puck, const tCollisionContact* c)
{
    if (puck->Trial().rSpeed < kSlowPuckSpeed)
        return {gfTweakBipedPuckCoeffRest, kSlowPuckFriction};
    const unsigned spheres =
        static_cast<unsigned>(person->nNumBodyCollisionSpheres + person->nNumStickCollisionSpheres + 1);
    if (person->ObjectType == GOALIE && person->CollisionSphereList && c->nFeatureIndex1 < spheres) {
        const int joint = person->CollisionSphereList[c->nFeatureIndex1].nJointIndex;
        if (joint >= 0 && joint < eBJI_NumJoints) {
            const PhysicalProperties& p = aGoalieJointProperties[joint];
            return {p.cr * kGoalieJointFactor, p.cf * kGoalieJointFactor};
        }
    }
    return {gfTweakBipedPuckCoeffRest, tkBipedPuckFriction};
}

// The velocity a deflection leaves the puck with: softly limited, kept on
// the ice when it heads away from the goal at the person's end, and never
// wild.
bVector3 DeflectionVelocity(bVector3 v, const tPhysicsBiped* person)
{
    v.x = kDeflectionLimitXY * v.x / (kDeflectionLimitXY + std::fabs(v.x));
    v.y = kDeflectionLimitXY * v.y / (kDeflectionLimitXY + std::fabs(v.y));
    v.z = kDeflectionLimitZ * v.z / (kDeflectionLimitZ + std::fabs(v.z));

    const float dirY = person->SV[person->nCurrState].a.v4Position.y > 0.0f ? -1.0f : 1.0f;
    if (v.z > 0.0f && v.y * dirY > 0.0f)
        v.z = 0.0f;

    if (!IsFinite(v) || v.x * v.x + v.y * v.y + v.z * v.z > kDeflectionSanitySq)
        v = bVector3(0.0f, 0.0f, kBrokenDeflectionRise);
    return v;
}

void Deflect(tPhysicsBiped* person, tPhysicsPuck* puck, const tCollisionContact* c, const PhysicalProperties& k,
             float& jn)
{
    bVector4 J(0.0f, 0.0f, 0.0f, 0.0f);
    jn = CalculateCollisionImpulse(puck, c, k.cr, k.cf, J);
    if (!std::isfinite(jn))
        jn = 0.0f;
    const float mass = puck->rMass;
    // A puck without a usable mass cannot be given a velocity.
    if (!(mass > 0.0f) || !std::isfinite(mass))
        return;
    const tRigidBodyState& st = puck->Trial();
    const bVector3 v = DeflectionVelocity(
        bVector3((st.v4Momentum.x + J.x) / mass, (st.v4Momentum.y + J.y) / mass, (st.v4Momentum.z + J.z) / mass),
        person);
    const bVector3 change(mass * v.x - st.v4Momentum.x, mass * v.y - st.v4Momentum.y, mass * v.z - st.v4Momentum.z);
    if (IsFinite(change))
        puck->AddWorldSpaceImpulse(To3(c->v4Location), change, puck->nTrialState);
}

// A person knocked back out of something immovable along n; the size of the
// impulse, or 0 when none was given.
float Rebound(tPhysicsBiped* person, const tCollisionContact* c)
{
    const float vn = c->rNormalSpeed;
    if (!(vn < 0.0f) || !(person->rOneOverMass > 0.0f))
        return 0.0f;
    const float jn = -kBounceFactor * vn / person->rOneOverMass;
    if (!std::isfinite(jn))
        return 0.0f;
    person->AddWorldSpaceImpulse(To3(Scale(c->v4Normal, jn)), person->nTrialState);
    return jn;
}

}  // namespace

void CR_BipedPuck(tCollisionContact* c, bool)
{
    tPhysicsBiped* person = tPhysicsBiped::FromBody(c->o1);
    tPhysicsPuck* puck = tPhysicsPuck::FromBody(c->o2);
    if (puck->bBeingSqueezed)
        return;

    // The puck joint holds the puck where the stick wants it; pushing the
    // puck out of it would fight the carry.
    const unsigned puckJoint =
        static_cast<unsigned>(person->nNumBodyCollisionSpheres + person->nNumStickCollisionSpheres);
    if (c->nFeatureIndex1 != puckJoint) {
        const bVector4 push = Scale(c->v4Normal, kSlack - c->rPenetrationDepth);
        puck->AdjustPositionVector(push);
        c->MoveLocation(push);
    }
    if (c->ContactType == ecs_SeparatingPenetration)
        return;

    const PhysicalProperties k = PuckCoefficients(person, puck, c);
    float jn = 0.0f;
    // The person's logic may take the puck instead of letting it bounce.
    if (!person->BipedPuckCallback(c, jn))
        Deflect(person, puck, c, k, jn);

    if (c->nResponseCount != 0)
        return;
    puck->RebuildWorldMatrix(puck->nTrialState);
    puck->StoreReplayPacket(c->rIntraFrameTime);
    if (jn > kReportImpulse && std::isfinite(jn))
        tPhysicsEventSystem::Report(ET_PUCKHITPLAYER, c->o1, c->o2, To3(puck->Trial().v4Position), jn,
               static_cast<int>(c->nFeatureIndex1));
}

void CR_BipedNet(tCollisionContact* c, bool)
{
    tPhysicsBiped* person = tPhysicsBiped::FromBody(c->o1);
    person->AdjustPositionVector(Scale(c->v4Normal, kNetSlack - c->rPenetrationDepth));
    Rebound(person, c);
}

void CR_BipedBoards(tCollisionContact* c, bool)
{
    tPhysicsBiped* person = tPhysicsBiped::FromBody(c->o1);
    person->AdjustPositionVector(Scale(c->v4Normal, kSlack - c->rPenetrationDepth));
    const float jn = Rebound(person, c);
    if (c->nResponseCount == 0 && jn > kBoardsReportImpulse)
        tPhysicsEventSystem::Report(ET_PLAYERHITBOARDS, c->o1, c->o2, To3(c->v4Location), jn, 0);
}

void CR_BipedBiped(tCollisionContact* c, bool)
{
    tPhysicsBiped* a = tPhysicsBiped::FromBody(c->o1);
    tPhysicsBiped* b = tPhysicsBiped::FromBody(c->o2);
    const bVector4& n = c->v4Normal;
    const float vn = c->rNormalSpeed;

    c->rPenetrationDepth = std::max(c->rPenetrationDepth, -kPersonOverlapLimit);
    // Closing fast, the impulse parts them; slowly, the push must.
    const float s = (vn > kFastApproachSpeed && vn <= 0.0f) ? c->rPenetrationDepth - kPersonSlack : -kPersonSlack;
    const bVector4 h(n.x * s, n.y * s, 0.0f, 0.0f);

    const bool sameKind = a->ObjectType == b->ObjectType;
    const bool aIsGoalie = a->ObjectType == GOALIE;
    // Between different kinds only one side gives way: the first body,
    // unless it is a goalie, whom nobody moves.
    float ka = 0.0f;
    float kb = 0.0f;
    if (sameKind) {
        a->AdjustPositionVector(Scale(h, 0.5f));
        b->AdjustPositionVector(Scale(h, -0.5f));
        ka = a->rOneOverMass;
        kb = b->rOneOverMass;
    } else if (!aIsGoalie) {
        a->AdjustPositionVector(h);
        ka = a->rOneOverMass;
    } else {
        b->AdjustPositionVector(Scale(h, -1.0f));
        kb = b->rOneOverMass;
    }

    float jn = 0.0f;
    bool hit = a->TriggerContactEvent(b, c, ka + kb, tkBipedBipedCoefficientOfRestitution, jn);
    // Two immovable bodies have no impulse between them.
    if (!std::isfinite(jn)) {
        jn = 0.0f;
        hit = false;
    }
    if (hit)
        tPhysicsEventSystem::Report(ET_PERSONHITPERSON, c->o1, c->o2, To3(c->v4Location), jn, 0);
    if (!(jn > 0.0f))
        return;

    const bVector3 J(n.x * jn, n.y * jn, 0.0f);
    const bVector3 minusJ(-J.x, -J.y, 0.0f);
    if (sameKind) {
        // A pass's receiver keeps skating onto the puck whoever bumps him.
        if (!IsPassTarget(a))
            a->AddWorldSpaceImpulse(minusJ, a->nTrialState);
        if (!IsPassTarget(b))
            b->AddWorldSpaceImpulse(J, b->nTrialState);
    } else if (!aIsGoalie) {
        a->AddWorldSpaceImpulse(minusJ, a->nTrialState);
    } else {
        b->AddWorldSpaceImpulse(J, b->nTrialState);
    }
}

void CR_BipedProp(tCollisionContact* c, bool)
{
    tPhysicsProp* prop = tPhysicsProp::FromBody(c->o2);
    const bVector4& n = c->v4Normal;
    prop->AdjustPositionVector(Scale(n, kSlack - c->rPenetrationDepth));

    float jn = 0.0f;
    if (c->rNormalSpeed < 0.0f) {
        jn = -kPropImpulseFactor * prop->rMass * std::max(c->rNormalSpeed, kPropApproachLimit);
        if (!std::isfinite(jn))
            jn = 0.0f;
        // A weightless prop has nothing to take an impulse into.
        if (jn != 0.0f && std::isfinite(prop->rOneOverMass))
            prop->AddWorldSpaceImpulseCM(To3(Scale(n, jn)), prop->nTrialState);
    }

    if (c->nResponseCount != 0)
        return;
    // The prop itself travels in o2 (an address does not fit the word); the
    // word names its kind.
    if (jn > kReportImpulse)
        tPhysicsEventSystem::Report(ET_PROPHITPLAYER, c->o1, c->o2, To3(c->v4Location), jn, prop->PropID);
    prop->bSleepingFlag = 0;
    prop->bNoIntegrate = 0;
    prop->RebuildWorldMatrix(prop->nTrialState);
    prop->StoreReplayPacket(c->rIntraFrameTime);
}
