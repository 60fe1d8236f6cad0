// The test disc's equipment, referee and rigid prop files through the game's
// own readers: the inventory for the skinned pieces and the textures,
// loadSOLID for the rigid models; and where the pieces land on a posed
// person.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Global/src/animation/animlist.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "psx2/src/humanPSX/HumanPSX.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/psx2/humanPSX/PeopleFixture.h"

namespace {

struct Vec {
    double x, y, z;
};
Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Vec& a) { return std::sqrt(Dot(a, a)); }

// A row vector times a matrix with the translation in its last row.
Vec Transform(const Vec& v, const bMatrix4x4& m)
{
    const float* e = &m.m11;
    return {v.x * e[0] + v.y * e[4] + v.z * e[8] + e[12], v.x * e[1] + v.y * e[5] + v.z * e[9] + e[13],
            v.x * e[2] + v.y * e[6] + v.z * e[10] + e[14]};
}
Vec Translation(const bMatrix4x4& m) { return {m.m41, m.m42, m.m43}; }

// Joint numbers of the 33-joint skeleton.
enum { kPelvis = 1, kHead = 12, kLProp = 22, kRProp = 31, kPuck = 32 };

PolySkel* Mesh(const char* inventory, const char* name)
{
    Inventory* group = theInventory.FindInventory(inventory);
    if (group == nullptr)
        return nullptr;
    return tHumanPSX::GetGeoObject(group, name, 0);
}

bool HasMaterial(const PolySkel& mesh, const char* name)
{
    for (int m = 0; m < mesh.NumMaterials; ++m)
        if (bStrICmp(mesh.pMatTable[m].szMatName, name) == 0)
            return true;
    return false;
}

// Every vertex of a mesh skinned by a pose.
std::vector<Vec> Skinned(const PolySkel& mesh, const bMatrix4x4* pose)
{
    std::vector<Vec> out;
    for (int p = 0; p < mesh.NumPackets; ++p)
        for (int i = 0; i < mesh.pPacket[p].NumVerts; ++i) {
            const _SkelVertex4& v = mesh.pPacket[p].pVertList[i];
            Vec sum = {0, 0, 0};
            for (int k = 0; k < mesh.pPacket[p].BoneCount; ++k) {
                const int joint = v.BoneIndex[k] / 3;
                const double w = v.Weight[k] / 32767.0;
                const Vec q = Transform(Transform({v.Vert[0], v.Vert[1], v.Vert[2]}, mesh.pJoint[joint]),
                                        pose[mesh.pJointIndex[joint]]);
                sum = {sum.x + w * q.x, sum.y + w * q.y, sum.z + w * q.z};
            }
            out.push_back(sum);
        }
    return out;
}

// The clusters of a mesh's vertices of one material, skinned by a pose.
std::vector<Vec> SkinnedMaterial(const PolySkel& mesh, const char* material, const bMatrix4x4* pose)
{
    std::vector<Vec> all = Skinned(mesh, pose), out;
    size_t base = 0;
    for (int p = 0; p < mesh.NumPackets; ++p) {
        const PolySkelPacket& packet = mesh.pPacket[p];
        std::vector<bool> used(packet.NumVerts, false);
        for (int c = 0; c < packet.NumClusters; ++c) {
            const PolyCluster& cluster = packet.pCluster[c];
            if (bStrICmp(mesh.pMatTable[cluster.MatIndex].szMatName, material) != 0)
                continue;
            for (int i = 0; i < cluster.NumIndices; ++i)
                used[cluster.pIB[i]] = true;
        }
        for (int i = 0; i < packet.NumVerts; ++i)
            if (used[i])
                out.push_back(all[base + i]);
        base += packet.NumVerts;
    }
    return out;
}

Vec Centre(const std::vector<Vec>& points)
{
    Vec c = {0, 0, 0};
    for (const Vec& p : points)
        c = {c.x + p.x, c.y + p.y, c.z + p.z};
    const double n = points.empty() ? 1.0 : static_cast<double>(points.size());
    return {c.x / n, c.y / n, c.z / n};
}

