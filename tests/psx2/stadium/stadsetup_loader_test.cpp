// The strip-geometry file: what a sound file loads into, how the vertices
// are converted, and every kind of damage refused by name before anything
// of the file is kept.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Global/src/arenascript/TriggerManager.h"
#include "bWare/inc/bMemory.h"
#include "psx2/src/stadium/Stadium.h"
#include "tests/psx2/stadium/stadsetup_files.h"

namespace {

using namespace stadsetup;

// Takes a file image through both steps, StripGeomFromImage and then processTriGeom, and keeps the
// outcome, the error text and the geometry for as long as the object lives.
struct Loaded {
    // Starts zeroed, so after a refused load the tests can tell from null pointers and a zero
    // count that nothing was stored.
    geoStripStruct geo{};
    bool ok = false;
    std::string report;

    // The defaults of -1 write the true counts; other values make the header lie. The temporary
    // bytes are gone once construction ends, so geo must not point into them.
    Loaded(const StripFile& file, SSGMode mode, int64_t howmany = -1, int64_t materials = -1)
        : Loaded(file.Bytes(howmany, materials), mode)
    {
    }
    Loaded(const FileBytes& bytes, SSGMode mode)
    {
        // GoogleTest allows one stderr capture at a time, so it is closed right after the load,
        // before another Loaded can open its own.
        testing::internal::CaptureStderr();
        ok = StripGeomFromImage(mode, bytes.data(), static_cast<int>(bytes.size()), "stadii\\test.bin", &geo);
        report = testing::internal::GetCapturedStderr();
        // Skipped after a refusal, when there is no strip data to convert.
        if (ok)
            processTriGeom(&geo);
    }
    // Runs after a refused load as well, so FreeStripGeom has to accept a geometry that holds
    // nothing.
    ~Loaded() { FreeStripGeom(&geo); }
    // A copy would free the same geometry twice.
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;

