/*
 * Fills a table of SDL2 function pointers at run time, one symbol lookup per name in the header's
 * list. sdlLoad and sdl share one function-local static, so whichever is called first does the
 * loading and other threads wait for it. After a failed load the table holds only null pointers.
 */
#include "host/video/SdlLibrary.h"

#include "host/ee/HostLibrary.h"
#include "host/ee/ee.h"

namespace {

struct Loaded {
    SdlLibrary table;
    bool ok = false;
};

const Loaded& loaded()
{
    static const Loaded library = [] {
        // The host's own memory, whichever thread opens the library first.
        eeHostHeap hostHeap;
        Loaded l;
        std::string why;
        l.ok = sdlLoadLibrary(kSdlLibraryFile, &l.table, &why);
        if (!l.ok)
            eeWarn(("SDL2 cannot be loaded (" + why + "): running without a window, sound or controllers").c_str());
        return l;
    }();
    return library;
}

} // namespace

bool sdlLoadLibrary(const char* fileName, SdlLibrary* table, std::string* error)
{
    std::string why;
    void* library = hostOpenLibrary(fileName, &why);
    if (!library) {
        if (error)
            *error = why;
        *table = SdlLibrary{};
        return false;
    }
    const char* missing = nullptr;
// Expanded once per listed name: the first failed lookup sets missing, which skips the remaining
// lookups and names the function in the error.
#define KREXPRO_SDL_BIND(name) \
    if (!missing && !hostBindFunction(library, "SDL_" #name, &table->name)) \
        missing = "SDL_" #name;
    KREXPRO_SDL_FUNCTIONS(KREXPRO_SDL_BIND)
#undef KREXPRO_SDL_BIND
    if (!missing)
        return true;
    if (error)
        *error = std::string(fileName) + " lacks " + missing;
    hostCloseLibrary(library);
    *table = SdlLibrary{};
    return false;
}

bool sdlLoad() { return loaded().ok; }

const SdlLibrary& sdl() { return loaded().table; }
