// The window library's table: bound from the library the system's loader
// finds by name, or refused whole, with the reason, when that file is not
// the library or lacks a function the host calls.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "host/video/SdlLibrary.h"

namespace {

namespace fs = std::filesystem;

// Whether every entry of the table is bound.
bool wholeTable(const SdlLibrary& t)
{
    bool all = true;
#define KREXPRO_SDL_CHECK(name) all = all && t.name != nullptr;
    KREXPRO_SDL_FUNCTIONS(KREXPRO_SDL_CHECK)
#undef KREXPRO_SDL_CHECK
    return all;
}

bool emptyTable(const SdlLibrary& t)
{
    bool none = true;
#define KREXPRO_SDL_CHECK(name) none = none && t.name == nullptr;
    KREXPRO_SDL_FUNCTIONS(KREXPRO_SDL_CHECK)
#undef KREXPRO_SDL_CHECK
    return none;
}

TEST(SdlLibrary, BindsEveryFunctionOfTheLibraryThisTestIsLinkedWith)
{
    SdlLibrary table;
    std::string error;
    ASSERT_TRUE(sdlLoadLibrary(kSdlLibraryFile, &table, &error)) << error;
    EXPECT_TRUE(wholeTable(table));
    // The same library, not a second copy: SDL's state is one.
    EXPECT_EQ(table.PollEvent, &SDL_PollEvent);
    EXPECT_EQ(table.CreateWindow, &SDL_CreateWindow);
    EXPECT_EQ(table.CloseAudioDevice, &SDL_CloseAudioDevice);
    // And what the program loads once is that table.
    ASSERT_TRUE(sdlLoad());
    EXPECT_EQ(sdl().GameControllerRumble, &SDL_GameControllerRumble);
    EXPECT_TRUE(wholeTable(sdl()));
}

TEST(SdlLibrary, RefusesWhatIsNotTheLibraryWithTheReason)
{
    const fs::path folder = fs::temp_directory_path() / ("krexpro-sdl-library-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path notALibrary = folder / "libnot-a-library.so";
    std::ofstream(notALibrary) << "not a shared library\n";
    const struct {
        std::string file;
        std::string reason;   // a part of the error
    } cases[] = {
        {"libkrexpro-no-such-library.so.0", "libkrexpro-no-such-library.so.0"},
        {notALibrary.string(), notALibrary.string()},
        // A real library, but not this one: the first function missing is named.
        {"libm.so.6", "libm.so.6 lacks SDL_InitSubSystem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SdlLibrary table;
        table.PollEvent = &SDL_PollEvent;   // a table already bound is not left half so
        std::string error;
        EXPECT_FALSE(sdlLoadLibrary(c.file.c_str(), &table, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(emptyTable(table));
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

} // namespace
