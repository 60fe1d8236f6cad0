#include "Global/src/human/FaceLoaders.h"

#include <algorithm>
#include <cstring>

#include "Global/src/fe/AsyncResLiteFile.h"
#include "Global/src/human/ReferenceHead.h"
#include "bWare/inc/bChunk.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiTexture.h"

const char kFaceGeoPack[] = "Heads/Heads.pck";
const char kFaceTexturePack[] = "Heads\\Faces.pck";
const char kMaskTexturePack[] = "Heads\\Masks.pck";

FaceGeoLoader faceGeoLoader;
FaceTextureLoader faceTextureLoader;
MaskTextureLoader maskTextureLoader;

namespace {

constexpr uint32_t TEXTURE_NAME_CHUNK = 0x00028001;
constexpr int TEXTURE_NAME_CHARS = 127;

const char* PackName(const ItemLoader* loader)
{
    return loader->pFile != nullptr ? loader->pFile->fileName : "";
}

// Where a texture item's parts lie, once they are known to lie inside it.
struct TextureItem {
    DadiTextureData header;
    const uint8_t* texels = nullptr;
    int texelBytes = 0;
    bool named = false;
    char name[TEXTURE_NAME_CHARS + 1] = {};
};

// The outer chunk's header, an optional name chunk, then the texture chunk:
// the 16-byte header and the texels. Null when the item is damaged.
const char* ParseTextureItem(uint8_t* data, unsigned int size, const char* pack, TextureItem* out)
{
    if (size < static_cast<unsigned int>(bChunk::HEADER_SIZE))
        return "a texture item is shorter than its header";
    uint8_t* end = data + size;
    bChunk chunk(data + bChunk::HEADER_SIZE, end, end, pack);
    if (!chunk.IsValid())
        return chunk.Damage();
    if (chunk.GetID() == TEXTURE_NAME_CHUNK) {
        const size_t length = std::min<size_t>(static_cast<size_t>(chunk.GetSize()), TEXTURE_NAME_CHARS);
        std::memcpy(out->name, chunk.GetData(), length);
        out->name[length] = 0;
        out->named = true;
        chunk = chunk.GetNext();
        if (!chunk.IsValid())
            return chunk.Damage();
    }
    if (!chunk.Read(0, &out->header))
        return "a texture header is cut short";
    out->texelBytes = out->header.TextureSize();
    if (out->texelBytes <= 0)
        return "a texture header gives no texels";
    if (!chunk.Holds(sizeof out->header, static_cast<uint64_t>(out->texelBytes)))
        return "a texture's texels run past the end of the item";
    out->texels = chunk.GetData() + sizeof out->header;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Completion of the loaders' reads: the slot travels in the data word.

void FaceGeoLoaderCallback(bFile*, intptr_t data)
{
    faceGeoLoader.LoadItemFinished(reinterpret_cast<ItemBuffer*>(data));
}

void FaceTextureLoaderCallback(bFile*, intptr_t data)
{
    faceTextureLoader.LoadItemFinished(reinterpret_cast<ItemBuffer*>(data));
}

void MaskTextureLoaderCallback(bFile*, intptr_t data)
{
    maskTextureLoader.LoadItemFinished(reinterpret_cast<ItemBuffer*>(data));
}

// ---------------------------------------------------------------------------
// Face shapes

FaceGeoLoader::FaceGeoLoader() : ItemLoader(FaceGeoLoaderCallback) {}

FaceGeoLoader::~FaceGeoLoader()
{
    // The items go while this loader can still delete them.
    if (MemoryInitialized)
        PurgeItems();
}

void* FaceGeoLoader::AllocateItem(unsigned int param)
{
    if (param != 0 || referenceHead.m_ExprDeltaArraySize == 0)
        return nullptr;
    return bMalloc(static_cast<int>(referenceHead.m_ExprDeltaArraySize), BMALLOC_ALIGN_32);
}

void FaceGeoLoader::DeleteItem(void* item, unsigned int param)
{
    if (param == 0)
        bFree(item);
}

void* FaceGeoLoader::ItemLoaded(void* item, char* data, unsigned int size, unsigned int oldParam,
                                unsigned int newParam)
{
    // A buffer made for parameter 0 would be lost under another parameter.
    if (item != nullptr && oldParam != newParam) {
        DeleteItem(item, oldParam);
        item = nullptr;
    }
    if (newParam != 0)
        return item;
    if (item == nullptr)
        item = AllocateItem(0);
    if (item == nullptr)
        return nullptr;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(data);
    bChunk chunk(bytes, bytes + size, bytes + size, PackName(this));
    if (referenceHead.ConvertFacialExpression(&chunk, static_cast<FacialExprDelta*>(item)))
        return item;
    bReportDataError(PackName(this), "a face shape is shorter than the head's vertex list");
    DeleteItem(item, 0);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Face textures and masks

FaceTextureLoader::FaceTextureLoader() : ItemLoader(FaceTextureLoaderCallback) {}

FaceTextureLoader::~FaceTextureLoader()
{
    if (MemoryInitialized)
        PurgeItems();
}

MaskTextureLoader::MaskTextureLoader() : FaceTextureLoader(MaskTextureLoaderCallback) {}

void* FaceTextureLoader::AllocateItem(unsigned int)
{
    return bNEW(DadiTexture)();
}

void FaceTextureLoader::DeleteItem(void* item, unsigned int)
{
    delete static_cast<DadiTexture*>(item);
}

void* FaceTextureLoader::ItemLoaded(void* item, char* data, unsigned int size, unsigned int, unsigned int)
{
    TextureItem parsed;
    if (const char* damage = ParseTextureItem(reinterpret_cast<uint8_t*>(data), size, PackName(this), &parsed)) {
        bReportDataError(PackName(this), damage);
        if (item != nullptr)
            DeleteItem(item, 0);
        return nullptr;
    }

    DadiTexture* texture = static_cast<DadiTexture*>(item != nullptr ? item : AllocateItem(0));
    if (parsed.named) {
        if (char* dot = std::strchr(parsed.name, '.'))
            *dot = 0;
        texture->ID = bStringHash(parsed.name);
    }

    // A texture reused from another item keeps its texel buffer while the
    // new texels fit in it; a larger texture gets a buffer of its own size.
    void* texels = texture->isAlloc ? texture->pTexels : nullptr;
    if (texels != nullptr && texture->data.TextureSize() < parsed.texelBytes) {
        bFree(texels);
        texels = nullptr;
    }
    if (texels == nullptr)
        texels = bMalloc(parsed.texelBytes, BMALLOC_ALIGN_128);
    std::memcpy(texels, parsed.texels, static_cast<size_t>(parsed.texelBytes));
    // The video-memory layout is worked out again for a different shape.
    if (std::memcmp(&texture->data, &parsed.header, sizeof parsed.header) != 0)
        texture->nTotalBlocksRequired = -1;
    texture->SetTextureInfo(&parsed.header, texels, true);
    // Asks the texture manager to send the new texels.
    texture->isReady = 1;
    return texture;
}
