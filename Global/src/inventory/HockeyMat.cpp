/*
 * Keeps material and texture names as heap copies owned by their objects, and finds or creates a
 * material's one texture entry for a given map type.
 */
#include "Global/src/inventory/HockeyMat.h"

#include <cstring>

#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"

namespace {

char* CopyString(const char* s)
{
    int length = bStrLen(s);
    char* copy = static_cast<char*>(bMalloc(length + 1, 0));
    std::memcpy(copy, s, length);
    copy[length] = 0;
    return copy;
}

} // namespace

HockeyTexture::~HockeyTexture()
{
    bFree(textureName);
}

// The old copy is freed before the new one is made, so name must not point into the current
// textureName.
void HockeyTexture::SetName(const char* name)
{
    bFree(textureName);
    textureName = CopyString(name);
}

HockeyMat::~HockeyMat()
{
    bFree(materialName);
}

void HockeyMat::SetName(const char* name)
{
    bFree(materialName);
    materialName = CopyString(name);
}

HockeyTexture* HockeyMat::AddTextureMap(int type)
{
    for (bNode* n = textureList.bList::GetHead(); n != textureList.bList::EndOfList(); n = n->Next) {
        HockeyTexture* entry = static_cast<HockeyTexture*>(n);
        if (entry->type == type)
            return entry;
    }
    // Fields other than type keep their class defaults until the caller fills them.
    HockeyTexture* entry = new HockeyTexture;
    entry->type = type;
    return textureList.AddTail(entry);
}
