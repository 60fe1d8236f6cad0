/*
 * Reads video board clips from an archive and turns their raw bytes into textures an animation can
 * show in order. Dynamic clips arrive asynchronously: LoadDynamicAnimation records the target and
 * starts the read, and DynamicArrived binds the frames when it lands. Team logos are read and
 * bound within one call. Both routes meet in JumboTronBindFrames, which checks the data and fills
 * the animation with pointers into a texture set laid over the item buffer. An animation is
 * therefore usable only while that buffer is neither freed nor refilled.
 */
#include "Global/src/jumbotron/JumboTronLoader.h"

#include <cstring>
#include <new>

#include "Global/src/fe/AsyncResLiteFile.h"
#include "bWare/inc/bChunk.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/src/texture/tTextureManager.h"

namespace {

constexpr int kMaxSide = 1024;

// The range checks come before the shift, which would be undefined for a negative or oversized
// exponent. A side of 64 passes with a log of 6 and fails with 5, since 1 << 5 is 32.
bool PowerOfTwoSide(int side, int log2side)
{
    return side > 0 && side <= kMaxSide && log2side >= 0 && log2side <= 10 && (1 << log2side) == side;
}

// A texture header the texture manager can place and upload, whose pixels
// and palette lie inside `room` bytes after it.
bool SoundTextureHeader(const DadiTextureData& h, int room)
{
    if (h.BitsPerPixel() == 0 || !PowerOfTwoSide(h.width, h.log2width) || !PowerOfTwoSide(h.height, h.log2height))
        return false;
    const int pixels = h.PixelArraySize();
    const int clut = h.ClutSize();
    // When a palette follows, the pixel bytes are first rounded up to a multiple of 16. For 100
    // pixel bytes and a 64-byte palette, 16 + 112 + 64 = 192 bytes are needed.
    const int needed = static_cast<int>(sizeof(DadiTextureData)) + (clut > 0 ? ((pixels + 15) & ~15) + clut : pixels);
    return needed <= room;
}

// The frame's name, lower-cased and cut at its extension, when it ends
// inside its chunk; null otherwise.
char* FrameName(const bChunk& chunk)
{
    char* name = reinterpret_cast<char*>(chunk.GetData());
    const int size = chunk.GetSize();
    // The search is bounded by the chunk size, so the loop below can run to the terminator without
    // leaving the chunk.
    const void* end = std::memchr(name, 0, static_cast<size_t>(size));
    if (end == nullptr || end == name)
        return nullptr;
    for (char* c = name; *c != 0; ++c) {
        // Writing into the item buffer itself turns "Goal07.TGA" into "goal07", which leaves the
        // number as the last two characters for DetermineFrameOrder.
        if (*c == '.') {
            *c = 0;
            break;
        }
        if (*c >= 'A' && *c <= 'Z')
            *c = static_cast<char>(*c - 'A' + 'a');
    }
    return name;
}

}  // namespace

// ---- Animations ------------------------------------------------------------

tJumboTronAnimation::tJumboTronAnimation()
{
    Clear();
}

void tJumboTronAnimation::Clear()
{
    m_bValid = false;
    for (DadiTexture*& t : m_pAnimTex)
        t = nullptr;
    m_nFrameCount = 0;
    m_nCurrentFrame = 0;
    bSNPrintf(m_szAnimation, sizeof m_szAnimation, "%s", "none");
    std::memset(m_nFrameTable, kJumboFrameUnset, sizeof m_nFrameTable);
}

