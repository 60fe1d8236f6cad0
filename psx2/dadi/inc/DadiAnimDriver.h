// Animation drivers: a driver samples its animation object at a normalised
// time and feeds the result to what it drives. The skeleton driver blends a
// quaternion animation into a skeleton tree's nodes and turns the nodes into
// local matrices, after which the tree concatenates them (DadiTreeES::Update).
//
// One skeleton driver serves every person: the nodes, the driver's frame and
// the samplers' results are scratch state that the next person overwrites.
#pragma once

#include <cstdint>

#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiAtom.h"
#include "psx2/dadi/inc/DadiTreeES.h"

enum DadiAnimDriverContext {
    arDRIVERCONTEXTALPHA = 0,
    arDRIVERCONTEXTBETA = 1,
};

enum DadiAnimBlendingMode {
    arBLENDNONE = 0,
    arBLENDONE = 1,
    arBLENDTWO = 2,
};

enum DadiAnimBlendBase {
    arBLENDBASE_NO = 0,
    arBLENDBASE_YES = 1,
};

// Only arMIRRORX mirrors; the other values draw unmirrored.
enum DadiAnimMirroringMode {
    arMIRRORNONE = 0,
    arMIRRORX = 1,
    arMIRRORY = 2,
    arMIRRORZ = 3,
    arMIRRORXY = 4,
};

// The parameters of a deferred frame update (SetFrame()).
struct _DRIVERCONTEXTALPHA {
    uint8_t bIsValid = 0;
    DadiAnimDriverContext type = arDRIVERCONTEXTALPHA;
    int step = 0;                       // 1 runs UpdateS1, 2 UpdateS2, 0 neither
    float frm = 0.0f;                   // normalised time
    DadiAnimBlendingMode aabm = arBLENDNONE;
    float bt = 0.0f;                    // blend weight
    DadiAnimBlendBase bb = arBLENDBASE_NO;
    DadiAnimMirroringMode aamm = arMIRRORNONE;
    bMatrix4x4* pHeadMatrix = nullptr;
};

class DadiAnimDriver : public DadiAtom {
public:
    DadiAnimDriverContext DriverContexType = arDRIVERCONTEXTALPHA;
    void* pDriverContext = nullptr;     // a _DRIVERCONTEXTALPHA for the alpha type
    uint32_t fState = 0;
    float CurrentFrame = 0.0f;
    DadiAnimObject* pAnimObject = nullptr;
    void (*AnimDriverFunction)() = nullptr;  // never called

    DadiAnimDriver() {}
    ~DadiAnimDriver() override {}

    virtual void Init() = 0;
    virtual void Update(DadiAnimBlendingMode mode, DadiAnimMirroringMode mirror, bMatrix4x4* head) = 0;
    virtual void UpdateBlend(float t, DadiAnimBlendBase base) = 0;
    virtual void UpdateS1() = 0;
    virtual void UpdateS2() = 0;
    virtual float GetFrame() { return CurrentFrame; }
    // t is the normalised time (0..1) of the animation's Interval end.
    virtual void SetFrame(float t, DadiAnimBlendingMode mode, float blend, DadiAnimBlendBase base,
                          DadiAnimMirroringMode mirror, bMatrix4x4* head);
    // The deferred form: everything from the context record.
    virtual void SetFrame();
};

class DadiAnimSkeletonDriver : public DadiAnimDriver {
public:
    DadiTree* pTree = nullptr;

    void Init() override {}
    void Update(DadiAnimBlendingMode, DadiAnimMirroringMode, bMatrix4x4*) override {}
    void UpdateBlend(float, DadiAnimBlendBase) override {}
    void UpdateS1() override {}
    void UpdateS2() override {}
    // Binds the animation and the tree; the tree takes the animation's joint
    // data format as its id.
    virtual void SetAnimObjectFormat(DadiAnimSkeleton* anim, DadiTree* tree);
};

// Drives DadiAnimSkeletonQ animations and DadiTreeES trees.
class DadiAnimSkeletonDriverQ : public DadiAnimSkeletonDriver {
public:
    // Poses frame 0 with weight 1.
    void Init() override;
    // Local matrices from the tree's nodes (mode is not used).
    void Update(DadiAnimBlendingMode mode, DadiAnimMirroringMode mirror, bMatrix4x4* head) override;
    // Blends the current sample into the tree's nodes with weight t.
    void UpdateBlend(float t, DadiAnimBlendBase base) override;
    void UpdateS1() override {}
    // Update with the mirroring and head matrix of the context record.
    void UpdateS2() override;
};

// Maps every left joint to its right twin and back; centre joints to themselves.
extern const int16_t JointMirrorTable[33];
// Head adjustments applied to the head joint, set by the drawable before each update.
extern unsigned short aHackHeadTilt;
extern unsigned short aHackHeadSpin;

// True for the six joints whose translation the animation drives (root,
// stick, props and puck); the others keep their tree translation.
bool JointHasTranslationData(int nodeId);

// Node ids (bStringHash of the joint names) of the translation joints.
enum : uint32_t {
    JOINTID_BIP01 = 0x02909F3Bu,       // "Bip01"
    JOINTID_STICK = 0x060D411Du,       // "stick"
    JOINTID_HEAD_PROP = 0x5851D44Eu,   // "Bip01 Head Prop"
    JOINTID_PUCK = 0x002D50D2u,        // "puck"
    JOINTID_L_PROP = 0x29F458E8u,      // "Bip01 L Prop"
    JOINTID_R_PROP = 0x37F34CAEu,      // "Bip01 R Prop"
};
