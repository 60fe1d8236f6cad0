// The seed corpora of the two package fuzz targets come from here: images
// from the builder and the hand-made fixtures, good and damaged. The test
// checks that the committed seeds are these images and load (or are
// refused) as their names say; with KREXPRO_WRITE_FE_SEEDS set it writes
// them first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEPackageReader.h"
#include "host/ee/ee.h"
#include "tests/Global/FEng/files_support.h"
#include "tools/mkdisc/FEPackageBuilder.h"

using namespace fefiles;

namespace {

// Builds two lists of named package images in memory and checks them against the files on disk.
// TaggedSeeds and NestedSeeds each return two images that must load and two that must not;
// CheckCorpus can write them out first, then runs Loads on the bytes in memory and compares those
// bytes with the stored file. The name's prefix is the expected result, so renaming a seed changes
// what is tested. A change to the builder or the fixtures makes stored files stale until they are
// written again.
struct Seed {
    std::string name;  // "good_..." loads, "bad_..." is refused
    Bytes bytes;
};

Bytes RichTagged()
{
    FEPackageBuilder b("Rich", "rich.fng", 2);
    b.SetTypeSize(FE_Image, 84);
    b.SetTypeSize(FE_Group, 68);
    b.SetTypeSize(FE_String, 68);
    b.AddResource("pic.tex", 1, 1);
    b.AddResource("font", 2, 2);
    b.SetButtonCount(2);
    b.AddObject(FE_Group, 1, "Group");
    FEBuildObject& pic = b.AddObject(FE_Image, 2, "Pic", 0x10000000, 0, 1);
    pic.data.ImageFlags(3);
    FEBuildScript init;
    init.name = "Init";
    init.length = 100;
    // The chain is the hash of a script added further down, so its target has not been read yet
    // when this script is.
    init.chainTo = FEHashUpper("Loop");
    // The fields are value type, value size in bytes, interpolation, action, length and keys. Size
    // 16 holds four integers and 12 holds three floats; a key at time -1 is the base that later
    // keys are added to.
    init.tracks = {{6, 16, 1, 0, 100, {FEBuildKey::Ints(-1, {1, 2, 3, 255}), FEBuildKey::Ints(50, {4, 5, 6, 0})}},
                   {4, 12, 1, 1, 100, {FEBuildKey::Floats(-1, {0, 0, 0})}},
                   {4, 12, 3, 2, 100, {FEBuildKey::Floats(-1, {1, 2, 3}), FEBuildKey::Floats(20, {1, 1, 1})}}};
    init.events = {{FEHashUpper("Tick"), 0, 10}};
    pic.AddScript(init);
    FEBuildScript loop;
    loop.name = "Loop";
    loop.flags = 1;
    pic.AddScript(loop);
    pic.AddResponse(FEHashUpper("Pad_Accept"), {FEBuildResponse::Value(1, 7, 2), FEBuildResponse::Named(513, "NEXT")});
    b.AddObject(FE_String, 3, "Label", 0x10000000, 1, 1).data.Text(u"Hello").Justification(1).Leading(4);
    FEObjectTags& list = b.AddObject(FE_List, 4, "List").data;
    list.ListDimensions(2, 1).Column(10, 0).Column(10, 0).Row(5, 0).View(20, 5).SelectionSpeed(1, 1).AutoWrap(true);
    // CellColor steps to the next cell and the tags after it fill that cell: cell 0 becomes text,
    // cell 1 gets a resource and a rectangle.
    list.CellColor(0xFFFFFFFF).CellType(2).CellText(u"a").CellColor(0x80808080).CellType(1).CellResource(0).CellRect(0, 0, 1, 1);
    FEObjectTags& code = b.AddObject(FE_CodeList, 5, "Code").data;
    code.CodeListDimensions(1, 2, 0, 1).Column(30, 0).Row(5, 0).Row(5, 0).Row(5, 0).Row(5, 0).Strings(4, 8);
    code.CellColor(1).CellScale(1, 1).CellColor(2);
    b.AddObject(FE_Movie, 6, "Movie");
    b.PackageResponses().Response(FEHashUpper("Pad_Back"), {FEBuildResponse::Value(515, 0)});
    b.AddTargetList(FEHashUpper("Pad_Accept"), {2, 3});
    return b.Build();
}

Bytes RichNested()
{
    // The second callback runs after the object list is closed but still inside the root. The last
    // argument writes one resource request, which is what Pic's index 0 refers to.
    return Package(
        [](NestedWriter& w) {
            Object(w, FE_Image, 1, "Pic", {}, {}, 0);
            Object(w, FE_Group, 2, "G", {}, [](NestedWriter& g) {
                g.Begin(Container("GLST"));
                Object(g, FE_String, 3, "Text", {}, [](NestedWriter& o) {
                    o.Leaf(Id("WSTR"), {'h', 0, 'i', 0, 0, 0});
                    o.Leaf(Id("JUST"), {1});
                });
                g.End();
            });
            Object(w, FE_List, 4, "L", {}, [](NestedWriter& o) {
                o.Begin(Container("LIST")).Numb(1).Numb(1).Pont(10, 10).Pont(1, 1);
                Bytes v;
                F32(v, 10);
                o.Begin(Container("LSEA")).Begin(Container("LSED")).Leaf(Id("FLOT"), v).Numb(0).End().End();
                o.Begin(Container("LSEA")).Begin(Container("LSED")).Leaf(Id("FLOT"), v).Numb(0).End().End();
                o.Begin(Container("LSCA")).Begin(Container("LSCD")).Numb(1).Pont(1, 1).Numb(0).Numb(1).End().End();
                o.End();
            });
        },
        [](NestedWriter& w) {
            w.Begin(Container("MTLA")).Numb(1);
            w.Begin(Container("MTAR")).Numb(5).Numb(1).Guid(1).End();
            w.End();
            w.Begin(Container("BUTM")).Numb(1).Guid(1).End();
        },
        1);
}

std::vector<Seed> TaggedSeeds()
{
    std::vector<Seed> seeds = {{"good_handmade.fng", HandMadeTagged()}, {"good_rich.fng", RichTagged()}};
    Bytes old = HandMadeTagged();
    // Offset 16 lies past two 8-byte headers, the root's and PkHd's. The bytes 00 00 02 become FF
    // FF 01, one below 0x20000.
    old[16] = 0xFF, old[17] = 0xFF, old[18] = 0x01;  // version 0x1FFFF
    seeds.push_back({"bad_version.fng", old});
    Bytes cut = RichTagged();
    cut.resize(cut.size() / 2);
    // The root's size counts what follows its 8-byte header, so a cut of 600 bytes gets 592. With
    // the old size the root would run past the image, and the inner chunks would not be what is
    // tested.
    const uint32_t rootSize = static_cast<uint32_t>(cut.size() - 8);
    std::memcpy(cut.data() + 4, &rootSize, 4);
    seeds.push_back({"bad_cut.fng", cut});
    return seeds;
}

std::vector<Seed> NestedSeeds()
{
    std::vector<Seed> seeds = {{"good_empty.fng", Package({})}, {"good_rich.fng", RichNested()}};
    seeds.push_back({"bad_version.fng", Package({}, {}, 0, 0x1FFFF)});
    Bytes cut = RichNested();
    cut.resize(cut.size() / 2);
    const uint32_t rootSize = static_cast<uint32_t>(cut.size() - 8);
    std::memcpy(cut.data() + 4, &rootSize, 4);
    seeds.push_back({"bad_cut.fng", cut});
    return seeds;
}

bool Loads(const Bytes& bytes, bool tagged)
{
    Image image(bytes);
    FakeInterface gi;
    FEPackage* p = nullptr;
    if (tagged) {
        FEPackageReader reader;
        p = reader.Load(image.data, image.size, &gi);
    } else {
        p = new FEPackage;
        if (!p->BuildFrom(image.data, image.size, &gi)) {
            delete p;
            p = nullptr;
        }
    }
    // Noted before the delete, because the pointer's value may not be used after it. The package
    // goes while gi is still alive, since loaded objects can point to it.
    const bool loaded = p != nullptr;
    delete p;
    return loaded;
}

void CheckCorpus(const char* target, const std::vector<Seed>& seeds, bool tagged)
{
    const std::filesystem::path dir =
        std::filesystem::path(KREXPRO_TEST_DATA_DIR) / ".." / ".." / ".." / "fuzz" / "corpus" / target;
    // Set to anything, even an empty string, the variable turns writing on. The stream closes at
    // the end of its pass, before the loop below opens the same file for reading.
    if (std::getenv("KREXPRO_WRITE_FE_SEEDS")) {
        std::filesystem::create_directories(dir);
        for (const Seed& s : seeds) {
            std::ofstream out(dir / s.name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
        }
    }
    const QuietWarnings quiet;
    for (const Seed& s : seeds) {
        // A reverse search starting at position 0 can match at the front of the name and nowhere
        // else.
        EXPECT_EQ(Loads(s.bytes, tagged), s.name.rfind("good_", 0) == 0) << target << "/" << s.name;
        std::ifstream in(dir / s.name, std::ios::binary);
        // A missing file ends the check of this corpus, while a stale one is reported and the loop
        // goes on.
        ASSERT_TRUE(in.good()) << "missing seed " << target << "/" << s.name;
        const Bytes stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(stored, s.bytes) << "stale seed " << target << "/" << s.name;
    }
}

TEST(FEFilesSeeds, TaggedCorpusIsCurrent) { CheckCorpus("fe_tagged", TaggedSeeds(), true); }

TEST(FEFilesSeeds, ChunkedCorpusIsCurrent) { CheckCorpus("fe_chunked", NestedSeeds(), false); }

} // namespace
