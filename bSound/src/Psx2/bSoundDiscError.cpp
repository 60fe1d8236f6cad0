#include "bSound/src/Psx2/bSoundDiscError.h"

#include <cstdarg>
#include <cstring>

#include "bWare/inc/bFile.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"

namespace {

// More sound files than the game has; a file past the table is named every
// time, which is still better than not at all.
constexpr int kRemembered = 64;
constexpr int kNameSize = 96;

char gNamed[kRemembered][kNameSize];
int gNamedCount = 0;

bool AlreadyNamed(const char* file)
{
    for (int i = 0; i < gNamedCount; ++i)
        if (bStrICmp(gNamed[i], file) == 0)
            return true;
    return false;
}

} // namespace

void bSnd_ReportDamagedFile(const char* file, const char* what)
{
    const char* name = file ? file : "";
    if (AlreadyNamed(name))
        return;
    if (gNamedCount < kRemembered && std::strlen(name) < kNameSize)
        std::strcpy(gNamed[gNamedCount++], name);
    bReportDataError(name, what);
}

void bSnd_ReportDamagedFilef(const char* file, const char* format, ...)
{
    char what[256];
    va_list args;
    va_start(args, format);
    bVSNPrintf(what, sizeof what, format, args);
    va_end(args);
    bSnd_ReportDamagedFile(file, what);
}

void bSnd_ForgetDamagedFiles() { gNamedCount = 0; }
