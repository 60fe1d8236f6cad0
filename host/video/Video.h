// The TV: what the GS's display circuits show, in a window or as PNG files.
//
// With a display and without --headless the picture is presented in an SDL2
// window after every vertical blank, scaled to the largest 4:3 rectangle the
// window holds (letterboxed); closing the window ends the main loop.
// Headless, SDL is never touched. Screenshots are taken in any mode: the
// picture on screen at vertical blank FRAME (counted from 1 at start-up), so
// that the boot splash and the loading animation, which run outside the
// main loop's passes, can be caught too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VideoScreenshot {
    long frame = 0;
    std::string path;
};

// Parses the value of --screenshot, "FRAME:FILE.png" (FRAME a whole number
// from 1; FILE not empty and ending in ".png"). On failure returns false
// with the reason in *error.
bool videoParseScreenshot(const char* text, VideoScreenshot* shot, std::string* error);

// Whether a screenshot can be written where it is asked for: its folder
// exists and may be written, and the name is not a folder. Checked when the
// options are read, so that a run is not wasted on a picture that cannot be
// kept. On failure returns false with the reason in *error.
bool videoCheckScreenshotPath(const std::string& path, std::string* error);

// Starts the video output: the window unless headless (or no display is
// available), and the screenshots to take. Call once, after eeInit.
void videoInit(bool headless, const std::vector<VideoScreenshot>& screenshots);
// At the end of a run: names (as a warning) every screenshot that was not
// written, because its write failed or the run ended before its vertical
// blank, and returns how many there were; 0 when every one was written.
int videoFinishScreenshots();
// Closes the window; screenshots not reached are forgotten.
void videoShutdown();
bool videoWindowOpen();
// How often the window was drawn since it opened: a picture that has not
// changed since the last blank is not drawn again.
long videoWindowPresents();
// How often the picture was read out for the window since it opened: at a
// blank only when the GS has been given something since the last read-out,
// or the window must be drawn afresh.
long videoWindowReadOuts();
// Where the picture goes in a window of the given size: the largest 4:3
// rectangle, centred (bars left and right, or above and below).
void videoLetterbox(int windowWidth, int windowHeight, int* x, int* y, int* w, int* h);
// Input code that needs SDL's events (device hot-plug, text) sees each one
// here, as a const SDL_Event*; the window takes them from SDL's queue once
// per vertical blank.
using VideoEventListener = void (*)(const void* sdlEvent);
void videoAddEventListener(VideoEventListener listener);

// The vertical blank: takes the screenshots due by now, presents the
// displayed picture in the window and handles the window's events. Called on
// the main thread.
void videoOnVBlank();

// Hash of the picture on screen now (the GS display readout); the same
// picture always gives the same value.
uint64_t videoFrameHash();

// Writes the picture on screen now as a PNG. With no display circuit
// enabled the TV shows black: a black picture of the game's full size. On
// failure the reason goes to *error when error is not null.
bool videoWriteScreenshot(const char* path, std::string* error = nullptr);
