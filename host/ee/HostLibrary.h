// Libraries that only some runs need (the window's, the movie decoder's) are
// loaded when first used rather than linked: a run that never uses them, a
// headless match above all, keeps their pages out of its memory.
#pragma once

#include <string>

// Opens the shared library of this file name, searched for as the system's
// loader searches for a linked one. Null on failure, with the loader's
// reason in *error.
void* hostOpenLibrary(const char* fileName, std::string* error);
void hostCloseLibrary(void* library);
// The address of the named function in the library or in one it depends
// on; null when there is none.
void* hostLibraryFunction(void* library, const char* name);

template <typename F>
bool hostBindFunction(void* library, const char* name, F* to)
{
    *to = reinterpret_cast<F>(hostLibraryFunction(library, name));
    return *to != nullptr;
}
