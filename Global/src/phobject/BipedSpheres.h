// The collision spheres of people: each sphere rides on one joint of the
// animated skeleton, so a hit lands where the arm or the stick really is.
// Body spheres come first in every list, then the stick spheres, then the
// one puck joint sphere; the collision tests rely on those index ranges.
#pragma once

#include "bWare/inc/bVector.h"

// The joints of a person's skeleton, in the order of the skeleton trees.
enum eBipedJointIndex : int {
    eBJI_Bip01 = 0,
    eBJI_Pelvis = 1,
    eBJI_Spine = 2,
    eBJI_L_Thigh = 3,
    eBJI_L_Calf = 4,
    eBJI_L_Foot = 5,
    eBJI_R_Thigh = 6,
    eBJI_R_Calf = 7,
    eBJI_R_Foot = 8,
    eBJI_Spine1 = 9,
    eBJI_Spine2 = 10,
    eBJI_Neck = 11,
    eBJI_Head = 12,
    eBJI_Head_Prop = 13,
    eBJI_L_Clavicle = 14,
    eBJI_L_UpperArm = 15,
    eBJI_L_Forearm = 16,
    eBJI_L_Hand = 17,
    eBJI_L_Finger0 = 18,
    eBJI_L_Finger01 = 19,
    eBJI_L_Finger1 = 20,
    eBJI_L_Finger11 = 21,
    eBJI_L_Prop = 22,
    eBJI_R_Clavicle = 23,
    eBJI_R_UpperArm = 24,
    eBJI_R_Forearm = 25,
    eBJI_R_Hand = 26,
    eBJI_R_Finger0 = 27,
    eBJI_R_Finger01 = 28,
    eBJI_R_Finger1 = 29,
    eBJI_R_Finger11 = 30,
    eBJI_R_Prop = 31,
    eBJI_Puck = 32,
    eBJI_NumJoints = 33,
};

class tHeirarchicalSphere {
public:
    // Does nothing: the lists are filled by InitCollisionSpheres.
    tHeirarchicalSphere() {}
    tHeirarchicalSphere(float x, float y, float z, float radius, int joint)
        : v4Location(x, y, z, 1.0f), rRadius(radius), nJointIndex(joint) {}

    bVector4 v4Location;  // centre in the joint's frame, w = 1
    float rRadius;        // metres
    int nJointIndex;      // eBipedJointIndex
};

constexpr int NUM_PLAYER_BODY_SPHERES = 34;
constexpr int NUM_PLAYER_STICK_SPHERES = 15;
constexpr int NUM_GOALIE_BODY_SPHERES = 61;
constexpr int NUM_GOALIE_STICK_SPHERES = 20;
constexpr int NUM_PUCK_JOINT_SPHERES = 1;
constexpr int PLAYER_SPHERE_LIST_SIZE = 50;
// Room for more than the 82 spheres a goalie uses.
constexpr int GOALIE_SPHERE_LIST_SIZE = 101;
// Enough for the largest list: the per-sphere arrays of every body use it.
constexpr int MAX_BIPED_COLLISION_SPHERES =
    NUM_GOALIE_BODY_SPHERES + NUM_GOALIE_STICK_SPHERES + NUM_PUCK_JOINT_SPHERES;

extern const tHeirarchicalSphere PlayerBodySpheres[NUM_PLAYER_BODY_SPHERES];
extern const tHeirarchicalSphere PlayerStickSpheres[NUM_PLAYER_STICK_SPHERES];
extern const tHeirarchicalSphere GoalieBodySpheres[NUM_GOALIE_BODY_SPHERES];
extern const tHeirarchicalSphere GoalieStickSpheres[NUM_GOALIE_STICK_SPHERES];
extern const tHeirarchicalSphere BipedPuckJointSpheres[NUM_PUCK_JOINT_SPHERES];

// Shared by every person of a kind; filled by tPhysicsBiped::InitCollisionSpheres.
extern tHeirarchicalSphere PlayerSphereList[PLAYER_SPHERE_LIST_SIZE];
extern tHeirarchicalSphere GoalieSphereList[GOALIE_SPHERE_LIST_SIZE];
