/*
 * Poses, orients and draws one person, and keeps the roster, face and head-turn state that feeds
 * the pose. Each update flips two sets of joint buffers, so index T1 holds the newest pose and T0
 * the one before, and interpolation can read both. The skeleton update fills the physics matrices;
 * these are then turned and scaled by the heading into joint matrices that leave out the world
 * position, which the position getters add from WorldMatrix. Animate does all this in one call,
 * while AnimateQuats, BlendQuats, AnimatePose and AnimateFinish split it so that two poses can be
 * mixed in between.
 */
#include "Global/src/gRender/DrawableBiped.h"

#include <cmath>

#include "Global/src/animation/Animation.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/gRender/BodyScale.h"
#include "Global/src/gRender/DrawableState.h"
#include "Global/src/human/FacialAnim.h"
#include "Global/src/lights/LightManager.h"
#include "Global/src/lights/Point.h"
#include "Global/src/phobject/PhysicsDrawables.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiAnimDriver.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiQuaternion.h"
#include "psx2/dadi/inc/DadiTreeES.h"

uint32_t tDrawableBiped::uReplayTypeUID = 0xFFFFFFFFu;
// One buffer serves all bipeds: each constructor points this at the same records and sets them
// back to standing.
tAnimation* tDrawableBiped::spAnimationFutureBuffer = nullptr;

namespace AnimationFutureBuffer {
namespace {
tAnimation gRecords[NUM_BIPED_ANIMATIONS];
}
tAnimation* g_pBuffer = gRecords;
}  // namespace AnimationFutureBuffer

float fHeadTrackDuration = 0.2f;
float fHeadTrackCoeffSpin = 1.0f;
float fHeadTrackCoeffTilt = 0.25f;
float fHeadForwardSpin = 0.0f;
float fHeadForwardTilt = 1500.0f;
int g_nHeadSpinMax = 9102;
float TimeToExpress = 0.25f;

const float morphyMin[NUM_FACE_SHAPES] = {-1.2f, -2.0f, -1.0f, -0.3f, -1.0f, -1.0f, -1.0f};
const float morphyMax[NUM_FACE_SHAPES] = {1.5f, 1.4f, 2.0f, 1.0f, 1.0f, 1.0f, 1.0f};

const tHumanClipSphere HumanClipSpheres[NUM_HUMAN_CLIP_SPHERES] = {
    {eBJI_Pelvis, 0.4025f},     {eBJI_Head, 0.297f},          {eBJI_L_Hand, 0.23f},
    {eBJI_R_Hand, 0.23f},       {eBJI_L_Clavicle, 0.2875f},   {eBJI_R_Clavicle, 0.2875f},
    {eBJI_R_Foot, 0.464f},      {eBJI_L_Foot, 0.464f},
};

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

// The caller owns the result; the biped deletes its two seekers in its destructor. The duration is
// copied from the global at this moment.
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
    bBuildMatrixRotZ(&m, heading);
    ScaleRotationRows(m, s);
}

int PendingState()
{
    return pTaskManager != nullptr ? pTaskManager->nPendingState : 0;
}

float StateFrameTime(int state)
{
    return pTaskManager != nullptr ? pTaskManager->GetStateElapsedTime(state) : 0.0f;
}

// The point in the frame m, made a unit vector; a point on the frame's origin
// looks straight along z.
bVector3 LocalDirection(const bVector3& point, const bMatrix4x4& m)
{
    bVector3 local;
    bVector3 p = point;
    bMatrix4x4 frame = m;
    tLightManager::Localize(local, p, frame, nullptr);
    tLightManager::vScaleTo(local, 1.0f);
    return local;
}

// A new target restarts the ease; the same target lets a running ease
// finish, so that a turn really arrives in fHeadTrackDuration instead of
// being refitted (and slowed) every frame.
void StartSeekingTo(tCubic1D& seeker, float target)
{
    const bool changed = target != seeker.ValDesired;
    seeker.ValDesired = target;
    seeker.dValDesired = 0.0f;
    // The second test also starts a seeker that is off its target although the target has not
    // changed.
    if (seeker.Val != target && (changed || seeker.state == 0))
        seeker.state = 2;
}