// Every vertex of some clusters of a rigid model, placed by a matrix.
std::vector<Vec> Placed(const geomSOLID* obj, const bMatrix4x4& m, int firstCluster = 0, int lastCluster = 99)
{
    std::vector<Vec> out;
    for (int c = firstCluster; c < obj->numClusters && c <= lastCluster; ++c)
        for (int i = 0; i < obj->numVerts[c]; ++i) {
            const SLDVector& v = obj->xyzwP[c][i];
            out.push_back(Transform({v.x, v.y, v.z}, m));
        }
    return out;
}

double Lowest(const std::vector<Vec>& points)
{
    double z = 1e9;
    for (const Vec& p : points)
        z = std::min(z, p.z);
    return z;
}

std::string DiscFile(const char* path)
{
    std::string s = std::string(KREXPRO_TEST_DISC_DIR) + "/KREXPRO/" + path;
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::string(KREXPRO_TEST_DISC_DIR) + s.substr(std::strlen(KREXPRO_TEST_DISC_DIR));
}

// The reference head's vertices in the person's own frame at rest, as the
// head file stores them (after the 8-byte chunk header and the count).
std::vector<Vec> ReferenceHeadVertices()
{
    std::ifstream in(DiscFile("heads/reference.phead"), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Vec> out;
    if (bytes.size() < 12)
        return out;
    uint32_t count;
    std::memcpy(&count, bytes.data() + 8, 4);
    for (uint32_t i = 0; i < count && 12 + 32ull * (i + 1) <= bytes.size(); ++i) {
        float p[3];
        std::memcpy(p, bytes.data() + 12 + 32ull * i, sizeof p);
        out.push_back({p[0], p[1], p[2]});
    }
    return out;
}

class EquipDiscTest : public PeopleFixture {
protected:
    void SetUp() override
    {
        PeopleFixture::SetUp();
        // As the renderer loads them at start-up.
        for (const char* file : {"player\\equip\\PL_equip.ppl", "player\\equip\\sp00_0.peq",
                                 "player\\equip\\gll00_0.peq", "player\\equip\\glr00_0.peq",
                                 "player\\equip\\phandl.peq", "player\\equip\\phandr.peq",
                                 "player\\equip\\equipT.ps2"})
            ASSERT_EQ(theInventory.LoadFile(file, "equip", 0), 1) << file;
        ASSERT_EQ(theInventory.LoadFile("player\\equip\\equipTFE.ps2", "equipFE", 0), 1);
        ASSERT_EQ(theInventory.LoadFile("player\\refereet.ps2", "reftex", 0), 1);
        ASSERT_EQ(theInventory.LoadFile("player\\refereeg.pck", "refgeo", 0), 1);
        ASSERT_EQ(theInventory.LoadFile("textures.ps2", "textures", 0), 1);
    }
    void TearDown() override
    {
        for (geomSOLID* model : models)
            removeSOLID(model);
        for (const char* name : {"equip", "equipFE", "reftex", "refgeo", "textures"})
            theInventory.FlushInventory(name);
        PeopleFixture::TearDown();
    }

    geomSOLID* Model(const char* file)
    {
        geomSOLID* model = loadSOLID(file, 0, LM_DIRECTIONAL);
        if (model != nullptr)
            models.push_back(model);
        return model;
    }

    std::vector<geomSOLID*> models;
};

} // namespace

