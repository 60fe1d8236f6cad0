/*
 * Loads the test disc's body meshes, skeleton trees and animations into the program's global
 * inventory, and turns them into joint matrices and a dressed material table. SetUp finds both
 * trees and keeps their rest matrices, so it must succeed before a pose is asked for. Both kinds
 * of pose go through the shared matrix stack's top entry and the tree's own nodes, so each
 * overwrites what the last one left there. Dressing writes to the global material table, which
 * holds one person at a time: dress, draw, then dress the next.
 */
#include "tests/psx2/humanPSX/PeopleFixture.h"

#include <cmath>
#include <cstring>

#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/animation/animlist.h"
#include "bWare/inc/bFile.h"
#include "host/iop/iop.h"
#include "psx2/dadi/inc/DadiAnimDriver.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "psx2/src/humanPSX/HumanPSX.h"
#include "tests/common/TestDiscTree.h"
#include "tools/mkdisc/AnimationFiles.h"
#include "tools/mkdisc/PeopleFiles.h"

namespace {

// The disc's paths as the game writes them.
std::string GamePath(const char* path)
{
    // Works on a copy, so the path constants keep their forward slashes: "a/b.ppl" comes out as
    // "a\b.ppl".
    std::string s = path;
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

const char* TreeInventory(bool goalie) { return goalie ? "goalie" : "player"; }

// Wipes whatever the last person wore, since the table is global and outlives each dressing.
void BareTable()
{
    for (int m = 0; m < materialCount; ++m) {
        HumanMaterials::SetMaterialVisible(static_cast<signed char>(m), true);
        HumanMaterials::SetMaterialTexture(static_cast<signed char>(m), nullptr);
    }
}

} // namespace

// `joints` needs room for one matrix per tree node. The animation's interval must end above zero,
// because the frame is divided by it; Pose checks this before calling.
void PoseTree(DadiTreeES* tree, DadiAnimSkeletonQ* animation, float frame, bool mirrored, bMatrix4x4* joints)
{
    DadiAnimSkeletonDriverQ driver;
    driver.SetAnimObjectFormat(animation, tree);
    // The driver takes a fraction of the interval, not a frame number: frame 15 of an interval
    // ending at 60 goes in as 0.25.
    driver.SetFrame(frame / animation->Interval.end, arBLENDTWO, 1.0f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
    driver.pTree = tree;
    driver.Update(arBLENDONE, mirrored ? arMIRRORX : arMIRRORNONE, nullptr);
    // With identity on top of the stack the joints come out in the person's own frame; any matrix
    // left there would move them all.
    bIdentityMatrix(&DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP]);
    tree->Update(joints);
}

bMatrix4x4 Placement(float x, float y, float heading)
{
    const float c = std::cos(heading), s = std::sin(heading);
    // Rows are the person's axes and the last row his position. At a heading of pi/2, c is 0 and s
    // is 1, so the first row is (0, 1, 0) and his forward axis points along +y.
    return bMatrix4x4{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
}

void PeopleFixture::SetUp()
{
    FileSystemTest::SetUp();
    OpenTestDiscTree();
    // The meshes name their materials from the table.
    HumanMaterials::Initialize();
    ASSERT_EQ(theInventory.LoadFile(GamePath(kSkaterTreePath).c_str(), "player", 0), 1);
    ASSERT_EQ(theInventory.LoadFile(GamePath(kGoalieTreePath).c_str(), "goalie", 0), 1);
    for (const PeopleFileDesc& file : kPeopleFiles)
        ASSERT_EQ(theInventory.LoadFile(GamePath(file.path).c_str(), file.inventory, 0), 1) << file.path;
    ASSERT_EQ(theInventory.LoadFile(kAnimPackagePath, "anims", 0), 1);
    for (int g = 0; g < 2; ++g) {
        Inventory* group = theInventory.FindInventory(TreeInventory(g != 0));
        ASSERT_NE(group, nullptr);
        DadiTreeES* tree = trees[g] = group->FindTree(g != 0 ? kGoalieTreeName : kSkaterTreeName);
        ASSERT_NE(tree, nullptr);
        // restNodes has room for exactly kJoints matrices per tree, so the count is checked before
        // the copy below.
        ASSERT_EQ(tree->NumNodes, static_cast<uint32_t>(kJoints));
        for (int j = 0; j < kJoints; ++j)
            restNodes[g][j] = tree->pNodeList[j].MatrixNodeES;
    }
    savedStackTop = DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP];
    aHackHeadTilt = aHackHeadSpin = 0;
    pHackJointScale = nullptr;
}

void PeopleFixture::TearDown()
{
    // The table must not keep textures of the inventories flushed below.
    BareTable();
    // Poses overwrite this entry in place instead of pushing a new one, so the matrix kept by
    // SetUp goes back here.
    DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP] = savedStackTop;
    for (const char* name : {"anims", "player", "player_m", "player_low", "goalie"})
        theInventory.FlushInventory(name);
    FileSystemTest::TearDown();
}

