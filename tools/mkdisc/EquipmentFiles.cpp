// The equipment the people renderer loads at start-up: equipment meshes and
// textures, the referee, the rigid sticks, helmets, masks and gloves.
#include "tools/mkdisc/EquipmentFiles.h"

#include "tools/mkdisc/mkdisc.h"

void WriteEquipmentTextures(ChunkWriter&) {}

void AddEquipmentFiles(DiscBuilder&) {}
