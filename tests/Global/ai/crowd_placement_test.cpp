// The crowd placement of a hand-made chunk: people in the order of their
// records, their seat matrices, the sixteen sectors and their edges, the
// model table and its checks, the paths, and the fan textures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Global/src/ai/CrowdGroups.h"
#include "Global/src/ai/CrowdManager.h"
#include "Global/src/db/DBManager.h"
#include "bWare/inc/bMath.h"
#include "psx2/src/stadium/CrowdSeat.h"

namespace {

// Appends the low byte first, so 0x0102 goes in as 02 01 00 00. It adds exactly four bytes and no
// padding, so aligning the buffer is the caller's job.
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& b, float f)
{
    uint32_t v;
    // The bits are copied, not the value converted, so the float goes through Put32 unchanged.
    std::memcpy(&v, &f, 4);
    Put32(b, v);
}

// The terminating zero is written even for an empty string, so an unused name still takes one
// byte.
void PutName(std::vector<uint8_t>& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

// Position in millimetres and facing in degrees; the finished person matrices hold metres.
struct Seat {
    float x, y, z, degrees;
};

struct Entry {
    bool valid;
    std::string model;
};

// A placement chunk's payload as the file holds it, and the block the
// inventory makes of it.
struct Chunk {
    std::vector<uint8_t> bytes;
    // Its pointers lead into bytes, so a Chunk must outlive their use, and bytes must not grow
    // after the constructor. A copied Chunk would still point into the original's buffer.
    tCrowdSeatBlock block{};

    // paths is how many path records are written, claimedPaths how many the header and block
    // announce. Keeping them apart lets a test announce more than the chunk holds.
    Chunk(const std::vector<Seat>& seats, const std::vector<Entry>& table, uint32_t paths, uint32_t claimedPaths,
          bool cutLastName = false)
    {
        std::vector<uint8_t> model;
        for (size_t e = 0; e < table.size(); ++e) {
            Put32(model, table[e].valid ? 1u : 0u);
            for (int t = 0; t < 5; ++t)
                PutName(model, table[e].valid ? "fan" + std::to_string(t + 1) : "");
            PutName(model, table[e].model);
            // Names vary in length, so each entry is padded before its three counts. A valid entry
            // takes 4 + 25 + 7 = 36 bytes and needs no padding; an invalid one takes 4 + 6 = 10,
            // padded to 12. With the counts they come to 48 and 24.
            while (model.size() % 4 != 0)
                model.push_back(0);
            for (int k = 0; k < 3; ++k)
                Put32(model, table[e].valid ? 10u : 0u);
        }
        // Takes the last entry's twelve count bytes and one byte before them. With three valid
        // entries of eight, that byte is padding, and the table shrinks from 264 to 251 bytes;
        // were the last entry valid, it would be its model name's terminator.
        if (cutLastName)
            model.resize(model.size() - 13);
        // Realigns a cut table so that the people still start on a word. The filler is 1, not 0,
        // so it cannot pass for a name's terminator.
        while (model.size() % 4 != 0)
            model.push_back(1);
        // Offsets in the header count from eight bytes before the payload, and the header itself
        // is 20 bytes. Table(1) is 48 + 7 * 24 = 216 bytes, so 244 is stored while the people
        // begin at payload byte 236.
        const uint32_t firstPerson = 8 + 20 + static_cast<uint32_t>(model.size());
        // Each person is 24 bytes: four floats and two words. The loop below must write just that,
        // or the path offset goes wrong.
        const uint32_t firstPath = firstPerson + 24 * static_cast<uint32_t>(seats.size());
        Put32(bytes, static_cast<uint32_t>(seats.size()));
        Put32(bytes, table.empty() ? 0u : 1u);
        Put32(bytes, claimedPaths);
        Put32(bytes, firstPerson);
        Put32(bytes, firstPath);
        bytes.insert(bytes.end(), model.begin(), model.end());
        for (const Seat& s : seats) {
            PutFloat(bytes, s.x);
            PutFloat(bytes, s.y);
            PutFloat(bytes, s.z);
            PutFloat(bytes, s.degrees);
            Put32(bytes, 1);
            Put32(bytes, 0xFFFFFFFFu);
        }
        for (uint32_t p = 0; p < paths; ++p) {
            Put32(bytes, 3 + p);    // keys
            Put32(bytes, 100 * p);  // time
            Put32(bytes, 0);
        }
        block.numPeople = static_cast<uint32_t>(seats.size());
        block.numHelpers = table.empty() ? 0u : 1u;
        block.numPaths = claimedPaths;
        // Taken only once bytes is complete, since a later push_back could move the buffer. The 8
        // comes off again because bytes starts at the payload.
        block.firstPerson = reinterpret_cast<tCrowdPersonFile*>(bytes.data() + firstPerson - 8);
        block.firstPath = bytes.data() + firstPath - 8;
        // Measures what is really there, whatever the claim: two written paths give 24 bytes even
        // when 100 are announced.
        block.pathBytes = static_cast<uint32_t>(bytes.size() - (firstPath - 8));
        block.payload = bytes.data();
        block.payloadSize = static_cast<uint32_t>(bytes.size());
    }
};

// The table has eight entries whatever the argument; the first ones are valid and the rest carry
// empty names.
std::vector<Entry> Table(int valid)
{
    std::vector<Entry> t;
    for (int e = 0; e < 8; ++e)
        t.push_back({e < valid, e < valid ? "crowd" + std::to_string(e) : ""});
    return t;
}

class CrowdPlacement : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves the test early, so a test must not delete its last manager
    // itself.
    void TearDown() override
    {
        delete manager;
        RemoveCrowdMemory();
    }
    tCrowdManager* manager = nullptr;
};

