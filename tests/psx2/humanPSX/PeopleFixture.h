// The test disc's people: the body meshes of the four people files in their
// inventories, both skeleton trees and the animation package, a skeleton
// posed at a frame of a named animation, and the human material table
// dressed with the files' textures. The meshes are loaded only (no
// conversion), so the fixture serves the drawing tests as well as the
// mesh's own.
#pragma once

#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "tests/bWare/FileTestSupport.h"

class DadiAnimSkeletonQ;
class DadiTexture;
class DadiTreeES;

// A skeleton tree posed at `frame` of an animation, alone and at full
// weight, into its joint matrices in the person's own frame.
void PoseTree(DadiTreeES* tree, DadiAnimSkeletonQ* animation, float frame, bool mirrored, bMatrix4x4* joints);

// A person standing at (x, y) on the ice, turned by `heading` radians
// counter-clockwise from +x: his world matrix.
bMatrix4x4 Placement(float x, float y, float heading);

class PeopleFixture : public filetest::FileSystemTest {
protected:
    static constexpr int kJoints = 33;

    void SetUp() override;
    void TearDown() override;

    // The body mesh "player" of a people file's inventory ("player",
    // "player_m", "player_low", "goalie"); null when it is missing.
    static PolySkel* Body(const char* inventory);
    // A texture of an inventory, by name; null when it is missing.
    static DadiTexture* Texture(const char* inventory, const char* name);
    // The skater's tree "player" or the goalie's "Player". Found once: a
    // pose marks the tree with its animation's joint format, after which
    // it is no longer found by name.
    DadiTreeES* Tree(bool goalie) const { return trees[goalie ? 1 : 0]; }

    // The skeleton's 33 joint matrices in the person's own frame (where the
    // animation layer leaves them for drawing, the root track not applied):
    // the rest pose of the tree, or the pose at `frame` of the animation of
    // that name in "anims" (false when there is none). A mirrored pose is a
    // left-hander's.
    void RestPose(bool goalie, bMatrix4x4* joints);
    bool Pose(bool goalie, const char* animation, float frame, bMatrix4x4* joints, bool mirrored = false);
    bool Pose(bool goalie, int animationRow, float frame, bMatrix4x4* joints, bool mirrored = false);

    // The material table dressed for one person: every material shown and
    // bare, then the skater's textures from player.ppl (jersey group,
    // skates, gloves, skin, the number on the back), only the jersey and
    // number styles numbered `jerseyStyle` and the sock and skate styles
    // numbered `sockStyle` shown, and the bare hands shown instead of the
    // gloves when `hands`. The goalie has his own jersey and gear from
    // goalie.ppl and the skater's skates, skin and number; his style 0
    // shows.
    static void DressSkater(int jerseyStyle, int sockStyle, bool hands);
    static void DressGoalie();

private:
    DadiTreeES* trees[2] = {};
    // Each tree's node matrices as loaded, which the poses overwrite.
    bMatrix4x4 restNodes[2][kJoints];
    bMatrix4x4 savedStackTop;
};