void tJumboTronAnimation::DetermineFrameOrder()
{
    std::memset(m_nFrameTable, kJumboFrameUnset, sizeof m_nFrameTable);
    const int frames = m_nFrameCount < kJumboMaxFrames ? m_nFrameCount : kJumboMaxFrames;
    for (int k = 0; k < frames; ++k) {
        // Frames may be stored in any order. For k = 6 this finds the first texture whose name
        // ends in "07" and stores its index; a later duplicate is ignored, and a name ending in
        // "00" matches no entry.
        for (int f = 0; f < frames; ++f) {
            const DadiTexture* t = m_pAnimTex[f];
            if (t == nullptr || t->name == nullptr)
                continue;
            const size_t length = std::strlen(t->name);
            if (length < static_cast<size_t>(JumboTronLoader::nExtensionLength))
                continue;
            const char* digits = t->name + length - JumboTronLoader::nExtensionLength;
            if (digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9')
                continue;
            if ((digits[0] - '0') * 10 + (digits[1] - '0') == k + 1) {
                m_nFrameTable[k] = static_cast<uint8_t>(f);
                break;
            }
        }
    }
}

int JumboTronBindFrames(uint8_t* buffer, int size, JumboLoaderAnimSet& set, tJumboTronAnimation& anim)
{
    int frames = size / kJumboFrameBytes;
    if (frames > kJumboMaxFrames)
        frames = kJumboMaxFrames;
    if (buffer == nullptr || frames < 0)
        frames = 0;
    uint8_t* const end = buffer + (frames > 0 ? size : 0);
    uint8_t* at = buffer;
    int bound = 0;
    for (; bound < frames; ++bound) {
        bChunk frame(at, end, end, "Animations.pck");
        if (!frame.IsValid())
            break;
        bChunk nameChunk = frame.GetFirstChunk();
        if (!nameChunk.IsValid())
            break;
        bChunk texChunk = nameChunk.GetNext();
        if (!texChunk.IsValid() || texChunk.GetSize() < static_cast<int>(sizeof(DadiTextureData)))
            break;
        // The header is copied out before its fields are read, so the checks do not depend on how
        // the chunk is aligned.
        DadiTextureData header;
        std::memcpy(&header, texChunk.GetData(), sizeof header);
        if (!SoundTextureHeader(header, texChunk.GetSize()))
            break;
        // The texels are sent to the Graphics Synthesizer in quadwords.
        uint8_t* texels = texChunk.GetData() + sizeof(DadiTextureData);
        if ((reinterpret_cast<uintptr_t>(texels) & 15) != 0)
            break;
        char* name = FrameName(nameChunk);
        if (name == nullptr)
            break;
        DadiTexture& t = set.pTexture[bound];
        t.SetTextureInfo(&header, texels, false);
        t.isCached = 0;
        // The name still lies in the item buffer, so it is lost when that buffer is freed or
        // refilled.
        t.name = name;
        tTextureManager::CalcVramBlocksRequired(&t);
        anim.m_pAnimTex[bound] = &t;
        at = frame.GetLastChunk();
    }
    for (int i = bound; i < kJumboMaxFrames; ++i)
        anim.m_pAnimTex[i] = nullptr;
    // The count becomes what was really bound, replacing any estimate made from the item size. It
    // and the texture pointers must be set before DetermineFrameOrder, which reads both.
    anim.m_nFrameCount = bound;
    anim.m_nCurrentFrame = 0;
    anim.DetermineFrameOrder();
    anim.m_bValid = bound > 0;
    return bound;
}

// ---- Loader ----------------------------------------------------------------

JumboTronLoader::~JumboTronLoader()
{
    Shutdown();
}

void JumboTronLoader::Initialize(const char* path)
{
    Shutdown();
    void* block = bMalloc(static_cast<int>(sizeof(tAsyncResLiteFile)), "JumboTronArchive", 0, BMALLOC_ALIGN_32);
    tAsyncResLiteFile* file = new (block) tAsyncResLiteFile(path, 0);
    // After a failed open pAnimationFile stays null and the buffer size 0, so later loads end with
    // no frames.
    if (file->file == nullptr) {
        file->~tAsyncResLiteFile();
        bFree(file);
    } else {
        pAnimationFile = file;
        dynamicBufferSize = file->GetLargestItemSize();
        if (dynamicBufferSize > 0)
            dynamicAnimSet.pChunk = bMalloc(dynamicBufferSize, "JumboTronClip", 0, BMALLOC_ALIGN_64);
    }
    teamLogoAnimSet.pChunk = nullptr;
    loadingState = AFL_CLEAR;
}

void JumboTronLoader::Shutdown()
{
    // A read still landing must land before its buffer goes.
    if (pAnimationFile != nullptr) {
        while (pAnimationFile->Busy() && !bIsAsyncDone(nullptr)) {
        }
        pAnimationFile->~tAsyncResLiteFile();
        bFree(pAnimationFile);
        pAnimationFile = nullptr;
    }
    if (dynamicAnimSet.pChunk != nullptr)
        bFree(dynamicAnimSet.pChunk);
    dynamicAnimSet.pChunk = nullptr;
    PurgeAnimations();
    dynamicBufferSize = 0;
    pPendingAnim = nullptr;
    loadingState = AFL_CLEAR;
}

bool JumboTronLoader::Busy() const
{
    return pAnimationFile != nullptr && pAnimationFile->Busy();
}

void JumboTronLoader::LoadDynamicAnimation(const char* name, tJumboTronAnimation& anim)
{
    const unsigned hash = tAsyncBaseFile::BuildHash(name);
    // A missing archive gives size 0, and the size test below then ends the request before
    // pAnimationFile is dereferenced.
    const int size = pAnimationFile != nullptr ? pAnimationFile->GetItemSize(hash) : 0;
    anim.m_bValid = false;
    anim.m_nCurrentFrame = 0;
    anim.m_nFrameCount = size / kJumboFrameBytes;
    bSNPrintf(anim.m_szAnimation, sizeof anim.m_szAnimation, "%s", name);
    // State, target and size are in place before GetItemTo is called, because DynamicArrived works
    // from them.
    loadingState = AFL_PENDING;
    pPendingAnim = &anim;
    pendingSize = size;
    // A clip that is not there, or does not fit the buffer made for the
    // largest, is over at once and shows nothing.
    if (size <= 0 || size > dynamicBufferSize || dynamicAnimSet.pChunk == nullptr ||
        pAnimationFile->GetItemTo(hash, dynamicAnimSet.pChunk, DynamicArrived, reinterpret_cast<intptr_t>(this)) ==
            nullptr) {
        anim.m_nFrameCount = 0;
        for (DadiTexture*& t : anim.m_pAnimTex)
            t = nullptr;
        pPendingAnim = nullptr;
        loadingState = AFL_COMPLETE;
    }
    // One buffer serves every clip: a request while another is landing
    // redirects that read (the archive gives the buffer the newer item), so
    // two reads never share it and the arrival binds the newer clip.
}

// The loader travels through the callback's integer parameter. With no pending animation the
// arrival is ignored. AFL_COMPLETE says only that the read is over: a clip whose first frame fails
// its checks also completes, so m_bValid tells whether there is something to show.
void JumboTronLoader::DynamicArrived(bFile*, intptr_t param)
{
    JumboTronLoader* loader = reinterpret_cast<JumboTronLoader*>(param);
    if (loader->pPendingAnim == nullptr)
        return;
    JumboTronBindFrames(static_cast<uint8_t*>(loader->dynamicAnimSet.pChunk), loader->pendingSize,
                        loader->dynamicAnimSet, *loader->pPendingAnim);
    loader->pPendingAnim = nullptr;
    loader->loadingState = AFL_COMPLETE;
}

void JumboTronLoader::LoadTeamLogo(const char* name, tJumboTronAnimation& anim)
{
    anim.m_bValid = false;
    anim.m_nCurrentFrame = 0;
    anim.m_nFrameCount = 0;
    bSNPrintf(anim.m_szAnimation, sizeof anim.m_szAnimation, "%s", name);
    // The previous logo's buffer goes first, since the set holds one item at a time. An animation
    // still bound to it must not be drawn after this.
    PurgeAnimations();
    if (pAnimationFile == nullptr)
        return;
    int size = 0;
    teamLogoAnimSet.pChunk = pAnimationFile->LoadItem(tAsyncBaseFile::BuildHash(name), &size, BMALLOC_ALIGN_64);
    JumboTronBindFrames(static_cast<uint8_t*>(teamLogoAnimSet.pChunk), size, teamLogoAnimSet, anim);
}

void JumboTronLoader::PurgeAnimations()
{
    if (teamLogoAnimSet.pChunk != nullptr)
        bFree(teamLogoAnimSet.pChunk);
    teamLogoAnimSet.pChunk = nullptr;
}