// The skinned pieces: found by the names the renderer asks for, materials
// all of the human table's names, joints within the skeleton, and each
// piece where its part of the body is when the skater moves.
TEST_F(EquipDiscTest, SkinnedPiecesFollowTheBodyTheyDress)
{
    struct Case {
        const char* inventory;
        const char* mesh;
        const char* material;       // the piece's own, which the body has too
        const char* bodyMaterial;
    };
    const Case cases[] = {
        {"equip", "gll00_0", "leftGlove", "leftGlove"},
        {"equip", "glr00_0", "rightGlove", "rightGlove"},
        {"equip", "phandl", "leftHand", "leftHand"},
        {"equip", "phandr", "rightHand", "rightHand"},
        {"equip", "sp00_0", "Jersey", "Jersey"},
        {"equip", "PL_equip", "Sleeves", "Sleeves"},
        {"refgeo", "ref", "Jersey", "Jersey"},
    };
    bMatrix4x4 pose[kJoints];
    ASSERT_TRUE(Pose(false, ANM_SKATE, 7.0f, pose));
    const PolySkel* body = Body("player");
    ASSERT_NE(body, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh);
        PolySkel* mesh = Mesh(c.inventory, c.mesh);
        ASSERT_NE(mesh, nullptr);
        EXPECT_LE(mesh->NumJoints, PolySkel::MAX_JOINTS);
        for (int j = 0; j < mesh->NumJoints; ++j)
            EXPECT_TRUE(mesh->pJointIndex[j] >= 0 && mesh->pJointIndex[j] < PolySkel::SKELETON_JOINTS);
        ASSERT_TRUE(HasMaterial(*mesh, c.material));
        for (int m = 0; m < mesh->NumMaterials; ++m)
            EXPECT_GE(HumanMaterials::GetMaterialIndex(mesh->pMatTable[m].szMatName), 0)
                << mesh->pMatTable[m].szMatName;
        // The piece moves with the body: its posed middle where the body's
        // own part is, to within the piece's padding.
        const std::vector<Vec> piece = SkinnedMaterial(*mesh, c.material, pose);
        const std::vector<Vec> part = SkinnedMaterial(*body, c.bodyMaterial, pose);
        ASSERT_FALSE(piece.empty());
        ASSERT_FALSE(part.empty());
        const double apart = Length(Sub(Centre(piece), Centre(part)));
        EXPECT_LT(apart, std::strcmp(c.mesh, "sp00_0") == 0 ? 0.2 : 0.03);
        mesh->ConvertPSX();
        EXPECT_TRUE(mesh->converted);
    }
}

// The referee's body carries none of the materials that only a player's
// dressing sets (style stripes, numbers): the referee would show whatever
// the last player drawn left in them.
TEST_F(EquipDiscTest, RefereeBodyHasOnlyWhatHisDressingSets)
{
    const PolySkel* ref = Mesh("refgeo", "ref");
    ASSERT_NE(ref, nullptr);
    for (const char* needed : {"Jersey", "Sleeves", "Pants", "socks", "skates", "leftHand", "rightHand", "wrists"})
        EXPECT_TRUE(HasMaterial(*ref, needed)) << needed;
    for (int m = 0; m < ref->NumMaterials; ++m) {
        const std::string name = ref->pMatTable[m].szMatName;
        EXPECT_EQ(name.find("Style"), std::string::npos) << name;
        EXPECT_EQ(name.find("Numbers"), std::string::npos) << name;
    }
    EXPECT_NE(Texture("reftex", "ref"), nullptr);
    EXPECT_NE(Texture("reftex", "referee00"), nullptr);
}

// Every texture the renderer's tables name, in the inventory it looks in;
// 8-bit wherever the renderer builds a low-resolution companion, and a
// companion that can be built.
TEST_F(EquipDiscTest, EveryNamedTextureIsWhereTheRendererLooks)
{
    std::vector<std::pair<const char*, std::string>> wanted;
    const auto series = [&](const char* inventory, const char* prefix, int designs, int colours,
                            const char* skip = "") {
        for (int d = 0; d < designs; ++d)
            for (int c = 0; c < colours; ++c) {
                char name[40];
                std::snprintf(name, sizeof name, "%s%02d_%d", prefix, d, c);
                if (std::strstr(skip, name) == nullptr)
                    wanted.emplace_back(inventory, name);
            }
    };
    series("equip", "he", 5, 5, "he00_1 he03_0 he03_1 he03_2 he04_0 he04_1");
    series("equip", "sk", 5, 5);
    series("equip", "gl", 5, 5, "gl02_0 gl02_4");
    series("equipFE", "sp", 5, 5);
    for (const char* name : {"shirt", "arm"})
        wanted.emplace_back("equipFE", name);
    for (const char* name : {"tooth", "mouth", "visor", "visor2", "visor3", "visor4", "rollblad"})
        wanted.emplace_back("textures", name);
    for (int s = 0; s < 9; ++s)
        for (const char* suffix : {"", "m"}) {
            char name[16];
            std::snprintf(name, sizeof name, "st%02d_0%s", s, suffix);
            wanted.emplace_back("textures", name);
        }
    for (const auto& [inventory, name] : wanted) {
        SCOPED_TRACE(name);
        DadiTexture* t = Texture(inventory, name.c_str());
        ASSERT_NE(t, nullptr) << "in " << inventory;
        EXPECT_EQ(t->data.pixelFormat, PSMT8);
        EXPECT_LE(t->data.width * t->data.height, 128 * 64);
    }
    // The companions team set-up makes: helmet 0, skates and sticks 0-3,
    // the four visors.
    std::vector<DadiTexture*> sources = {Texture("equip", "he00_0")};
    for (const char* name : {"sk00_0", "sk00_1", "sk00_2", "sk00_3"})
        sources.push_back(Texture("equip", name));
    for (const char* name : {"st00_0", "st01_0", "st02_0", "st03_0", "visor", "visor2", "visor3", "visor4"})
        sources.push_back(Texture("textures", name));
    tTextureManager* manager = new tTextureManager;
    for (DadiTexture* source : sources) {
        ASSERT_NE(source, nullptr);
        DadiTexture* mip = tTextureManager::MakeMipMapTexture(source, 1, false);
        ASSERT_NE(mip, nullptr) << source->name;
        EXPECT_EQ(mip->data.width * 2, source->data.width);
        manager->RemoveMipMapTexture(mip);
    }
    delete manager;
    pTextureManager = nullptr;
}

