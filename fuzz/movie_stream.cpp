// Movie streams (".pss"): arbitrary bytes demultiplexed from a ring the way
// the movie player does it, the video packets into a video ring and the
// sound packets counted, then every picture decoded from what the video
// ring received. The input lies in memory the sanitiser watches and is
// exactly as large as the input; a start within the ring comes from the
// first byte, so that packets wrap its end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/ipu/libmpeg.h"

namespace {

struct Rings {
    const uint8_t* ring = nullptr;
    int ringSize = 0;
    std::vector<uint8_t> video;
    size_t sound = 0;
};

void copyOut(const Rings& r, const sceMpegCbDataStr* s, std::vector<uint8_t>& to)
{
    const int start = static_cast<int>(s->data - r.ring);
    for (int i = 0; i < s->len; ++i)
        to.push_back(r.ring[(start + i) % r.ringSize]);
}

int takeVideo(sceMpeg*, sceMpegCbDataStr* s, void* p)
{
    Rings* r = static_cast<Rings*>(p);
    if (s->len < 0 || s->len > r->ringSize || r->video.size() > (1u << 20))
        return 1;
    copyOut(*r, s, r->video);
    return 1;
}

int takeSound(sceMpeg*, sceMpegCbDataStr* s, void* p)
{
    Rings* r = static_cast<Rings*>(p);
    if (s->len > 0 && s->len <= r->ringSize) {
        std::vector<uint8_t> bytes;
        copyOut(*r, s, bytes);
        r->sound += bytes.size();
    }
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    // The ring: the input, rotated by its first byte's share of it.
    const size_t n = size - 1;
    std::vector<uint8_t> ring(n);
    const size_t start = data[0] * n / 256;
    for (size_t i = 0; i < n; ++i)
        ring[(start + i) % n] = data[1 + i];
    sceMpeg mp;
    if (sceMpegCreate(&mp, nullptr, 0) != 0)
        return 0;
    Rings r;
    r.ring = ring.data();
    r.ringSize = static_cast<int>(n);
    sceMpegAddStrCallback(&mp, sceMpegStrM2V, 0, takeVideo, &r);
    sceMpegAddStrCallback(&mp, sceMpegStrPCM, 0, takeSound, &r);
    int left = static_cast<int>(n);
    int at = static_cast<int>(start);
    while (left > 0) {
        const int used = sceMpegDemuxPssRing(&mp, ring.data() + at, left, ring.data(), static_cast<int>(n));
        if (used <= 0 || used > left)
            break;
        left -= used;
        at = (at + used) % static_cast<int>(n);
    }
    // Every picture of what reached the video ring, into a buffer of the
    // player's size.
    std::vector<uint8_t> picture(896 * 1024);
    sceMpegInputRing(&mp, r.video.data(), static_cast<int>(r.video.size()));
    sceMpegInputAdd(&mp, static_cast<int>(r.video.size()));
    for (int pictures = 0; pictures < 64 && sceMpegGetPicture(&mp, picture.data(), 896) == 0; ++pictures) {
    }
    sceMpegDelete(&mp);
    return 0;
}
