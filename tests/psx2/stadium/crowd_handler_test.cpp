// The crowd of an arena: its set-up from the disc, the visible list and
// its rules, the cap, the level of detail, the animation clocks and the
// fans' shirts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Global/src/ai/CrowdManager.h"
#include "psx2/src/stadium/StadiumGeoManager.h"
#include "tests/psx2/stadium/CrowdFixture.h"
#include "tools/mkdisc/CrowdFiles.h"
#include "tools/mkdisc/StadiumFiles.h"

namespace {

TEST_F(CrowdOnDisc, SetUpFillsEverySeatWithBothLevels)
{
    crowdHandler.InitCrowd(kCrowdFile);
    const size_t seats = StandsSeats("rink", kCrowdSeatSpacing, kCrowdRowStep).size();
    ASSERT_GT(seats, 1000u);
    EXPECT_EQ(crowdHandler.m_NumCrowdMembers, static_cast<int>(seats));
    EXPECT_EQ(g_NumberOfCrowdPersons, static_cast<int>(seats));
    ASSERT_NE(crowdHandler.m_HighLOD, nullptr);
    ASSERT_NE(crowdHandler.m_MediumLOD, nullptr);
    EXPECT_EQ(crowdHandler.m_MaxLOD, crowdHandler.m_HighLOD);
    // The vector unit's plan for P = 20: S = 25, T = 60, O = 321.
    EXPECT_EQ(crowdHandler.m_MemberBufferStart, 10u);
    EXPECT_EQ(crowdHandler.m_MemberBufferSize, 25u);
    EXPECT_EQ(crowdHandler.m_TripleBufferBase, 60u);
    EXPECT_EQ(crowdHandler.m_TripleBufferOffset, 321u);
    // Animation lengths in sixteenths of the medium model's frames.
    for (int a = 0; a < NUM_CROWD_ANIMS; ++a)
        EXPECT_EQ(AnimInfo[a].NumFrames, static_cast<int16_t>(16 * CrowdModelFrames(a))) << a;
    // The culling cylinder: 0.02 m per unit of the largest position.
    EXPECT_FLOAT_EQ(crowdHandler.m_MaxMemberHeight, 0.02f * crowdHandler.m_HighLOD->m_MaxHeight);
    // Every spectator sits on its seat, a little larger or smaller, and
    // plays one of the calm crowd's seated animations.
    const StandsSeat first = StandsSeats("rink", kCrowdSeatSpacing, kCrowdRowStep)[0];
    bool found = false;
    for (int i = 0; i < crowdHandler.m_NumCrowdMembers; ++i) {
        const bMatrix4x4* m = crowdHandler.m_CrowdMembers[i].m_Matrix;
        const float scale = std::hypot(m->m11, m->m12);
        ASSERT_GE(m->m33, 0.95f - 1e-5f);
        ASSERT_LT(m->m33, 1.05f + 1e-5f);
        EXPECT_NEAR(scale, 1.0f, 0.06f);
        found = found || (std::fabs(m->m41 - first.x) < 1e-3f && std::fabs(m->m42 - first.y) < 1e-3f);
        const int anim = PersonOfMember(i).Anim;
        EXPECT_TRUE(anim == ca_Idle1 || anim == ca_Idle2 || anim == ca_Cheer1) << anim;
        EXPECT_LT(crowdHandler.m_CrowdMembers[i].m_TextureNumber, CROWD_NUM_TEXTURES);
    }
    EXPECT_TRUE(found);
    // Nine different generic textures from the disc.
    for (int t = 0; t < 9; ++t) {
        ASSERT_NE(crowdHandler.m_CrowdTextures[t], nullptr) << t;
        for (int u = 0; u < t; ++u)
            EXPECT_NE(crowdHandler.m_CrowdTextures[t], crowdHandler.m_CrowdTextures[u]);
    }
    crowdHandler.FiniCrowd();
    EXPECT_EQ(crowdHandler.m_NumCrowdMembers, 0);
    EXPECT_EQ(crowdHandler.m_CrowdManager, nullptr);
    EXPECT_EQ(g_NumberOfCrowdPersons, 0);
}

TEST_F(CrowdOnDisc, OnlineOnlyTheMediumModelsLoad)
{
    cNetPadManager::m_bConnected = true;
    crowdHandler.InitCrowd(kCrowdFile);
    EXPECT_EQ(crowdHandler.m_HighLOD, nullptr);
    ASSERT_NE(crowdHandler.m_MediumLOD, nullptr);
    EXPECT_EQ(crowdHandler.m_MaxLOD, crowdHandler.m_MediumLOD);
    EXPECT_EQ(crowdHandler.m_MemberBufferSize, CrowdModelPositions(false) + 5);
    // Close up, with the whole arena drawn, still medium.
    crowdHandler.SetAllVisible();
    DrawFrame();
    EXPECT_GT(crowdHandler.m_NumDrawn, 0);
    EXPECT_EQ(crowdHandler.m_NumDrawnHigh, 0);
}

TEST_F(CrowdOnDisc, DetailFollowsDistanceOnlyInTheFullPath)
{
    crowdHandler.InitCrowd(kCrowdFile);
    crowdHandler.SetAllVisible();
    DrawFrame();
    const int drawn = crowdHandler.m_NumDrawn;
    ASSERT_GT(drawn, 0);
    // Near spectators high, far ones medium.
    EXPECT_GT(crowdHandler.m_NumDrawnHigh, 0);
    EXPECT_LT(crowdHandler.m_NumDrawnHigh, drawn);
    // Without the full arena geometry, all medium.
    fullgeom = 0;
    DrawFrame();
    EXPECT_EQ(crowdHandler.m_NumDrawnHigh, 0);
    // While culling, always medium.
    fullgeom = 1;
    TwoCubes open{};
    crowdHandler.CheckForVisibility(&open);
    DrawFrame();
    EXPECT_GT(crowdHandler.m_NumDrawn, 0);
    EXPECT_EQ(crowdHandler.m_NumDrawnHigh, 0);
}

// A near spectator whose high-detail animation was refused is drawn at the
// medium level; one whose texture is missing is not drawn at all.
TEST_F(CrowdOnDisc, AMissingHighAnimationOrTextureIsNeverDrawnFromStaleData)
{
    crowdHandler.InitCrowd(kCrowdFile);
    crowdHandler.SetAllVisible();
    DrawFrame();
    const int drawn = crowdHandler.m_NumDrawn;
    ASSERT_GT(crowdHandler.m_NumDrawnHigh, 0);
    uint8_t** animations = crowdHandler.m_HighLOD->m_Animations;
    uint8_t* kept[NUM_CROWD_ANIMS];
    for (int a = 0; a < NUM_CROWD_ANIMS; ++a) {
        kept[a] = animations[a];
        animations[a] = nullptr;
    }
    DrawFrame();
    for (int a = 0; a < NUM_CROWD_ANIMS; ++a)
        animations[a] = kept[a];
    EXPECT_EQ(crowdHandler.m_NumDrawnHigh, 0);
    EXPECT_EQ(crowdHandler.m_NumDrawn, drawn);

    int wearing[11] = {};
    for (int i = 0; i < crowdHandler.m_NumCrowdMembers; ++i)
        ++wearing[crowdHandler.m_CrowdMembers[i].m_TextureNumber];
    const int gone = crowdHandler.m_CrowdMembers[0].m_TextureNumber;
    ASSERT_GT(wearing[gone], 0);
    DadiTexture* texture = crowdHandler.m_CrowdTextures[gone];
    crowdHandler.m_CrowdTextures[gone] = nullptr;
    DrawFrame();
    crowdHandler.m_CrowdTextures[gone] = texture;
    EXPECT_LT(crowdHandler.m_NumDrawn, drawn);
    EXPECT_GE(crowdHandler.m_NumDrawn, drawn - wearing[gone]);
}

// A disc whose high-detail spectators hold fewer positions than its medium
// ones: the member halves are planned for the high model, so a medium
// member's positions would run into the next half and the strip buffers.
// The high models are let go and the plan is the medium model's.
TEST_F(CrowdOnDisc, HighModelsWithFewerPositionsThanTheMediumAreLetGo)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("crowd_levels_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "KREXPRO" / "MODELS");
    for (unsigned a = 0; a < NUM_CROWD_ANIMS; ++a)
        for (bool high : {true, false}) {
            // Each level takes the other level's file.
            const Bytes b = CrowdModelFile(!high, a);
            std::string name = (high ? "H" : "L") + std::string(ReturnAnimName(a)) + ".BIN";
            for (char& c : name)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            std::ofstream out(folder / "KREXPRO" / "MODELS" / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        }
    ASSERT_LT(CrowdModelPositions(false), CrowdModelPositions(true));
    StartOnDiscFolder(folder.string().c_str());
    crowdHandler.LoadModels();
    EXPECT_EQ(crowdHandler.m_HighLOD, nullptr);
    ASSERT_NE(crowdHandler.m_MediumLOD, nullptr);
    EXPECT_EQ(crowdHandler.m_MediumLOD->m_NumVerticesInVertList, CrowdModelPositions(true));
    EXPECT_EQ(crowdHandler.m_MaxLOD, crowdHandler.m_MediumLOD);
    EXPECT_EQ(crowdHandler.m_MemberBufferSize, CrowdModelPositions(true) + 5);
    // No crowd manager: the models are the test's to let go.
    delete crowdHandler.m_HighLOD;
    delete crowdHandler.m_MediumLOD;
    crowdHandler.m_HighLOD = crowdHandler.m_MediumLOD = crowdHandler.m_MaxLOD = nullptr;
    std::filesystem::remove_all(folder);
}

// A handful of members at chosen places, for the visible list's rules.
class CrowdVisibility : public CrowdOnDisc {
protected:
    void Place(const std::vector<bVector3>& at)
    {
        crowdHandler.InitCrowd(kCrowdFile);
        ASSERT_GE(crowdHandler.m_NumCrowdMembers, static_cast<int>(at.size()));
        crowdHandler.m_NumCrowdMembers = static_cast<int>(at.size());
        for (size_t i = 0; i < at.size(); ++i) {
            bMatrix4x4* m = crowdHandler.m_CrowdMembers[i].m_Matrix;
            m->m41 = at[i].x;
            m->m42 = at[i].y;
            m->m43 = at[i].z;
        }
    }
    static std::vector<int> List()
    {
        std::vector<int> out;
        for (int i = crowdHandler.m_FirstVisibleMember; i >= 0; i = crowdHandler.m_CrowdMembers[i].m_Link)
            out.push_back(i);
        return out;
    }
    // Marks every clock so that a restart shows.
    static void Mark()
    {
        for (int i = 0; i < g_NumberOfCrowdPersons; ++i)
            pCrowdInfoCashed[i].AnimTime = -100;
    }
    static bool Restarted(int i) { return PersonOfMember(i).Clock().AnimTime != -100; }
};

TEST_F(CrowdVisibility, HeightAndTheRemovalBoxDecide)
{
    TwoCubes box{};
    box.delMINX = -10.0f, box.delMAXX = 10.0f;
    box.delMINY = -10.0f, box.delMAXY = 10.0f;
    box.delMINZ = -1.0f, box.delMAXZ = 5.0f;
    Place({{20.0f, 0.0f, 2.0f},      // 0: at 2.0 outside the box: visible
           {20.0f, 0.0f, 2.01f},     // 1: above 2.0: hidden whatever the box
           {0.0f, 0.0f, 1.0f},       // 2: inside the box: hidden
           {10.0f, 0.0f, 1.0f},      // 3: on the box's bound: visible
           {0.0f, -10.0f, 1.0f},     // 4: on another bound: visible
           {0.0f, 0.0f, -1.0f},      // 5: on the floor's bound: visible
           {30.0f, 30.0f, 0.5f}});   // 6: visible
    crowdHandler.CheckForVisibility(&box);
    // Highest index first, ending at -2.
    EXPECT_EQ(List(), (std::vector<int>{6, 5, 4, 3, 0}));
    EXPECT_EQ(crowdHandler.m_CrowdMembers[0].m_Link, -2);
    EXPECT_EQ(crowdHandler.m_CrowdMembers[1].m_Link, -1);
    EXPECT_EQ(crowdHandler.m_CrowdMembers[2].m_Link, -1);
    EXPECT_EQ(crowdHandler.m_AllVisible, 0);
}

TEST_F(CrowdVisibility, AnimationsRestartOnlyForNewlyListedMembers)
{
    TwoCubes none{};
    Place({{20.0f, 0.0f, 1.0f}, {21.0f, 0.0f, 1.0f}, {22.0f, 0.0f, 8.0f}});
    // Newly visible members restart; a hidden one does not.
    Mark();
    crowdHandler.CheckForVisibility(&none);
    EXPECT_TRUE(Restarted(0));
    EXPECT_TRUE(Restarted(1));
    EXPECT_FALSE(Restarted(2));
    // Listed again: already visible, nothing restarts.
    Mark();
    crowdHandler.CheckForVisibility(&none);
    EXPECT_FALSE(Restarted(0));
    // All visible: the hidden member restarts, the listed ones are unlinked.
    Mark();
    crowdHandler.SetAllVisible();
    EXPECT_FALSE(Restarted(0));
    EXPECT_TRUE(Restarted(2));
    EXPECT_EQ(crowdHandler.m_CrowdMembers[0].m_Link, -1);
    // A second call restarts nothing.
    Mark();
    crowdHandler.SetAllVisible();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Restarted(i)) << i;
    // Coming from all visible, listing restarts nobody.
    Mark();
    crowdHandler.CheckForVisibility(&none);
    EXPECT_FALSE(Restarted(0));
    EXPECT_EQ(List(), (std::vector<int>{1, 0}));
}

// Every seat of the file is taken by one spectator: person k is record k
// and sits on its seat, and each member draws the person of the seat matrix
// it points at, the members in the order of the stands' sectors.
TEST_F(CrowdOnDisc, EachSeatIsTakenOnceInTheOrderOfTheRecords)
{
    crowdHandler.InitCrowd(kCrowdFile);
    const std::vector<StandsSeat> seats = StandsSeats("rink", kCrowdSeatSpacing, kCrowdRowStep);
    ASSERT_EQ(crowdHandler.m_NumCrowdMembers, static_cast<int>(seats.size()));
    using Place = std::array<float, 3>;
    std::vector<Place> fromFile, taken;
    for (const StandsSeat& seat : seats)
        fromFile.push_back({seat.x, seat.y, seat.z});
    int lastQuadrant = 0;
    for (int i = 0; i < crowdHandler.m_NumCrowdMembers; ++i) {
        ASSERT_EQ(g_pCrowdPersons[i].Index, i) << i;
        EXPECT_NEAR(pPersonMatrix[i].m41, seats[i].x, 1e-3f) << i;
        EXPECT_NEAR(pPersonMatrix[i].m42, seats[i].y, 1e-3f) << i;
        const bMatrix4x4* m = crowdHandler.m_CrowdMembers[i].m_Matrix;
        ASSERT_EQ(m, &pPersonMatrix[PersonOfMember(i).Index]) << i;
        const StandsSeat& seat = seats[PersonOfMember(i).Index];
        const int quadrant = CrowdQuadrantOf(seat.x * 1000.0f, seat.y * 1000.0f, seat.z * 1000.0f);
        EXPECT_GE(quadrant, lastQuadrant) << i;
        lastQuadrant = quadrant;
        taken.push_back({m->m41, m->m42, m->m43});
    }
    std::sort(fromFile.begin(), fromFile.end());
    std::sort(taken.begin(), taken.end());
    for (size_t k = 0; k < taken.size(); ++k)
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(taken[k][c], fromFile[k][c], 1e-3f) << k << " " << c;
}

// Wherever the camera looks, a frame presents exactly the spectators whose
// cylinder reaches into the view: every one of the stands in the full path,
// those listed (none higher than 2 m) in the listed path.
TEST_F(CrowdOnDisc, ExactlyTheSpectatorsInViewArePresented)
{
    crowdHandler.InitCrowd(kCrowdFile);
    struct Look {
        bVector3 from, at;
    };
    std::vector<Look> looks = {
        {{0.0f, 0.0f, 6.0f}, {20.0f, 0.0f, 4.0f}},      // along the side boards
        {{-10.0f, -5.0f, 3.0f}, {-30.0f, -14.0f, 6.0f}}, // into a corner
        {{5.0f, 0.0f, 8.0f}, {-25.0f, 0.0f, 2.0f}},     // down the rink
        {{0.0f, 3.0f, 2.0f}, {0.0f, 20.0f, 12.0f}},     // up at the upper ring
        {{0.0f, 0.0f, 25.0f}, {0.1f, 0.0f, 0.0f}},      // straight down onto the ice
    };
    std::mt19937 random(66);
    std::uniform_real_distribution<float> across(-30.0f, 30.0f), up(0.5f, 15.0f);
    for (int n = 0; n < 24; ++n)
        looks.push_back({{across(random) / 2.0f, across(random) / 2.0f, up(random)},
                         {across(random), across(random), up(random)}});
    auto inView = [](int i) {
        const bMatrix4x4* m = crowdHandler.m_CrowdMembers[i].m_Matrix;
        const bVector3 c(m->m41, m->m42, m->m43);
        return DadiMatrixSystem::IsCylinderInFrustum(&c, crowdHandler.m_MaxMemberWidth,
                                                     crowdHandler.m_MaxMemberHeight) != 0;
    };
    int someSeen = 0, someHidden = 0;
    TwoCubes open{};
    for (size_t n = 0; n < looks.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "look " << n);
        LookFrom(looks[n].from, looks[n].at);
        int all = 0, low = 0;
        for (int i = 0; i < crowdHandler.m_NumCrowdMembers; ++i) {
            const bool seen = inView(i);
            all += seen;
            low += seen && crowdHandler.m_CrowdMembers[i].m_Matrix->m43 <= 2.0f;
        }
        crowdHandler.SetAllVisible();
        DrawFrame();
        EXPECT_EQ(crowdHandler.m_NumPresented, all);
        crowdHandler.CheckForVisibility(&open);
        DrawFrame();
        EXPECT_EQ(crowdHandler.m_NumPresented, low);
        someSeen += all > 0;
        someHidden += all < crowdHandler.m_NumCrowdMembers;
    }
    EXPECT_GT(someSeen, 0);
    EXPECT_GT(someHidden, 0);
}

