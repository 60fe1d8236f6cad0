// The decision-script assembler: turns the readable script sources into the
// byte-code images the computer players run, lists them, and lists an image
// back as source. The syntax is described in SYNTAX.md beside this file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One line of a listing: the bytes a statement made (none for a label, a
// comment or a directive that emits nothing) and its text.
struct SmackListingLine {
    uint32_t address = 0;
    uint32_t size = 0;
    std::string file;  // the source it came from; empty for a disassembly
    int line = 0;
    std::string text;
};

struct SmackAssembly {
    std::vector<uint8_t> image;
    // "file:line: message", in source order; an image with errors is unusable.
    std::vector<std::string> errors;
    std::vector<SmackListingLine> listing;
    bool Ok() const { return errors.empty(); }
};

// Reads the source at path into text; false when it cannot be read.
using SmackReadFn = std::function<bool(const std::string& path, std::string* text)>;

// Assembles the source file at path, reading its includes from disk.
SmackAssembly SmackAssembleFile(const std::string& path);
// Assembles text as if read from the file name; includes are read through
// read (from disk when it is empty), named relative to the including file.
SmackAssembly SmackAssembleText(const std::string& name, const std::string& text, const SmackReadFn& read = {});

// The image as source that assembles back to the same bytes where the
// image is one the assembler could have made: instructions reached from
// the start, labels "L_XXXX" at jump and table targets, ".byte" for the
// rest. A play switch's table carries no length; it is taken to end where
// its first target or another instruction begins.
std::vector<SmackListingLine> SmackDisassemble(const uint8_t* image, size_t size);

// Address, bytes and text of every line, a header line where the source
// file changes.
std::string SmackListing(const std::vector<uint8_t>& image, const std::vector<SmackListingLine>& lines);
