// The equipment the people renderer loads at start-up: the skinned
// equipment pieces and their textures, the referee, and the rigid sticks,
// helmets, goalie masks and loose gloves.
//
// Rigid models lie in the frame of the joint they are drawn on, in metres:
// - a skater's stick in the stick joint's frame: the shaft runs down -y
//   from the grip, the blade runs along +x from the heel with its faces
//   across z, its middle at the point where the animations put the puck;
// - the goalie's stick in his stick joint's frame as his stance leaves it,
//   the blade flat on the ice in front of his skates;
// - helmets and masks in the head joint's frame (x up the neck, y forward,
//   z to the left), over the reference head;
// - loose gloves about their own middle, lying flat (z up).
//
// Texture slots (clusters) and the texture layouts they expect:
// - skater sticks: every cluster takes the one stick texture, 128 x 64: the
//   shaft in the top half (butt on the left, heel on the right), the blade
//   in the bottom half (heel on the left, toe on the right);
// - helmets ("Helmet0", "zhel20"): slot 0 the shell's top, slot 1 its lower
//   band, both the helmet texture (u round the head from the back, v from
//   the crown down); slot 2 the visor (u across, v down; its top rows are
//   the visor's opaque frame, which a cage's bars take too);
// - goalie masks: "helmet2" (a mask open at the eyes) slot 0 the mask, slot
//   1 the cage over the opening; "helmet1" (a helmet with a cage) slot 0 the
//   helmet, slot 1 the cage; "helmet3" (a one-piece mask with eye holes) slot
//   0 only. Mask textures are laid out as helmet textures, the face at u 0.5;
// - the goalie's "Stick": slot 0 the blade, slot 1 the shaft with its paddle,
//   each over its whole texture (u along, v across);
// - rigid gloves: one slot, the glove texture (u round, v from the cuff).
#pragma once

#include "tools/mkdisc/mkdisc.h"

class ChunkWriter;

// The equipment textures the renderer finds by name in any inventory
// (mouth and teeth, visors, sticks, roller blades), into textures.ps2.
void WriteEquipmentTextures(ChunkWriter& w);

// The files, one by one, as AddEquipmentFiles writes them.
Bytes EquipmentTexturesFile();     // "player/equip/equipT.ps2"
Bytes EquipmentFETexturesFile();   // "player/equip/equipTFE.ps2"
Bytes RefereeTexturesFile();       // "player/refereet.ps2"
Bytes SkaterEquipmentModelFile();  // "player/equip/equip.pax"
Bytes GoalieEquipmentModelFile();  // "player/equip/EquipG.pck"
Bytes LowHelmetModelFile();        // "models/zhel20.SLD"
Bytes LooseGlovesModelFile();      // "models/zgloves.SLD"