TEST_F(CrowdOnDisc, NoMembersMeansAnEmptyListAndNoPosition)
{
    CrowdHandler empty;
    empty.m_AllVisible = 1;
    TwoCubes box{};
    empty.CheckForVisibility(&box);
    EXPECT_EQ(empty.m_FirstVisibleMember, -2);
    EXPECT_EQ(empty.m_AllVisible, 0);
    bVector3 where(1.0f, 2.0f, 3.0f);
    empty.GetRandomCrowdPos(&where);
    EXPECT_EQ(where.x, 1.0f);
    EXPECT_EQ(where.y, 2.0f);
    EXPECT_EQ(where.z, 3.0f);
    // With members, the position of one of them.
    crowdHandler.InitCrowd(kCrowdFile);
    crowdHandler.GetRandomCrowdPos(&where);
    bool onASeat = false;
    for (int i = 0; i < crowdHandler.m_NumCrowdMembers && !onASeat; ++i)
        onASeat = crowdHandler.m_CrowdMembers[i].m_Matrix->m41 == where.x &&
                  crowdHandler.m_CrowdMembers[i].m_Matrix->m42 == where.y;
    EXPECT_TRUE(onASeat);
}

TEST_F(CrowdVisibility, At1829TheFrameStops)
{
    // 1900 members side by side straight ahead, all in view.
    std::vector<bVector3> at;
    for (int i = 0; i < 1900; ++i)
        at.push_back(bVector3(20.0f, -9.5f + 0.01f * static_cast<float>(i), 3.0f));
    Place(at);
    crowdHandler.SetAllVisible();
    DrawFrame();
    EXPECT_EQ(crowdHandler.m_NumPresented, 1900);
    EXPECT_EQ(crowdHandler.m_NumDrawn, CROWD_MAX_PRESENTED);
    // Out of view they are not even counted.
    LookFrom(bVector3(0.0f, 0.0f, 6.0f), bVector3(-20.0f, 0.0f, 4.0f));
    DrawFrame();
    EXPECT_EQ(crowdHandler.m_NumPresented, 0);
}

