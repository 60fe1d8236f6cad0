// Decision-script images: arbitrary bytes walked by the check the loader
// runs before it keeps an image. The first byte of the input is the number
// of plays the image's play switches must hold (1 to 256); the rest is the
// image, in a block exactly its size that the sanitiser watches. A check
// that reads outside the image, refuses without saying why, or takes an
// image for more plays but refuses it for fewer stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Global/src/ai/AIScripts.h"
#include "fuzz/common/FileFuzzSupport.h"

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "smack_image: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > static_cast<size_t>(MAX_SMACK_IMAGE_SIZE) + 1)
        return 0;
    const int plays = data[0] + 1;
    const size_t length = size - 1;
    uint8_t* image = length ? filefuzz::CopyInput(data + 1, length) : nullptr;
    char why[200] = "";
    const bool sound = SmackImageIsSound(image, static_cast<int>(length), plays, why, sizeof why);
    if (!sound && why[0] == '\0')
        Broken("an image refused without a reason");
    if (sound && plays > 1 && !SmackImageIsSound(image, static_cast<int>(length), plays / 2, why, sizeof why))
        Broken("an image taken for more plays refused for fewer");
    std::free(image);
    return 0;
}
