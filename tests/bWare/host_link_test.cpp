// The development host's message encoding. No host answers in this build, so
// only the bytes are checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "bWare/inc/bEntryPoint.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bHostLink.h"
#include "bWare/inc/bStrings.h"

namespace {

// Reads a little-endian number of up to 8 bytes without caring about alignment, which the address
// at p + 12 in the read payload needs.
uint64_t Get(const unsigned char* p, int bytes)
{
    // The loop goes from the last byte down, so p[0] ends up lowest: the bytes 20 00 (hex) give
    // 0x20, that is 32.
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

uint64_t Address(const volatile void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(HostLink, AsynchronousHeader)
{
    unsigned char h[VOSK_SYNC_HEADER];
    // The filler makes a byte that was never written recognisable, as the check of h[8] needs.
    std::memset(h, 0xCC, sizeof h);
    ASSERT_EQ(bVoskBuildHeader(h, 0, 13, "TAMBRIL", 24, nullptr, nullptr), 8);
    EXPECT_EQ(h[0], 0);
    EXPECT_EQ(h[1], 13);
    // The length counts the header too: 8 + 24 bytes of payload.
    EXPECT_EQ(Get(h + 2, 2), 32u);
    EXPECT_EQ(Get(h + 4, 4), bStringHash("TAMBRIL"));
    EXPECT_EQ(h[8], 0xCC) << "nothing past the header";
}

TEST(HostLink, SynchronousHeaderCarriesWholeAddresses)
{
    unsigned char h[VOSK_SYNC_HEADER];
    int reply = 0;
    volatile int status = VOSK_STATUS_WAITING;
    ASSERT_EQ(bVoskBuildHeader(h, 1, 11, "TAMBRIL", 16, &reply, &status), 24);
    EXPECT_EQ(h[0], 1);
    EXPECT_EQ(h[1], 11);
    // Here the header is 24 bytes, so 24 + 16 = 40.
    EXPECT_EQ(Get(h + 2, 2), 40u);
    EXPECT_EQ(Get(h + 4, 4), bStringHash("TAMBRIL"));
    EXPECT_EQ(Get(h + 8, 8), Address(&reply));
    EXPECT_EQ(Get(h + 16, 8), Address(&status));
}

TEST(HostLink, FileCommandPayloads)
{
    bFile file;
    // Open sends the address of Position, while read sends its value, so the number must be one
    // that shows up in the payload.
    file.Position = 0x12345;
    unsigned char buffer[8];
    unsigned char p[24];
    ASSERT_EQ(TambrilBuildOpen(p, &file), 16);
    EXPECT_EQ(Get(p, 8), Address(&file));
    EXPECT_EQ(Get(p + 8, 8), Address(&file.Position));
    ASSERT_EQ(TambrilBuildClose(p, &file), 8);
    EXPECT_EQ(Get(p, 8), Address(&file));
    ASSERT_EQ(TambrilBuildRead(p, &file, buffer, 2016), 24);
    EXPECT_EQ(Get(p, 8), Address(&file));
    EXPECT_EQ(Get(p + 8, 4), 0x12345u);
    EXPECT_EQ(Get(p + 12, 8), Address(buffer));
    EXPECT_EQ(Get(p + 20, 4), 2016u);
}

TEST(HostLink, WithoutADevelopmentKitTheCallsAnswerAtOnce)
{
    ASSERT_NE(bPSX2PlatformType, 1);
    // The 7 is there to show that a refused call leaves the reply as it was.
    int reply = 7;
    EXPECT_EQ(bVoskCallSync("TAMBRIL", 11, "x", 2, &reply), VOSK_NOT_A_DEVKIT);
    EXPECT_EQ(reply, 7);
    bVoskCallASync("TAMBRIL", 10, "x", 2);
}

} // namespace
