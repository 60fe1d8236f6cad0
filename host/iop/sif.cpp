// The remote-call layer's set-up, the processor's reboot and its modules.
// Modules run inside the program: loading a module file starts the built-in
// implementation registered under its file name, once the file is found where
// the console would have loaded it from.
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "host/iop/iopInternal.h"
#include "host/iop/sifrpc.h"
#include "host/iop/sound/SoundModule.h"

namespace {

int startNothing() { return 0; }

struct Module {
    std::string name;  // upper case
    int (*start)();
};

// The modules the program loads at start-up. Their services join as the
// subsystems behind them are written; until then they start without doing
// anything. The sound driver's module serves the sound commands.
std::vector<Module> builtInModules()
{
    std::vector<Module> modules;
    for (const char* name : {"SIO2MAN.IRX", "MTAPMAN.IRX", "PADMAN.IRX", "LIBSD.IRX", "MCMAN.IRX", "MCSERV.IRX",
                             "DEV9.IRX", "USBD.IRX", "USBKB.IRX", "STREAM.IRX"})
        modules.push_back(Module{name, startNothing});
    modules.push_back(Module{"SDRDRV.IRX", sndModuleStart});
    return modules;
}

// The processor's memory is cleared: every module and server goes.
void forgetModules()
{
    sndModuleReset();
    iopResetRpc();
}

struct Processor {
    std::mutex lock;
    std::vector<Module> registry = builtInModules();
    std::vector<std::string> loaded;
    int nextModuleId = 1;
    bool rpcReady = false;
    bool starting = false;  // rebooted, not yet synchronised
    std::string lastMissingImage;
};

std::string upperName(const char* text)
{
    std::string s;
    for (; text && *text; ++text)
        s.push_back((*text >= 'a' && *text <= 'z') ? static_cast<char>(*text - 'a' + 'A') : *text);
    return s;
}

Processor& processor()
{
    static Processor p;
    return p;
}

// "cdrom:\KREXPRO\IRX\PADMAN.IRX;1" -> "PADMAN.IRX"
std::string moduleFileName(const char* path)
{
    std::string name = path ? path : "";
    size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos)
        name = name.substr(cut + 1);
    size_t version = name.find(';');
    if (version != std::string::npos)
        name.resize(version);
    return upperName(name.c_str());
}

} // namespace

void sceSifInitRpc(int)
{
    Processor& p = processor();
    std::lock_guard<std::mutex> guard(p.lock);
    p.rpcReady = true;
}

int sceSifRebootIop(const char* imagePath)
{
    Processor& p = processor();
    if (!iopFileExists(imagePath)) {
        // The caller retries until the reboot is accepted; say once why it
        // is not.
        std::string path = imagePath ? imagePath : "";
        std::lock_guard<std::mutex> guard(p.lock);
        if (p.lastMissingImage != path) {
            p.lastMissingImage = path;
            std::string message = "cannot reboot the I/O processor: image " + path + " not found";
            eeWarn(message.c_str());
        }
        return 0;
    }
    iopCloseAllFiles();
    forgetModules();
    std::lock_guard<std::mutex> guard(p.lock);
    p.loaded.clear();
    p.rpcReady = false;
    p.starting = true;
    p.lastMissingImage.clear();
    return 1;
}

int sceSifSyncIop()
{
    Processor& p = processor();
    std::lock_guard<std::mutex> guard(p.lock);
    if (p.starting) {
        p.starting = false;
        return 0;
    }
    return 1;
}

void sceFsReset() {}

int sceSifLoadModule(const char* path, int, const char*)
{
    std::string name = moduleFileName(path);
    if (!iopFileExists(path)) {
        std::string message = std::string("module file ") + (path ? path : "") + " not found";
        eeWarn(message.c_str());
        return IOP_ENOENT;
    }
    Processor& p = processor();
    int (*start)() = nullptr;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        for (const Module& m : p.registry)
            if (m.name == name)
                start = m.start;
    }
    if (!start) {
        std::string message = "no built-in I/O processor module named " + name;
        eeWarn(message.c_str());
        return IOP_ENOEXEC;
    }
    // The start runs outside the lock: it may open files or register more.
    int result = start();
    if (result < 0)
        return result;
    std::lock_guard<std::mutex> guard(p.lock);
    p.loaded.push_back(name);
    return p.nextModuleId++;
}

void iopRegisterModule(const char* fileName, int (*start)())
{
    std::string name = upperName(fileName);
    Processor& p = processor();
    std::lock_guard<std::mutex> guard(p.lock);
    for (Module& m : p.registry) {
        if (m.name == name) {
            m.start = start ? start : startNothing;
            return;
        }
    }
    p.registry.push_back(Module{name, start ? start : startNothing});
}

void iopRestoreBuiltInModules()
{
    Processor& p = processor();
    std::lock_guard<std::mutex> guard(p.lock);
    p.registry = builtInModules();
}

bool iopIsModuleLoaded(const char* fileName)
{
    std::string name = upperName(fileName);
    Processor& p = processor();
    std::lock_guard<std::mutex> guard(p.lock);
    for (const std::string& loaded : p.loaded)
        if (loaded == name)
            return true;
    return false;
}

void iopReset()
{
    iopCloseAllFiles();
    forgetModules();
    Processor& p = processor();
    std::lock_guard<std::mutex> guard(p.lock);
    p.loaded.clear();
    p.rpcReady = false;
    p.starting = false;
    p.lastMissingImage.clear();
}
