// Resource tables, materials and console textures, from hand-made bytes.
#include "InventoryTestSupport.h"

using namespace invtest;

namespace {

Bytes MaterialId(uint32_t id)
{
    return Chunk(0x12003, U32(id));
}

// A full texture chain: type, amount, value, colour, id, then the name.
Bytes TextureMap(uint32_t type, float amount, float value, uint32_t colour, uint32_t id, const char* name)
{
    // The links must stand in this order, because the loader stops reading a map at the first one
    // out of place.
    Bytes links = Cat({Chunk(0x12006, U32(type)), Chunk(0x12007, F32(amount)), Chunk(0x12009, F32(value)),
                       Chunk(0x12008, U32(colour)), Chunk(0x12005, U32(id))});
    // A null name leaves the name chunk out, which is how the tests reach entries that are known
    // only by their id.
    if (name)
        links = Cat({links, Chunk(0x10102, Str(name, 12))});
    return Chunk(0x80012004, links);
}

// A 16 x 16 4-bit texture: header, 128 bytes of pixels, 64 of palette.
Bytes TextureHeader4Bit()
{
    // The header is 16 bytes. A 16 x 16 picture at 4 bits takes 128 bytes and its 16 colours of 4
    // bytes take 64, so the pixels passed with it must be at least 192 bytes.
    return Cat({U16(0xFFFF), U16(1), U16(20), U16(16), U16(16), U16(4), U16(4), U16(1)});
}

// nameRoom is the full size of the name chunk. It must leave space for the terminator, since the
// loader keeps the name in place.
Bytes PS2Texture(const char* name, size_t nameRoom, const Bytes& pixels)
{
    return Chunk(0x80028000, Cat({Chunk(0x1, Str(name, nameRoom)), Chunk(0x2, Cat({TextureHeader4Bit(), pixels}))}));
}

Bytes Pixels(size_t n, uint8_t seed)
{
    // Steps of 7 repeat only after 256 bytes, so a copy that is shifted by a few bytes will not
    // compare equal.
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

} // namespace

TEST_F(InventoryTest, MaterialWithNameAndTextureMaps)
{
    Bytes file = Chunk(0x80012001, Cat({MaterialId(0x77), Chunk(0x10103, Str("Boards", 8)),
                                        TextureMap(3, 0.5f, 2.0f, 0x11223344, 0xABCD, "Logo.PS2"),
                                        TextureMap(1, 0.25f, 4.0f, 0x55667788, 0x1234, nullptr)}));
    ASSERT_EQ(Load(file), 1);
    ASSERT_EQ(Group()->materials.CountElements(), 1);
    HockeyMat* material = Group()->LastMaterial();
    EXPECT_EQ(material->materialID, 0x77u);
    ASSERT_NE(material->materialName, nullptr);
    EXPECT_STREQ(material->materialName, "Boards");

    std::vector<HockeyTexture*> maps = Elements(material->textureList);
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0]->type, 3);
    EXPECT_EQ(maps[0]->amount, 0.5f);
    EXPECT_EQ(maps[0]->value, 2.0f);
    EXPECT_EQ(maps[0]->colour, 0x11223344u);
    ASSERT_NE(maps[0]->textureName, nullptr);
    EXPECT_STREQ(maps[0]->textureName, "logo");
    // The name wins over the id chunk: 0xABCD is replaced by the hash of the cleaned name,
    // "Logo.PS2" becoming "logo".
    EXPECT_EQ(maps[0]->textID, bStringHash("logo"));
    // No texture of that name is loaded in this test, so the link stays null and that is not an
    // error.
    EXPECT_EQ(maps[0]->pTexture, nullptr);
    // Without its name chunk the entry keeps the id it read.
    EXPECT_EQ(maps[1]->type, 1);
    EXPECT_EQ(maps[1]->textID, 0x1234u);
    EXPECT_EQ(maps[1]->textureName, nullptr);
}

