// An ISO-9660 image writer: a primary volume descriptor and its terminator,
// both path tables, one directory extent per folder and the files, each
// contiguous and starting on a sector. Names are upper-cased; files get the
// ";1" version. Every date is fixed so that the same files always make the
// same image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/mkdisc/mkdisc.h"

struct IsoFile {
    std::string path;  // from the disc root, '/' separated: "KREXPRO/IRX/PADMAN.IRX"
    const uint8_t* data;
    size_t size;
};

// Names may hold letters, digits, '_' and '.', up to 30 characters; a folder
// name has no '.'. A bad or repeated name fails with a message in error.
bool WriteIso(const std::vector<IsoFile>& files, const std::string& volumeId,
              const std::function<void(const uint8_t*, size_t)>& sink, std::string* error);

// The whole image in memory: small discs made by tests.
bool BuildIsoImage(const std::vector<std::pair<std::string, Bytes>>& files, Bytes* image,
                   std::string* error, const std::string& volumeId = "KREXPRO");
