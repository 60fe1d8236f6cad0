// The test disc's body meshes, read through the inventory: their skins
// (weights, joints, materials), the bind pose against the skeleton trees,
// and a posed body whose skin stays closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Global/src/animation/animlist.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "tests/psx2/humanPSX/PeopleFixture.h"

namespace {

struct Vec {
    double x, y, z;
};
Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Distance(const Vec& a, const Vec& b) { return std::sqrt(Dot(Sub(a, b), Sub(a, b))); }

// A row vector times a matrix with the translation in its last row.
Vec Transform(const Vec& v, const bMatrix4x4& m)
{
    const float* e = &m.m11;
    return {v.x * e[0] + v.y * e[4] + v.z * e[8] + e[12], v.x * e[1] + v.y * e[5] + v.z * e[9] + e[13],
            v.x * e[2] + v.y * e[6] + v.z * e[10] + e[14]};
}

// A stored packed normal: x and y signed 11-bit over 1023, z signed 10-bit
// over 511.
Vec UnpackNormal(uint32_t n)
{
    const auto field = [](uint32_t bits, int width) {
        const int v = static_cast<int>(bits & ((1u << width) - 1));
        return v >= (1 << (width - 1)) ? v - (1 << width) : v;
    };
    return {field(n, 11) / 1023.0, field(n >> 11, 11) / 1023.0, field(n >> 22, 10) / 511.0};
}

Vec Position(const _SkelVertex4& v) { return {v.Vert[0], v.Vert[1], v.Vert[2]}; }

// A vertex skinned by the skeleton's joint matrices: the weighted sum of the
// vertex through each of its mesh joints and that joint's skeleton joint.
Vec Skinned(const PolySkel& mesh, int bones, const _SkelVertex4& v, const bMatrix4x4* skeleton)
{
    Vec out = {0, 0, 0};
    for (int k = 0; k < bones; ++k) {
        const int joint = v.BoneIndex[k] / 3;
        const double w = v.Weight[k] / 32767.0;
        const Vec p = Transform(Transform(Position(v), mesh.pJoint[joint]), skeleton[mesh.pJointIndex[joint]]);
        out = {out.x + w * p.x, out.y + w * p.y, out.z + w * p.z};
    }
    return out;
}

struct BodyCase {
    const char* inventory;
    bool goalie;
};
const BodyCase kBodies[] = {{"player", false}, {"player_m", false}, {"player_low", false}, {"goalie", true}};

std::vector<std::string> Numbered(const char* stem)
{
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i)
        names.push_back(stem + std::to_string(i));
    return names;
}

std::set<int> MaterialNumbers(const std::vector<std::string>& names)
{
    std::set<int> numbers;
    for (const std::string& n : names)
        numbers.insert(HumanMaterials::GetMaterialIndex(n.c_str()));
    return numbers;
}

std::vector<std::string> SkaterMaterials()
{
    std::vector<std::string> names = {"Jersey", "Pants", "Sleeves", "socks", "skates", "leftGlove", "rightGlove",
                                      "leftHand", "rightHand", "wrists"};
    for (const char* stem : {"JerseyStyle", "NumberStyle", "sockStyle", "skateStyle"})
        for (const std::string& n : Numbered(stem))
            names.push_back(n);
    return names;
}

std::vector<std::string> GoalieMaterials()
{
    // The neck is skin ("wrists", of the skin group) on both bodies.
    std::vector<std::string> names = {"Jersey", "Pants",   "Sleeves", "socks", "skates",
                                      "pads",   "blocker", "glove",   "wrists"};
    for (const char* stem : {"JerseyStyle", "NumberStyle"})
        for (const std::string& n : Numbered(stem))
            names.push_back(n);
    return names;
}

using BodiesTest = PeopleFixture;

