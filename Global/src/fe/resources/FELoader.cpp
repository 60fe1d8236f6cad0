/*
 * Turns resource items already in memory into textures and fonts. A load call first has
 * LocateImage, or a font's own checks followed by LocateImage, find the item's parts; only then
 * are they attached to a texture or font, and otherwise the reason goes to ReportItemDamage and
 * the call fails. Textures loaded this way use the item's texels in place without owning them, so
 * the item must stay in memory while they are in use. Movie textures differ: they own a cleared
 * buffer.
 */
#include "Global/src/fe/resources/FELoader.h"

#include <cstring>

#include "Global/src/fe/FERender.h"
#include "Global/src/fe/objects/OBTTFont.h"
#include "Global/src/fe/resources/Font.h"
#include "Global/src/fe/resources/FontInfo.h"
#include "psx2/src/platFE/platResources/PlatFont.h"
#include "psx2/src/texture/tTextureManager.h"
#include "bWare/inc/bChunk.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "bWare/inc/bBytes.h"

cFELoader* cFELoader::mFELoaderInstance = nullptr;

namespace {

// A screen asks for its fonts and pictures each time it is shown: a damaged
// item is named the first time it is read, not once a screen.
void ReportItemDamage(const char* item, const char* damage)
{
    static unsigned sReported[64];
    static int sCount = 0;
    // The key mixes item and damage, so one item damaged in two ways is reported for both.
    const unsigned key = bStringHash(item ? item : "") * 33u + bStringHash(damage ? damage : "");
    for (int i = 0; i < sCount; ++i)
        if (sReported[i] == key)
            return;
    // Once 64 keys are held nothing more is recorded: a further new key is still reported, and
    // again on every later call.
    if (sCount < 64)
        sReported[sCount++] = key;
    bReportDataError(item, damage);
}


// Image item: T (where the texture block starts, from byte 8) at 12, the
// name from 16, the texture header 16 bytes into the texture block.
constexpr uint64_t IMAGE_BLOCK_WORD = 12;
constexpr uint64_t IMAGE_NAME = 16;
constexpr uint64_t IMAGE_BLOCK_BASE = 8;
constexpr uint64_t IMAGE_HEADER_SKIP = 16;

// Bitmap-font item: F at 12 (the image item is at 16 + F), the character
// run at 24, 26 and 28, the glyph records from 32.
constexpr uint64_t FONT_IMAGE_WORD = 12;
constexpr uint64_t FONT_IMAGE_BASE = 16;
constexpr uint64_t FONT_FIRST = 24;
constexpr uint64_t FONT_COUNT = 26;
constexpr uint64_t FONT_HEIGHT = 28;
constexpr uint64_t FONT_RECORDS = 32;

// An array rather than a literal because tImageItemParts holds a plain char*. Unnamed images share
// it, so it must not be written to.
char gUnnamed[] = "";

}  // namespace

void cFELoader::FELoaderInit()
{
    if (mFELoaderInstance == nullptr)
        mFELoaderInstance = new cFELoader();
}

