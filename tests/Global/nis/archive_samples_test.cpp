// The test disc's sample archives, end to end: the disc's directory, the
// archive index, the background reads and both decoders give back exactly
// what the writer was given.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/Global/fe/ArchiveTestSupport.h"
#include "Global/src/fe/AsyncResLiteFile.h"
#include "Global/src/nis/ResLite.h"
#include "Global/src/util/LZCompVersion2.h"
#include "bWare/inc/bMemory.h"
#include "tools/mkdisc/ArchiveWriter.h"

using namespace archivetest;

namespace {

struct Delivery {
    int calls = 0;
};

// Matches the callback signature GetItemTo expects. The integer parameter carries the address of
// the caller's Delivery, which must stay alive until the read has been delivered.
void Delivered(bFile*, intptr_t param)
{
    ++reinterpret_cast<Delivery*>(param)->calls;
}

std::string DiscName(const std::string& path)
{
    // Sample paths use forward slashes while the file system is given backslashes, so "a/b.bin"
    // becomes "a\b.bin". The caller's string is left as it was.
    std::string name = path;
    for (char& c : name)
        if (c == '/')
            c = '\\';
    return name;
}

}  // namespace

class ArchiveSamplesTest : public ArchiveDiscTest {
protected:
    // Every item of every sample archive, read the way its user reads it.
    void CheckAllSamples()
    {
        const std::vector<ArchiveSampleFile> samples = ArchiveSampleFiles();
        ASSERT_FALSE(samples.empty());
        for (const ArchiveSampleFile& sample : samples) {
            SCOPED_TRACE(sample.path);
            // Built by placement new in 16-byte aligned memory from bMalloc, so plain delete must
            // not be used: the destructor is called by hand below and the block then goes back
            // through bFree.
            tAsyncResLiteFile* archive = new (bMalloc(sizeof(tAsyncResLiteFile), 0x10))
                tAsyncResLiteFile(DiscName(sample.path).c_str(), 0);
            ASSERT_NE(archive->file, nullptr);
            EXPECT_EQ(archive->pResLiteFile->GetNumItems(), sample.items.size());
            for (const ArchiveSampleItem& item : sample.items) {
                SCOPED_TRACE(item.name);
                unsigned hash = tAsyncBaseFile::BuildHash(item.name.c_str());
                ASSERT_TRUE(archive->IsItemInFile(hash));
                // Stored and streamed items arrive in their final form through GetItemTo. Items of
                // other modes are loaded still packed and decompressed here.
                if (item.mode == ArchiveWriter::STORED || item.mode == ArchiveWriter::STREAM) {
                    ASSERT_EQ(archive->GetItemSize(hash), static_cast<int>(item.data.size()));
                    // One byte more than the item, filled with 0xEE: a 10-byte item gets 11 bytes,
                    // and the last must still be 0xEE after the read.
                    Bytes dest(item.data.size() + 1, 0xEE);
                    Delivery delivery;
                    archive->GetItemTo(hash, dest.data(), Delivered, reinterpret_cast<intptr_t>(&delivery));
                    // The read finishes only as the file system is serviced, so the loop drives
                    // it. The bound turns a read that never completes into a failure instead of a
                    // hang.
                    for (int i = 0; i < 100000 && delivery.calls == 0; ++i)
                        bServiceFileSystem();
                    ASSERT_EQ(delivery.calls, 1);
                    EXPECT_EQ(Bytes(dest.begin(), dest.end() - 1), item.data);
                    EXPECT_EQ(dest.back(), 0xEE);
                } else {
                    // LoadItem fills in the size, which then serves as the packed input length for
                    // the decoder; the unpacked length comes from the sample itself.
                    int size = 0;
                    uint8_t* packed = static_cast<uint8_t*>(archive->LoadItem(hash, &size, 0));
                    ASSERT_NE(packed, nullptr);
                    Bytes out(item.data.size());
                    int n = LZCompVersion2::Decompress(packed, static_cast<unsigned>(size), out.data(),
                                                       static_cast<unsigned>(out.size()));
                    bFree(packed);
                    EXPECT_EQ(n, static_cast<int>(item.data.size()));
                    EXPECT_EQ(out, item.data);
                }
            }
            Drain();
            archive->~tAsyncResLiteFile();
            bFree(archive);
        }
    }
};

TEST_F(ArchiveSamplesTest, ThroughTheDiscArchive)
{
    DiscBuilder disc;
    AddArchiveSamples(disc);
    Bytes image;
    std::string error;
    ASSERT_TRUE(disc.BuildImage(&image, &error)) << error;
    char message[200];
    ASSERT_TRUE(cdvdInsertImageMemory(image.data(), static_cast<long>(image.size()), message, sizeof message));
    bFileInit();
    bLoadDirectoryFile("KREXPRO\\DIR.BIN", "KREXPRO\\DATA.BIN");
    CheckAllSamples();
}

TEST_F(ArchiveSamplesTest, LargeSampleNeedsSeveralBlocks)
{
    // Counts streamed items whose packed form exceeds two chunks and so spans at least three.
    // Shrinking the samples below that fails here rather than silently losing the multi-block
    // coverage.
    int large = 0;
    for (const ArchiveSampleFile& sample : ArchiveSampleFiles()) {
        for (const ArchiveSampleItem& item : sample.items) {
            if (item.mode == ArchiveWriter::STREAM &&
                LZStreamCompress(item.data).size() > static_cast<size_t>(2 * ASYNC_FILE_CHUNK_SIZE))
                ++large;
        }
    }
    EXPECT_GE(large, 1);
}

TEST_F(ArchiveSamplesTest, FromTheTestDiscFolder)
{
    const std::filesystem::path root = KREXPRO_TEST_DISC_DIR;
    ASSERT_TRUE(std::filesystem::exists(root / "KREXPRO")) << root;
    // Here no image is inserted and no directory file loaded: the same samples are read from a
    // host folder, which is set before bFileInit.
    iopSetHostDirectory(root.c_str());
    bFileInit();
    ASSERT_EQ(bIsThereACDInTheDrive(), 0);
    CheckAllSamples();
}