TEST_F(BodiesTest, EveryFileCarriesAThreePacketBodyWithinTheJointLimit)
{
    int previousVertices = 1 << 30;
    for (const BodyCase& c : kBodies) {
        SCOPED_TRACE(c.inventory);
        PolySkel* mesh = Body(c.inventory);
        ASSERT_NE(mesh, nullptr);
        EXPECT_STREQ(mesh->name, "player");
        EXPECT_EQ(mesh->NumPackets, 3);
        // The posed joints sit at 309 + 4j below the world matrix at 421.
        EXPECT_GT(mesh->NumJoints, 0);
        EXPECT_LE(mesh->NumJoints, 28);
        int vertices = 0;
        for (int p = 0; p < mesh->NumPackets; ++p) {
            EXPECT_GT(mesh->pPacket[p].NumVerts, 0) << "packet " << p;
            EXPECT_GT(mesh->pPacket[p].NumClusters, 0) << "packet " << p;
            vertices += mesh->pPacket[p].NumVerts;
        }
        // The three skater files go from full to low detail.
        if (!c.goalie) {
            EXPECT_LT(vertices, previousVertices);
            previousVertices = vertices;
        }
    }
}

TEST_F(BodiesTest, WeightsAddUpToOneOverSkeletonJoints)
{
    for (const BodyCase& c : kBodies) {
        SCOPED_TRACE(c.inventory);
        PolySkel* mesh = Body(c.inventory);
        ASSERT_NE(mesh, nullptr);
        std::set<int> skeletonJoints;
        for (int j = 0; j < mesh->NumJoints; ++j) {
            EXPECT_GE(mesh->pJointIndex[j], 0);
            EXPECT_LT(mesh->pJointIndex[j], kJoints);
            skeletonJoints.insert(mesh->pJointIndex[j]);
        }
        EXPECT_EQ(static_cast<int>(skeletonJoints.size()), mesh->NumJoints) << "two mesh joints drive one joint";

        for (int p = 0; p < mesh->NumPackets; ++p) {
            const int bones = p + 1;
            const PolySkelPacket& packet = mesh->pPacket[p];
            for (int i = 0; i < packet.NumVerts; ++i) {
                const _SkelVertex4& v = packet.pVertList[i];
                int sum = 0;
                for (int k = 0; k < bones; ++k) {
                    EXPECT_EQ(v.BoneIndex[k] % 3, 0) << "packet " << p << " vertex " << i;
                    EXPECT_GE(v.BoneIndex[k], 0);
                    EXPECT_LT(v.BoneIndex[k] / 3, mesh->NumJoints) << "packet " << p << " vertex " << i;
                    EXPECT_GE(v.Weight[k], 0) << "packet " << p << " vertex " << i;
                    sum += v.Weight[k];
                }
                EXPECT_LE(std::abs(sum - 32767), bones) << "packet " << p << " vertex " << i;
            }
            // The packet of p + 1 joints holds vertices bound to that many
            // (beside those of fewer that share its strips).
            bool anyUsesAll = false;
            for (int i = 0; i < packet.NumVerts; ++i)
                anyUsesAll |= packet.pVertList[i].Weight[bones - 1] > 0;
            EXPECT_TRUE(anyUsesAll) << "packet " << p;
        }
    }
}

TEST_F(BodiesTest, MaterialsComeFromTheHumanTableAndAreAllUsed)
{
    for (const BodyCase& c : kBodies) {
        SCOPED_TRACE(c.inventory);
        PolySkel* mesh = Body(c.inventory);
        ASSERT_NE(mesh, nullptr);
        std::vector<std::string> names;
        std::vector<bool> used(mesh->NumMaterials, false);
        for (int m = 0; m < mesh->NumMaterials; ++m) {
            const char* name = mesh->pMatTable[m].szMatName;
            EXPECT_GE(HumanMaterials::GetMaterialIndex(name), 0) << name;
            names.push_back(name);
        }
        for (int p = 0; p < mesh->NumPackets; ++p)
            for (int k = 0; k < mesh->pPacket[p].NumClusters; ++k)
                used[mesh->pPacket[p].pCluster[k].MatIndex] = true;
        for (int m = 0; m < mesh->NumMaterials; ++m)
            EXPECT_TRUE(used[m]) << mesh->pMatTable[m].szMatName << " has no cluster";
        EXPECT_EQ(static_cast<int>(names.size()), static_cast<int>(MaterialNumbers(names).size()))
            << "a material named twice";
        EXPECT_EQ(MaterialNumbers(names), MaterialNumbers(c.goalie ? GoalieMaterials() : SkaterMaterials()));
    }
}