// The name the jersey and item caches know a player by: surname, "_", first
// name, lower case, with blanks, dots, hyphens and apostrophes made "_".
uint32_t PlayerNameHash(const tFEPlayer& player)
{
    // The append bound always leaves a byte for the terminator, so two completely filled fields
    // lose the last character instead of overrunning. Replaced characters are not merged: "De La"
    // and "J.P." become "de_la_j_p_".
    char name[sizeof player.lastName + sizeof player.firstName + 1];
    size_t n = 0;
    auto append = [&](const char* text, size_t size) {
        for (size_t i = 0; i < size && text[i] != '\0' && n + 1 < sizeof name; ++i) {
            char c = text[i];
            if (c == ' ' || c == '.' || c == '-' || c == '\'')
                c = '_';
            else if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            name[n++] = c;
        }
    };
    append(player.lastName, sizeof player.lastName);
    if (n + 1 < sizeof name)
        name[n++] = '_';
    append(player.firstName, sizeof player.firstName);
    name[n] = '\0';
    return bStringHash(name);
}

// Unlike the body sliders, the neutral result is 0, because this is a morph weight and not a
// factor. Slider 0 at -64 gives -64 * -1.2 / -128 = -0.6, and at 127 it gives 1.5.
float FaceShapeWeight(int slider, int8_t v)
{
    if (v < 0)
        return static_cast<float>(v) * morphyMin[slider] / -128.0f;
    return static_cast<float>(v) * morphyMax[slider] / 127.0f;
}

// The skeleton tree a biped's animations evaluate into.
DadiTreeES* SharedTree(eObjectType type)
{
    return type == GOALIE ? pTES_01g : pTES_01s;
}

// The local pose BlendQuats(t, true) keeps for the next BlendQuats(t, false).
constexpr int kMaxBlendNodes = 40;
struct tStoredNode {
    bVector3 trans;
    arQUATERNION rot;
};
// There is one stored pose for all bipeds, so a store and the blend that uses it must not have
// another store between them.
tStoredNode gStoredPose[kMaxBlendNodes];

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

    // The slots in pAnimations are only pointers; this separate pointer to the whole array is what
    // the destructor frees, whatever the slots point to by then.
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

    RegisterReplayObject("Biped", pBipedReplayHandler, &uReplayTypeUID, &uReplayUID);

    pMorphNormalized = new float[NUM_BIPED_MORPHS]();
    pHeadSpin = NewSeeker();
    pHeadTilt = NewSeeker();
    for (auto& side : vLastPosition)
        for (bVector3& v : side)
            v = bVector3(0.0f, 0.0f, 0.0f);
    for (bVector3& v : vHistoricalVelocity)
        v = bVector3(0.0f, 0.0f, 0.0f);
    v3ObjectOfInterest = bVector3(0.0f, 0.0f, 0.0f);
    // Comes last because it packs the fields as they stand.
    PackDrawableUID();
}

tDrawableBiped::~tDrawableBiped()
{
    delete[] pJointScale;
    delete[] pMorphNormalized;
    delete pHeadSpin;
    delete pHeadTilt;
    delete pFacialAnim;
    delete[] m_pOwnAnimations;
    for (tDrawableProp*& prop : pProps) {
        delete prop;
        prop = nullptr;
    }
}

// Passes this biped's head angles and joint scales to the skeleton update through globals. The
// angles are those the previous HeadTrackUpdate left, since tracking needs the finished neck
// matrix and so runs after the pose is built.
void tDrawableBiped::HandHeadAndScalesToSkeleton()
{
    aHackHeadSpin = aHeadSpin;
    aHackHeadTilt = aHeadTilt;
    pHackJointScale = pJointScale;
}