    // Gives the strip data as 32-bit words, so offsets count as in the file: 8 for a material
    // header, 4 for a strip header, 12 for a vertex.
    const uint32_t* Words() const { return reinterpret_cast<const uint32_t*>(geo.dataf); }
};

TEST(StadSetupLoader, ASoundFileLoadsNamesAndStripsAndConvertsEveryVertex)
{
    StripFile file;
    const std::string forty = "anim_scoreboard_lights_over_centre_ice01";
    ASSERT_EQ(forty.size(), 40u);
    file.names = {forty, "ice"};
    FileVertex v;
    v.r = 0xABCD00FF;  // only the low byte counts
    v.g = 0x00000080;
    v.b = 0x12345601;
    v.w = 0x8000;
    // Material 1 comes before material 0, so the order of use differs from the order of the names.
    file.Material(1);
    file.Strip(0x40, 2, {v, v});
    file.Material(0);
    file.Strip(0x20000, 1, {v});
    file.End();
    Loaded l(file, SSG_STADIUM);
    ASSERT_TRUE(l.ok) << l.report;
    EXPECT_EQ(l.geo.numMaterials, 2);
    // Here 64 words: 8 + 4 + 24 for the first material and its two vertices, 8 + 4 + 12 for the
    // second, and 4 for the end marker.
    EXPECT_EQ(l.geo.howmany, static_cast<int>(file.words.size()));
    EXPECT_EQ(l.geo.numStrips, 2) << "the material headers are counted";
    // A name of all 40 characters keeps them all and has no terminator; the
    // blanks padding a shorter one become zeros.
    EXPECT_EQ(std::string(l.geo.nameList[0], 40), forty);
    EXPECT_EQ(std::string(l.geo.nameList[1], 3), "ice");
    for (int i = 3; i < 40; ++i)
        EXPECT_EQ(l.geo.nameList[1][i], '\0') << i;
    EXPECT_EQ(l.geo.texList, nullptr);
    EXPECT_EQ(l.geo.tex0List, nullptr);

    // Every vertex: R, G and B are floats of their low bytes, the alpha word
    // and the texture quadword's fourth word alpha 128 in 1.0's bits; the
    // rest as the file had it.
    const uint32_t* w = l.Words();
    // The three vertices start at words 12, 24 and 48; the last lies behind the second material
    // header and strip header.
    for (int offset : {8 + 4, 8 + 4 + 12, 8 + 4 + 24 + 8 + 4}) {
        const uint32_t* vertex = w + offset;
        // The file had 0xDEADBEEF here. The new word is 1.0, 0x3F800000, with 0x80 in its low
        // byte.
        EXPECT_EQ(vertex[3], 0x3F800080u) << offset;
        // 0xABCD00FF has the low byte 0xFF, hence 255.
        EXPECT_EQ(WordFloat(vertex[4]), 255.0f) << offset;
        EXPECT_EQ(WordFloat(vertex[5]), 128.0f) << offset;
        EXPECT_EQ(WordFloat(vertex[6]), 1.0f) << offset;
        EXPECT_EQ(vertex[7], 0x3F800080u) << offset;
        EXPECT_EQ(WordFloat(vertex[0]), 0.5f) << offset;
        EXPECT_EQ(WordFloat(vertex[8]), 1.0f) << offset;
        EXPECT_EQ(WordFloat(vertex[10]), 3.0f) << offset;
        EXPECT_EQ(vertex[11], 0x8000u) << offset;
    }
    // Headers are not touched.
    EXPECT_EQ(w[8 + 1], 0x40u);
    EXPECT_EQ(w[8], 0u);
}

TEST(StadSetupLoader, ACountOfZeroOrLessHasNoVerticesAndTheNextStripFollowsItsHeader)
{
    // A count of -1 is stored as 0xFFFFFFFF; read as unsigned it would ask for vertices far past
    // the data.
    for (int32_t count : {0, -1, -1000000}) {
        StripFile file;
        file.names = {"a"};
        file.Material(0);
        file.Strip(0, count, {});
        FileVertex v;
        v.r = 7;
        file.Material(0);
        file.Strip(0, 1, {v});
        file.End();
        Loaded l(file, SSG_STADIUM);
        ASSERT_TRUE(l.ok) << count << l.report;
        EXPECT_EQ(l.geo.numStrips, 2) << count;
        // The second strip's vertex sits right after its headers.
        EXPECT_EQ(WordFloat(l.Words()[8 + 4 + 8 + 4 + 4]), 7.0f) << count;
    }
}

TEST(StadSetupLoader, TheFlareBlockIsSteppedOverInModelModeAndTheTriggerTagFoundBehindIt)
{
    for (SSGMode mode : {SSG_MODEL, SSG_STADIUM}) {
        StripFile file = SmallArena();
        file.Flares(3);
        file.Triggers(2);
        // The manager keeps triggers from earlier loads, so it is emptied first; otherwise the
        // count of 2 would not be this file's alone.
        gTriggerManager.ReleaseAll();
        Loaded l(file, mode);
        ASSERT_TRUE(l.ok) << l.report;
        ASSERT_EQ(gTriggerManager.NumTriggers(), 2) << mode;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(std::memcmp(&gTriggerManager.GetTrigger(i)->triggerData, file.triggerRecords.data() + 56 * i, 56), 0)
                << mode;
    }
    // Records of another size are not read. (The manager keeps what it has:
    // the arena's clean-up releases them between arenas.)
    gTriggerManager.ReleaseAll();
    StripFile file = SmallArena();
    // Just the size in the header says 48; the records themselves are still 56 bytes long. The
    // file loads, but hands on no triggers.
    file.Triggers(2, 48);
    Loaded l(file, SSG_MODEL);
    ASSERT_TRUE(l.ok) << l.report;
    EXPECT_EQ(gTriggerManager.NumTriggers(), 0);
    // No tag, no triggers.
    gTriggerManager.ReleaseAll();
    Loaded plain(SmallArena(), SSG_STADIUM);
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(gTriggerManager.NumTriggers(), 0);
}

TEST(StadSetupLoader, AStripWithoutAMaterialHeaderIsAModelsNotAnArenas)
{
    StripFile file;
    file.names = {"a"};
    FileVertex v;
    // No material header stands before this strip, which is the one thing that separates the two
    // modes here.
    file.Strip(0, 1, {v});
    file.Material(0);
    file.Strip(0, 1, {v});
    file.End();
    Loaded model(file, SSG_MODEL);
    ASSERT_TRUE(model.ok) << model.report;
    // There are two strips but one material header, and the headers are what is counted.
    EXPECT_EQ(model.geo.numStrips, 1);
    EXPECT_EQ(WordFloat(model.Words()[4 + 4]), 200.0f) << "its vertices are converted too";
    Loaded arena(file, SSG_STADIUM);
    EXPECT_FALSE(arena.ok);
}

// Each damaged file is refused, named, with nothing kept or leaked.
TEST(StadSetupLoader, DamagedFilesAreRefusedByNameAndKeepNothing)
{
    struct Case {
        const char* name;
        FileBytes bytes;
    };
    std::vector<Case> cases;
    const StripFile good = SmallArena();
    const FileBytes whole = good.Bytes();
    // The two counts take 8 bytes, so 7 is one too few.
    cases.push_back({"shorter than its header", FileBytes(whole.begin(), whole.begin() + 7)});
    cases.push_back({"strip data past the end", good.Bytes(good.words.size() + 1000)});
    // Four bytes for each of so many words does not fit in 32 bits, so a size worked out there
    // would wrap round.
    cases.push_back({"strip data of 2^32-1 words", good.Bytes(0xFFFFFFFFll)});
    // The same 32 bits read as a signed count are -1.
    cases.push_back({"a negative material count", good.Bytes(-1, 0xFFFFFFFFll)});
    cases.push_back({"names past the end", good.Bytes(-1, 1000)});
    // This arena has no flares or triggers, so its last four bytes are the flare count.
    cases.push_back({"no flare count", FileBytes(whole.begin(), whole.end() - 4)});
    {
        StripFile f = SmallArena();
        f.Flares(2);
        FileBytes b = f.Bytes();
        b.resize(b.size() - 1);
        cases.push_back({"flare records cut", b});
        // Set directly, because Flares(-1) would turn a negative size into a huge one.
        f.flareCount = -1;
        f.flareRecords.clear();
        cases.push_back({"a negative flare count", f.Bytes()});
    }
    {
        StripFile f = SmallArena();
        f.Triggers(3);
        FileBytes b = f.Bytes();
        b.resize(b.size() - 56);
        cases.push_back({"trigger records cut", b});
        // Removes the two records left and 6 of the block's 16 header bytes, so the file ends in
        // the middle of the trigger count.
        b.resize(b.size() - 2 * 56 - 6);
        cases.push_back({"trigger block cut", b});
        f.triggerCount = -2;
        f.triggerRecords.clear();
        cases.push_back({"a negative trigger count", f.Bytes()});
    }
    {
        StripFile f = SmallArena();
        // Drops the four words of End(). Bytes() counts the words that remain, so the missing
        // marker is the file's one fault.
        f.words.resize(f.words.size() - 4);
        cases.push_back({"no end marker", f.Bytes()});
    }
    {
        StripFile f;
        f.names = {"a", "b"};
        // With two names the valid indices are 0 and 1, so 2 is the first one outside.
        f.Material(2);
        f.Strip(0, 0, {});
        f.End();
        cases.push_back({"a material past the names", f.Bytes()});
        f.words.clear();
        f.Material(0);
        f.End();
        cases.push_back({"a material header with no strip", f.Bytes()});
        f.words.clear();
        f.Material(0);
        f.Material(1);
        f.Strip(0, 0, {});
        f.End();
        cases.push_back({"two material headers in a row", f.Bytes()});
        f.words.clear();
        f.Material(0);
        // At 48 bytes a vertex this count also overflows 32 bits.
        f.Strip(0, 0x7FFFFFFF, {});
        f.End();
        cases.push_back({"vertices past the strip data", f.Bytes()});
        f.words.clear();
        f.Material(0);
        f.Strip(0, 1, {FileVertex{}});
        // Leaves 11 of the vertex's 12 words.
        f.words.resize(f.words.size() - 1);
        cases.push_back({"a vertex cut short", f.Bytes()});
        f.words = {FloatWord(555.0f), 0, 0};
        cases.push_back({"a material header cut short", f.Bytes()});
    }

    for (const Case& c : cases) {
        for (SSGMode mode : {SSG_MODEL, SSG_STADIUM}) {
            // Emptied before the free memory is counted, so that releasing old triggers cannot
            // change the balance.
            gTriggerManager.ReleaseAll();
            const int freeBefore = bCountFreeMemory(0);
            {
                Loaded l(c.bytes, mode);
                EXPECT_FALSE(l.ok) << c.name;
                EXPECT_NE(l.report.find("stadii\\test.bin"), std::string::npos) << c.name << ": " << l.report;
                EXPECT_EQ(l.geo.dataf, nullptr) << c.name;
                EXPECT_EQ(l.geo.nameList, nullptr) << c.name;
                EXPECT_EQ(l.geo.howmany, 0) << c.name;
                EXPECT_EQ(gTriggerManager.NumTriggers(), 0) << c.name << ": nothing is handed on";
            }
            // Counted after the inner block has destroyed l, so memory kept by the load or missed
            // by FreeStripGeom would show as a difference.
            EXPECT_EQ(bCountFreeMemory(0), freeBefore) << c.name;
        }
    }
}

}  // namespace
