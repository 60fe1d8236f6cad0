// Fields queued to SDL2 audio. The module's clock is the video's fields, not
// the device: when the device falls behind or runs ahead of the fields, the
// queue is kept short by dropping a field rather than by changing the game's
// time.
#include "host/iop/sound/SoundOutput.h"

#include <SDL.h>

#include <string>

#include "host/ee/ee.h"

namespace {

SDL_AudioDeviceID gDevice = 0;
bool gFailed = false;
// About a tenth of a second queued at most: enough to ride out a late
// frame, short enough that sound follows the picture.
constexpr Uint32 kMaxQueuedBytes = 4800 * 2 * sizeof(int16_t);

bool openDevice()
{
    if (gDevice)
        return true;
    if (gFailed)
        return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        gFailed = true;
        eeWarn((std::string("no sound: ") + SDL_GetError()).c_str());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = nullptr;  // fields are queued
    gDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!gDevice) {
        gFailed = true;
        eeWarn((std::string("no sound: ") + SDL_GetError()).c_str());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(gDevice, 0);
    return true;
}

} // namespace

void sndOutputQueue(const int16_t* frames, int count)
{
    if (count <= 0 || !openDevice())
        return;
    if (SDL_GetQueuedAudioSize(gDevice) > kMaxQueuedBytes)
        return;
    SDL_QueueAudio(gDevice, frames, static_cast<Uint32>(count) * 2 * sizeof(int16_t));
}

void sndOutputClose()
{
    if (!gDevice)
        return;
    SDL_CloseAudioDevice(gDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gDevice = 0;
}