TEST(CrowdSectors, TheRingsSplitAt3000mmAndTheSectorsAtEighthsOfATurn)
{
    EXPECT_EQ(CrowdQuadrantOf(20000.0f, 0.0f, 3000.0f), 0);
    EXPECT_EQ(CrowdQuadrantOf(20000.0f, 0.0f, 3001.0f), 8);
    EXPECT_EQ(CrowdQuadrantOf(0.0f, 20000.0f, 0.0f), 2);
    // Half a turn is sector 4, and the upper ring adds 8.
    EXPECT_EQ(CrowdQuadrantOf(-20000.0f, 0.0f, 5000.0f), 12);
    // Walk round from angle 0 to the first point whose angle is 8192: the
    // points before it are sector 0, it is sector 1.
    float x = 20000.0f, y = 0.0f;
    unsigned last = 0;
    for (int k = 0; k < 200000; ++k) {
        // The factor is an eighth of a turn in radians, reached at k = 100000. One step is about
        // 0.08 angle units, fine enough to meet both 8191 and 8192.
        const float a = 0.7853982f * static_cast<float>(k) / 100000.0f;
        x = 20000.0f * std::cos(a);
        y = 20000.0f * std::sin(a);
        const unsigned angle = bATan(x, y);
        if (angle >= 8192) {
            EXPECT_EQ(angle, 8192u);
            EXPECT_EQ(CrowdQuadrantOf(x, y, 0.0f), 1);
            EXPECT_EQ(CrowdQuadrantOf(x, y, 4000.0f), 9);
            break;
        }
        last = angle;
        ASSERT_EQ(CrowdQuadrantOf(x, y, 0.0f), 0) << angle;
    }
    EXPECT_EQ(last, 8191u);
}

TEST(CrowdSectors, SeatAnglesComeIntoATurnByOneStep)
{
    EXPECT_EQ(CrowdSeatAngle(370.0f), CrowdSeatAngle(10.0f));
    EXPECT_EQ(CrowdSeatAngle(-30.0f), CrowdSeatAngle(330.0f));
    // The arenas' own factor: 57.11385 degrees to the radian's 10430.4.
    EXPECT_EQ(CrowdSeatAngle(57.11385f), 10430);
}

