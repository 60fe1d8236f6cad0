/*
 * Poses a skeleton tree in two separate stages. SetFrame scales a 0-1 time to a frame number,
 * stores it in both driver and animation, then picks a stage. UpdateBlend mixes the animation's
 * joint data into each node's ROTQ and TRANS and leaves the matrices alone; Update reads no
 * animation and turns those fields into MatrixNodeES. A new pose therefore reaches the matrices
 * only when a blend is followed by an Update.
 */
#include "psx2/dadi/inc/DadiAnimDriver.h"

// Both angles are shared by all trees that Update poses; at zero the head keeps its animated pose.
unsigned short aHackHeadTilt = 0;
unsigned short aHackHeadSpin = 0;

// The table is its own inverse: 3 gives 6 and 6 gives 3, while centre joints map to themselves.
const int16_t JointMirrorTable[33] = {
    0,  1,  2,                          // Bip01, Pelvis, Spine
    6,  7,  8,                          // L_Thigh, L_Calf, L_Foot
    3,  4,  5,                          // R_Thigh, R_Calf, R_Foot
    9,  10, 11, 12, 13,                 // Spine1, Spine2, Neck, Head, Head_Prop
    23, 24, 25, 26, 27, 28, 29, 30, 31, // left arm to right arm
    14, 15, 16, 17, 18, 19, 20, 21, 22, // right arm to left arm
    32,                                 // Puck
};

namespace {

// Joint numbers of the biped that mirroring and head tracking treat apart.
constexpr uint32_t kRootJoint = 0;
constexpr uint32_t kPelvisJoint = 1;
constexpr uint32_t kHeadJoint = 12;
constexpr uint32_t kHeadPropJoint = 13;
constexpr uint32_t kPuckJoint = 32;
constexpr uint32_t kMirroredJoints = 33;

void MatrixFromPose(bMatrix4x4* m, const arQUATERNION& q, const bVector3& t)
{
    QuaternionToMatrix(m, &q);
    m->m41 = t.x;
    m->m42 = t.y;
    m->m43 = t.z;
}

// The left-for-right pose of joint n, taken from its twin's node.
void MirroredPose(const cTreeNodeES& twin, uint32_t n, arQUATERNION* q, bVector3* t)
{
    const arQUATERNION s = twin.ROTQ;
    // The pelvis permutes components instead of only flipping signs: a twin with r = 1 and the
    // rest 0 gives {0, 0, -1, 0}, a half turn about j.
    if (n == kHeadPropJoint)
        *q = s;
    else if (n == kPelvisJoint)
        *q = {-s.j, -s.k, -s.r, -s.i};
    else if (n == kRootJoint || n == kPuckJoint)
        *q = {s.r, -s.i, s.j, -s.k};
    else
        *q = {s.r, -s.i, -s.j, s.k};

    const bVector3& p = twin.TRANS;
    if (n == kRootJoint || n == kPuckJoint)
        *t = bVector3(p.x, -p.y, p.z);
    else
        *t = bVector3(p.x, p.y, -p.z);
}

} // namespace

// Expects the node's ID, not its index in the tree.
bool JointHasTranslationData(int nodeId)
{
    switch (static_cast<uint32_t>(nodeId)) {
    case JOINTID_BIP01:
    case JOINTID_STICK:
    case JOINTID_HEAD_PROP:
    case JOINTID_PUCK:
    case JOINTID_L_PROP:
    case JOINTID_R_PROP:
        return true;
    default:
        return false;
    }
}

// With t = 0.5 and an interval ending at 40, the frame is 20. Under arBLENDTWO, mirror and head
// are ignored.
void DadiAnimDriver::SetFrame(float t, DadiAnimBlendingMode mode, float blend, DadiAnimBlendBase base,
                              DadiAnimMirroringMode mirror, bMatrix4x4* head)
{
    if (!pAnimObject)
        return;
    // Only the end of the interval counts: every animation starts at frame 0.
    CurrentFrame = t * pAnimObject->Interval.end;
    pAnimObject->ObjectCurrentFrame = CurrentFrame;
    if (mode == arBLENDTWO)
        UpdateBlend(blend, base);
    else
        Update(mode, mirror, head);
}

void DadiAnimDriver::SetFrame()
{
    // The cast is unchecked, so pDriverContext must be null or a _DRIVERCONTEXTALPHA.
    _DRIVERCONTEXTALPHA* context = static_cast<_DRIVERCONTEXTALPHA*>(pDriverContext);
    if (!context || !pAnimObject)
        return;
    CurrentFrame = context->frm * pAnimObject->Interval.end;
    pAnimObject->ObjectCurrentFrame = CurrentFrame;
    if (context->aabm == arBLENDTWO)
        UpdateBlend(context->bt, context->bb);
    else if (context->step == 1)
        UpdateS1();
    else if (context->step == 2)
        UpdateS2();
    context->bIsValid = 0;
}

