// Scene animations: the materials named "anim..." of the arena flip their
// texture through numbered frames by patching the TEX0 word of their packet
// in place, one 64-bit write per animation per frame.
//
// "anim12name01" runs at 12 frames a second through "anim12name02",
// "anim12name03" ... up to the first number missing; "anim_name01" runs at
// 30. Frame 0 is the material's own texture.
#include <cstring>
#include <limits>

#include "Global/src/inventory/Inventory.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/texture/tTextureManager.h"

tScene TheScene = {};

namespace {

constexpr float kDefaultFrameDuration = 1.0f / 30.0f;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The rate digits follow "anim"; "_" there (or no digits) means the
// default rate. A rate of 00 never advances.
float FrameDurationOf(const char* name)
{
    if (name[4] == '_' || !IsDigit(name[4]) || !IsDigit(name[5]))
        return 0.0f;
    const int rate = 10 * (name[4] - '0') + (name[5] - '0');
    if (rate == 0)
        return std::numeric_limits<float>::infinity();
    return 1.0f / static_cast<float>(rate);
}

// The name of frame number k (2 to 49): the last one or two characters of
// the material's name replaced by k's digits.
void FrameName(const char* name, int length, int k, char* out)
{
    std::memcpy(out, name, static_cast<size_t>(length) + 1);
    if (k < 10) {
        out[length - 1] = static_cast<char>('0' + k);
    } else {
        out[length - 2] = static_cast<char>('0' + k / 10);
        out[length - 1] = static_cast<char>('0' + k % 10);
    }
}

}  // namespace

void LoadAnimForScene(const char* name, geoStripStruct* gsp, uint64_t* base)
{
    if (TheScene.count >= MAX_SCENE_ANIMS || name == nullptr || base == nullptr)
        return;
    tSceneAnim& anim = TheScene.anims[TheScene.count++];
    std::memset(&anim, 0, sizeof anim);
    anim.base = base;
    anim.tex0[0] = *base;
    anim.numFrames = 1;
    anim.frameDuration = FrameDurationOf(name);

    const int length = static_cast<int>(strnlen(name, STRIP_NAME_BYTES));
    if (length < 2 || pTextureManager == nullptr)
        return;
    char inventoryName[sizeof gsp->invName + 1];
    std::memcpy(inventoryName, gsp->invName, sizeof gsp->invName);
    inventoryName[sizeof gsp->invName] = '\0';
    Inventory* inventory = theInventory.FindInventory(inventoryName);
    if (inventory == nullptr)
        return;
    for (int k = 2; k <= MAX_SCENE_ANIM_FRAMES; ++k) {
        char frameName[STRIP_NAME_BYTES + 1];
        FrameName(name, length, k, frameName);
        DadiTexture* texture = inventory->FindTexture(frameName);
        if (texture == nullptr)
            return;
        // Frame 0 went through the same: every frame keys out magenta alike.
        tTextureManager::SetPaletteAlphaFind(texture, 0, 0xFF00FF, 0xDEAD);
        DadiTexture* copy = pTextureManager->CloneVramOnlyTexture(texture, false);
        anim.frames[k - 1] = copy;
        anim.tex0[k - 1] = copy->TEX0;
        anim.numFrames = k;
    }
}

void AnimScene(float dt)
{
    for (int i = 0; i < TheScene.count; ++i) {
        tSceneAnim& anim = TheScene.anims[i];
        anim.elapsed += dt;
        const float duration = anim.frameDuration != 0.0f ? anim.frameDuration : kDefaultFrameDuration;
        if (anim.elapsed > duration) {
            anim.elapsed = 0.0f;
            anim.currentFrame = (anim.currentFrame + 1) % anim.numFrames;
        }
        if (anim.target != nullptr)
            *anim.target = anim.tex0[anim.currentFrame];
    }
}

void AddtoScene(void* address, unsigned long tex0)
{
    for (int i = 0; i < TheScene.count; ++i)
        if (TheScene.anims[i].tex0[0] == tex0)
            TheScene.anims[i].target = static_cast<uint64_t*>(address);
}

void ForgetSceneTargets()
{
    for (int i = 0; i < TheScene.count; ++i)
        TheScene.anims[i].target = nullptr;
}

void ClearUpAnims()
{
    for (int i = 0; i < TheScene.count; ++i) {
        tSceneAnim& anim = TheScene.anims[i];
        for (int f = 1; f < anim.numFrames; ++f) {
            if (anim.frames[f] == nullptr)
                continue;
            if (pTextureManager != nullptr)
                pTextureManager->FreeSpace(anim.frames[f]);
            delete anim.frames[f];
        }
        std::memset(&anim, 0, sizeof anim);
    }
    TheScene.count = 0;
}