TEST_F(CrowdPlacement, PeopleStandInTheOrderOfTheirRecords)
{
    const std::vector<Seat> seats = {
        {20000, 1000, 500, 180},    // sector 0, lower
        {-20000, 0, 4000, 0},       // sector 12, upper
        {0, 20000, 1000, 270},      // sector 2
        {20000, 2000, 3001, 370},   // sector 8
        {20000, 3000, 3000, -30},   // sector 0 again
    };
    Chunk chunk(seats, Table(1), 0, 0);
    manager = MakeCrowdManagerFromBlock(chunk.block);
    ASSERT_EQ(g_NumberOfCrowdPersons, 5);
    EXPECT_EQ(manager->nTotalNumCrowdPeople, 5);
    ASSERT_EQ(manager->GetNumQuadrants(), 16);
    // The matrix turns about z and keeps its translation in the fourth row, so a seat at x = 20000
    // must give m41 = 20.
    for (int i = 0; i < 5; ++i) {
        const cCrowdPerson& p = g_pCrowdPersons[i];
        EXPECT_EQ(p.Index, i);
        const bMatrix4x4& m = pPersonMatrix[i];
        EXPECT_FLOAT_EQ(m.m41, seats[i].x / 1000.0f);
        EXPECT_FLOAT_EQ(m.m42, seats[i].y / 1000.0f);
        EXPECT_FLOAT_EQ(m.m43, seats[i].z / 1000.0f);
        const unsigned short a = CrowdSeatAngle(seats[i].degrees);
        EXPECT_FLOAT_EQ(m.m11, bCos(a));
        EXPECT_FLOAT_EQ(m.m12, bSin(a));
        EXPECT_FLOAT_EQ(m.m21, -bSin(a));
        EXPECT_FLOAT_EQ(m.m33, 1.0f);
    }
    // Each sector lists its people in record order.
    const tCrowdQuadrant* q0 = manager->GetQuadrant(0);
    ASSERT_EQ(q0->nNumCrowdPeople, 2);
    EXPECT_EQ(q0->crowdPerson[0], &g_pCrowdPersons[0]);
    EXPECT_EQ(q0->crowdPerson[1], &g_pCrowdPersons[4]);
    EXPECT_EQ(manager->GetQuadrant(12)->crowdPerson[0], &g_pCrowdPersons[1]);
    EXPECT_EQ(manager->GetQuadrant(2)->crowdPerson[0], &g_pCrowdPersons[2]);
    EXPECT_EQ(manager->GetQuadrant(8)->crowdPerson[0], &g_pCrowdPersons[3]);
    int total = 0;
    for (int q = 0; q < 16; ++q) {
        const tCrowdQuadrant* quadrant = manager->GetQuadrant(q);
        total += quadrant->nNumCrowdPeople;
        EXPECT_EQ(quadrant->height, q >= 8 ? 3.0f : 0.0f);
        EXPECT_EQ(quadrant->start, (q % 8) * 8192);
        // The end of sectors 7 and 15 is 65536, which wraps to 0 in sixteen bits; the cast makes
        // the expected value wrap too.
        EXPECT_EQ(quadrant->end, static_cast<uint16_t>((q % 8) * 8192 + 8192));
    }
    EXPECT_EQ(total, 5);
    EXPECT_EQ(manager->GetQuadrant(16), nullptr);
    EXPECT_EQ(manager->nNumCacheEntries, 32);
    // Every person's wave angle is its seat's bearing plus its own spread.
    InitCrowdAI();
    InitAnglePos();
    for (int i = 0; i < 5; ++i) {
        const cCrowdPerson& p = g_pCrowdPersons[i];
        // The sixteen-bit difference stays right across the turn's end: bearing 65500 and wave
        // angle 40 give 76. An angle below its bearing would come out huge and fail.
        const int spread = static_cast<uint16_t>(p.AnglePos - bATan(seats[i].x / 1000.0f, seats[i].y / 1000.0f));
        EXPECT_LT(spread, WAVE_ANGLE_DISPERSION) << i;
    }
}