void tDrawableBiped::Animate()
{
    const int state = PendingState();
    FlipBuffers();
    HandHeadAndScalesToSkeleton();
    if (state != nTS_VIEWER)
        CalcScaleFactors();

    // The enlargement lasts for this one update only, so it never builds up.
    const bool bigHeads = state != nTS_FRONTEND;
    bVector3 head;
    if (bigHeads)
        head = ApplyBigHeadRule(this);
    AnimatorUpdate(this);
    if (bigHeads)
        RestoreHeadScale(this, head);
    // The global points into this biped's own array, so it is cleared before another skeleton
    // update could pick up the wrong scales or freed memory.
    pHackJointScale = nullptr;

    // During replays the expression clocks, the spray and the head tracking are all left alone
    // here.
    if (state != nTS_USERREPLAY && state != nTS_AUTOREPLAY) {
        const float dt = StateFrameTime(state == nTS_FRONTEND ? nTS_FRONTEND : nTS_INGAME);
        for (float& t : fExpressionTime)
            t += dt;
        if (state == nTS_VIEWER)
            HeadTrackUpdate(StateFrameTime(nTS_VIEWER));
        else if (state == nTS_INGAME) {
            MakeSpray();
            HeadTrackUpdate(StateFrameTime(nTS_INGAME));
        }
        else
            HeadTrackUpdate(0.0f);
    }
    OrientJoints(aAITheta);
}

// The result has the heading and overall scale but no world position, because the getters add
// WorldMatrix's translation themselves. It reads rScaleFactor, so CalcScaleFactors must have run,
// and it must follow the skeleton update that writes the physics matrices.
void tDrawableBiped::OrientJoints(unsigned short heading)
{
    bMatrix4x4 m;
    BuildHeadingMatrix(m, heading, rScaleFactor);
    const int t1 = nJointBufferIndexT1;
    for (int j = 0; j < NUM_BIPED_JOINTS; ++j)
        bMultMatrices(&JointMatrixBuffers[t1][j], &PhysicsMatrixBuffers[t1][j], &m);
}

void tDrawableBiped::AnimateQuats()
{
    FlipBuffers();
    AnimatorUpdateS1(this);
}

// With store set, copies the shared tree's local pose aside; otherwise mixes that copy with the
// pose now in the tree, where t = 0 gives the stored pose and t = 1 the current one. A translation
// going from 1 to 5 at t = 0.25 becomes 1 * 0.75 + 5 * 0.25 = 2. Nodes past kMaxBlendNodes are
// left as they are.
void tDrawableBiped::BlendQuats(float t, bool store)
{
    DadiTreeES* tree = SharedTree(ObjectType);
    if (tree == nullptr || tree->pNodeList == nullptr)
        return;
    const int count = tree->NumNodes < static_cast<unsigned>(kMaxBlendNodes) ? static_cast<int>(tree->NumNodes)
                                                                           : kMaxBlendNodes;
    if (store) {
        for (int n = 0; n < count; ++n) {
            gStoredPose[n].trans = tree->pNodeList[n].TRANS;
            gStoredPose[n].rot = tree->pNodeList[n].ROTQ;
        }
        KillAnimatorUpdateToken();
        return;
    }
    const float u = 1.0f - t;
    for (int n = 0; n < count; ++n) {
        cTreeNodeES& node = tree->pNodeList[n];
        // Copied first because the interpolation writes its result over the same node.
        arQUATERNION current = node.ROTQ;
        QuaternionSphericalLinearInterpolate(&node.ROTQ, &gStoredPose[n].rot, &current, t);
        if (!JointHasTranslationData(static_cast<int>(node.ID)))
            continue;
        const bVector3& a = gStoredPose[n].trans;
        const bVector3& b = node.TRANS;
        node.TRANS = bVector3(a.x * u + b.x * t, a.y * u + b.y * t, a.z * u + b.z * t);
    }
}