TEST_F(InventoryTest, MaterialChainsThatStopEarly)
{
    // A first sub-chunk other than the id: consumed unread, so not even the
    // texture inside is looked at.
    Bytes noId = Chunk(0x80012001, Cat({Chunk(0x10103, Str("name")), TextureMap(0, 1, 1, 1, 1, "x")}));
    // A misplaced link (value before amount) ends the chain after the entry
    // was made: the entry keeps its defaults.
    Bytes misplaced = Chunk(0x80012001, Cat({MaterialId(5), Chunk(0x80012004, Cat({Chunk(0x12006, U32(2)),
                                                                                 Chunk(0x12009, F32(9.0f)),
                                                                                 Chunk(0x12007, F32(8.0f))}))}));
    // The same type twice updates one entry.
    Bytes twice = Chunk(0x80012001, Cat({MaterialId(6), TextureMap(4, 1.0f, 1.0f, 1, 10, nullptr),
                                         TextureMap(4, 2.0f, 3.0f, 2, 20, nullptr)}));
    // These chains end early but do not count as damage, so the load still succeeds.
    ASSERT_EQ(Load(Cat({noId, misplaced, twice})), 1);

    std::vector<HockeyMat*> materials = Elements(Group()->materials);
    // Three material chunks give two materials, since the one without an id makes none.
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0]->materialID, 5u);
    EXPECT_EQ(materials[0]->materialName, nullptr);
    std::vector<HockeyTexture*> maps = Elements(materials[0]->textureList);
    ASSERT_EQ(maps.size(), 1u);
    // The type was read before the chain broke, so it is kept. The amount that follows the
    // misplaced value is not read, although it is well formed.
    EXPECT_EQ(maps[0]->type, 2);
    EXPECT_EQ(maps[0]->amount, 0.0f);
    EXPECT_EQ(maps[0]->value, 0.0f);
    EXPECT_EQ(maps[0]->colour, 0xFFFF00FFu);
    EXPECT_EQ(maps[0]->pTexture, nullptr);

    maps = Elements(materials[1]->textureList);
    // Entries are matched by type within a material. The second map of type 4 overwrites the first
    // one's amount and id instead of adding an entry.
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0]->amount, 2.0f);
    EXPECT_EQ(maps[0]->textID, 20u);
}

TEST_F(InventoryTest, DamagedMaterialsAreRefused)
{
    // A texture map with no material before it, an id chunk too short, and
    // an unterminated name (the material stays, nameless).
    Bytes file = Cat({TextureMap(0, 1, 1, 1, 1, nullptr), Chunk(0x80012001, Chunk(0x12003, U16(7))),
                      Chunk(0x80012001, Cat({MaterialId(8), Chunk(0x10103, Bytes{'a', 'b'})}))});
    // One load has to report all three faults, so a refused chunk must not stop the chunks after
    // it from being read.
    std::string text = LoadDamaged(file);
    EXPECT_NE(text.find("texture map outside a material"), std::string::npos) << text;
    EXPECT_NE(text.find("material id is cut short"), std::string::npos) << text;
    EXPECT_NE(text.find("material name is not terminated"), std::string::npos) << text;
    std::vector<HockeyMat*> materials = Elements(Group()->materials);
    // Only the third chunk leaves a material. The second one's id has 2 bytes where 4 are needed,
    // so nothing is made for it.
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(materials[0]->materialID, 8u);
    EXPECT_EQ(materials[0]->materialName, nullptr);
}