void DadiAnimSkeletonDriver::SetAnimObjectFormat(DadiAnimSkeleton* anim, DadiTree* tree)
{
    pTree = tree;
    if (tree && anim)
        tree->ID = anim->JointDataFormat;
    pAnimObject = anim;
}

// Builds matrices from the pose already in the nodes; without an animation SetFrame returns early
// and nothing is built.
void DadiAnimSkeletonDriverQ::Init()
{
    SetFrame(0.0f, arBLENDNONE, 1.0f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
}

void DadiAnimSkeletonDriverQ::UpdateBlend(float t, DadiAnimBlendBase base)
{
    DadiTreeES* tree = static_cast<DadiTreeES*>(pTree);
    DadiAnimSkeletonQ* anim = static_cast<DadiAnimSkeletonQ*>(pAnimObject);
    if (!tree || !tree->pNodeList || !anim)
        return;
    for (uint32_t n = 0; n < tree->NumNodes; ++n) {
        cTreeNodeES& node = tree->pNodeList[n];
        arQUATERNION q = anim->GetJointDataQ(n)->q;
        // With arBLENDBASE_NO the root takes the animation's rotation outright, though its
        // translation below is still blended by t.
        if ((node.ID == JOINTID_BIP01 && base == arBLENDBASE_NO) || t == 1.0f)
            node.ROTQ = q;
        else
            QuaternionSphericalLinearInterpolate(&node.ROTQ, &node.ROTQ, &q, t);

        // A translation joint the animation has no keys for keeps its pose.
        if (!JointHasTranslationData(static_cast<int>(node.ID)) || n >= anim->NumJoints || !anim->NumTransKeys ||
            anim->NumTransKeys[n] == 0)
            continue;
        const bVector3 p = anim->GetJointDataT(n)->t;
        if (t == 1.0f) {
            node.TRANS = p;
        } else {
            // t weighs the new pose: at t = 0.25, a node at 0 and a key at 4 give 1.
            const float u = 1.0f - t;
            node.TRANS = bVector3(p.x * t + node.TRANS.x * u, p.y * t + node.TRANS.y * u, p.z * t + node.TRANS.z * u);
        }
    }
}

void DadiAnimSkeletonDriverQ::Update(DadiAnimBlendingMode, DadiAnimMirroringMode mirror, bMatrix4x4* head)
{
    DadiTreeES* tree = static_cast<DadiTreeES*>(pTree);
    if (!tree || !tree->pNodeList)
        return;
    cTreeNodeES* nodes = tree->pNodeList;
    const bool mirrored = mirror == arMIRRORX;
    for (uint32_t n = 0; n < tree->NumNodes; ++n) {
        cTreeNodeES& node = nodes[n];
        arQUATERNION q = node.ROTQ;
        bVector3 t = node.TRANS;
        if (mirrored && n < kMirroredJoints) {
            // Mirroring works on local copies, so the twin's ROTQ and TRANS stay unmirrored for
            // its own turn. If the tree is too small to hold the twin, the joint keeps its own
            // pose.
            const uint32_t twin = static_cast<uint32_t>(JointMirrorTable[n]);
            if (twin < tree->NumNodes)
                MirroredPose(nodes[twin], n, &q, &t);
        }

        bMatrix4x4* target = (n == kHeadJoint && head) ? head : &node.MatrixNodeES;
        MatrixFromPose(target, q, t);
        if (n != kHeadJoint)
            continue;
        // The head tilts and turns on its animated pose; a caller's head
        // matrix keeps the animated pose and the node gets the adjusted one.
        bMatrix4x4 rotZ, rotX, adjust;
        bBuildMatrixRotZ(&rotZ, aHackHeadTilt);
        bBuildMatrixRotX(&rotX, aHackHeadSpin);
        bMultMatrices(&adjust, &rotZ, &rotX);
        // With row vectors the adjustment applies before the pose, so the head turns about its own
        // joint and its translation is unchanged. Without a caller's matrix, target is this same
        // matrix, which bMultMatrices permits.
        bMultMatrices(&node.MatrixNodeES, &adjust, target);
    }
}

void DadiAnimSkeletonDriverQ::UpdateS2()
{
    const _DRIVERCONTEXTALPHA* context = static_cast<const _DRIVERCONTEXTALPHA*>(pDriverContext);
    if (!context)
        return;
    Update(context->aabm, context->aamm, context->pHeadMatrix);
}
