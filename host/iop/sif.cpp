// The remote-call layer's set-up, the processor's reboot and its modules.
// Modules run inside the program: loading a module file starts the built-in
// implementation registered under its file name, once the file is found where
// the console would have loaded it from.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "host/iop/iopInternal.h"
#include "host/iop/sifrpc.h"
#include "host/iop/sound/SoundModule.h"
#include "host/net/NetHost.h"

namespace {

int startNothing() { return 0; }

struct Module {
    std::string name;  // upper case
    int (*start)();
    void (*stop)() = nullptr;
    std::string residentName = std::string();  // upper case; the name it answers a search by besides its file's
};

struct LoadedModule {
    std::string name;
    int id;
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
    // The network's modules: the configuration library, the interface
    // control and the adaptor's driver; the configuration server answers
    // remote calls while its module is loaded.
    modules.push_back(Module{"NETCNF.IRX", startNothing, nullptr, "NET_CONFIGURATION"});
    modules.push_back(Module{"EZNETCNF.IRX", startNothing, netCnfLibraryModuleStop});
    modules.push_back(Module{"ENT_DEVM.IRX", startNothing});
    modules.push_back(Module{"EENETCTL.IRX", startNothing});
    modules.push_back(Module{"ENT_CNF.IRX", netCnfServerModuleStart, netCnfServerModuleStop});
    modules.push_back(Module{"ENT_SMAP.IRX", startNothing});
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
    std::vector<LoadedModule> loaded;
    int nextModuleId = 1;
    bool rpcReady = false;
    bool starting = false;  // rebooted, not yet synchronised
    std::string lastMissingImage;
    const char* rebootRefusal = nullptr;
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

bool sameName(const char* field, size_t room, const std::string& name)
{
    if (name.size() >= room)
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = field[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != name[i])
            return false;
    }
    return field[name.size()] == '\0';
}

// What is wrong with a processor image or module file that is there, or
// null when it is one: this program's own (its marker, then its own file
// name) or, for a module, the console's executable format. An empty or
// damaged file would have stopped the console's processor; it stops ours.
const char* systemFileDamage(const char* path, bool module)
{
    int fd = sceOpen(path, SCE_RDONLY);
    if (fd < 0)
        return "the file cannot be opened";
    char head[64] = {};
    int got = sceRead(fd, head, sizeof head);
    sceClose(fd);
    if (got < 0)
        return "the file cannot be read";
    if (got == 0)
        return "the file is empty";
    const size_t count = static_cast<size_t>(got);
    const size_t magic = sizeof IOP_BUILT_IN_MAGIC;  // with its terminator
    if (count > magic && std::memcmp(head, IOP_BUILT_IN_MAGIC, magic) == 0)
        return sameName(head + magic, count - magic, moduleFileName(path)) ? nullptr
                                                                           : "the file names another module";
    if (module && count >= 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0)
        return nullptr;
    if (!module && count >= 6 && std::memcmp(head, "RESET", 6) == 0)
        return nullptr;
    return module ? "the file is not an I/O processor module" : "the file is not an I/O processor image";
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
        p.rebootRefusal = nullptr;
        return 0;
    }
    if (const char* damage = systemFileDamage(imagePath, false)) {
        std::lock_guard<std::mutex> guard(p.lock);
        p.rebootRefusal = damage;
        return 0;
    }
    iopCloseAllFiles();
    forgetModules();
    std::lock_guard<std::mutex> guard(p.lock);
    p.loaded.clear();
    p.rpcReady = false;
    p.starting = true;
    p.lastMissingImage.clear();
    p.rebootRefusal = nullptr;
    return 1;
}

const char* iopRebootRefusal()
{
    Processor& p = processor();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.rebootRefusal;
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
    if (systemFileDamage(path, true))
        return IOP_EFTYPE;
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
    p.loaded.push_back(LoadedModule{name, p.nextModuleId});
    return p.nextModuleId++;
}

int sceSifSearchModuleByName(const char* moduleName)
{
    std::string wanted = upperName(moduleName);
    Processor& p = processor();
    std::lock_guard<std::mutex> guard(p.lock);
    for (const LoadedModule& loaded : p.loaded) {
        std::string base = loaded.name.substr(0, loaded.name.find('.'));
        bool match = wanted == base || wanted == loaded.name;
        for (const Module& m : p.registry)
            if (m.name == loaded.name && !m.residentName.empty() && m.residentName == wanted)
                match = true;
        if (match)
            return loaded.id;
    }
    return IOP_ENOENT;
}

int sceSifStopModule(int id, int, const char*, int* result)
{
    Processor& p = processor();
    void (*stop)() = nullptr;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        const LoadedModule* found = nullptr;
        for (const LoadedModule& loaded : p.loaded)
            if (loaded.id == id)
                found = &loaded;
        if (!found)
            return IOP_ENOENT;
        for (const Module& m : p.registry)
            if (m.name == found->name)
                stop = m.stop;
    }
    if (stop)
        stop();
    if (result)
        *result = 0;
    return id;
}

int sceSifUnloadModule(int id)
{
    Processor& p = processor();
    std::lock_guard<std::mutex> guard(p.lock);
    for (size_t i = 0; i < p.loaded.size(); ++i) {
        if (p.loaded[i].id == id) {
            p.loaded.erase(p.loaded.begin() + static_cast<long>(i));
            return id;
        }
    }
    return IOP_ENOENT;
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
    p.registry.push_back(Module{name, start ? start : startNothing, nullptr});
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
    for (const LoadedModule& loaded : p.loaded)
        if (loaded.name == name)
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
    p.rebootRefusal = nullptr;
}
