// Fields handed to SDL2 audio. The module's clock is the video's fields, not
// the device: the ring between them absorbs late frames and drift, and the
// device's callback reads it without a lock, so that the game thread never
// waits on the device (SDL runs its callback with the device locked, which a
// queue fed from the game thread would have to take too).
#include "host/iop/sound/SoundOutput.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "host/ee/ee.h"
#include "host/video/SdlLibrary.h"

SndOutputRing::SndOutputRing(int capacityFrames, int cushionFrames)
    : capacity_(std::max(capacityFrames, 1)), cushion_(std::clamp(cushionFrames, 0, capacity_)),
      samples_(new int16_t[static_cast<size_t>(capacity_) * 2]())
{
}

int SndOutputRing::queuedFrames() const
{
    return static_cast<int>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}

bool SndOutputRing::push(const int16_t* frames, int count)
{
    if (count <= 0)
        return true;
    const uint64_t written = written_.load(std::memory_order_relaxed);
    const uint64_t read = read_.load(std::memory_order_acquire);
    if (written - read + static_cast<uint64_t>(count) > static_cast<uint64_t>(capacity_)) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    for (int i = 0; i < count;) {
        size_t at = static_cast<size_t>((written + static_cast<uint64_t>(i)) % static_cast<uint64_t>(capacity_));
        int n = std::min(count - i, capacity_ - static_cast<int>(at));
        std::memcpy(&samples_[at * 2], frames + static_cast<size_t>(i) * 2, static_cast<size_t>(n) * 2 * sizeof(int16_t));
        i += n;
    }
    // Published after the samples: the reader sees them whole.
    written_.store(written + static_cast<uint64_t>(count), std::memory_order_release);
    return true;
}

void SndOutputRing::pull(int16_t* out, int count)
{
    const uint64_t read = read_.load(std::memory_order_relaxed);
    const uint64_t available = written_.load(std::memory_order_acquire) - read;
    if (!playing_ && available >= static_cast<uint64_t>(cushion_) && available > 0)
        playing_ = true;
    int n = playing_ ? static_cast<int>(std::min<uint64_t>(available, static_cast<uint64_t>(count))) : 0;
    for (int i = 0; i < n;) {
        size_t at = static_cast<size_t>((read + static_cast<uint64_t>(i)) % static_cast<uint64_t>(capacity_));
        int run = std::min(n - i, capacity_ - static_cast<int>(at));
        std::memcpy(out + static_cast<size_t>(i) * 2, &samples_[at * 2], static_cast<size_t>(run) * 2 * sizeof(int16_t));
        i += run;
    }
    std::memset(out + static_cast<size_t>(n) * 2, 0, static_cast<size_t>(count - n) * 2 * sizeof(int16_t));
    if (playing_ && n < count) {
        playing_ = false;
        underruns_.fetch_add(1, std::memory_order_relaxed);
    }
    // Released after the copy: the writer reuses the frames only then.
    read_.store(read + static_cast<uint64_t>(n), std::memory_order_release);
}

namespace {

// Three fields in before the device starts: a frame may run two fields late
// without a gap. A tenth of a second at most: sound follows the picture.
constexpr int kCushionFrames = 3 * 801;
constexpr int kRingFrames = 4800;
// The device's own buffer: a fiftieth of a second, a whole number of
// milliseconds (SDL's file-writing driver paces itself in those).
constexpr int kDeviceFrames = 960;

SDL_AudioDeviceID gDevice = 0;
bool gFailed = false;
// Freed only once the device is closed: the device's thread may read it
// until then, even while the program's statics are being destroyed.
SndOutputRing* gRing = nullptr;

void fillDevice(void* ring, Uint8* stream, int bytes)
{
    static_cast<SndOutputRing*>(ring)->pull(reinterpret_cast<int16_t*>(stream),
                                            bytes / static_cast<int>(2 * sizeof(int16_t)));
}

bool openDevice()
{
    if (gDevice)
        return true;
    if (gFailed)
        return false;
    if (!sdlLoad()) {
        gFailed = true;
        return false;
    }
    if (sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) {
        gFailed = true;
        eeWarn((std::string("no sound: ") + sdl().GetError()).c_str());
        return false;
    }
    gRing = new SndOutputRing(kRingFrames, kCushionFrames);
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = fillDevice;
    want.userdata = gRing;
    // Exactly this format: the callback writes it as it is.
    gDevice = sdl().OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!gDevice) {
        gFailed = true;
        eeWarn((std::string("no sound: ") + sdl().GetError()).c_str());
        sdl().QuitSubSystem(SDL_INIT_AUDIO);
        delete gRing;
        gRing = nullptr;
        return false;
    }
    sdl().PauseAudioDevice(gDevice, 0);
    return true;
}

} // namespace

void sndOutputQueue(const int16_t* frames, int count)
{
    if (count <= 0 || !openDevice())
        return;
    gRing->push(frames, count);
}

void sndOutputClose()
{
    if (!gDevice)
        return;
    // Closing waits for a callback under way; the ring outlives it.
    sdl().CloseAudioDevice(gDevice);
    sdl().QuitSubSystem(SDL_INIT_AUDIO);
    gDevice = 0;
    delete gRing;
    gRing = nullptr;
}