TEST_F(CrowdPlacement, EveryValidModelEntryIsAnAnimationSet)
{
    const struct {
        int valid;
        bool cut;
        // Not simply the valid count: an empty table and a damaged one both end up with one set.
        int sets;
    } cases[] = {{2, false, 2}, {8, false, 8}, {0, false, 1}, {3, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.valid << (c.cut ? " cut" : ""));
        Chunk chunk({{20000, 0, 0, 0}, {0, 20000, 0, 0}}, Table(c.valid), 0, 0, c.cut);
        tCrowdGlobalFileInfo info;
        // The table ends where the people begin.
        const uint32_t table =
            static_cast<uint32_t>(reinterpret_cast<uint8_t*>(chunk.block.firstPerson) - chunk.block.payload);
        EXPECT_EQ(ReadCrowdGlobalInfo(chunk.block.payload, table, &info), !c.cut);
        if (!c.cut && c.valid > 0) {
            EXPECT_EQ(info.entry[0].valid, 1);
            EXPECT_STREQ(info.entry[0].texName[4], "fan5");
            EXPECT_STREQ(info.entry[1].modelName, "crowd1");
            EXPECT_EQ(info.entry[0].totalPeople, 10);
        }
        // Frees the previous round's manager; on the first round it is null, and the last is left
        // to TearDown.
        delete manager;
        manager = MakeCrowdManagerFromBlock(chunk.block);
        EXPECT_EQ(manager->nNumAnimSets, c.sets);
        // A damaged table loses only itself: the people are seated.
        EXPECT_EQ(g_NumberOfCrowdPersons, 2);
        EXPECT_EQ(manager->globalInfo, nullptr);
    }
}

TEST_F(CrowdPlacement, PathsAreReadOnlyWhereTheChunkHoldsThem)
{
    Chunk fits({{20000, 0, 0, 0}}, Table(1), 2, 2);
    manager = MakeCrowdManagerFromBlock(fits.block);
    ASSERT_EQ(manager->nNumPaths, 2);
    EXPECT_EQ(manager->paths[1].nNumKeyFrames, 4);
    EXPECT_EQ(manager->paths[1].nCurrentTime, 100);
    delete manager;
    // A hundred paths would need 1200 bytes where 24 exist. The whole claim is dropped, not
    // trimmed to the two that fit.
    Chunk claims({{20000, 0, 0, 0}}, Table(1), 2, 100);
    manager = MakeCrowdManagerFromBlock(claims.block);
    EXPECT_EQ(manager->nNumPaths, 0);
    EXPECT_EQ(manager->paths, nullptr);
}

TEST(CrowdTextures, NineDifferentGenericTexturesOutOfTwentyTwo)
{
    for (unsigned seed = 1; seed < 300; ++seed) {
        bSetRandomSeed(seed, &bDefaultSeed);
        int list[9];
        GenerateTextureList(list);
        // Nine distinct members prove there are no repeats, and as the set is sorted, its two ends
        // suffice to check the range.
        std::set<int> seen(list, list + 9);
        ASSERT_EQ(seen.size(), 9u) << seed;
        ASSERT_GE(*seen.begin(), 1) << seed;
        ASSERT_LE(*seen.rbegin(), 22) << seed;
    }
    char name[16], file[64];
    GetTexName(name, 7);
    GetTexFileName(file, 7);
    EXPECT_STREQ(name, "fan7");
    EXPECT_STREQ(file, "stadii\\fantex\\fan_main\\fan7.ps2");
}

} // namespace