const char* cFELoader::LocateImage(uint8_t* item, uint64_t size, tImageItemParts* out)
{
    // IMAGE_NAME doubles as the header length: the word read at byte 12 ends at byte 16.
    if (size < IMAGE_NAME)
        return "an image item is shorter than its header";
    // The sums are made in 64 bits, so a huge stored T cannot wrap. With T = 32 the block starts
    // at 40, the texture header at 56, and the name may fill bytes 16 to 47.
    const uint64_t block = IMAGE_BLOCK_BASE + bLoad32(item + IMAGE_BLOCK_WORD);
    const uint64_t headerAt = block + IMAGE_HEADER_SKIP;
    // headerAt is compared first because size - headerAt is unsigned and would wrap if headerAt
    // were larger.
    if (headerAt > size || size - headerAt < sizeof(DadiTextureData))
        return "an image item's texture header lies past its end";
    DadiTextureData header;
    std::memcpy(&header, item + headerAt, sizeof header);
    const int texelBytes = header.TextureSize();
    if (texelBytes <= 0)
        return "an image item's texture header gives no texels";
    const uint64_t texelsAt = headerAt + sizeof header;
    // The header check leaves texelsAt no greater than size, so this subtraction cannot wrap
    // either.
    if (static_cast<uint64_t>(texelBytes) > size - texelsAt)
        return "an image item's texels run past its end";

    // The name runs from its place for T bytes (it is the payload of the
    // item's name chunk); one that is not terminated there is no name.
    char* name = gUnnamed;
    const uint64_t nameEnd = IMAGE_NAME + (block - IMAGE_BLOCK_BASE);
    if (nameEnd > IMAGE_NAME && nameEnd <= size) {
        char* text = reinterpret_cast<char*>(item + IMAGE_NAME);
        const size_t room = static_cast<size_t>(nameEnd - IMAGE_NAME);
        // A terminator must be found within the room first, as strchr has no bound of its own.
        if (std::memchr(text, 0, room) != nullptr) {
            // "HUD.TGA" becomes "HUD" inside the item itself. A second load finds no dot and gives
            // the same name. The cut comes after the size checks, so an item that fails them is
            // left unchanged.
            if (char* dot = std::strchr(text, '.'))
                *dot = 0;
            name = text;
        }
    }
    out->header = reinterpret_cast<DadiTextureData*>(item + headerAt);
    out->texels = item + texelsAt;
    out->texelBytes = texelBytes;
    out->name = name;
    return nullptr;
}

void cFELoader::AttachImage(DadiTexture* texture, const tImageItemParts& parts)
{
    DadiTextureData header;
    std::memcpy(&header, parts.header, sizeof header);
    texture->SetTextureInfo(&header, parts.texels, false);
    texture->name = parts.name;
    // The hash is taken from the name already cut at its dot, so an extension plays no part in the
    // ID.
    texture->ID = parts.name[0] != 0 ? bStringHash(parts.name) : 0;
}

// Records the item and resets the scale before checking, so both are set even when the load fails.
// The checks run in order (header, glyph table, image) and the first failure skips the rest.
bool cFELoader::LoadFont(bChunk* item, tFontInfo* info)
{
    uint8_t* bytes = item->GetAddress();
    const uint64_t size = static_cast<uint64_t>(item->GetImageEnd() - bytes);
    info->scale = 1.0f;
    info->fontFile = *item;

    const char* damage = nullptr;
    int16_t count = 0;
    // The size test must come first: the reads of the fields at 12 to 29 rely on it.
    if (size < FONT_RECORDS)
        damage = "a font item is shorter than its header";
    else if ((count = bLoadS16(bytes + FONT_COUNT)) < 0)
        damage = "a font item has a negative character count";
    else if (static_cast<uint64_t>(count) * sizeof(tUVTable) > size - FONT_RECORDS)
        damage = "a font item's glyph table runs past its end";

    tImageItemParts image;
    if (damage == nullptr) {
        // F = 256 puts the image item at 272. LocateImage then gets only the bytes left from
        // there, and its offsets count from that point.
        const uint64_t imageAt = FONT_IMAGE_BASE + bLoad32(bytes + FONT_IMAGE_WORD);
        if (imageAt >= size)
            damage = "a font item's image lies past its end";
        else
            damage = LocateImage(bytes + imageAt, size - imageAt, &image);
    }
    if (damage != nullptr) {
        // Nothing of the item is used: no glyph can be drawn from it.
        ReportItemDamage(item->GetFileName(), damage);
        // With a count of 0, tFontInfo finds no index for any character, so widths come out 0 and
        // lookups give the blank record, even if an older table is still held.
        info->numAscii = 0;
        info->height = 0;
        // A texture kept from an earlier load still refers to that item's texels, so it is given
        // an empty header and no texels.
        if (info->texture != nullptr) {
            DadiTextureData none{};
            none.vramOver64 = -1;
            info->texture->SetTextureInfo(&none, nullptr, false);
        }
        return false;
    }

    info->firstAscii = bLoadS16(bytes + FONT_FIRST);
    info->numAscii = count;
    info->height = bLoadS16(bytes + FONT_HEIGHT);
    // The table is reused when it has room and replaced only to grow. A count of 0 still allocates
    // one record, so uvTable is set after a successful load.
    if (info->uvTable == nullptr || info->uvTableCapacity < count) {
        bFree(info->uvTable);
        const int room = count > 0 ? count : 1;
        info->uvTable = static_cast<tUVTable*>(bMalloc(static_cast<int>(sizeof(tUVTable)) * room, 0));
        info->uvTableCapacity = static_cast<int16_t>(room);
    }
    std::memcpy(info->uvTable, bytes + FONT_RECORDS, static_cast<size_t>(count) * sizeof(tUVTable));
    if (info->texture == nullptr)
        info->texture = new DadiTexture();
    AttachImage(info->texture, image);
    return true;
}

