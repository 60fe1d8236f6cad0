#include "host/ee/HostLibrary.h"

#include <dlfcn.h>

void* hostOpenLibrary(const char* fileName, std::string* error)
{
    // Bound at once: a library missing a function its own code calls is
    // refused here rather than failing in the middle of a run.
    void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!library && error) {
        const char* why = dlerror();
        *error = why ? why : std::string(fileName) + " cannot be loaded";
    }
    return library;
}

void hostCloseLibrary(void* library)
{
    if (library)
        dlclose(library);
}

void* hostLibraryFunction(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }
