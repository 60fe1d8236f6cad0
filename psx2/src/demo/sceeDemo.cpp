#include "psx2/src/demo/sceeDemo.h"

#include "host/ee/ee.h"
#include "host/gs/GsSynthesizer.h"

namespace {

int sKeptArgc = 0;
char** sKeptArgv = nullptr;

// The menu program's numbers: decimal, not validated (a non-digit adds its
// code minus 48), no sign, kept to 16 bits.
unsigned short ParseDemoNumber(const char* text)
{
    unsigned short value = 0;
    for (const char* p = text; p && *p; ++p)
        value = static_cast<unsigned short>(value * 10 + (static_cast<unsigned char>(*p) - 48));
    return value;
}

} // namespace

int sceeDemoStart(int argc, char** argv, unsigned short* language, unsigned short* aspect,
                  unsigned short* playmode, unsigned short* inactiveTimeout, unsigned short* gameplayTimeout)
{
    sKeptArgc = argc;
    sKeptArgv = argv;
    if (argc < 6 || !argv)
        return 0;
    *language = ParseDemoNumber(argv[1]);
    *aspect = ParseDemoNumber(argv[2]);
    *playmode = ParseDemoNumber(argv[3]);
    *inactiveTimeout = ParseDemoNumber(argv[4]);
    *gameplayTimeout = ParseDemoNumber(argv[5]);
    return 1;
}

void sceeDemoEnd()
{
    gsWritePrivileged(GS_BGCOLOR, 0);
    gsWritePrivileged(GS_PMODE, 0);
    // The console would now run "cdrom0:\SCEE_DD\SCEE_DD.ELF;1" with the kept
    // arguments; a fixed program path is not something to start from here.
    eeRequestExit();
}

int sceeDemoArgc() { return sKeptArgc; }
char** sceeDemoArgv() { return sKeptArgv; }
