// Front-end packages in the tagged layout: arbitrary bytes through the
// reader, in a block exactly as large as the input. A package it accepts is
// walked whole (every object, script, key, response and target list is
// read back) and freed; a refused one leaves no record behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEPackageReader.h"
#include "Global/src/FEng/FEScript.h"
#include "fuzz/fe_support.h"
#include "fuzz/common/FileFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    filefuzz::QuietWarnings();
    if (size > filefuzz::kMaxInput)
        return 0;
    uint8_t* block = filefuzz::CopyInput(data, size);
    const fefuzz::PoolUse before;
    fefuzz::Interface gi;
    FEPackageReader reader;
    FEPackage* p = reader.Load(block, static_cast<unsigned>(size), &gi);
    if (p) {
        fefuzz::Walk(p);
        delete p;
    }
    if (!(fefuzz::PoolUse() == before))
        fefuzz::Broken("fe_tagged", "a package left records in the pools");
    std::free(block);
    return 0;
}
