// The equipment the people renderer loads at start-up: the skinned pieces
// (the equipment screen's undershirt, shoulder pads, gloves and bare hands),
// the equipment textures, the referee, and the rigid sticks, helmets, masks
// and loose gloves.
#include "tools/mkdisc/EquipmentFiles.h"

#include <string>

#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/PeopleFiles.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

// A file of one skinned mesh, or a refusal of the disc when the mesh
// outgrows the format.
void AddMeshFile(DiscBuilder& disc, const char* path, const PolySkelDesc& mesh)
{
    const std::string error = MeshTooLarge(mesh);
    if (!error.empty()) {
        disc.Refuse(std::string(path) + ": the mesh has " + error);
        return;
    }
    ChunkWriter w;
    WritePolySkel(w, mesh);
    disc.Add(path, w.Finish());
}

} // namespace

void AddEquipmentFiles(DiscBuilder& disc)
{
    // The skinned pieces, each named after its file. PL_equip.ppl carries
    // the equipment screen's undershirt, on which the shoulder pads sit.
    AddMeshFile(disc, "player/equip/PL_equip.ppl", BodyPieceMesh(BodyPiece::Shirt, "PL_equip"));
    AddMeshFile(disc, "player/equip/sp00_0.peq", BodyPieceMesh(BodyPiece::ShoulderPads, "sp00_0"));
    AddMeshFile(disc, "player/equip/gll00_0.peq", BodyPieceMesh(BodyPiece::LeftGlove, "gll00_0"));
    AddMeshFile(disc, "player/equip/glr00_0.peq", BodyPieceMesh(BodyPiece::RightGlove, "glr00_0"));
    AddMeshFile(disc, "player/equip/phandl.peq", BodyPieceMesh(BodyPiece::LeftHand, "phandl"));
    AddMeshFile(disc, "player/equip/phandr.peq", BodyPieceMesh(BodyPiece::RightHand, "phandr"));
    disc.Add("player/equip/equipT.ps2", EquipmentTexturesFile());
    disc.Add("player/equip/equipTFE.ps2", EquipmentFETexturesFile());

    disc.Add("player/refereet.ps2", RefereeTexturesFile());
    AddMeshFile(disc, "player/refereeg.pck", RefereeBodyMesh("ref"));

    disc.Add("player/equip/equip.pax", SkaterEquipmentModelFile());
    disc.Add("player/equip/EquipG.pck", GoalieEquipmentModelFile());
    disc.Add("models/zhel20.SLD", LowHelmetModelFile());
    disc.Add("models/zgloves.SLD", LooseGlovesModelFile());
}
