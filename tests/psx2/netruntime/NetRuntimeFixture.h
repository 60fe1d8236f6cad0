// What the runtime's tests share: memory hooks from the host's heap, the
// network modules as files of a host folder, a configuration database on
// the card in port 0, and everything the runtime made undone afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/iop/iop.h"
#include "host/iop/mc/McHost.h"
#include "host/net/NetHost.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Ps2Platform.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"

namespace nettest {

// Gives each runtime test a clean host: allocation hooks on the C heap, module files in a
// temporary folder, and platform paths that point at them. SetUp prepares this; the test body may
// then write a configuration database, start the runtime with StartWith and step it with RunUntil.
// TearDown destroys the runtime before resetting the host layers under it. The allocation wrappers
// turn a size of zero into one byte, so such a request does not depend on what the C library does
// with zero.
inline void* Malloc(unsigned int size) { return std::malloc(size ? size : 1); }
inline void* Realloc(void* block, unsigned int size) { return std::realloc(block, size ? size : 1); }
inline void Free(void* block) { std::free(block); }

inline void InstallHeapHooks()
{
    cMemoryManager::s_fcnMalloc = Malloc;
    cMemoryManager::s_fcnRealloc = Realloc;
    cMemoryManager::s_fcnFree = Free;
    // The hooks are static and outlive a test, so these three are cleared too rather than kept
    // from whichever test ran before.
    cMemoryManager::s_fcnOnlineKitMalloc = nullptr;
    cMemoryManager::s_fcnOnlineKitRealloc = nullptr;
    cMemoryManager::s_fcnOnlineKitFree = nullptr;
}

}  // namespace nettest

class NetRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nettest::InstallHeapHooks();
        netHostReset();
        mcHostReset(true);
        // The process id keeps test processes running side by side out of each other's folder; the
        // test name separates tests within one process.
        folder = std::filesystem::temp_directory_path() / ("krexpro_net_" + std::to_string(::getpid()) + "_" +
                                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        for (const char* module : {"NETCNF.IRX", "ENT_DEVM.IRX", "EENETCTL.IRX", "ENT_CNF.IRX", "ENT_SMAP.IRX",
                                   "EZNETCNF.IRX", "DEV9.IRX", "SIO2MAN.IRX", "MCMAN.IRX", "MCSERV.IRX"})
            WriteModule(module);
        iopSetHostDirectory(folder.string().c_str());
        // The runtime is handed memory inside the fixture object, so it has to be destroyed in
        // TearDown, while that object still exists.
        cPlatform::SetMemory(libraryMemory, sizeof libraryMemory);
        cPlatform::SetBasePath("host:");
        cPlatform::SetRelModulePath("irx");
        cPlatform::SetNetDBPath("mc0:");
    }
    void TearDown() override
    {
        cNetRuntime::Destroy();
        netHostReset();
        iopReset();
        iopSetHostDirectory(nullptr);
        mcHostReset(true);
        // With an error code, a folder that cannot be deleted does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void WriteModule(const std::string& name)
    {
        std::filesystem::create_directories(folder / "irx");
        std::ofstream out(folder / "irx" / name, std::ios::binary);
        // The marker comes first, then the module's own name with its terminating zero: DEV9.IRX
        // adds nine bytes.
        out.write(IOP_BUILT_IN_MAGIC, sizeof IOP_BUILT_IN_MAGIC);
        out.write(name.c_str(), static_cast<std::streamsize>(name.size() + 1));
    }
    // The card's configuration database.
    void WriteDatabase(const std::string& text)
    {
        std::filesystem::path file = netHostDatabaseFile("mc0:");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Frames of the runtime until it reaches the state (at most `frames`).
    bool RunUntil(unsigned int state, int frames = 30)
    {
        // The state is tested before each frame, so a runtime already in the wanted state runs
        // none.
        for (int i = 0; i < frames && cNetRuntime::m_uiState != state; ++i)
            cNetRuntime::DoWork();
        return cNetRuntime::m_uiState == state;
    }
    // The runtime initialised, the transport on `port`, started with a
    // configuration of the database.
    void StartWith(const char* config, unsigned short port = 3658)
    {
        cNetRuntime::Initialize();
        // The port goes to the transport after Initialize and before BeginStartup.
        cProtocol::m_pTransport->SetWellKnownPort(port);
        cPlatform::SetUserConfigName(config);
        ASSERT_EQ(cNetRuntime::BeginStartup(), 1);
    }

    std::filesystem::path folder;
    alignas(64) unsigned char libraryMemory[4096];
};
