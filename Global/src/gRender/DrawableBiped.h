// The drawable half of every person on the ice: the pose (one matrix per
// joint, double-buffered so physics can interpolate between two frames), the
// body-size scaling, head tracking, the face's morph weights, the roster
// binding that picks textures and heads, and the person's replay packets.
// The physics body of a person derives from this, and every person from
// that, so each person owns exactly one.
#pragma once

#include <cstdint>

#include "Global/src/physics/Pmath.h"
#include "bWare/inc/bVector.h"

class tAnimation;
class FacialAnim;
class tDrawableProp;
class DadiTexture;
struct tFEPlayer;
struct tJointScale;
struct tCubic1D;

enum eObjectType : int {
    GOALIE = 0,
    SKATER = 1,
    REFEREE = 2,
    COACH = 3,
    MASCOT = 4,
    MORPHEUS = 5,
    BENCH = 6,
};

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

constexpr int NUM_BIPED_JOINTS = eBJI_NumJoints;
constexpr int NUM_BIPED_ANIMATIONS = 4;
constexpr int NUM_BIPED_MORPHS = 48;
constexpr int NUM_EXPRESSIONS = 14;
constexpr int NUM_FACE_SHAPES = 7;
// Where the face-shape and expression weights start in the morph vector.
constexpr int FIRST_FACE_SHAPE_MORPH = 26;
constexpr int FIRST_EXPRESSION_MORPH = 34;
constexpr int NUM_BIPED_PROPS = 5;  // one per ePropType

// The look of a person packed into one word, least significant bit first.
// The renderer keys its texture slots and caches on it, so the packing is
// done with shifts, never with a compiler's bit-field layout.
struct sDrawableUID {
    uint32_t uValue = 0;

    struct Field {
        unsigned shift, width;
    };
    static constexpr Field kObjectType{0, 3};
    static constexpr Field kTeamType{3, 1};
    static constexpr Field kTeamNumber{4, 7};
    static constexpr Field kJerseyType{11, 3};
    static constexpr Field kRosterNumber{14, 4};
    static constexpr Field kBodyType{18, 2};
    static constexpr Field kHandedness{20, 1};
    static constexpr Field kIsBenchGuy{21, 1};
    static constexpr Field kFantasyHead{22, 1};
    // Five bits, so head numbers above 31 share codes with lower ones.
    static constexpr Field kFantasyIndex{23, 5};
    static constexpr Field kDisplayMode{28, 2};

    unsigned Get(Field f) const { return (uValue >> f.shift) & ((1u << f.width) - 1u); }
    // The value is masked to the field's width.
    void Set(Field f, int value)
    {
        const uint32_t mask = ((1u << f.width) - 1u) << f.shift;
        uValue = (uValue & ~mask) | ((static_cast<uint32_t>(value) << f.shift) & mask);
    }
};
static_assert(sizeof(sDrawableUID) == 4, "the look identity is one word");

class tDrawableBiped {
public:
    explicit tDrawableBiped(eObjectType type = SKATER);
    virtual ~tDrawableBiped();
    tDrawableBiped(const tDrawableBiped&) = delete;
    tDrawableBiped& operator=(const tDrawableBiped&) = delete;

    // Binding. A null record is fetched from the current match.
    void SetRosterEntry(int side, int rosterSlot, tFEPlayer* player);
    void SetScaleOff();
    void SetScaleOn();
    void CalcScaleFactors();
    void SetJointScaleValues();

    // The full pose update of a live person.
    void Animate();
    // Posing from outside play: AnimateQuats, optionally BlendQuats, then
    // AnimatePose, RebuildWorldMatrix and AnimateFinish.
    void AnimateQuats();
    void BlendQuats(float t, bool store);
    void AnimatePose();
    void RebuildWorldMatrix(bVector4& position, unsigned short heading);
    void AnimateFinish();
    // Makes the other pose buffer current; undoes a look-ahead Animate.
    void FlipBuffers();

    void HeadTrackUpdate(float dt);
    // Per skate, whether the blade scrapes the ice sideways hard enough to
    // spray, with hysteresis; spraying skates give the spray manager a puff.
    void MakeSpray();
    void SetObjectOfInterest(const bVector3& point, unsigned short maxTurn);
    void ClearObjectOfInterest();

    void Draw();
    void CheckBipedIsClipped();
    // The marker on the ice under a marked player (at the screen's edge
    // when he is out of view), his turbo gauge, then his caption.
    void DrawEffects();
    void RenderPlayerIndicator();
    void RenderOffScreenIndicator(bVector4 screenPosition);
    void CalculateIndicatorRotation(bMatrix4x4& out);
    void RenderPlayerTurbo(float height);

    bVector3 GetJointCentre(eBipedJointIndex joint) const;
    bVector3 GetPosition(eBipedJointIndex joint, const bVector3& local) const;
    bVector4 GetInterpolatedJointCentre(int joint, float tPose, float tWorld);
    void GetInterpolatedQuaternion(tQuaternion& out, int joint, float t);
    void BuildQuaternion(int joint, int buffer);
    // The lowest controlling user (0-7), -1 when nobody controls him.
    int GetUserNumber() const;

    void SetFaceShape(char* sevenSliders);
    void SetExpression(int expression, float weight);
    void ClearExpressions();
    void StartTalking(FacialAnim* anim);
    static const char* GetExpressionName(int expression);

    static void ResetAnimationFutureBuffer();

