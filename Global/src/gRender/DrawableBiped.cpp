#include "Global/src/gRender/DrawableBiped.h"

#include "Global/src/animation/Animation.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/lights/Point.h"
#include "bWare/inc/bMath.h"
#include "psx2/dadi/inc/DadiTreeES.h"

uint32_t tDrawableBiped::uReplayTypeUID = 0xFFFFFFFFu;
tAnimation* tDrawableBiped::spAnimationFutureBuffer = nullptr;

namespace AnimationFutureBuffer {
namespace {
tAnimation gRecords[NUM_BIPED_ANIMATIONS];
}
tAnimation* g_pBuffer = gRecords;
}  // namespace AnimationFutureBuffer

float fHeadTrackDuration = 0.2f;

namespace {

// A slot at rest: not playing, but holding the standing animation so that a
// slot switched on without a new animation still poses something sane.
void StandStill(tAnimation& a)
{
    a.bActive = 0;
    tAnimInfo* stand = gAnimController.pAnimList[ANM_STAND];
    a.pAnimInfo = stand;
    a.pAASQActive = stand != nullptr ? stand->pAASQ : nullptr;
}

tCubic1D* NewSeeker()
{
    tCubic1D* c = new tCubic1D;
    c->duration = fHeadTrackDuration;
    c->arrivalThreshold = 1.0f;
    return c;
}

// The body's heading and overall size: a turn about z scaled by s (row
// vectors, so row 0 is where the body's x axis ends up).
void BuildHeadingMatrix(bMatrix4x4& m, unsigned short heading, float s)
{
    const float c = bCos(heading);
    const float n = bSin(heading);
    m = bMatrix4x4{s * c, s * n, 0, 0, -s * n, s * c, 0, 0, 0, 0, s, 0, 0, 0, 0, 1};
}

}  // namespace

tDrawableBiped::tDrawableBiped(eObjectType type) : ObjectType(type)
{
    WorldMatrix = &WorldMatrixBuffers[0];
    for (bMatrix4x4& m : WorldMatrixBuffers)
        BuildHeadingMatrix(m, 0, 1.0f);
    for (auto& buffer : JointScaleVectors)
        for (bVector4& v : buffer)
            v = bVector4(1.0f, 1.0f, 1.0f, 0.0f);
    for (auto& buffer : pQuaternionBuffers)
        for (tQuaternion& q : buffer)
            q = tQuaternion(1.0f, 0.0f, 0.0f, 0.0f);

    m_pOwnAnimations = new tAnimation[NUM_BIPED_ANIMATIONS];
    for (int k = 0; k < NUM_BIPED_ANIMATIONS; ++k) {
        StandStill(m_pOwnAnimations[k]);
        pAnimations[k] = &m_pOwnAnimations[k];
    }
    spAnimationFutureBuffer = AnimationFutureBuffer::g_pBuffer;
    for (int k = 0; k < NUM_BIPED_ANIMATIONS; ++k)
        StandStill(spAnimationFutureBuffer[k]);

    pJointScale = new tJointScale[NUM_BIPED_JOINTS];
    for (int j = 0; j < NUM_BIPED_JOINTS; ++j) {
        pJointScale[j].vScale = bVector3(1.0f, 1.0f, 1.0f);
        pJointScale[j].bScale = 0;
    }

    pMorphNormalized = new float[NUM_BIPED_MORPHS]();
    pHeadSpin = NewSeeker();
    pHeadTilt = NewSeeker();
}

tDrawableBiped::~tDrawableBiped()
{
    delete[] pJointScale;
    delete[] pMorphNormalized;
    delete pHeadSpin;
    delete pHeadTilt;
    delete[] m_pOwnAnimations;
}

void tDrawableBiped::Animate()
{
    FlipBuffers();
    AnimatorUpdate(this);
    bMatrix4x4 m;
    BuildHeadingMatrix(m, aAITheta, rScaleFactor);
    const int t1 = nJointBufferIndexT1;
    for (int j = 0; j < NUM_BIPED_JOINTS; ++j)
        bMultMatrices(&JointMatrixBuffers[t1][j], &PhysicsMatrixBuffers[t1][j], &m);
}

void tDrawableBiped::FlipBuffers()
{
    const int t = nJointBufferIndexT0;
    nJointBufferIndexT0 = nJointBufferIndexT1;
    nJointBufferIndexT1 = t;
    for (int& valid : nJointQuatsValid[nJointBufferIndexT1])
        valid = 0;
    nObjectSpaceCollisionSpheresValid[nJointBufferIndexT1] = 0;
}

void tDrawableBiped::RebuildWorldMatrix(bVector4& position, unsigned short heading)
{
    position.w = 1.0f;
    BuildHeadingMatrix(*WorldMatrix, heading, rScaleFactor);
    WorldMatrix->m41 = position.x;
    WorldMatrix->m42 = position.y;
    WorldMatrix->m43 = position.z;
}

bVector3 tDrawableBiped::GetJointCentre(eBipedJointIndex joint) const
{
    const bMatrix4x4& j = JointMatrixBuffers[nJointBufferIndexT1][joint];
    return bVector3(j.m41 + WorldMatrix->m41, j.m42 + WorldMatrix->m42, j.m43 + WorldMatrix->m43);
}