TEST_F(InventoryTest, TextureMapsFindTheirTexturesInAnyGroup)
{
    // The texture is loaded first, and into another group, so that it is there to be found when
    // the maps are read.
    ASSERT_EQ(Load(PS2Texture("Logo.PS2", 12, Pixels(192, 1)), "textures"), 1);
    // The three maps try the ways to a texture: by a name in other case and with another
    // extension, by the hash in the id chunk alone, and by an id that matches nothing.
    Bytes material = Chunk(0x80012001, Cat({MaterialId(1), TextureMap(0, 1, 1, 1, 0, "LOGO.tga"),
                                            TextureMap(1, 1, 1, 1, bStringHash("logo"), nullptr),
                                            TextureMap(2, 1, 1, 1, 99, nullptr)}));
    ASSERT_EQ(Load(material, "materials"), 1);
    DadiTexture* logo = inventory->FindInventory("textures")->FindTexture("LOGO");
    ASSERT_NE(logo, nullptr);
    std::vector<HockeyTexture*> maps = Elements(Group("materials")->LastMaterial()->textureList);
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(maps[0]->pTexture, logo);
    EXPECT_EQ(maps[1]->pTexture, logo);
    EXPECT_EQ(maps[2]->pTexture, nullptr);
}

TEST_F(InventoryTest, ConsoleTextureIsNamedAndHashedInLowerCaseWithoutExtension)
{
    Bytes pixels = Pixels(192, 3);
    // The second texture carries 200 bytes where 192 are needed. Surplus bytes are accepted; only
    // a shortage is refused.
    Bytes file = Cat({PS2Texture("Ice_Main.PS2", 16, pixels), PS2Texture("boards", 8, Pixels(200, 9))});
    ASSERT_EQ(Load(file), 1);
    std::vector<DadiTexture*> textures = Elements(Group()->textures);
    ASSERT_EQ(textures.size(), 2u);
    DadiTexture* ice = textures[0];
    EXPECT_STREQ(ice->name, "ice_main");
    EXPECT_EQ(ice->ID, bStringHash("ice_main"));
    EXPECT_STREQ(textures[1]->name, "boards");
    // A texture can be found through the whole inventory by hash or through its group by name. The
    // name search must ignore case, as the stored name is lower case.
    EXPECT_EQ(inventory->FindTexture(bStringHash("ice_main")), ice);
    EXPECT_EQ(Group()->FindTexture("ICE_MAIN"), ice);

    EXPECT_EQ(ice->data.pixelFormat, 20);
    EXPECT_EQ(ice->data.width, 16);
    EXPECT_EQ(ice->data.vramOver64, -1);
    EXPECT_EQ(ice->data.TextureSize(), 128 + 64);
    EXPECT_EQ(std::memcmp(ice->pTexels, pixels.data(), pixels.size()), 0);
    // The texels are not a separate allocation of the texture's own, so they must not be freed
    // through it.
    EXPECT_FALSE(ice->isAlloc);
    EXPECT_TRUE(ice->isInCore);
    EXPECT_TRUE(ice->isReady);
    // With no smaller picture to point to, the texture serves as its own PseudoMipMap.
    EXPECT_EQ(ice->PseudoMipMap, ice);
    EXPECT_EQ(ice->nStartBlock, -1);
    EXPECT_EQ(ice->BlockInfo[6][1], -1);

    // The chunk's own bytes now hold the cut name: the name points into the
    // kept image.
    MemoryNodeX* image = Group()->invmemory.GetHead();
    // The image has 32 bytes before the file, and the name lies 16 bytes into the file, behind the
    // outer and the inner chunk headers of 8 bytes each.
    const char* inImage = static_cast<const char*>(image->memory) + 32 + 16;
    EXPECT_EQ(ice->name, inImage);
    // The dot has become the terminator and the extension after it is untouched, still in upper
    // case. Cutting the name this way needs no extra memory.
    EXPECT_EQ(std::memcmp(inImage, "ice_main\0PS2", 12), 0);
}

