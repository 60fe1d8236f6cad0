// The equipment pass of the people renderer: where each rigid piece of the
// biped being drawn sits this frame, and the few services the body and the
// equipment passes share.
#pragma once

#include <cstdint>

#include "Global/src/gRender/DrawableProp.h"
#include "bWare/inc/bVector.h"
#include "host/gs/libgraph.h"

class tDrawableBiped;
class DadiTexture;
class PolySkel;
struct geomSOLID;
struct tFEEquipment;

// The biped being fitted: his world matrix, his current joint matrices and
// the joints his pieces hang on.
extern bMatrix4x4* pDrawBipWorldMatrix;
extern bMatrix4x4* pDrawBipJointMatrices;
extern bMatrix4x4* pDrawBipStickJointMatrix;
extern bMatrix4x4* pDrawBipHeadJointMatrix;
extern bMatrix4x4* pDrawBipHeadpropJointMatrix;
extern bMatrix4x4* pDrawBipLHandJointMatrix;
extern bMatrix4x4* pDrawBipRHandJointMatrix;
// Where the pieces are drawn.
extern bMatrix4x4 DrawBipStickWorldMatrix;
extern bMatrix4x4 DrawBipHeadpropWorldMatrix;
extern bMatrix4x4 DrawBipLHandWorldMatrix;
extern bMatrix4x4 DrawBipRHandWorldMatrix;
// His loose pieces (right glove, left glove, stick, helmet); null while a
// piece is where it belongs.
extern tDrawableProp* pProp0;
extern tDrawableProp* pProp1;
extern tDrawableProp* pProp2;
extern tDrawableProp* pProp3;
extern int goalieMask;
// How strongly masks and helmets shine.
extern int envLevel;

// One rigid piece as it goes to the vector unit: the model, the textures in
// its first three slots and where it is drawn. Pass 1 dresses and places,
// pass 2 the helmets lying on the ice, pass 3 the shine.
struct tEquipmentDraw {
    int pass;
    const tDrawableBiped* biped;
    const geomSOLID* model;
    DadiTexture* slot[3];
    bMatrix4x4 matrix;
};
// Told of every piece drawn (for checks); null when nobody listens.
extern void (*gEquipmentDrawObserver)(const tEquipmentDraw& draw);

// One body or head as it goes to the vector unit.
struct tBodyDraw {
    const tDrawableBiped* biped;
    const PolySkel* mesh;
    int level;
    bool reflection;
    bool head;
    bMatrix4x4 world;
};
extern void (*gBodyDrawObserver)(const tBodyDraw& draw);

// The equipment record of one of the biped's pieces (eFE_EQUIPMENT_TYPES);
// null without a player record or for an id the catalogue lacks.
const tFEEquipment* HumanEquipmentRecord(const tDrawableBiped* biped, int piece);
// The biped's prop of that kind while it lies loose (it exists and is
// visible); null while the piece is where it belongs.
tDrawableProp* HumanLooseProp(const tDrawableBiped* biped, ePropType type);
// The biped's joint matrices of this frame.
bMatrix4x4* HumanCurrentJoints(tDrawableBiped* biped);

// The players' camera: the near plane one unit wide, the combined and clip
// transforms rebuilt and the final clip volumes taken from them.
void HumanRefreshCamera();
// A graphics-synthesiser register: into the display list while it is being
// built a frame ahead, at once otherwise.
void HumanWriteGsRegister(int reg, uint64_t value);

// The graphics-synthesiser registers the people change.
// Blending by source alpha, and the alpha and depth test the scene draws
// with.
constexpr uint64_t HUMAN_ALPHA_NORMAL = 0x44;
constexpr uint64_t HUMAN_ALPHA_SHINE = 0x48;
constexpr uint64_t HUMAN_TEST_NORMAL = 0x517FB;
