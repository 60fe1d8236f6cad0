// The video board's clip items: arbitrary bytes bound as frames in place.
// Every frame bound must have its name ended inside the item, its texture's
// texels and palette inside the item on a quadword, and the display order
// must name only frames bound. The item lies in memory the sanitiser
// watches and is exactly as large as the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Global/src/jumbotron/JumboTronLoader.h"
#include "fuzz/common/FileFuzzSupport.h"

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "jumbotron_frames: %s\n", what);
    std::abort();
}

using filefuzz::Inside;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    filefuzz::QuietWarnings();
    if (size > filefuzz::kMaxInput)
        return 0;
    uint8_t* item = filefuzz::CopyInput(data, size);
    static JumboLoaderAnimSet set;
    tJumboTronAnimation anim;
    const int frames = JumboTronBindFrames(item, static_cast<int>(size), set, anim);
    if (frames < 0 || frames > kJumboMaxFrames || frames != anim.m_nFrameCount)
        Broken("a frame count outside the clip");
    if (anim.m_bValid != (frames > 0))
        Broken("a clip valid without frames");
    for (int f = 0; f < frames; ++f) {
        const DadiTexture* t = anim.m_pAnimTex[f];
        if (t == nullptr || t->name == nullptr)
            Broken("a frame bound without its texture or name");
        if (!Inside(t->name, 1, item, size) ||
            std::memchr(t->name, 0, static_cast<size_t>(item + size - reinterpret_cast<const uint8_t*>(t->name))) ==
                nullptr)
            Broken("a name runs past the item");
        if ((reinterpret_cast<uintptr_t>(t->pTexels) & 15) != 0)
            Broken("texels off their quadword");
        const int pixels = t->data.PixelArraySize();
        const int clut = t->data.ClutSize();
        const size_t bytes = static_cast<size_t>(clut > 0 ? ((pixels + 15) & ~15) + clut : pixels);
        if (t->data.BitsPerPixel() == 0 || !Inside(t->pTexels, bytes, item, size))
            Broken("texels run past the item");
    }
    for (int k = frames; k < kJumboMaxFrames; ++k)
        if (anim.m_pAnimTex[k] != nullptr)
            Broken("a texture past the frames bound");
    for (uint8_t slot : anim.m_nFrameTable)
        if (slot != kJumboFrameUnset && slot >= frames)
            Broken("the display order names a frame not bound");
    std::free(item);
    return 0;
}
