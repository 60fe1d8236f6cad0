// SDL2, which draws the window, plays the sound and reads the controllers,
// is loaded the first time one of them opens, not linked: a headless run
// never maps it nor the libraries it brings (X11, Wayland, ALSA, PulseAudio,
// D-Bus, ...), a few megabytes of a match's memory.
//
// The host calls SDL only through this table: sdl().CreateWindow(...).
#pragma once

#include <SDL.h>

#include <string>

// Every SDL function the host calls, by its name less the "SDL_" prefix.
#define KREXPRO_SDL_FUNCTIONS(X)                                                                        \
    X(InitSubSystem) X(QuitSubSystem) X(GetError) X(SetHint) X(GetCurrentVideoDriver) X(PollEvent)      \
    X(CreateWindow) X(DestroyWindow) X(GetWindowFlags) X(GL_MakeCurrent) X(CreateRenderer)              \
    X(DestroyRenderer) X(GetRendererOutputSize) X(CreateTexture) X(DestroyTexture) X(UpdateTexture)     \
    X(SetTextureBlendMode) X(SetRenderDrawColor) X(RenderClear) X(RenderCopy) X(RenderPresent)          \
    X(StartTextInput) X(GetKeyboardState) X(NumJoysticks) X(IsGameController)                           \
    X(JoystickGetDeviceInstanceID) X(JoystickInstanceID) X(GameControllerOpen) X(GameControllerClose)   \
    X(GameControllerGetJoystick) X(GameControllerGetButton) X(GameControllerGetAxis)                    \
    X(GameControllerRumble) X(OpenAudioDevice) X(PauseAudioDevice) X(CloseAudioDevice)

struct SdlLibrary {
#define KREXPRO_SDL_MEMBER(name) decltype(&SDL_##name) name = nullptr;
    KREXPRO_SDL_FUNCTIONS(KREXPRO_SDL_MEMBER)
#undef KREXPRO_SDL_MEMBER
};

// The library of SDL2's stable interface, whatever its minor version.
constexpr const char* kSdlLibraryFile = "libSDL2-2.0.so.0";

// Loads a library by file name and binds the table; on failure returns
// false with why in *error ("FILE: cannot open ...", or the first function
// it lacks). Nothing stays loaded after a failure.
bool sdlLoadLibrary(const char* fileName, SdlLibrary* table, std::string* error);

// Loads SDL2 the first time it is asked for; later calls give the first
// answer again. When it cannot be loaded, the first call says so in one
// warning (the run goes on without a window, sound or controllers) and
// every call returns false.
bool sdlLoad();
// The table, once sdlLoad has returned true.
const SdlLibrary& sdl();
