// Bank headers (".msh"): arbitrary bytes read as the driver reads them into
// its patch table. The image lies in memory the sanitiser watches and is
// exactly as large as the input. A read that reports more records than the
// bytes hold, a name without its end, or a header that reads back
// differently after being written again stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bSound/src/Psx2/bSoundBankHeader.h"
#include "fuzz/common/FileFuzzSupport.h"

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "bank_header: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > filefuzz::kMaxInput)
        return 0;
    uint8_t* image = filefuzz::CopyInput(data, size);
    const int length = static_cast<int>(size);

    // A table of the driver's size, with one guard record past its end.
    constexpr int kTable = 256;
    static SOUND_PATCH_INFO table[kTable + 1];
    std::memset(&table[kTable], 0xA5, sizeof(SOUND_PATCH_INFO));
    const int count = bSnd_ReadBankPatches(image, length, table, kTable);
    SOUND_MSH_HEADER head;
    const bool hasHead = bSnd_ReadBankHead(image, length, &head);
    if (count >= 0) {
        if (!hasHead || uint32_t(count) != head.NumberOfSamples || count > kTable)
            Broken("count not the head's");
        if (SOUND_MSH_HEAD_SIZE + uint64_t(count) * SOUND_PATCH_RECORD_SIZE + head.MSHPad > size)
            Broken("records past the padding");
        for (int i = 0; i < count; ++i)
            if (std::memchr(table[i].Name, 0, SOUND_PATCH_NAME_SIZE) == nullptr)
                Broken("name without its end");
        // Written again and read back: the same records.
        const std::vector<uint8_t> again = bSnd_WriteBankHeader(table, count, head.MSHPad);
        static SOUND_PATCH_INFO back[kTable];
        if (bSnd_ReadBankPatches(again.data(), int(again.size()), back, kTable) != count ||
            std::memcmp(back, table, sizeof(SOUND_PATCH_INFO) * count) != 0)
            Broken("written header reads back differently");
    }
    const uint8_t* guard = reinterpret_cast<const uint8_t*>(&table[kTable]);
    for (size_t i = 0; i < sizeof(SOUND_PATCH_INFO); ++i)
        if (guard[i] != 0xA5)
            Broken("wrote past the table");
    std::free(image);
    return 0;
}
