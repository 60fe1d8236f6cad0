/*
 * Backs new and delete of speech samples with bMalloc and bFree.
 */
#include "bSound/src/Psx2/bSpeechSample.h"

#include "bWare/inc/bMemory.h"

// Being noexcept, a null from bMalloc makes the new expression yield null without running the
// constructor.
void* bSpeechSample::operator new(size_t size) noexcept
{
    return bMalloc(static_cast<int>(size), 0x10);
}

void bSpeechSample::operator delete(void* p)
{
    bFree(p);
}
