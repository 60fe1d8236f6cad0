// The people's body files: the skater body at three levels of detail and the
// goalie body, each a skinned mesh "player" over the 33-joint skeleton of
// AnimationFiles.h, with the textures that dress it.
//
// The mesh lies in the person's own frame (x forward, y left, z up, the ice
// at z = 0), where the posed joint matrices are; each mesh joint's matrix is
// the inverse of its joint's rest frame there, so that a vertex times its
// mesh joint times the posed joint is the posed vertex.
#pragma once

#include <string>

#include "tools/mkdisc/ChunkWriter.h"

struct PeopleFileDesc {
    const char* path;        // on the disc
    const char* inventory;   // where the people renderer loads it
    bool goalie;
    int detail;              // 3 full, 2 medium, 1 low
};
constexpr PeopleFileDesc kPeopleFiles[] = {
    {"player/player.ppl", "player", false, 3},
    {"player/gameplayer.ppl", "player_m", false, 2},
    {"player/tinyplayer.ppl", "player_low", false, 1},
    {"player/goalie.ppl", "goalie", true, 3},
};
constexpr const char* kBodyMeshName = "player";

// The body textures. The jersey texture is laid out as the jersey textures
// of the teams are: the body in the top left quarter, the sleeves top
// right, pants and socks in the next band, the stripes of the style
// materials below them. The skate texture holds the boot, the blade and
// the style stripes from top to bottom.
constexpr const char* kBodyJerseyTexture = "body_jersey";
constexpr const char* kBodySkateTexture = "body_skate";
constexpr const char* kBodyGloveTexture = "body_glove";
constexpr const char* kBodySkinTexture = "body_skin";
constexpr const char* kBodyNumberTexture = "body_number";
// In goalie.ppl.
constexpr const char* kGoalieJerseyTexture = "goalie_jersey";
constexpr const char* kGoaliePadsTexture = "goalie_pads";
constexpr const char* kGoalieBlockerTexture = "goalie_blocker";
constexpr const char* kGoalieTrapperTexture = "goalie_trapper";

// A rectangle of a texture, in texture coordinates.
struct TextureRegion {
    double u0, v0, u1, v1;
};

// The fantasy characters wear one texture over everything, laid out as the
// jersey textures are where they share parts (body, sleeves, pants, socks),
// the band below holding the rest: bare skin, the head (face forward, the
// seam at the back, the crown at the top), gloves, the skates' boot and
// blade, and a goalie's pads. Blocker and trapper wear the glove region.
constexpr TextureRegion kCharacterBody = {0, 0, 0.5, 0.5};
constexpr TextureRegion kCharacterSleeves = {0.5, 0, 1, 0.5};
constexpr TextureRegion kCharacterPants = {0, 0.5, 0.5, 0.75};
constexpr TextureRegion kCharacterSocks = {0.5, 0.5, 1, 0.75};
constexpr TextureRegion kCharacterSkin = {0, 0.75, 0.25, 0.875};
constexpr TextureRegion kCharacterPads = {0, 0.875, 0.25, 1};
constexpr TextureRegion kCharacterHead = {0.25, 0.75, 0.5, 1};
constexpr TextureRegion kCharacterGlove = {0.5, 0.75, 0.75, 1};
constexpr TextureRegion kCharacterBoot = {0.75, 0.75, 1, 0.9375};
constexpr TextureRegion kCharacterBlade = {0.75, 0.9375, 1, 1};

// Who a body mesh is. A league player's body is dressed by the team's
// textures, with numbers, style stripes, bare hands and a separate head; a
// character's body carries its own head and wears one texture through the
// jersey, glove, skate and fantasy-helmet materials only, so that nothing on
// it waits for a texture a fantasy arena does not give.
struct BodyLook {
    bool goalie = false;
    bool character = false;
    // The character's skates in its own texture; otherwise laid out for the
    // common skate texture.
    bool ownSkates = false;
    // Every part's thickness: slighter children, heavier men.
    double girth = 1.0;
};

// The body mesh a file carries.
PolySkelDesc BodyMesh(bool goalie, int detail);
PolySkelDesc BodyMesh(const BodyLook& look, int detail);
// The same generator's other people and pieces, at full detail: the
// referee's body, without the style stripes and the number patch that only
// players' dressing sets, and the pieces the equipment files carry.
PolySkelDesc RefereeBodyMesh(const char* name);
enum class BodyPiece { Shirt, ShoulderPads, LeftGlove, RightGlove, LeftHand, RightHand };
PolySkelDesc BodyPieceMesh(BodyPiece piece, const char* name);
// What of a mesh outgrows the format and the loader; empty when it fits.
std::string MeshTooLarge(const PolySkelDesc& mesh);
// The file; empty, saying why, when its mesh outgrows what the format and
// the loader hold.
Bytes PeopleFile(const PeopleFileDesc& file, std::string* error);