void tDrawableBiped::AnimatePose()
{
    const int state = PendingState();
    HandHeadAndScalesToSkeleton();
    if (state != nTS_VIEWER)
        CalcScaleFactors();
    const bVector3 head = ApplyBigHeadRule(this);
    AnimatorUpdateS2();
    RestoreHeadScale(this, head);
    pHackJointScale = nullptr;
    if (state == nTS_USERREPLAY || state == nTS_AUTOREPLAY)
        HeadTrackUpdate(0.0f);
    else
        HeadTrackUpdate(StateFrameTime(state == nTS_VIEWER ? nTS_VIEWER : nTS_INGAME));
}

// Takes heading and scale from WorldMatrix instead of building them, so RebuildWorldMatrix must
// have been called for this pose. The translation is cleared because the position getters add it
// back; leaving it in would count it twice.
void tDrawableBiped::AnimateFinish()
{
    bMatrix4x4 m = *WorldMatrix;
    m.m41 = m.m42 = m.m43 = 0.0f;
    const int t1 = nJointBufferIndexT1;
    for (int j = 0; j < NUM_BIPED_JOINTS; ++j)
        bMultMatrices(&JointMatrixBuffers[t1][j], &PhysicsMatrixBuffers[t1][j], &m);
}

void tDrawableBiped::FlipBuffers()
{
    const int t = nJointBufferIndexT0;
    nJointBufferIndexT0 = nJointBufferIndexT1;
    nJointBufferIndexT1 = t;
    // The buffer now becoming T1 still has quaternions built from an older pose. Clearing the
    // flags makes GetInterpolatedQuaternion rebuild them from the new matrices when asked.
    for (int& valid : nJointQuatsValid[nJointBufferIndexT1])
        valid = 0;
    nObjectSpaceCollisionSpheresValid[nJointBufferIndexT1] = 0;
}