// The mesh lies in the person's own frame: on the ice, facing +x, his left
// at +y, with the skates at the bottom and the arms at his sides.
TEST_F(BodiesTest, TheBodyStandsOnTheIceInThePersonsFrame)
{
    for (const BodyCase& c : kBodies) {
        SCOPED_TRACE(c.inventory);
        PolySkel* mesh = Body(c.inventory);
        ASSERT_NE(mesh, nullptr);
        double low = 1e9, high = -1e9;
        std::map<std::string, std::pair<double, double>> heights;   // material: lowest, highest
        for (int p = 0; p < mesh->NumPackets; ++p)
            for (int k = 0; k < mesh->pPacket[p].NumClusters; ++k) {
                const PolyCluster& cluster = mesh->pPacket[p].pCluster[k];
                auto& h = heights.try_emplace(mesh->pMatTable[cluster.MatIndex].szMatName, 1e9, -1e9).first->second;
                for (int i = 0; i < cluster.NumIndices; ++i) {
                    const double z = mesh->pPacket[p].pVertList[cluster.pIB[i]].Vert[2];
                    low = std::min(low, z);
                    high = std::max(high, z);
                    h = {std::min(h.first, z), std::max(h.second, z)};
                }
            }
        EXPECT_NEAR(low, 0.0, 0.005) << "the blades stand on the ice";
        EXPECT_GT(high, 1.5);
        EXPECT_LT(high, 1.75) << "the head is not the body's";
        EXPECT_LT(heights["skates"].second, 0.3);
        EXPECT_GT(heights["Jersey"].first, 0.9);
        EXPECT_LT(heights["Pants"].first, heights["Jersey"].first);
        EXPECT_LT(heights["socks"].second, heights["Pants"].second);
    }
}

// Texture coordinates lie on their textures: the vector unit takes them as
// 16-bit fixed point, and the atlases put other parts next to each region.
TEST_F(BodiesTest, TextureCoordinatesLieOnTheTextures)
{
    for (const BodyCase& c : kBodies) {
        SCOPED_TRACE(c.inventory);
        PolySkel* mesh = Body(c.inventory);
        ASSERT_NE(mesh, nullptr);
        for (int p = 0; p < mesh->NumPackets; ++p)
            for (int i = 0; i < mesh->pPacket[p].NumVerts; ++i)
                for (float uv : mesh->pPacket[p].pVertList[i].uv) {
                    EXPECT_GT(uv, 0.0f) << "packet " << p << " vertex " << i;
                    EXPECT_LT(uv, 1.0f) << "packet " << p << " vertex " << i;
                }
    }
}

// Mesh joint times rest joint is the identity, so at rest every vertex is
// where the mesh holds it, whatever its weights.
TEST_F(BodiesTest, TheBindPoseReproducesTheRestMesh)
{
    bMatrix4x4 rest[kJoints];
    for (const BodyCase& c : kBodies) {
        SCOPED_TRACE(c.inventory);
        PolySkel* mesh = Body(c.inventory);
        ASSERT_NE(mesh, nullptr);
        RestPose(c.goalie, rest);
        for (int j = 0; j < mesh->NumJoints; ++j) {
            const bMatrix4x4& m = mesh->pJoint[j];
            const bMatrix4x4& r = rest[mesh->pJointIndex[j]];
            for (const Vec& probe : {Vec{0, 0, 0}, Vec{1, 0, 0}, Vec{0, 1, 0}, Vec{0, 0, 1}}) {
                const Vec back = Transform(Transform(probe, m), r);
                EXPECT_LT(Distance(back, probe), 1e-4) << "mesh joint " << j;
            }
        }
        double worst = 0;
        for (int p = 0; p < mesh->NumPackets; ++p)
            for (int i = 0; i < mesh->pPacket[p].NumVerts; ++i) {
                const _SkelVertex4& v = mesh->pPacket[p].pVertList[i];
                worst = std::max(worst, Distance(Skinned(*mesh, p + 1, v, rest), Position(v)));
            }
        EXPECT_LT(worst, 2e-4);
    }
}