TEST_F(CrowdVisibility, ListedMembersAdvanceOnAlternateFrames)
{
    TwoCubes none{};
    Place({{20.0f, -1.0f, 1.0f}, {20.0f, 0.0f, 1.0f}, {20.0f, 1.0f, 1.0f}, {20.0f, 2.0f, 1.0f}});
    crowdHandler.CheckForVisibility(&none);
    for (int i = 0; i < 4; ++i)
        PersonOfMember(i).Clock().AnimTime = 0;
    const float dt = 1.0f / 30.0f;
    const int advance = UpdateCrowdExcitement(dt);
    ASSERT_EQ(advance, 16);
    auto times = [] {
        std::vector<int> t;
        for (int i = 0; i < 4; ++i)
            t.push_back(PersonOfMember(i).Clock().AnimTime);
        return t;
    };
    DrawFrame(dt);
    const std::vector<int> one = times();
    DrawFrame(dt);
    const std::vector<int> two = times();
    // Each frame half of them move (by index parity), over two frames all,
    // each once.
    int movedFirst = 0;
    for (int i = 0; i < 4; ++i) {
        movedFirst += one[i] == advance;
        EXPECT_EQ(two[i], advance) << i;
        EXPECT_EQ(one[i] == advance, one[i ^ 2] == advance) << "same parity, same frame";
        EXPECT_NE(one[i] == advance, one[i ^ 1] == advance) << "other parity, other frame";
    }
    EXPECT_EQ(movedFirst, 2);
    // All visible: the fan groups step their people, half of each group a
    // frame, so over two frames every member moves once more.
    crowdHandler.SetAllVisible();
    DrawFrame(dt);
    DrawFrame(dt);
    for (int t : times())
        EXPECT_EQ(t, 2 * advance);
}

