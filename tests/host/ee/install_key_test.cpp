// The installation's key file when something else lies in its place: the
// key is refused by name, nothing secret is stored, and nothing waits.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "host/ee/InstallKey.h"
#include "tests/host/ee/FifoSupport.h"
#include "tests/host/iop/HostTestSupport.h"

namespace {

namespace fs = std::filesystem;

class InstallKeyTest : public HostTest {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override
    {
        Clear();
        HostTest::TearDown();
    }
    void Clear()
    {
        std::error_code ec;
        fs::remove(path, ec);
        eeForgetInstallKey();
    }
    const std::string path = std::string(eeUserDirectory()) + "/install.key";
};

TEST_F(InstallKeyTest, AKeyThatIsNotARegularFileIsRefusedWithoutWaiting)
{
    ScratchFolder elsewhere("install_key");
    const std::string fifoElsewhere = (elsewhere.path / "key.fifo").string();
    ASSERT_TRUE(hosttest::MakeFifo(fifoElsewhere));
    elsewhere.Write("key.bin", Pattern(EE_INSTALL_KEY_SIZE, 9));
    ::chmod((elsewhere.path / "key.bin").c_str(), 0600);

    struct Case {
        const char* what;
        std::function<void()> put;
        std::string fifo;  // the FIFO a failing read would wait on
        const char* why;
    };
    const Case cases[] = {
        {"a FIFO", [&] { hosttest::MakeFifo(path); }, path, "is not a regular file"},
        {"a link to a FIFO", [&] { fs::create_symlink(fifoElsewhere, path); }, fifoElsewhere, "is a symbolic link"},
        // Even to a private key of the right size: whoever placed the link
        // chose the key.
        {"a link to a key", [&] { fs::create_symlink(elsewhere.path / "key.bin", path); }, fifoElsewhere,
         "is a symbolic link"},
        {"a folder", [&] { fs::create_directory(path); }, fifoElsewhere, "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        c.put();
        uint8_t key[EE_INSTALL_KEY_SIZE];
        std::memset(key, 0x5A, sizeof key);
        bool got = true;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(hosttest::ReturnsWithoutWaitingOn(c.fifo, [&] { got = eeGetInstallKey(key); }));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(got);
        EXPECT_EQ(key[0], 0);
        EXPECT_EQ(std::memcmp(key, key + 1, sizeof key - 1), 0);  // all zero
        EXPECT_NE(said.find("the installation key " + path + " " + c.why), std::string::npos) << said;
        // Refused, not replaced: what the user put there stays.
        std::error_code ec;
        EXPECT_TRUE(fs::exists(fs::symlink_status(path, ec)));
    }
    // Once the place is free again, a key is made there.
    Clear();
    uint8_t key[EE_INSTALL_KEY_SIZE];
    EXPECT_TRUE(eeGetInstallKey(key));
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

// The start-up looks at the key's place before any secret is at stake: what
// cannot be trusted there is named at once and left as it is, and with no
// key at all nothing is made until one is needed.
TEST_F(InstallKeyTest, AtStartUpAKeyThatCannotBeTrustedIsNamedAndLeftAlone)
{
    ScratchFolder elsewhere("install_key_start");
    elsewhere.Write("key.bin", Pattern(EE_INSTALL_KEY_SIZE, 10));
    struct Case {
        const char* what;
        std::function<void()> put;
        const char* why;
    };
    const Case cases[] = {
        {"a FIFO", [&] { hosttest::MakeFifo(path); }, "is not a regular file"},
        {"a link", [&] { fs::create_symlink(elsewhere.path / "key.bin", path); }, "is a symbolic link"},
        {"a folder", [&] { fs::create_directory(path); }, "is not a regular file"},
        {"a key others can read",
         [&] {
             fs::copy_file(elsewhere.path / "key.bin", path);
             ::chmod(path.c_str(), 0644);
         },
         "is damaged or readable by others"},
        {"a short key",
         [&] {
             fs::copy_file(elsewhere.path / "key.bin", path);
             fs::resize_file(path, EE_INSTALL_KEY_SIZE - 1);
             ::chmod(path.c_str(), 0600);
         },
         "is damaged or readable by others"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        c.put();
        std::error_code ec;
        const fs::file_type kind = fs::symlink_status(path, ec).type();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(hosttest::ReturnsWithoutWaitingOn(path, [] { eeCheckInstallKey(); }));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("the installation key " + path + " " + c.why), std::string::npos) << said;
        EXPECT_EQ(fs::symlink_status(path, ec).type(), kind);
    }
    EXPECT_EQ(elsewhere.Read("key.bin"), Pattern(EE_INSTALL_KEY_SIZE, 10));

    Clear();
    testing::internal::CaptureStderr();
    eeCheckInstallKey();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::error_code ec;
    EXPECT_FALSE(fs::exists(fs::symlink_status(path, ec))) << "no key is made before one is needed";
    // A sound key passes in silence and is the one given later.
    uint8_t key[EE_INSTALL_KEY_SIZE];
    ASSERT_TRUE(eeGetInstallKey(key));
    eeForgetInstallKey();
    testing::internal::CaptureStderr();
    eeCheckInstallKey();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    uint8_t again[EE_INSTALL_KEY_SIZE];
    ASSERT_TRUE(eeGetInstallKey(again));
    EXPECT_EQ(std::memcmp(key, again, sizeof key), 0);
}

} // namespace
