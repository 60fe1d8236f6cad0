// The video board's clips: the archive "stadii/Jumbotron/Animations.pck",
// one item per clip found by the hash of its name. An item is a run of
// frames of 8448 bytes; each frame is a chunk holding a name chunk (the
// frame's texture name, whose last two characters before the extension are
// its 1-based number) and a texture chunk (the 16-byte texture header and
// the texels).
#pragma once

#include <cstdint>

#include "psx2/dadi/inc/DadiTexture.h"

class tAsyncResLiteFile;

constexpr int kJumboFrameBytes = 8448;
constexpr int kJumboMaxFrames = 12;
constexpr uint8_t kJumboFrameUnset = 255;
constexpr const char* kJumboAnimationFile = "stadii/Jumbotron/Animations.pck";

struct tJumboTronAnimation {
    tJumboTronAnimation();

    // Fills the display order from the frames' numbers: entry k names the
    // frame numbered k + 1; entries no frame claims stay unset.
    void DetermineFrameOrder();
    // Back to "none" with no frames.
    void Clear();

    bool m_bValid = false;
    DadiTexture* m_pAnimTex[kJumboMaxFrames] = {};
    int32_t m_nFrameCount = 0;
    int32_t m_nCurrentFrame = 0;
    char m_szAnimation[32] = {};
    uint8_t m_nFrameTable[kJumboMaxFrames] = {};
};

// One set of frame textures over one item buffer.
struct JumboLoaderAnimSet {
    void* pChunk = nullptr;
    DadiTexture pTexture[kJumboMaxFrames];
};

enum AFLType { AFL_CLEAR, AFL_PENDING, AFL_COMPLETE };

// Binds the frames of an item (size bytes at buffer) to the set's textures
// and the animation: the first frames of a longer clip, each checked (its
// chunks inside the frame, its name ended inside its chunk, its texture
// header sound and its texels inside the frame). Names are lower-cased and
// cut at their extension in place. Returns the frames bound; a damaged
// frame ends the clip there.
int JumboTronBindFrames(uint8_t* buffer, int size, JumboLoaderAnimSet& set, tJumboTronAnimation& anim);

class JumboTronLoader {
public:
    JumboTronLoader() = default;
    ~JumboTronLoader();
    JumboTronLoader(const JumboTronLoader&) = delete;
    JumboTronLoader& operator=(const JumboTronLoader&) = delete;

    // Opens the archive and sizes the dynamic buffer for its largest item.
    void Initialize(const char* path = kJumboAnimationFile);
    // Starts reading a clip into the dynamic buffer; the animation becomes
    // valid when it is in. A clip the archive does not hold completes at
    // once, not valid, so that whoever waits for it goes on.
    void LoadDynamicAnimation(const char* name, tJumboTronAnimation& anim);
    // Reads a clip at once into a buffer of its own.
    void LoadTeamLogo(const char* name, tJumboTronAnimation& anim);
    bool AnimationLoaded() const { return loadingState == AFL_COMPLETE; }
    void ResetLoadedFlag() { loadingState = AFL_CLEAR; }
    // Frees the logo's buffer.
    void PurgeAnimations();
    // Closes the archive and frees both buffers (the end of the run).
    void Shutdown();
    bool Busy() const;

    JumboLoaderAnimSet teamLogoAnimSet;
    JumboLoaderAnimSet dynamicAnimSet;
    tAsyncResLiteFile* pAnimationFile = nullptr;
    AFLType loadingState = AFL_CLEAR;
    int dynamicBufferSize = 0;
    static constexpr int nExtensionLength = 2;

private:
    static void DynamicArrived(class bFile* file, intptr_t loader);
    tJumboTronAnimation* pPendingAnim = nullptr;
    int pendingSize = 0;
};