namespace {

uint64_t ItemSize(const bChunk* item)
{
    return static_cast<uint64_t>(item->GetImageEnd() - item->GetAddress());
}

// The smallest power of two not below n.
int PowerOfTwoAtLeast(int n)
{
    // 100 gives 128, 128 stays 128, and 0 or 1 gives 1. The cap at 1 << 30 keeps the shift from
    // overflowing int.
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

// Expects an exact power of two, as PowerOfTwoAtLeast returns: 256 gives 8 and 1 gives 0.
int Log2(int powerOfTwo)
{
    int l = 0;
    while ((1 << l) < powerOfTwo)
        ++l;
    return l;
}

// A font item's checked tables and texture parts.
const char* LocateTTFont(bChunk* item, tTTFontItem* font, tImageItemParts* image)
{
    uint8_t* bytes = item->GetAddress();
    const uint64_t size = ItemSize(item);
    const char* damage = ParseTTFontItem(bytes, size, font);
    if (damage != nullptr)
        return damage;
    // ParseTTFontItem accepts only an imageAt below size, so the remaining length is at least 1.
    damage = cFELoader::LocateImage(bytes + font->imageAt, size - font->imageAt, image);
    if (damage != nullptr) {
        // The parser has already allocated the tables. They are freed here so that callers own a
        // header only when null is returned.
        bFree(font->header);
        font->header = nullptr;
    }
    return damage;
}

}  // namespace

// Sizes that are zero or negative become 0. For 320 by 240, the buffer width is 512 / 64 = 8, the
// logs are 9 and 8, and the texels take 153600 bytes.
DadiTexture* cFELoader::CreateMovieTexture(char*, float width, float height)
{
    const int w = width > 0.0f ? static_cast<int>(width) : 0;
    const int h = height > 0.0f ? static_cast<int>(height) : 0;
    DadiTextureData header{};
    header.vramOver64 = -1;
    header.pixelFormat = PSMCT16;
    // The buffer width is at least 128 texels, so this is never below 2.
    header.widthOver64 = static_cast<int16_t>(PowerOfTwoAtLeast(w > 128 ? w : 128) / 64);
    header.width = static_cast<int16_t>(w);
    header.height = static_cast<int16_t>(h);
    header.log2width = static_cast<int16_t>(Log2(PowerOfTwoAtLeast(w)));
    header.log2height = static_cast<int16_t>(Log2(PowerOfTwoAtLeast(h)));
    const int bytes = 2 * w * h;
    // The byte count is rounded up to whole 8192-byte pages, then counted in units of 256: 153600
    // becomes 155648, giving 608.
    header.sizeOver64 = static_cast<int16_t>(((bytes + 8191) / 8192 * 8192) / 256);
    // An empty picture still gets 16 bytes, so the texture has a real buffer to own.
    void* texels = bMalloc(bytes > 0 ? bytes : 16, 0x40);
    bMemSet(texels, 0, bytes > 0 ? bytes : 16);
    return new DadiTexture(&header, texels, true);
}

// Fills only width, height and texture in out. Unlike the other two LoadImage forms, it does not
// set isReady.
bool cFELoader::LoadImage(bChunk* item, tTextureData* out)
{
    tImageItemParts parts;
    const char* damage = LocateImage(item->GetAddress(), ItemSize(item), &parts);
    if (damage != nullptr) {
        ReportItemDamage(item->GetFileName(), damage);
        return false;
    }
    DadiTexture* texture = new DadiTexture();
    AttachImage(texture, parts);
    // The size is read back from the texture, so AttachImage has to run first.
    out->width = texture->data.width;
    out->height = texture->data.height;
    out->texture = texture;
    return true;
}

bool cFELoader::LoadImage(bChunk* item, DadiTexture* texture)
{
    tImageItemParts parts;
    const char* damage = LocateImage(item->GetAddress(), ItemSize(item), &parts);
    if (damage != nullptr) {
        ReportItemDamage(item->GetFileName(), damage);
        return false;
    }
    AttachImage(texture, parts);
    texture->isReady = 1;
    return true;
}

DadiTexture* cFELoader::LoadImage(bChunk* item)
{
    tImageItemParts parts;
    const char* damage = LocateImage(item->GetAddress(), ItemSize(item), &parts);
    if (damage != nullptr) {
        ReportItemDamage(item->GetFileName(), damage);
        return nullptr;
    }
    DadiTexture* texture = new DadiTexture();
    AttachImage(texture, parts);
    texture->isReady = 1;
    return texture;
}

bool cFELoader::LoadTTFont(bChunk* item, cOBTTFont* font)
{
    tTTFontItem parsed;
    tImageItemParts image;
    const char* damage = LocateTTFont(item, &parsed, &image);
    if (damage != nullptr) {
        ReportItemDamage(item->GetFileName(), damage);
        return false;
    }
    // The old tables are freed only once the new item has passed its checks, so a damaged item
    // leaves the font as it was. The new header now belongs to the font.
    bFree(font->mHeader);
    font->mHeader = parsed.header;
    if (font->mTexture == nullptr)
        font->mTexture = new DadiTexture();
    AttachImage(font->mTexture, image);
    font->mTexture->isReady = 1;
    font->mTextureWidth = static_cast<float>(font->mTexture->data.width);
    font->mTextureHeight = static_cast<float>(font->mTexture->data.height);
    return true;
}

bool cFELoader::LoadTTFont(bChunk* item, rFont* font)
{
    tTTFontItem parsed;
    tImageItemParts image;
    const char* damage = LocateTTFont(item, &parsed, &image);
    if (damage != nullptr) {
        ReportItemDamage(item->GetFileName(), damage);
        return false;
    }
    font->SetFontHeader(parsed.header);
    DadiTexture* texture = new DadiTexture();
    // The texture must have its size before SetTexture, which works out the font's
    // texture-coordinate insets from it.
    AttachImage(texture, image);
    texture->isReady = 1;
    font->SetTexture(texture);
    return true;
}

rFont* cFELoader::LoadTTFont(bChunk* item)
{
    rPlatFont* font = new rPlatFont();
    // The cast selects the rFont overload. On failure that overload has given the font nothing, so
    // deleting the font is the whole cleanup.
    if (!LoadTTFont(item, static_cast<rFont*>(font))) {
        delete font;
        return nullptr;
    }
    return font;
}

// Gives up the texture's space in the texture manager without deleting the object. Either
// singleton may be absent, so each is tested.
void cFELoader::FreeVRAMTexture(DadiTexture* texture)
{
    if (texture == nullptr)
        return;
    if (pTextureManager != nullptr)
        pTextureManager->FreeSpace(texture);
    if (cFERender::mFERenderInstance != nullptr)
        cFERender::mFERenderInstance->FlushTextures();
}

void cFELoader::FreeTexture(DadiTexture* texture)
{
    delete texture;
}

void cFELoader::FreeFont(rFont* font)
{
    if (font == nullptr)
        return;
    // The texture is fetched before the font is deleted, because ~rFont frees the header but not
    // the texture.
    DadiTexture* texture = font->GetTexture();
    delete font;
    FreeTexture(texture);
}
