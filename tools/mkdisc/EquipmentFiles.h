// The equipment the people renderer loads at start-up.
#pragma once

class ChunkWriter;

// The equipment textures the renderer finds by name in any inventory
// (mouth and teeth, visors, sticks), into textures.ps2.
void WriteEquipmentTextures(ChunkWriter& w);