    void StoreReplayPacket(float dt);
    int StoreReplayPositionPacket(void* out, float dt);
    int StoreReplayAnimPacket(void* out, float dt);

    tAnimation* pAnimations[NUM_BIPED_ANIMATIONS] = {};  // newest first
    tJointScale* pJointScale = nullptr;
    float fTalkTime = 0.0f;
    FacialAnim* pFacialAnim = nullptr;
    float* pMorphNormalized = nullptr;
    float fSavedExpressions[NUM_EXPRESSIONS] = {};
    float fExpressionTime[NUM_EXPRESSIONS] = {};
    uint32_t nNameHash = 0xFFFFFFFFu;
    sDrawableUID nDrawableUID;
    int16_t nBodyType = 0;
    // Roster slot on his side; events name him as nRosterNumber + 256 x
    // nTeamType.
    int16_t nRosterNumber = 0;
    int nTeamType = -1;
    int nTeamNumber = 0;
    int nJerseyType = 0;
    uint8_t bHandedness = 0;  // non-zero: drawn mirrored
    uint8_t bIsBenchGuy = 0;
    uint8_t bFantasyHead = 0;
    int nFantasyIndex = -1;
    int nDisplayMode = 0;
    unsigned short aArrowAngle = 0;  // heading of his pointer to an off-screen arrow
    uint8_t bStopping = 0;
    uint8_t bTrackObjectOfInterest = 0;  // the head follows v3ObjectOfInterest
    bVector3 v3ObjectOfInterest;
    unsigned short aObjectOfInterestConstraint = 0;
    unsigned short aHeadSpin = 0;
    unsigned short aHeadTilt = 0;
    bMatrix4x4 mHeadMatrix{};
    tCubic1D* pHeadSpin = nullptr;
    tCubic1D* pHeadTilt = nullptr;
    int nPosCounter = 0;
    bVector3 vLastPosition[2][2];
    bVector3 vHistoricalVelocity[2];
    uint8_t bSpraying[2] = {0, 0};
    uint8_t bForceRebuild = 1;
    eObjectType ObjectType = SKATER;
    tFEPlayer* pRosterEntry = nullptr;
    unsigned uDrawAttributes = 0;
    uint8_t bVisible = 1;
    uint8_t bBigHeadMode = 0;
    unsigned short aTheta = 0;    // heading drawn
    unsigned short aAITheta = 0;  // heading the person's logic chose; orients the pose
    float rScaleFactor = 1.0f;
    uint8_t bInBlink = 0;
    float fBlinkDelay = 5.0f;
    tDrawableProp* pProps[NUM_BIPED_PROPS] = {};
    bMatrix4x4* WorldMatrix = nullptr;
    bMatrix4x4 WorldMatrixBuffers[2]{};
    // The skeleton update writes buffer nJointBufferIndexT1 in the person's
    // own frame; the other buffer keeps the previous pose.
    bMatrix4x4 PhysicsMatrixBuffers[2][NUM_BIPED_JOINTS]{};
    // The same turned and scaled into world orientation, no translation.
    bMatrix4x4 JointMatrixBuffers[2][NUM_BIPED_JOINTS]{};
    int nJointBufferIndexT0 = 0;
    int nJointBufferIndexT1 = 1;
    int nJointQuatsValid[2][NUM_BIPED_JOINTS] = {};
    tQuaternion pQuaternionBuffers[2][NUM_BIPED_JOINTS];
    bVector4 JointScaleVectors[2][NUM_BIPED_JOINTS];
    float fTimeSinceReplayStored = 0.0f;
    uint32_t uReplayUID = 0xFFFFFFFFu;
    int nObjectSpaceCollisionSpheresValid[2] = {0, 0};
    uint8_t isClipped = 0;
    uint8_t isNearPlaneClipped = 0;

    static uint32_t uReplayTypeUID;
    static tAnimation* spAnimationFutureBuffer;

private:
    // The skeleton update reads the head turn and the joint scales through
    // the animation layer's globals.
    void HandHeadAndScalesToSkeleton();
    // JointMatrixBuffers[T1] = PhysicsMatrixBuffers[T1] turned by heading
    // and scaled by rScaleFactor.
    void OrientJoints(unsigned short heading);
    void PackDrawableUID();
    // The marker square on the ice, turned with the camera.
    void AddMarker(DadiTexture* texture, float height);

    // The four records the slots were given at construction. A look-ahead
    // query points the slots elsewhere for a while; only these are ours to
    // free.
    tAnimation* m_pOwnAnimations = nullptr;
};

// The spheres that decide whether a body is in view: one per joint that
// reaches farthest out.
struct tHumanClipSphere {
    eBipedJointIndex joint;
    float radius;
};
constexpr int NUM_HUMAN_CLIP_SPHERES = 8;
extern const tHumanClipSphere HumanClipSpheres[NUM_HUMAN_CLIP_SPHERES];

extern float fHeadTrackDuration;
extern float fHeadTrackCoeffSpin;
extern float fHeadTrackCoeffTilt;
extern float fHeadForwardSpin;
extern float fHeadForwardTilt;
extern int g_nHeadSpinMax;
extern float TimeToExpress;
extern const float morphyMin[NUM_FACE_SHAPES];
extern const float morphyMax[NUM_FACE_SHAPES];

namespace AnimationFutureBuffer {
// Four shared records for look-ahead poses.
extern tAnimation* g_pBuffer;
}  // namespace AnimationFutureBuffer