TEST_F(InventoryTest, DamagedConsoleTexturesAreRefused)
{
    // The pixel case has 191 bytes, one short of the 192 the header calls for. The unterminated
    // name fills its chunk to the last byte, and the oversized name chunk claims 64 bytes where 4
    // follow.
    struct Case {
        const char* what;
        Bytes file;
        const char* report;
    } cases[] = {
        {"pixels short", PS2Texture("a", 4, Pixels(191, 0)), "pixels run past the chunk"},
        {"name unterminated", Chunk(0x80028000, Chunk(0x1, Bytes{'a', 'b', 'c', 'd'})), "name is missing"},
        {"header cut short", Chunk(0x80028000, Cat({Chunk(0x1, Str("a", 4)), Chunk(0x2, U32(0))})),
         "header is cut short"},
        {"name chunk too large", Chunk(0x80028000, ChunkWithSize(0x1, 64, Str("a", 4))), "past the end"},
    };
    for (Case& c : cases) {
        std::string text = LoadDamaged(c.file);
        EXPECT_NE(text.find(c.report), std::string::npos) << c.what << ": " << text;
        // A texture must not join the group until its name, header and pixels have all passed, or
        // lookups could return a half-filled one.
        EXPECT_TRUE(Group()->textures.IsEmpty()) << c.what;
    }
}

TEST_F(InventoryTest, ResourceTablePointsAtDataInsideTheFile)
{
    // Records start 4 bytes into the payload; data offsets count from 16
    // bytes past the header, i.e. from the payload's eighth byte.
    Bytes records = Cat({U32(0x1111), U32(1), U32(52 - 8), U32(5),   // "hello", inside the chunk
                         U32(0x2222), U32(3), U32(0), U32(0),        // empty
                         U32(0x3333), U32(11), U32(60 - 8), U32(3)}); // "end", after the chunk
    // The count and three 16-byte records end at payload byte 52, where "hello" starts, so its
    // offset is 52 - 8 = 44. Its 8 bytes bring the chunk to 60, where "end" starts just outside
    // it, at offset 52.
    Bytes table = Chunk(0x15400, Cat({U32(3), records, Str("hello", 8)}));
    Bytes file = Cat({table, Bytes{'e', 'n', 'd', 0}});
    ASSERT_EQ(Load(file), 1);
    std::vector<tResItem*> items = Objects<tResItem>(Group()->feResTable);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->hash, 0x1111u);
    EXPECT_EQ(items[0]->type, eRES_IMAGE);
    EXPECT_EQ(items[0]->size, 5);
    EXPECT_EQ(std::memcmp(items[0]->data, "hello", 5), 0);
    EXPECT_EQ(items[1]->type, eRES_TEXT);
    EXPECT_EQ(items[1]->size, 0);
    // A size of zero gives null data, whatever the offset, so users of an item must look at its
    // size first.
    EXPECT_EQ(items[1]->data, nullptr);
    EXPECT_EQ(items[2]->type, eRES_MOVIE);
    // Data may lie beyond the table's own chunk; the limit is the end of the file.
    EXPECT_EQ(std::memcmp(items[2]->data, "end", 3), 0);
}

TEST_F(InventoryTest, DamagedResourceTablesAreRefused)
{
    // A count of 1000 needs 16000 bytes of records and 16 are there. The whole table is refused,
    // because no record can be relied on.
    Bytes tooMany = Chunk(0x15400, Cat({U32(1000), Zeros(16)}));
    std::string text = LoadDamaged(tooMany);
    EXPECT_NE(text.find("count runs past the chunk"), std::string::npos) << text;
    EXPECT_TRUE(Group()->feResTable.IsEmpty());

    // One entry past the end of the file, one of negative size, one good.
    Bytes bad = Chunk(0x15400, Cat({U32(3), U32(1), U32(0), U32(100), U32(1), U32(2), U32(0), U32(0), U32(0xFFFFFFFF),
                                    U32(3), U32(0), U32(0), U32(4), Zeros(4)}));
    inventory->FlushInventory("test");
    text = LoadDamaged(bad);
    EXPECT_NE(text.find("a resource lies outside the file"), std::string::npos) << text;
    std::vector<tResItem*> items = Objects<tResItem>(Group()->feResTable);
    // Bad entries are dropped one at a time, so the good one after them survives with its hash of
    // 3.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->hash, 3u);
}