TEST_F(CrowdOnDisc, FansWearTheirTeamsJerseysInProportion)
{
    crowdHandler.InitCrowd(kCrowdFile);
    // Jerseys as if both teams had them.
    crowdHandler.m_TeamJerseysLoaded = 1;
    crowdHandler.m_CrowdTextures[9] = crowdHandler.m_CrowdTextures[0];
    crowdHandler.m_CrowdTextures[10] = crowdHandler.m_CrowdTextures[1];
    crowdHandler.PopulateArena();
    const int n = crowdHandler.m_NumCrowdMembers;
    int visitors = 0, visitorJerseys = 0, homeJerseys = 0;
    for (int i = 0; i < n; ++i) {
        const int texture = crowdHandler.m_CrowdMembers[i].m_TextureNumber;
        if (PersonOfMember(i).iTeam == 1) {
            ++visitors;
            visitorJerseys += texture == 10;
            EXPECT_NE(texture, 9);
        } else {
            homeJerseys += texture == 9;
            EXPECT_NE(texture, 10);
        }
    }
    const double visitorShare = static_cast<double>(visitors) / n;
    EXPECT_NEAR(visitorShare, 0.15, 0.03);
    EXPECT_NEAR(static_cast<double>(visitorJerseys) / visitors, 0.6, 0.08);
    EXPECT_NEAR(static_cast<double>(homeJerseys) / (n - visitors), 0.3, 0.04);
    // Without jerseys nobody wears one.
    crowdHandler.m_TeamJerseysLoaded = 0;
    crowdHandler.PopulateArena();
    for (int i = 0; i < crowdHandler.m_NumCrowdMembers; ++i)
        EXPECT_LT(crowdHandler.m_CrowdMembers[i].m_TextureNumber, 9);
}

} // namespace
