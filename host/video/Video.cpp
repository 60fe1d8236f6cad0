#include "host/video/Video.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

#include "host/dma/DmaInternal.h"
#include "host/ee/ee.h"
#include "host/gs/GsMemory.h"
#include "host/gs/GsSynthesizer.h"
#include "host/video/Png.h"
#include "host/video/SdlLibrary.h"

namespace {

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The presenting thread's alone while it runs.
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
};

Window gWindow;

// The window is drawn on a thread of its own. Scaling and presenting a
// picture takes milliseconds (many with a software GL), which the game's
// thread would otherwise spend at every blank it shows a new picture; it
// only reads the picture out and hands it over. A picture the presenter has
// not taken yet when the next one comes is replaced by it: the window skips
// it, as a slow monitor would, and the game never waits for the window.
struct Presenter {
    std::thread thread;
    std::mutex mutex;                // guards the members below
    std::condition_variable wake;    // a picture handed over, or the end
    std::condition_variable done;    // the presenter has nothing left to draw
    std::vector<uint32_t> handed;
    int handedWidth = 0;
    int handedHeight = 0;
    bool pending = false;
    bool busy = false;
    bool quit = false;
    // The window must be drawn again even if the picture has not changed:
    // it was uncovered, resized or just opened.
    bool stale = true;
    long presents = 0;
    // SDL's renderer is not safe from two threads at once, and the window's
    // events reach it (a resize) on the thread that takes them: whichever
    // thread uses it holds this.
    std::mutex renderer;
    // Blanks in a row whose events waited because the presenter was drawing.
    int eventsPutOff = 0;

    // A run that ends without closing the window still ends the thread.
    ~Presenter()
    {
        if (!thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_all();
        thread.join();
    }
};

Presenter gPresenter;
std::vector<VideoScreenshot> gScreenshots;
// Per screenshot: 0 not yet due, 1 written, -1 its write failed.
std::vector<int> gScreenshotState;
// The picture read at this blank (the main thread's), and the one being
// drawn and the one the window shows (the presenter's).
std::vector<uint32_t> gPicture, gDrawing, gShown;

// What the TV shows now: the display readout, or black at the game's size
// when no read circuit is on. The picture and what the readout takes to make
// it are the host's, in the system heap: on the game's thread they would
// otherwise come from its pool 0, and the window's pictures, made at its
// first blanks and kept, would move where the game's buffers fall.
void readPicture(std::vector<uint32_t>* rgba, int* w, int* h)
{
    eeHostHeap hostHeap;
    {
        std::lock_guard<std::recursive_mutex> lock(dmaMachineMutex());
        if (gsReadDisplay(rgba, w, h))
            return;
    }
    *w = 512;
    *h = eeGetConfig().pal ? 512 : 448;
    rgba->assign(static_cast<size_t>(*w) * static_cast<size_t>(*h), 0xFF000000u);
}

void startPresenter();
void stopPresenter();

// What the GS had been given when the picture was last read out, and how
// many read-outs the window has made.
bool gReadOut = false;
uint64_t gReadAtWrites = 0;
long gReadOuts = 0;

void closeWindow()
{
    stopPresenter();
    if (gWindow.texture)
        sdl().DestroyTexture(gWindow.texture);
    if (gWindow.renderer)
        sdl().DestroyRenderer(gWindow.renderer);
    if (gWindow.window) {
        sdl().DestroyWindow(gWindow.window);
        sdl().QuitSubSystem(SDL_INIT_VIDEO);
    }
    gWindow = Window{};
    gDrawing.clear();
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
    if (!sdlLoad())
        return;
    if (sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
        char message[300];
        std::snprintf(message, sizeof message, "no display (%s); running without a window", sdl().GetError());
        eeWarn(message);
        return;
    }
    if (drawsNowhere(sdl().GetCurrentVideoDriver())) {
        sdl().QuitSubSystem(SDL_INIT_VIDEO);
        eeWarn("no display; running without a window");
        return;
    }
    sdl().SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The renderer's calls only queue their work until the present, so that
    // a resize's viewport, which SDL sets on the thread taking the events,
    // reaches the drawing thread's context and no other.
    sdl().SetHint(SDL_HINT_RENDER_BATCHING, "1");
    gWindow.window = sdl().CreateWindow("krexpro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (gWindow.window)
        gWindow.renderer = sdl().CreateRenderer(gWindow.window, -1, 0);
    if (!gWindow.renderer) {
        char message[300];
        std::snprintf(message, sizeof message, "cannot open a window (%s); running without one", sdl().GetError());
        eeWarn(message);
        closeWindow();
        return;
    }
    startPresenter();
}

// A still screen is not drawn again: the window keeps what it shows, and
// scaling and presenting the picture costs as much as reading it out.
// The presenter's thread; false when nothing was drawn.
bool draw(const std::vector<uint32_t>& picture, int w, int h, bool stale)
{
    if (!stale && gWindow.texture && gWindow.textureWidth == w && gWindow.textureHeight == h && picture == gShown)
        return false;
    std::lock_guard<std::mutex> lock(gPresenter.renderer);
    if (!gWindow.texture || gWindow.textureWidth != w || gWindow.textureHeight != h) {
        if (gWindow.texture)
            sdl().DestroyTexture(gWindow.texture);
        // Red in the low byte of each word: ABGR8888 as SDL names packed formats.
        gWindow.texture =
            sdl().CreateTexture(gWindow.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        gWindow.textureWidth = w;
        gWindow.textureHeight = h;
        if (!gWindow.texture)
            return false;
        sdl().SetTextureBlendMode(gWindow.texture, SDL_BLENDMODE_NONE);
    }
    sdl().UpdateTexture(gWindow.texture, nullptr, picture.data(), w * 4);
    int outputWidth = 0, outputHeight = 0;
    sdl().GetRendererOutputSize(gWindow.renderer, &outputWidth, &outputHeight);
    SDL_Rect target;
    videoLetterbox(outputWidth, outputHeight, &target.x, &target.y, &target.w, &target.h);
    sdl().SetRenderDrawColor(gWindow.renderer, 0, 0, 0, 255);
    sdl().RenderClear(gWindow.renderer);
    sdl().RenderCopy(gWindow.renderer, gWindow.texture, nullptr, &target);
    sdl().RenderPresent(gWindow.renderer);
    return true;
}

void presenterMain()
{
    Presenter& p = gPresenter;
    std::unique_lock<std::mutex> lock(p.mutex);
    for (;;) {
        p.wake.wait(lock, [] { return gPresenter.pending || gPresenter.quit; });
        if (p.quit)
            break;
        gDrawing.swap(p.handed);
        const int w = p.handedWidth, h = p.handedHeight;
        const bool stale = p.stale;
        p.stale = false;
        p.pending = false;
        p.busy = true;
        lock.unlock();
        const bool drawn = draw(gDrawing, w, h, stale);
        if (drawn)
            gDrawing.swap(gShown);
        lock.lock();
        if (drawn)
            ++p.presents;
        else if (!gWindow.texture)
            p.stale = true;   // nothing could be shown: the next picture is drawn whatever it is
        p.busy = false;
        if (!p.pending)
            p.done.notify_all();
    }
    // The renderer's context belongs to this thread: it is released here so
    // that the window can be closed from the main thread.
    lock.unlock();
    std::lock_guard<std::mutex> renderer(p.renderer);
    if (gWindow.texture)
        sdl().DestroyTexture(gWindow.texture);
    gWindow.texture = nullptr;
    if (gWindow.renderer)
        sdl().DestroyRenderer(gWindow.renderer);
    gWindow.renderer = nullptr;
}

void startPresenter()
{
    // A GL renderer's context is current on the thread that made it (this
    // one); it can be current on only one thread at a time.
    if (sdl().GetWindowFlags(gWindow.window) & SDL_WINDOW_OPENGL)
        sdl().GL_MakeCurrent(gWindow.window, nullptr);
    Presenter& p = gPresenter;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.pending = p.busy = p.quit = false;
        p.stale = true;
        p.presents = 0;
        p.eventsPutOff = 0;
    }
    gReadOut = false;
    gReadOuts = 0;
    p.thread = std::thread(presenterMain);
}

void stopPresenter()
{
    Presenter& p = gPresenter;
    if (!p.thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.quit = true;
    }
    p.wake.notify_all();
    p.thread.join();
}

// The main thread at a blank: the picture read out now goes to the
// presenter, replacing one it has not taken yet. Nothing given to the GS
// since the last read-out leaves the picture as it was, which the window
// shows already, or is about to: it is not read again, unless the window
// must be drawn afresh (uncovered, resized).
void present()
{
    Presenter& p = gPresenter;
    bool stale = false;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        stale = p.stale;
    }
    int w = 0, h = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(dmaMachineMutex());
        const uint64_t writes = gsWriteCount();
        if (gReadOut && writes == gReadAtWrites && !stale)
            return;
        readPicture(&gPicture, &w, &h);
        gReadOut = true;
        gReadAtWrites = writes;
        ++gReadOuts;
    }
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        gPicture.swap(p.handed);
        p.handedWidth = w;
        p.handedHeight = h;
        p.pending = true;
    }
    p.wake.notify_one();
}