// The strips' triangles all turn the same way seen from outside: the face
// normal of each (flipped on every other triangle of a strip) agrees with
// its vertices' normals.
TEST_F(BodiesTest, StripsFaceTheWayTheirNormalsPoint)
{
    for (const BodyCase& c : kBodies) {
        SCOPED_TRACE(c.inventory);
        PolySkel* mesh = Body(c.inventory);
        ASSERT_NE(mesh, nullptr);
        int faces = 0, against = 0;
        for (int p = 0; p < mesh->NumPackets; ++p)
            for (int k = 0; k < mesh->pPacket[p].NumClusters; ++k) {
                const PolyCluster& cluster = mesh->pPacket[p].pCluster[k];
                const _SkelVertex4* v = mesh->pPacket[p].pVertList;
                for (int i = 2; i < cluster.NumIndices; ++i) {
                    const _SkelVertex4* t[3] = {&v[cluster.pIB[i - 2]], &v[cluster.pIB[i - 1]], &v[cluster.pIB[i]]};
                    Vec n = Cross(Sub(Position(*t[1]), Position(*t[0])), Sub(Position(*t[2]), Position(*t[0])));
                    if (Dot(n, n) < 1e-14)
                        continue;   // a joint between strips
                    if (i % 2 != 0)
                        n = {-n.x, -n.y, -n.z};
                    Vec normals = {0, 0, 0};
                    for (const _SkelVertex4* corner : t) {
                        const Vec u = UnpackNormal(corner->Norm);
                        normals = {normals.x + u.x, normals.y + u.y, normals.z + u.z};
                    }
                    ++faces;
                    against += Dot(n, normals) <= 0;
                }
            }
        EXPECT_GT(faces, 500);
        EXPECT_EQ(against, 0) << "of " << faces;
    }
}

// Every place where two vertices (of one part or two, one packet or two)
// share a rest position stays one place when posed, so no crack opens.
TEST_F(BodiesTest, PosedSkinStaysClosed)
{
    struct Case {
        const char* inventory;
        bool goalie;
        int row;
        float frame;
        bool mirrored;
    };
    const Case cases[] = {
        {"player", false, ANM_SKATE, 7.0f, false},
        {"player", false, ANM_GOAL_CELEB_3, 20.0f, false},
        {"player", false, ANM_GOAL_CELEB_3, 20.0f, true},
        {"player_m", false, ANM_SKATE, 20.0f, false},
        {"player_low", false, ANM_GOAL_CELEB_3, 12.0f, false},
        {"goalie", true, ANM_RDY_IDLE, 30.0f, false},
    };
    bMatrix4x4 pose[kJoints];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inventory << " " << AnimIndexName(c.row) << " frame " << c.frame
                                        << (c.mirrored ? " mirrored" : ""));
        PolySkel* mesh = Body(c.inventory);
        ASSERT_NE(mesh, nullptr);
        ASSERT_TRUE(Pose(c.goalie, c.row, c.frame, pose, c.mirrored));

        struct Seen {
            Vec posed;
            int packet;
        };
        std::map<std::array<float, 3>, Seen> places;
        double moved = 0, gap = 0;
        Vec worst = {0, 0, 0};
        int acrossPackets = 0;
        for (int p = 0; p < mesh->NumPackets; ++p)
            for (int i = 0; i < mesh->pPacket[p].NumVerts; ++i) {
                const _SkelVertex4& v = mesh->pPacket[p].pVertList[i];
                const Vec posed = Skinned(*mesh, p + 1, v, pose);
                moved = std::max(moved, Distance(posed, Position(v)));
                const auto [at, first] = places.try_emplace({v.Vert[0], v.Vert[1], v.Vert[2]}, Seen{posed, p});
                if (first)
                    continue;
                if (Distance(at->second.posed, posed) > gap) {
                    gap = Distance(at->second.posed, posed);
                    worst = Position(v);
                }
                acrossPackets += at->second.packet != p;
            }
        EXPECT_GT(moved, 0.1) << "the pose does not bend the body";
        EXPECT_GT(acrossPackets, 0) << "no seam between packets to check";
        EXPECT_LT(gap, 1e-5) << "at " << worst.x << ", " << worst.y << ", " << worst.z;
    }
}

} // namespace