// Visors are seen through: most of their palette's texels are translucent.
TEST_F(EquipDiscTest, VisorsAreSeeThrough)
{
    for (const char* name : {"visor", "visor2", "visor3", "visor4"}) {
        DadiTexture* t = Texture("textures", name);
        ASSERT_NE(t, nullptr);
        const uint8_t* pixels = static_cast<const uint8_t*>(t->pTexels);
        const uint8_t* clut = t->GetClut();
        int clear = 0;
        const int count = t->data.width * t->data.height;
        for (int i = 0; i < count; ++i) {
            const int index = pixels[i];
            const int slot = (index & 0xE7) | ((index & 8) << 1) | ((index & 16) >> 1);
            clear += clut[4 * slot + 3] < 0x80;
        }
        EXPECT_GT(clear, count / 2) << name;
    }
}

// The rigid models: every object the renderer asks for, with the texture
// slots it fills.
TEST_F(EquipDiscTest, RigidModelsHaveTheirObjectsAndSlots)
{
    struct Case {
        const char* file;
        const char* object;
        int slots;
    };
    const Case cases[] = {
        {"player\\equip\\equip.pax", "stick0", 2}, {"player\\equip\\equip.pax", "stick1", 2},
        {"player\\equip\\equip.pax", "stick2", 2}, {"player\\equip\\equip.pax", "stick3", 2},
        {"player\\equip\\equip.pax", "Helmet0", 3}, {"player\\equip\\EquipG.pck", "Stick", 2},
        {"player\\equip\\EquipG.pck", "helmet2", 2}, {"player\\equip\\EquipG.pck", "helmet1", 2},
        {"player\\equip\\EquipG.pck", "helmet3", 1}, {"models\\zhel20.SLD", "zhel20", 3},
        {"models\\zgloves.SLD", "Lglove", 1}, {"models\\zgloves.SLD", "Rglove", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        geomSOLID* file = Model(c.file);
        ASSERT_NE(file, nullptr) << c.file;
        geomSOLID* obj = GetSOLIDObject(file, c.object);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->numClusters, c.slots);
        for (int k = 0; k < obj->numClusters; ++k)
            EXPECT_GE(obj->numVerts[k], 4);
        // Person-sized pieces: nothing reaches further than a stick.
        EXPECT_GT(obj->radius, 0.05f);
        EXPECT_LT(obj->radius, 2.0f);
    }
}