// Waits, a bounded time, until the presenter has drawn what it was handed.
void waitForPresenter()
{
    Presenter& p = gPresenter;
    std::unique_lock<std::mutex> lock(p.mutex);
    p.done.wait_for(lock, std::chrono::seconds(5), [] { return !gPresenter.pending && !gPresenter.busy; });
}

std::vector<VideoEventListener> gListeners;

// The window owns SDL's event queue: it takes every event once per blank,
// acts on closing, and shows each event to the listeners (input code).
// Taking events runs SDL's own handlers, the renderer's among them; while
// the presenter draws they wait for the next blank, but never two in a row.
void handleWindowEvents()
{
    Presenter& p = gPresenter;
    std::unique_lock<std::mutex> renderer(p.renderer, std::try_to_lock);
    if (!renderer.owns_lock()) {
        if (p.eventsPutOff < 1) {
            ++p.eventsPutOff;
            return;
        }
        renderer.lock();
    }
    p.eventsPutOff = 0;
    bool stale = false;
    SDL_Event event;
    while (sdl().PollEvent(&event)) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            eeRequestExit();
        if (event.type == SDL_WINDOWEVENT || event.type == SDL_RENDER_TARGETS_RESET ||
            event.type == SDL_RENDER_DEVICE_RESET)
            stale = true;
        for (VideoEventListener listener : gListeners)
            listener(&event);
    }
    if (stale) {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.stale = true;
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

long videoWindowPresents()
{
    if (!gWindow.window)
        return 0;
    waitForPresenter();
    std::lock_guard<std::mutex> lock(gPresenter.mutex);
    return gPresenter.presents;
}

long videoWindowReadOuts() { return gWindow.window ? gReadOuts : 0; }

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
