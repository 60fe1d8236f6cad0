// Front-end packages in the nested-chunk layout: arbitrary bytes through
// FEPackage::BuildFrom, in a block exactly as large as the input (and, on
// odd inputs, one that does not lie on a 16-byte boundary). An accepted
// package is walked whole and freed; a refused one leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "fuzz/fe_support.h"
#include "fuzz/common/FileFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    filefuzz::QuietWarnings();
    if (size > filefuzz::kMaxInput)
        return 0;
    // An odd-sized input is also read from an address off the boundary.
    const size_t shift = size & 1 ? 4 : 0;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size + shift + 1));
    if (size)
        std::memcpy(block + shift, data, size);
    const fefuzz::PoolUse before;
    fefuzz::Interface gi;
    FEPackage* p = new FEPackage;
    if (p->BuildFrom(block + shift, static_cast<unsigned>(size), &gi))
        fefuzz::Walk(p);
    delete p;
    if (!(fefuzz::PoolUse() == before))
        fefuzz::Broken("fe_chunked", "a package left records in the pools");
    std::free(block);
    return 0;
}
