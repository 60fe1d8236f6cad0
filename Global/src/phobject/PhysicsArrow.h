// The hockey school's pointer arrow: a small rigid body the lessons place
// above the rink to point at a spot or a player. It can bob under its own
// gravity, draws itself when on screen, and otherwise turns the player's
// on-screen indicator towards itself.
#pragma once

#include "Global/src/physics/RigidBody.h"

class tPlayer;
class tPhysicsBiped;
class DadiTexture;

class tArrow : public tRigidBody {
public:
    // The player drawable's indicator bits.
    static constexpr unsigned INDICATOR_DRAW_BITS = 0x34000;
    // Lighter than the ice's gravity, so that the arrow bobs gently.
    static constexpr float ARROW_GRAVITY = 4.2f;

    explicit tArrow(bVector3 position);
    ~tArrow() override;

    static void PrePhysicsTask(tBasePhysicsObject* object, float dt);
    static void PostPhysicsTask(tBasePhysicsObject* object);
    static void ArrowForceFunction(tDynamicPhysicsObject& object, int state);

    void Draw();

    tRigidBodyState& Current() { return SV[nCurrState]; }
    // The player's drawable (his body, while he has one), or null.
    tPhysicsBiped* PlayerDrawable() const;

    unsigned short aXRotation = 0;
    unsigned short aYRotation = 0;
    unsigned short aZRotation = 0;
    unsigned char bArrowOnScreen = 0;
    unsigned char bBounce = 0;
    unsigned char bIsActive = 0;
    float fCurrentTime = 0.0f;
    tPlayer* pPlayer = nullptr;
    DadiTexture* pTexture = nullptr;
    bMatrix4x4 WorldMatrix;
};
