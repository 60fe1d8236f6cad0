// The collision spheres of people: each sphere rides on one joint of the
// animated skeleton, so a hit lands where the arm or the stick really is.
// Body spheres come first in every list, then the stick spheres, then the
// one puck joint sphere; the collision tests rely on those index ranges.
#pragma once

#include "Global/src/gRender/DrawableBiped.h"
#include "bWare/inc/bVector.h"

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
