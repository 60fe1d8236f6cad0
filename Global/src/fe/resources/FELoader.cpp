#include "Global/src/fe/resources/FELoader.h"

#include <cstring>

#include "Global/src/fe/resources/FontInfo.h"
#include "bWare/inc/bChunk.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "bWare/inc/bBytes.h"

cFELoader* cFELoader::mFELoaderInstance = nullptr;

namespace {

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

char gUnnamed[] = "";

}  // namespace

void cFELoader::FELoaderInit()
{
    if (mFELoaderInstance == nullptr)
        mFELoaderInstance = new cFELoader();
}

const char* cFELoader::LocateImage(uint8_t* item, uint64_t size, tImageItemParts* out)
{
    if (size < IMAGE_NAME)
        return "an image item is shorter than its header";
    const uint64_t block = IMAGE_BLOCK_BASE + bLoad32(item + IMAGE_BLOCK_WORD);
    const uint64_t headerAt = block + IMAGE_HEADER_SKIP;
    if (headerAt > size || size - headerAt < sizeof(DadiTextureData))
        return "an image item's texture header lies past its end";
    DadiTextureData header;
    std::memcpy(&header, item + headerAt, sizeof header);
    const int texelBytes = header.TextureSize();
    if (texelBytes <= 0)
        return "an image item's texture header gives no texels";
    const uint64_t texelsAt = headerAt + sizeof header;
    if (static_cast<uint64_t>(texelBytes) > size - texelsAt)
        return "an image item's texels run past its end";

    // The name runs from its place for T bytes (it is the payload of the
    // item's name chunk); one that is not terminated there is no name.
    char* name = gUnnamed;
    const uint64_t nameEnd = IMAGE_NAME + (block - IMAGE_BLOCK_BASE);
    if (nameEnd > IMAGE_NAME && nameEnd <= size) {
        char* text = reinterpret_cast<char*>(item + IMAGE_NAME);
        const size_t room = static_cast<size_t>(nameEnd - IMAGE_NAME);
        if (std::memchr(text, 0, room) != nullptr) {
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
    texture->ID = parts.name[0] != 0 ? bStringHash(parts.name) : 0;
}

bool cFELoader::LoadFont(bChunk* item, tFontInfo* info)
{
    uint8_t* bytes = item->GetAddress();
    const uint64_t size = static_cast<uint64_t>(item->GetImageEnd() - bytes);
    info->scale = 1.0f;
    info->fontFile = *item;

    const char* damage = nullptr;
    int16_t count = 0;
    if (size < FONT_RECORDS)
        damage = "a font item is shorter than its header";
    else if ((count = bLoadS16(bytes + FONT_COUNT)) < 0)
        damage = "a font item has a negative character count";
    else if (static_cast<uint64_t>(count) * sizeof(tUVTable) > size - FONT_RECORDS)
        damage = "a font item's glyph table runs past its end";

    tImageItemParts image;
    if (damage == nullptr) {
        const uint64_t imageAt = FONT_IMAGE_BASE + bLoad32(bytes + FONT_IMAGE_WORD);
        if (imageAt >= size)
            damage = "a font item's image lies past its end";
        else
            damage = LocateImage(bytes + imageAt, size - imageAt, &image);
    }
    if (damage != nullptr) {
        // Nothing of the item is used: no glyph can be drawn from it.
        bReportDataError(item->GetFileName(), damage);
        info->numAscii = 0;
        info->height = 0;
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
