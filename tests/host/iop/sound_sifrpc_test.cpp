// Remote calls to in-process servers: binding, answers at once or held back,
// one call at a time per client, and the completion routine.
#include <gtest/gtest.h>

#include <cstring>

#include "host/iop/iop.h"
#include "host/iop/sifrpc.h"

namespace {

// Runs remote calls against a server in the same process and checks when the answer and the
// completion routine arrive. SumServer and CountEnd leave their traces in the globals below, which
// the tests compare with the client's state and the receive buffer. A client has to be bound to
// 0x777 before it can call. The fixture zeroes gServed and gEnded for each test, while
// gLastFunction keeps its value from one test to the next.
int gServed = 0;
int gEnded = 0;
int gLastFunction = -1;

// Answers with the sum of the bytes it was sent.
void SumServer(int function, const void* send, int sendBytes, void* receive, int receiveBytes)
{
    ++gServed;
    gLastFunction = function;
    uint32_t sum = 0;
    for (int i = 0; i < sendBytes; ++i)
        sum += static_cast<const uint8_t*>(send)[i];
    // With less than four bytes of room nothing is written, so the sum cannot run past the receive
    // buffer.
    if (receiveBytes >= 4)
        std::memcpy(receive, &sum, 4);
}

void CountEnd(void* argument)
{
    ++gEnded;
    if (argument)
        ++*static_cast<int*>(argument);
}

class SifRpcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        iopReset();
        gServed = gEnded = 0;
        iopRegisterRpcServer(0x777, SumServer);
    }
    void TearDown() override { iopReset(); }
};

TEST_F(SifRpcTest, ACallIsAnsweredBeforeItReturns)
{
    // The client starts uninitialised, so the null serve below has to come from the failed bind.
    sceSifClientData client;
    EXPECT_LT(sceSifBindRpc(&client, 0x778, 0), 0) << "nobody serves 0x778";
    EXPECT_EQ(client.serve, nullptr);
    EXPECT_LT(sceSifCallRpc(&client, 0, 0, nullptr, 0, nullptr, 0, nullptr, nullptr), 0) << "not bound";
    ASSERT_EQ(sceSifBindRpc(&client, 0x777, 0), 0);
    ASSERT_NE(client.serve, nullptr);
    uint8_t send[3] = {1, 2, 3};
    uint32_t sum = 0;
    int counter = 0;
    // Both modes must act alike while answers are not held. The sum is cleared each round so that
    // the second cannot pass on the first one's answer; the counter is not, and reaches 2.
    for (unsigned mode : {0u, unsigned(SIF_RPCM_NOWAIT)}) {
        sum = 0;
        ASSERT_EQ(sceSifCallRpc(&client, 4, mode, send, 3, &sum, 4, CountEnd, &counter), 0);
        EXPECT_EQ(sum, 6u);
        EXPECT_EQ(gLastFunction, 4);
        EXPECT_EQ(sceSifCheckStatRpc(&client), 0);
    }
    EXPECT_EQ(counter, 2);
}

TEST_F(SifRpcTest, AHeldCallStaysOutstandingAndRefusesASecond)
{
    sceSifClientData client;
    ASSERT_EQ(sceSifBindRpc(&client, 0x777, 0), 0);
    iopHoldRpcAnswers(true);
    uint8_t send[2] = {5, 6};
    uint32_t sum = 0;
    ASSERT_EQ(sceSifCallRpc(&client, 0, SIF_RPCM_NOWAIT, send, 2, &sum, 4, CountEnd, nullptr), 0);
    EXPECT_NE(sceSifCheckStatRpc(&client), 0);
    EXPECT_EQ(gServed, 0);
    EXPECT_EQ(gEnded, 0);
    EXPECT_LT(sceSifCallRpc(&client, 0, SIF_RPCM_NOWAIT, send, 2, &sum, 4, CountEnd, nullptr), 0)
        << "one call at a time";
    // Letting go of the answers finishes the held call before this returns: 5 + 6 = 11. The
    // refused call leaves no trace, so both counters stop at 1.
    iopHoldRpcAnswers(false);
    EXPECT_EQ(sceSifCheckStatRpc(&client), 0);
    EXPECT_EQ(gServed, 1);
    EXPECT_EQ(gEnded, 1);
    EXPECT_EQ(sum, 11u);
}

TEST_F(SifRpcTest, TransfersLandInProcessorMemoryOnlyWhenTheyFit)
{
    uint8_t data[32];
    for (int i = 0; i < 32; ++i)
        data[i] = static_cast<uint8_t>(i + 1);
    // The second entry ends exactly at 0x200000 (0x1FFFF0 + 16) and still fits. In the bad set
    // below, 0x1FFFF8 + 16 runs 8 bytes past that, and its valid first entry must not be copied
    // either.
    sceSifDmaData two[2] = {{data, 0x1000, 16, 0}, {data + 16, 0x1FFFF0, 16, 0}};
    unsigned id = sceSifSetDma(two, 2);
    ASSERT_NE(id, 0u);
    EXPECT_LT(sceSifDmaStat(id), 0) << "done at once";
    EXPECT_EQ(iopMemoryAt(0x1000, 16)[15], 16);
    EXPECT_EQ(iopMemoryAt(0x1FFFF0, 16)[0], 17);
    sceSifDmaData bad[2] = {{data, 0x2000, 16, 0}, {data, 0x1FFFF8, 16, 0}};
    EXPECT_EQ(sceSifSetDma(bad, 2), 0u);
    EXPECT_EQ(iopMemoryAt(0x2000, 1)[0], 0) << "a refused set copies nothing";
    // A reset clears the processor's memory.
    iopReset();
    EXPECT_EQ(iopMemoryAt(0x1000, 16)[15], 0);
}

} // namespace
