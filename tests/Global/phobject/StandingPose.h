// A person's pose for tests and benchmarks that need people without the
// animation engine: every joint placed by hand, world-oriented and relative
// to the body, in both joint buffers.
#pragma once

#include <iterator>

#include "Global/src/phobject/PhysicsBiped.h"

// A skater standing upright, facing along y (+1 or -1): legs under the
// pelvis, arms at the sides, the stick hands in front and the puck joint on
// the ice ahead of the stick.
inline void PoseStanding(tPhysicsBiped* b, float facing)
{
    struct Joint {
        int index;
        float x, ahead, z;
    };
    const Joint pose[] = {
        {eBJI_Bip01, 0.0f, 0.0f, 1.0f},        {eBJI_Pelvis, 0.0f, 0.0f, 1.0f},
        {eBJI_Spine, 0.0f, 0.0f, 1.15f},       {eBJI_L_Thigh, -0.1f, 0.0f, 0.9f},
        {eBJI_L_Calf, -0.1f, 0.0f, 0.5f},      {eBJI_L_Foot, -0.1f, 0.05f, 0.1f},
        {eBJI_R_Thigh, 0.1f, 0.0f, 0.9f},      {eBJI_R_Calf, 0.1f, 0.0f, 0.5f},
        {eBJI_R_Foot, 0.1f, 0.05f, 0.1f},      {eBJI_Spine1, 0.0f, 0.0f, 1.3f},
        {eBJI_Spine2, 0.0f, 0.0f, 1.4f},       {eBJI_Neck, 0.0f, 0.0f, 1.55f},
        {eBJI_Head, 0.0f, 0.0f, 1.65f},        {eBJI_Head_Prop, 0.0f, 0.0f, 1.75f},
        {eBJI_L_Clavicle, -0.1f, 0.0f, 1.45f}, {eBJI_L_UpperArm, -0.2f, 0.0f, 1.4f},
        {eBJI_L_Forearm, -0.25f, 0.1f, 1.15f}, {eBJI_L_Hand, -0.2f, 0.3f, 1.0f},
        {eBJI_L_Finger0, -0.2f, 0.32f, 1.0f},  {eBJI_L_Finger01, -0.2f, 0.34f, 1.0f},
        {eBJI_L_Finger1, -0.2f, 0.32f, 0.98f}, {eBJI_L_Finger11, -0.2f, 0.34f, 0.98f},
        {eBJI_L_Prop, -0.2f, 0.35f, 1.0f},     {eBJI_R_Clavicle, 0.1f, 0.0f, 1.45f},
        {eBJI_R_UpperArm, 0.2f, 0.0f, 1.4f},   {eBJI_R_Forearm, 0.25f, 0.1f, 1.15f},
        {eBJI_R_Hand, 0.2f, 0.35f, 0.8f},      {eBJI_R_Finger0, 0.2f, 0.37f, 0.8f},
        {eBJI_R_Finger01, 0.2f, 0.39f, 0.8f},  {eBJI_R_Finger1, 0.2f, 0.37f, 0.78f},
        {eBJI_R_Finger11, 0.2f, 0.39f, 0.78f}, {eBJI_R_Prop, 0.2f, 0.4f, 0.96f},
        {eBJI_Puck, 0.0f, 0.9f, 0.02f},
    };
    static_assert(std::size(pose) == NUM_BIPED_JOINTS, "every joint placed");
    for (const Joint& j : pose) {
        const bVector3 at(j.x * facing, j.ahead * facing, j.z);
        b->JointMatrixBuffers[0][j.index] = bMatrix4x4();
        b->JointMatrixBuffers[0][j.index].m11 = b->JointMatrixBuffers[0][j.index].m22 = 1.0f;
        b->JointMatrixBuffers[0][j.index].m33 = b->JointMatrixBuffers[0][j.index].m44 = 1.0f;
        b->JointMatrixBuffers[0][j.index].m41 = at.x;
        b->JointMatrixBuffers[0][j.index].m42 = at.y;
        b->JointMatrixBuffers[0][j.index].m43 = at.z;
        b->JointMatrixBuffers[1][j.index] = b->JointMatrixBuffers[0][j.index];
    }
    // The stick runs along the hand joint's -y: point it forward and down so
    // that the blade lies on the ice ahead of the skater.
    for (bMatrix4x4* m : {&b->JointMatrixBuffers[0][eBJI_R_Prop], &b->JointMatrixBuffers[1][eBJI_R_Prop]}) {
        m->m11 = facing;
        m->m12 = m->m13 = 0.0f;
        m->m21 = 0.0f;
        m->m22 = -0.8f * facing;
        m->m23 = 0.6f;
        m->m31 = 0.0f;
        m->m32 = -0.6f * facing;
        m->m33 = -0.8f;
    }
    b->nObjectSpaceCollisionSpheresValid[0] = b->nObjectSpaceCollisionSpheresValid[1] = 0;
    b->m_bSpheresOrientationAndPositionDirty = 1;
}