// The lights and the shine see the outside of helmets, masks and gloves:
// their normals point away from what they wrap (the head's middle, or the
// glove's own).
TEST_F(EquipDiscTest, ShellsFaceOutwards)
{
    struct Case {
        const char* file;
        const char* object;
        bool onHead;
        int surfaces;   // the clusters that wrap it (a cage's wires come after)
    };
    const Case cases[] = {
        {"player\\equip\\equip.pax", "Helmet0", true, 3}, {"models\\zhel20.SLD", "zhel20", true, 3},
        {"player\\equip\\EquipG.pck", "helmet2", true, 1}, {"player\\equip\\EquipG.pck", "helmet1", true, 1},
        {"player\\equip\\EquipG.pck", "helmet3", true, 1}, {"models\\zgloves.SLD", "Lglove", false, 1},
        {"models\\zgloves.SLD", "Rglove", false, 1},
    };
    // The head's middle in the head joint's frame: its rest position.
    bMatrix4x4 rest[kJoints];
    RestPose(false, rest);
    const std::vector<Vec> head = ReferenceHeadVertices();
    ASSERT_FALSE(head.empty());
    const Vec middle = Centre(head);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        geomSOLID* file = Model(c.file);
        ASSERT_NE(file, nullptr);
        const geomSOLID* obj = GetSOLIDObject(file, c.object);
        ASSERT_NE(obj, nullptr);
        // Everything in the frame it is drawn in: the head's for the head
        // pieces, the glove's own for the gloves.
        bMatrix4x4 identity;
        bIdentityMatrix(&identity);
        const bMatrix4x4& place = c.onHead ? rest[kHead] : identity;
        const Vec inside = c.onHead ? middle
                                    : Vec{(obj->vMin.x + obj->vMax.x) / 2.0, (obj->vMin.y + obj->vMax.y) / 2.0,
                                          (obj->vMin.z + obj->vMax.z) / 2.0};
        ASSERT_GE(obj->numClusters, c.surfaces);
        for (int k = 0; k < c.surfaces; ++k) {
            int out = 0, in = 0;
            for (int i = 0; i < obj->numVerts[k]; ++i) {
                const SLDVector& p = obj->xyzwP[k][i];
                const SLDVector& n = obj->normalP[k][i];
                const Vec at = Transform({p.x, p.y, p.z}, place);
                const Vec tip = Transform({p.x + n.x, p.y + n.y, p.z + n.z}, place);
                (Dot(Sub(tip, at), Sub(at, inside)) > 0 ? out : in) += 1;
            }
            EXPECT_GT(out, 3 * in) << "cluster " << k;
        }
    }
}

// On a skater skating, the stick's blade is on the ice where the puck is;
// on the goalie in his stance, his blade is on the ice in front of him.
TEST_F(EquipDiscTest, SticksReachTheIce)
{
    geomSOLID* skater = Model("player\\equip\\equip.pax");
    geomSOLID* goalie = Model("player\\equip\\EquipG.pck");
    ASSERT_NE(skater, nullptr);
    ASSERT_NE(goalie, nullptr);
    bMatrix4x4 pose[kJoints];
    for (bool leftHanded : {false, true})
        for (float frame : {0.0f, 7.0f, 15.0f}) {
            // A left-hander is posed mirrored and holds his stick on the left
            // prop joint, drawn with its third row negated.
            ASSERT_TRUE(Pose(false, ANM_SKATE, frame, pose, leftHanded));
            bMatrix4x4 grip = pose[leftHanded ? kLProp : kRProp];
            if (leftHanded)
                grip.m31 = -grip.m31, grip.m32 = -grip.m32, grip.m33 = -grip.m33;
            // The ice is where the puck lies, its middle 2 cm above it.
            const double ice = Translation(pose[kPuck]).z - 0.02;
            for (const char* name : {"stick0", "stick1", "stick2", "stick3"}) {
                SCOPED_TRACE(testing::Message() << name << " frame " << frame << (leftHanded ? " left" : ""));
                const geomSOLID* stick = GetSOLIDObject(skater, name);
                ASSERT_NE(stick, nullptr);
                const std::vector<Vec> blade = Placed(stick, grip, 1, 1);
                EXPECT_NEAR(Lowest(blade), ice, 0.02);
                EXPECT_LT(Length(Sub(Centre(blade), Translation(pose[kPuck]))), 0.06);
                EXPECT_GT(Lowest(Placed(stick, grip)), ice - 0.02) << "through the ice";
            }
        }
    ASSERT_TRUE(Pose(true, ANM_RDY_IDLE, 30.0f, pose));
    // The person's frame has the ice at 0, as the skater's puck shows.
    const double ice = 0.0;
    const geomSOLID* stick = GetSOLIDObject(goalie, "Stick");
    ASSERT_NE(stick, nullptr);
    const std::vector<Vec> blade = Placed(stick, pose[kRProp], 0, 0);
    EXPECT_NEAR(Lowest(blade), ice, 0.04);
    EXPECT_GT(Lowest(Placed(stick, pose[kRProp])), ice - 0.04) << "through the ice";
    EXPECT_GT(Centre(blade).x, Translation(pose[kPelvis]).x + 0.2) << "the blade is not in front of the goalie";
}