void tDrawableBiped::RebuildWorldMatrix(bVector4& position, unsigned short heading)
{
    // Also changes the caller's vector, whose w is 1 afterwards.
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

// A row-vector product, so the local point is scaled along with the body. A local point of zero
// gives the same result as GetJointCentre.
bVector3 tDrawableBiped::GetPosition(eBipedJointIndex joint, const bVector3& local) const
{
    const bMatrix4x4& j = JointMatrixBuffers[nJointBufferIndexT1][joint];
    return bVector3(local.x * j.m11 + local.y * j.m21 + local.z * j.m31 + j.m41 + WorldMatrix->m41,
                    local.x * j.m12 + local.y * j.m22 + local.z * j.m32 + j.m42 + WorldMatrix->m42,
                    local.x * j.m13 + local.y * j.m23 + local.z * j.m33 + j.m43 + WorldMatrix->m43);
}

// Pose and world position are blended with separate times and then added. A joint going from 1 to
// 2 at tPose 0.5 and a body going from 10 to 12 at tWorld 0.25 give 1.5 + 10.5 = 12.
bVector4 tDrawableBiped::GetInterpolatedJointCentre(int joint, float tPose, float tWorld)
{
    const bMatrix4x4& a = JointMatrixBuffers[nJointBufferIndexT0][joint];
    const bMatrix4x4& b = JointMatrixBuffers[nJointBufferIndexT1][joint];
    const bMatrix4x4& w1 = *WorldMatrix;
    // The earlier world matrix is whichever of the two buffers WorldMatrix does not point at.
    const bMatrix4x4& w0 = WorldMatrix == &WorldMatrixBuffers[0] ? WorldMatrixBuffers[1] : WorldMatrixBuffers[0];
    auto lerp = [](float x, float y, float t) { return x + (y - x) * t; };
    return bVector4(lerp(a.m41, b.m41, tPose) + lerp(w0.m41, w1.m41, tWorld),
                    lerp(a.m42, b.m42, tPose) + lerp(w0.m42, w1.m42, tWorld),
                    lerp(a.m43, b.m43, tPose) + lerp(w0.m43, w1.m43, tWorld), 1.0f);
}

// Converts matrices only on demand, and at t = 0 or 1 only the one end that is needed. The flags
// in nJointQuatsValid spare a second conversion until the next flip.
void tDrawableBiped::GetInterpolatedQuaternion(tQuaternion& out, int joint, float t)
{
    const int t0 = nJointBufferIndexT0;
    const int t1 = nJointBufferIndexT1;
    if (t != 0.0f && !nJointQuatsValid[t1][joint])
        BuildQuaternion(joint, t1);
    if (t != 1.0f && !nJointQuatsValid[t0][joint])
        BuildQuaternion(joint, t0);
    if (t == 1.0f)
        out = pQuaternionBuffers[t1][joint];
    else if (t == 0.0f)
        out = pQuaternionBuffers[t0][joint];
    else
        LerpQuaternions(out, pQuaternionBuffers[t0][joint], pQuaternionBuffers[t1][joint], t);
}

// The joint matrices carry body scale, and a quaternion can hold only rotation. Each row's length
// is therefore kept in JointScaleVectors and divided out first: a row (0, 1.1, 0) leaves the scale
// 1.1 and the unit row (0, 1, 0).
void tDrawableBiped::BuildQuaternion(int joint, int buffer)
{
    nJointQuatsValid[buffer][joint] = 1;
    bMatrix4x4 m = JointMatrixBuffers[buffer][joint];
    float* rows[3] = {&m.m11, &m.m21, &m.m31};
    float length[3];
    for (int r = 0; r < 3; ++r) {
        float* v = rows[r];
        length[r] = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A row squashed to nothing keeps its zeros rather than dividing.
        if (length[r] > 0.0f) {
            v[0] /= length[r];
            v[1] /= length[r];
            v[2] /= length[r];
        }
    }
    JointScaleVectors[buffer][joint] = bVector4(length[0], length[1], length[2], 0.0f);
    MatrixToQuaternion(pQuaternionBuffers[buffer][joint], m);
}

// The lowest set bit wins, so attributes ending in 0x0C give user 2.
int tDrawableBiped::GetUserNumber() const
{
    for (int user = 0; user < 8; ++user)
        if (uDrawAttributes & (1u << user))
            return user;
    return -1;
}

// A snapshot, not a live view: whoever changes one of these fields has to pack again.
void tDrawableBiped::PackDrawableUID()
{
    nDrawableUID.uValue = 0;
    nDrawableUID.Set(sDrawableUID::kObjectType, ObjectType);
    nDrawableUID.Set(sDrawableUID::kTeamType, nTeamType);
    nDrawableUID.Set(sDrawableUID::kTeamNumber, nTeamNumber);
    nDrawableUID.Set(sDrawableUID::kJerseyType, nJerseyType);
    nDrawableUID.Set(sDrawableUID::kRosterNumber, nRosterNumber);
    nDrawableUID.Set(sDrawableUID::kBodyType, nBodyType);
    nDrawableUID.Set(sDrawableUID::kHandedness, bHandedness);
    nDrawableUID.Set(sDrawableUID::kIsBenchGuy, bIsBenchGuy);
    nDrawableUID.Set(sDrawableUID::kFantasyHead, bFantasyHead);
    nDrawableUID.Set(sDrawableUID::kFantasyIndex, nFantasyIndex);
}

// A null player is first looked up by side and slot. If none is found, the name hash, fantasy
// head, handedness and face shape keep the previous person's values, and CalcScaleFactors leaves
// the scales untouched.
void tDrawableBiped::SetRosterEntry(int side, int rosterSlot, tFEPlayer* player)
{
    if (player == nullptr && cDBGame::mDBGameInstance != nullptr)
        player = cDBGame::mDBGameInstance->GetPlayer(side, rosterSlot);
    nTeamType = side;
    nRosterNumber = static_cast<int16_t>(rosterSlot);
    nTeamNumber = 0;
    if (cDBGame::mDBGameInstance != nullptr && (side == 0 || side == 1))
        nTeamNumber = static_cast<int>(cDBGame::mDBGameInstance->mGameTeams[side]);
    nJerseyType = side;
    if (player != nullptr) {
        nNameHash = PlayerNameHash(*player);
        nFantasyIndex = player->headID;
        bFantasyHead = player->headID < 255 ? 1 : 0;
    }
    // Must come before the assignment below, since it compares with the record held so far.
    // Setting the same record again forces no rebuild.
    if (player != pRosterEntry)
        bForceRebuild = 1;
    pRosterEntry = player;
    if (player != nullptr) {
        bHandedness = ObjectType != GOALIE && player->leftRight > 0 ? 1 : 0;
        if (player->uid < FIRST_CREATED_PLAYER_UID) {
            // Stock players have no face sliders, so the weights a created player may have left in
            // this drawable are cleared.
            for (int k = 0; k < NUM_FACE_SHAPES; ++k)
                pMorphNormalized[FIRST_FACE_SHAPE_MORPH + k] = 0.0f;
        } else {
            SetFaceShape(reinterpret_cast<char*>(player->packedMorph));
        }
    }
    // Sets nBodyType, which the packing after it includes.
    CalcScaleFactors();
    PackDrawableUID();
}

void tDrawableBiped::SetFaceShape(char* sevenSliders)
{
    for (int k = 0; k < NUM_FACE_SHAPES; ++k)
        pMorphNormalized[FIRST_FACE_SHAPE_MORPH + k] = FaceShapeWeight(k, static_cast<int8_t>(sevenSliders[k]));
}

// Sets one weight and leaves the others, so expressions can overlap until ClearExpressions.
// Indices out of range are ignored.
void tDrawableBiped::SetExpression(int expression, float weight)
{
    if (expression < 0 || expression >= NUM_EXPRESSIONS)
        return;
    pMorphNormalized[FIRST_EXPRESSION_MORPH + expression] = weight;
    // The blink starts part-way so it closes at once.
    fExpressionTime[expression] = expression == NUM_EXPRESSIONS - 1 ? TimeToExpress : 0.0f;
}

void tDrawableBiped::ClearExpressions()
{
    for (int i = 0; i < NUM_EXPRESSIONS; ++i)
        pMorphNormalized[FIRST_EXPRESSION_MORPH + i] = 0.0f;
}

// Takes ownership of the animation: the previous one is deleted here and the last one in the
// destructor. Passing the current one again only restarts the clock. The expression weights are
// saved and zeroed first, so that they do not add to the talking face.
void tDrawableBiped::StartTalking(FacialAnim* anim)
{
    for (int i = 0; i < NUM_EXPRESSIONS; ++i) {
        fSavedExpressions[i] = pMorphNormalized[FIRST_EXPRESSION_MORPH + i];
        pMorphNormalized[FIRST_EXPRESSION_MORPH + i] = 0.0f;
    }
    if (anim != pFacialAnim)
        delete pFacialAnim;
    pFacialAnim = anim;
    fTalkTime = 0.0f;
}

const char* tDrawableBiped::GetExpressionName(int expression)
{
    static const char* const kNames[NUM_EXPRESSIONS] = {"angry01", "angry02", "angry03", "angry04", "angry05",
                                                        "frown01", "frown02", "smile01", "smile02", "yay01",
                                                        "yay02",   "smirk",   "open",    "blink"};
    return expression >= 0 && expression < NUM_EXPRESSIONS ? kNames[expression] : nullptr;
}

void tDrawableBiped::ResetAnimationFutureBuffer()
{
    for (int k = 0; k < NUM_BIPED_ANIMATIONS; ++k)
        AnimationFutureBuffer::g_pBuffer[k] = tAnimation();
}

void tDrawableBiped::SetObjectOfInterest(const bVector3& point, unsigned short maxTurn)
{
    bTrackObjectOfInterest = 1;
    v3ObjectOfInterest = point;
    aObjectOfInterestConstraint = maxTurn;
}

// Does nothing unless a point was being tracked, so repeated calls do not disturb a head already
// easing back.
void tDrawableBiped::ClearObjectOfInterest()
{
    if (!bTrackObjectOfInterest)
        return;
    StartSeekingTo(*pHeadSpin, 0.0f);
    StartSeekingTo(*pHeadTilt, 0.0f);
    bTrackObjectOfInterest = 0;
}

// Advances both seekers towards the targets of the previous call and only then sets new ones, so a
// new target starts to show on the next call. The angles published at the end are the eased
// values, not the targets.
void tDrawableBiped::HeadTrackUpdate(float dt)
{
    cPoint::SplineSeek(pHeadSpin, dt);
    cPoint::SplineSeek(pHeadTilt, dt);
    float spinTarget = 0.0f;
    float tiltTarget = 0.0f;
    if (bTrackObjectOfInterest) {
        bMatrix4x4 neck, head;
        // Physics matrices lack the heading, so the neck goes through WorldMatrix to reach the
        // arena frame; the head matrix is relative to the neck.
        bMultMatrices(&neck, &PhysicsMatrixBuffers[nJointBufferIndexT1][eBJI_Neck], WorldMatrix);
        bMultMatrices(&head, &mHeadMatrix, &neck);
        const bVector3 local = LocalDirection(v3ObjectOfInterest, head);
        int spin = static_cast<short>(bATan(local.y, local.z));
        int tilt = static_cast<short>(bASin(-local.x));
        const int limit = aObjectOfInterestConstraint;
        // A point beyond the allowed turn is given up entirely, and the head goes to its forward
        // offsets instead of stopping at the limit. A limit of 0 therefore never turns the head.
        if ((spin < 0 ? -spin : spin) >= limit) {
            spin = tilt = 0;
        } else {
            // The animation may already turn the head, so the limit applies to both turns
            // together. With 4000 from the animation and 7000 wanted, the total of 11000 exceeds
            // 9102 and the added spin is cut to 5102.
            const int own = static_cast<short>(bATan(mHeadMatrix.m22, mHeadMatrix.m23));
            const int total = own + spin;
            if ((total < 0 ? -total : total) >= g_nHeadSpinMax)
                spin = (total < 0 ? -g_nHeadSpinMax : g_nHeadSpinMax) - own;
        }
        spinTarget = fHeadForwardSpin + fHeadTrackCoeffSpin * static_cast<float>(spin);
        tiltTarget = fHeadForwardTilt + fHeadTrackCoeffTilt * static_cast<float>(tilt);
    }
    StartSeekingTo(*pHeadSpin, spinTarget);
    StartSeekingTo(*pHeadTilt, tiltTarget);
    // Goes through int because converting a negative float straight to an unsigned type is
    // undefined; this way -100 wraps to 65436.
    aHeadSpin = static_cast<unsigned short>(static_cast<int>(pHeadSpin->Val));
    aHeadTilt = static_cast<unsigned short>(static_cast<int>(pHeadTilt->Val));
}

// The two flags are decided in opposite ways: one sphere touching the view is enough to keep the
// person, and one failing the near-plane test is enough to mark it. The centres need the current
// joint matrices and WorldMatrix, and the radii ignore rScaleFactor.
void tDrawableBiped::CheckBipedIsClipped()
{
    isNearPlaneClipped = 0;
    isClipped = 1;
    for (const tHumanClipSphere& s : HumanClipSpheres) {
        bVector3 centre = GetJointCentre(s.joint);
        if (!DadiMatrixSystem::IsWithinNearPlane(&centre, s.radius))
            isNearPlaneClipped = 1;
        if (DadiMatrixSystem::IsSphereInFrustum(&centre, s.radius))
            isClipped = 0;
    }
}

// The clip flags are refreshed before the renderer runs. Replay packets are stored only in the
// in-game state, and a hidden biped returns early, so neither it nor its props record anything for
// that frame.
void tDrawableBiped::Draw()
{
    if (!bVisible)
        return;
    CheckBipedIsClipped();
    AnimatorRender(this);
    if (PendingState() != nTS_INGAME)
        return;
    StoreReplayPacket(tPhysicsEngine::rT0);
    for (tDrawableProp* prop : pProps)
        if (prop != nullptr && prop->bVisible)
            prop->StoreReplayPacket(tPhysicsEngine::rT0);
}
