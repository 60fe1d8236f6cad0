#include "host/video/Video.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "host/dma/DmaInternal.h"
#include "host/ee/ee.h"
#include "host/gs/GsSynthesizer.h"
#include "host/video/Png.h"

namespace {

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    // The window must be drawn again even if the picture has not changed:
    // it was uncovered, resized or just opened.
    bool stale = true;
    long presents = 0;
};

Window gWindow;
std::vector<VideoScreenshot> gScreenshots;
// Per screenshot: 0 not yet due, 1 written, -1 its write failed.
std::vector<int> gScreenshotState;
// The picture read at this blank, and the one the window shows.
std::vector<uint32_t> gPicture, gShown;

// What the TV shows now: the display readout, or black at the game's size
// when no read circuit is on.
void readPicture(std::vector<uint32_t>* rgba, int* w, int* h)
{
    {
        std::lock_guard<std::recursive_mutex> lock(dmaMachineMutex());
        if (gsReadDisplay(rgba, w, h))
            return;
    }
    *w = 512;
    *h = eeGetConfig().pal ? 512 : 448;
    rgba->assign(static_cast<size_t>(*w) * static_cast<size_t>(*h), 0xFF000000u);
}

void closeWindow()
{
    if (gWindow.texture)
        SDL_DestroyTexture(gWindow.texture);
    if (gWindow.renderer)
        SDL_DestroyRenderer(gWindow.renderer);
    if (gWindow.window) {
        SDL_DestroyWindow(gWindow.window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    gWindow = Window{};
    gShown.clear();
}

// SDL falls back to drivers that draw nowhere when there is no display;
// those count only when asked for by name.
bool displayAvailable()
{
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if (requested && *requested)
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool drawsNowhere(const char* driver)
{
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if (requested && *requested)
        return false;
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

void openWindow()
{
    if (!displayAvailable()) {
        eeWarn("no display; running without a window");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        char message[300];
        std::snprintf(message, sizeof message, "no display (%s); running without a window", SDL_GetError());
        eeWarn(message);
        return;
    }
    if (drawsNowhere(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        eeWarn("no display; running without a window");
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    gWindow.window = SDL_CreateWindow("krexpro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (gWindow.window)
        gWindow.renderer = SDL_CreateRenderer(gWindow.window, -1, 0);
    if (!gWindow.renderer) {
        char message[300];
        std::snprintf(message, sizeof message, "cannot open a window (%s); running without one", SDL_GetError());
        eeWarn(message);
        closeWindow();
    }
}

// A still screen is not drawn again: the window keeps what it shows, and
// scaling and presenting the picture costs as much as reading it out.
void present()
{
    int w = 0, h = 0;
    readPicture(&gPicture, &w, &h);
    if (!gWindow.stale && gWindow.texture && gWindow.textureWidth == w && gWindow.textureHeight == h &&
        gPicture == gShown)
        return;
    if (!gWindow.texture || gWindow.textureWidth != w || gWindow.textureHeight != h) {
        if (gWindow.texture)
            SDL_DestroyTexture(gWindow.texture);
        // Red in the low byte of each word: ABGR8888 as SDL names packed formats.
        gWindow.texture =
            SDL_CreateTexture(gWindow.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        gWindow.textureWidth = w;
        gWindow.textureHeight = h;
        if (!gWindow.texture)
            return;
        SDL_SetTextureBlendMode(gWindow.texture, SDL_BLENDMODE_NONE);
    }
    SDL_UpdateTexture(gWindow.texture, nullptr, gPicture.data(), w * 4);
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(gWindow.renderer, &outputWidth, &outputHeight);
    SDL_Rect target;
    videoLetterbox(outputWidth, outputHeight, &target.x, &target.y, &target.w, &target.h);
    SDL_SetRenderDrawColor(gWindow.renderer, 0, 0, 0, 255);
    SDL_RenderClear(gWindow.renderer);
    SDL_RenderCopy(gWindow.renderer, gWindow.texture, nullptr, &target);
    SDL_RenderPresent(gWindow.renderer);
    gPicture.swap(gShown);
    gWindow.stale = false;
    ++gWindow.presents;
}

std::vector<VideoEventListener> gListeners;

// The window owns SDL's event queue: it takes every event once per blank,
// acts on closing, and shows each event to the listeners (input code).
void handleWindowEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            eeRequestExit();
        if (event.type == SDL_WINDOWEVENT || event.type == SDL_RENDER_TARGETS_RESET ||
            event.type == SDL_RENDER_DEVICE_RESET)
            gWindow.stale = true;
        for (VideoEventListener listener : gListeners)
            listener(&event);
    }
}

// The last vertical blank whose screenshots were taken.
unsigned int gScreenshotField = 0;

void takeScreenshotsUpTo(unsigned int field)
{
    for (size_t i = 0; i < gScreenshots.size(); ++i) {
        const VideoScreenshot& shot = gScreenshots[i];
        if (shot.frame <= static_cast<long>(gScreenshotField) || shot.frame > static_cast<long>(field))
            continue;
        std::string error;
        if (videoWriteScreenshot(shot.path.c_str(), &error)) {
            gScreenshotState[i] = 1;
            continue;
        }
        gScreenshotState[i] = -1;
        std::string message = "cannot write the screenshot " + shot.path + ": " + error;
        eeWarn(message.c_str());
    }
    gScreenshotField = field;
}

} // namespace

bool videoParseScreenshot(const char* text, VideoScreenshot* shot, std::string* error)
{
    const char* colon = text ? std::strchr(text, ':') : nullptr;
    if (!colon || colon == text) {
        *error = "expected FRAME:FILE.png";
        return false;
    }
    for (const char* p = text; p < colon; ++p) {
        if (*p < '0' || *p > '9') {
            *error = "the frame must be a whole number";
            return false;
        }
    }
    errno = 0;
    char* end = nullptr;
    long frame = std::strtol(text, &end, 10);
    if (errno != 0 || end != colon || frame < 1 || frame > 1000000000L) {
        *error = "the frame must be a number from 1 to 1000000000";
        return false;
    }
    std::string path = colon + 1;
    if (path.size() < 5 || path.compare(path.size() - 4, 4, ".png") != 0) {
        *error = "the file name must end in .png";
        return false;
    }
    shot->frame = frame;
    shot->path = path;
    return true;
}

bool videoCheckScreenshotPath(const std::string& path, std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path file(path);
    fs::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    if (!fs::is_directory(folder, ec)) {
        *error = "the folder " + folder.string() + " does not exist";
        return false;
    }
    if (fs::is_directory(file, ec)) {
        *error = "it names a folder";
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        *error = "the folder " + folder.string() + " cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    if (fs::exists(file, ec) && access(file.c_str(), W_OK) != 0) {
        *error = std::string("the file cannot be overwritten (") + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

void videoInit(bool headless, const std::vector<VideoScreenshot>& screenshots)
{
    gScreenshots = screenshots;
    gScreenshotState.assign(screenshots.size(), 0);
    gScreenshotField = eeGetVBlankCount();
    if (!headless && !gWindow.window)
        openWindow();
}

int videoFinishScreenshots()
{
    int missing = 0;
    for (size_t i = 0; i < gScreenshots.size(); ++i) {
        if (gScreenshotState[i] == 1)
            continue;
        ++missing;
        if (gScreenshotState[i] < 0)
            continue;  // named when its write failed
        std::string message = "the screenshot " + gScreenshots[i].path + " was not taken: the run ended at vertical blank " +
                              std::to_string(gScreenshotField) + ", before its vertical blank " +
                              std::to_string(gScreenshots[i].frame);
        eeWarn(message.c_str());
    }
    return missing;
}

void videoShutdown()
{
    gScreenshots.clear();
    gScreenshotState.clear();
    closeWindow();
}

bool videoWindowOpen() { return gWindow.window != nullptr; }

long videoWindowPresents() { return gWindow.presents; }

void videoLetterbox(int windowWidth, int windowHeight, int* x, int* y, int* w, int* h)
{
    if (windowWidth * 3 > windowHeight * 4) {
        *h = windowHeight;
        *w = windowHeight * 4 / 3;
    } else {
        *w = windowWidth;
        *h = windowWidth * 3 / 4;
    }
    *x = (windowWidth - *w) / 2;
    *y = (windowHeight - *h) / 2;
}

void videoAddEventListener(VideoEventListener listener)
{
    if (listener && std::find(gListeners.begin(), gListeners.end(), listener) == gListeners.end())
        gListeners.push_back(listener);
}

void videoOnVBlank()
{
    if (!eeIsMainThread())
        return;
    if (!gScreenshots.empty())
        takeScreenshotsUpTo(eeGetVBlankCount());
    if (!gWindow.window)
        return;
    handleWindowEvents();
    if (gWindow.window)
        present();
}

uint64_t videoFrameHash()
{
    std::vector<uint32_t> picture;
    int w = 0, h = 0;
    readPicture(&picture, &w, &h);
    return gsHashPicture(picture.data(), w, h);
}

bool videoWriteScreenshot(const char* path, std::string* error)
{
    std::vector<uint32_t> picture;
    int w = 0, h = 0;
    readPicture(&picture, &w, &h);
    return pngWriteRGBA(path, picture.data(), w, h, error);
}