// Helmets and masks sit over the reference head: every point of the shell
// outside the head, its crown above the head's top, the visor and cages in
// front of the face.
TEST_F(EquipDiscTest, HelmetsAndMasksFitTheHead)
{
    const std::vector<Vec> head = ReferenceHeadVertices();
    ASSERT_GT(head.size(), 50u);
    const Vec middle = Centre(head);
    double top = -1e9;
    for (const Vec& p : head)
        top = std::max(top, p.z);
    // How far the head reaches from its middle in a direction.
    const auto reach = [&](const Vec& d) {
        double r = 0;
        for (const Vec& h : head)
            r = std::max(r, Dot(Sub(h, middle), d));
        return r;
    };

    bMatrix4x4 pose[kJoints];
    RestPose(false, pose);
    struct Case {
        const char* file;
        const char* object;
        int shellClusters;   // the shell's clusters come first
        bool front;          // a visor or cage after them
    };
    const Case cases[] = {
        {"player\\equip\\equip.pax", "Helmet0", 2, true}, {"models\\zhel20.SLD", "zhel20", 2, true},
        {"player\\equip\\EquipG.pck", "helmet2", 1, true}, {"player\\equip\\EquipG.pck", "helmet1", 1, true},
        {"player\\equip\\EquipG.pck", "helmet3", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        geomSOLID* file = Model(c.file);
        ASSERT_NE(file, nullptr);
        const geomSOLID* obj = GetSOLIDObject(file, c.object);
        ASSERT_NE(obj, nullptr);
        const std::vector<Vec> shell = Placed(obj, pose[kHead], 0, c.shellClusters - 1);
        const auto inside = [&](const std::vector<Vec>& points) {
            int n = 0;
            for (const Vec& p : points) {
                const Vec d = Sub(p, middle);
                const double l = Length(d);
                n += l < reach({d.x / l, d.y / l, d.z / l}) * 0.97;
            }
            return n;
        };
        double crown = -1e9;
        for (const Vec& p : shell)
            crown = std::max(crown, p.z);
        EXPECT_EQ(inside(shell), 0) << "of " << shell.size();
        EXPECT_GT(crown, top);
        EXPECT_LT(crown, top + 0.06);
        if (c.front) {
            const std::vector<Vec> front = Placed(obj, pose[kHead], c.shellClusters, c.shellClusters);
            ASSERT_FALSE(front.empty());
            EXPECT_EQ(inside(front), 0) << "of " << front.size();
            double ahead = -1e9;
            for (const Vec& p : front)
                ahead = std::max(ahead, p.x);
            EXPECT_GT(ahead, middle.x + reach({1, 0, 0}));
            EXPECT_LT(Centre(front).z, crown - 0.05) << "not in front of the face";
        }
    }
}

// A loose glove lies on the ice.
TEST_F(EquipDiscTest, LooseGlovesLieFlat)
{
    geomSOLID* gloves = Model("models\\zgloves.SLD");
    ASSERT_NE(gloves, nullptr);
    bMatrix4x4 identity;
    bIdentityMatrix(&identity);
    for (const char* name : {"Lglove", "Rglove"}) {
        const geomSOLID* glove = GetSOLIDObject(gloves, name);
        ASSERT_NE(glove, nullptr);
        const std::vector<Vec> points = Placed(glove, identity);
        EXPECT_NEAR(Lowest(points), 0.0, 0.005) << name;
        EXPECT_GT(glove->vMax.x - glove->vMin.x, 0.2f) << name;
    }
}
