// The head files: arbitrary bytes read as the reference-head file, and, once
// a head is built, as an offset chunk against it and as a face texture item.
// Each image lies in memory the sanitiser watches and is exactly as large as
// its part of the input; the first byte says where the head ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "Global/src/human/FaceLoaders.h"
#include "Global/src/human/ReferenceHead.h"
#include "bWare/inc/bChunk.h"
#include "host/ee/ee.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "fuzz/common/FileFuzzSupport.h"

namespace {
// Keeps the reads of the unpacked offsets from being optimised away.
volatile float gTouched;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        eeSetWarningsQuiet(true);
        HumanMaterials::Initialize();
        return true;
    }();
    (void)ready;
    if (size < 1 || size > filefuzz::kMaxInput)
        return 0;
    // The head takes the first part, the item the rest.
    const size_t split = std::min(size - 1, size_t(data[0]) * 64 + 8);
    uint8_t* head = filefuzz::CopyInput(data + 1, split);
    bChunk chunk(head, head + split, head + split, "fuzz.phead");
    if (referenceHead.BuildFrom(&chunk)) {
        const size_t rest = size - 1 - split;
        uint8_t* item = filefuzz::CopyInput(data + 1 + split, rest);
        bChunk offsets(item, item + rest, item + rest, "fuzz.pck");
        FacialExprDelta* out = static_cast<FacialExprDelta*>(std::malloc(referenceHead.m_ExprDeltaArraySize + 1));
        if (referenceHead.ConvertFacialExpression(&offsets, out) && referenceHead.m_ExprDeltaArraySize >= 12)
            gTouched = out[referenceHead.m_ExprDeltaArraySize / 12 - 1].x;
        std::free(out);
        void* texture = faceTextureLoader.ItemLoaded(nullptr, reinterpret_cast<char*>(item), static_cast<unsigned>(rest), 0, 0);
        if (texture != nullptr)
            faceTextureLoader.DeleteItem(texture, 0);
        std::free(item);
    }
    referenceHead.Release();
    std::free(head);
    return 0;
}
