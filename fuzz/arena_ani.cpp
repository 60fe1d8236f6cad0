// The arena props' key-frame files (".ani"): arbitrary bytes indexed in
// place, every track found by its own name and posed at times before,
// between and after its keys. The image lies in memory the sanitiser watches
// and is exactly as large as the input. A name, record or key array lying
// past the file, or a track found without its record, stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "Global/src/arenascript/AnimationData.h"
#include "fuzz/common/FileFuzzSupport.h"

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "arena_ani: %s\n", what);
    std::abort();
}

// Keeps the poses from being optimised away.
volatile float gSum;

using filefuzz::Inside;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    filefuzz::QuietWarnings();
    if (size > filefuzz::kMaxInput)
        return 0;
    uint8_t* image = filefuzz::CopyInput(data, size);
    cAnimationData a;
    a.Adopt(image, static_cast<int>(size));
    if (a.m_pPosKeys && !Inside(a.m_pPosKeys, 16ull * a.m_NumPosKeys, image, size))
        Broken("the position keys run past the file");
    if (a.m_pRotKeys && !Inside(a.m_pRotKeys, 20ull * a.m_NumRotKeys, image, size))
        Broken("the rotation keys run past the file");
    if (a.m_pScaleKeys && !Inside(a.m_pScaleKeys, 16ull * a.m_NumScaleKeys, image, size))
        Broken("the scale keys run past the file");
    float sum = 0.0f;
    for (int i = 0; i < a.m_NumNames; ++i) {
        if (!Inside(a.m_ObjectNames[i], 1, image, size))
            Broken("a name lies outside the file");
        const int track = a.FindTrack(a.m_ObjectNames[i]);
        if (track >= a.m_NumAnimationInfos)
            Broken("a track without its record");
        for (float t : {-1.0f, 0.0f, 0.37f, 1.0f, 1e6f}) {
            bool hidden = false;
            const bMatrix4x4 m = a.GetMatrix(track, t, hidden);
            // Keys are the file's own floats: only their sum is taken, so
            // that reading each element is not optimised away.
            sum += m.m11 + m.m41;
        }
    }
    for (int i = 0; i < a.m_NumAnimationInfos; ++i)
        if (!Inside(a.m_ObjectAnimInfos[i], sizeof(tObjectAnimInfo), image, size))
            Broken("a track record lies outside the file");
    // The buffer is the fuzzer's: hand it back before the data goes.
    a.pLoadedData = nullptr;
    std::free(image);
    gSum = sum;
    return 0;
}