PolySkel* PeopleFixture::Body(const char* inventory)
{
    Inventory* group = theInventory.FindInventory(inventory);
    if (group == nullptr)
        return nullptr;
    return tHumanPSX::GetGeoObject(group, kBodyMeshName, 0);
}

DadiTexture* PeopleFixture::Texture(const char* inventory, const char* name)
{
    Inventory* group = theInventory.FindInventory(inventory);
    return group != nullptr ? group->FindTexture(name) : nullptr;
}

void PeopleFixture::RestPose(bool goalie, bMatrix4x4* joints)
{
    DadiTreeES* tree = Tree(goalie);
    // An earlier pose may have left its own matrices in the nodes, so the loaded ones are put back
    // before the update.
    for (int j = 0; j < kJoints; ++j)
        tree->pNodeList[j].MatrixNodeES = restNodes[goalie ? 1 : 0][j];
    bIdentityMatrix(&DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP]);
    tree->Update(joints);
}

bool PeopleFixture::Pose(bool goalie, const char* animation, float frame, bMatrix4x4* joints, bool mirrored)
{
    Inventory* anims = theInventory.FindInventory("anims");
    DadiAnimSkeletonQ* a = anims != nullptr && animation != nullptr ? anims->FindAnimation(animation) : nullptr;
    DadiTreeES* tree = Tree(goalie);
    // A missing animation or an empty interval returns false and leaves `joints` untouched.
    if (a == nullptr || tree == nullptr || a->Interval.end <= 0.0f)
        return false;
    PoseTree(tree, a, frame, mirrored, joints);
    return true;
}

bool PeopleFixture::Pose(bool goalie, int animationRow, float frame, bMatrix4x4* joints, bool mirrored)
{
    return Pose(goalie, AnimRowAnimName(animationRow), frame, joints, mirrored);
}

namespace {

// A style outside 0 to 3 matches nothing and hides all four. With jersey 2 and sock 0, jersey and
// number style 2 and sock and skate style 0 show.
void ShowStyles(int jerseyStyle, int sockStyle)
{
    for (int s = 0; s < 4; ++s) {
        HumanMaterials::SetMaterialVisible(matJerseyStyle[s], s == jerseyStyle);
        HumanMaterials::SetMaterialVisible(matNumberStyle[s], s == jerseyStyle);
        HumanMaterials::SetMaterialVisible(matSockStyle[s], s == sockStyle);
        HumanMaterials::SetMaterialVisible(matSkateStyle[s], s == sockStyle);
    }
}

void NumberTextures(DadiTexture* texture)
{
    // All four styles get the texture, so the number is there whichever style ShowStyles picks.
    for (int s = 0; s < 4; ++s)
        HumanMaterials::SetMaterialTexture(matNumberStyle[s], texture);
}

} // namespace

void PeopleFixture::DressSkater(int jerseyStyle, int sockStyle, bool hands)
{
    BareTable();
    HumanMaterials::SetJerseyTextures(Texture("player", kBodyJerseyTexture));
    HumanMaterials::SetSkateTextures(Texture("player", kBodySkateTexture));
    HumanMaterials::SetGloveTextures(Texture("player", kBodyGloveTexture));
    HumanMaterials::SetSkinTextures(Texture("player", kBodySkinTexture));
    NumberTextures(Texture("player", kBodyNumberTexture));
    ShowStyles(jerseyStyle, sockStyle);
    for (signed char hand : {matLeftHand, matRightHand})
        HumanMaterials::SetMaterialVisible(hand, hands);
    // Gloves take the opposite of `hands`, so a bare hand and its glove are not both shown.
    for (signed char glove : {matLeftGlove, matRightGlove})
        HumanMaterials::SetMaterialVisible(glove, !hands);
}

void PeopleFixture::DressGoalie()
{
    BareTable();
    HumanMaterials::SetJerseyTextures(Texture("goalie", kGoalieJerseyTexture));
    HumanMaterials::SetSkateTextures(Texture("player", kBodySkateTexture));
    HumanMaterials::SetSkinTextures(Texture("player", kBodySkinTexture));
    HumanMaterials::SetGoalieTextures(Texture("goalie", kGoalieBlockerTexture),
                                      Texture("goalie", kGoalieTrapperTexture), Texture("goalie", kGoaliePadsTexture));
    NumberTextures(Texture("player", kBodyNumberTexture));
    // Runs after BareTable, which had made all four styles visible at once.
    ShowStyles(0, 0);
}
