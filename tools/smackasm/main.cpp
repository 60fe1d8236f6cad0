// smackasm: assembles a decision-script source into its byte-code image,
// lists it, or lists an image back as source.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/smackasm/SmackAsm.h"

namespace {

const char kUsage[] = "usage: smackasm [-l] [-o IMAGE] SOURCE\n"
                      "  assembles SOURCE; -o writes the image, -l prints address, bytes and source\n"
                      "       smackasm --disassemble IMAGE\n"
                      "  lists IMAGE as source, with addresses and bytes\n"
                      "       smackasm --help\n"
                      "  shows this text\n";

// Bad command lines end with status 2, kept apart from the 1 that files which cannot be read,
// assembled or written give. A null problem prints the usage text alone, as happens when no source
// was named.
int Usage(const char* problem)
{
    if (problem != nullptr)
        std::fprintf(stderr, "smackasm: %s\n", problem);
    std::fputs(kUsage, stderr);
    return 2;
}

int Disassemble(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "smackasm: cannot read %s\n", path);
        return 1;
    }
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fputs(SmackListing(image, SmackDisassemble(image.data(), image.size())).c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool list = false;
    const char* output = nullptr;
    const char* source = nullptr;
    // Arguments act in the order they come: --help wins as soon as it is reached, but a bad option
    // before it has already ended the run.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(arg, "--disassemble") == 0) {
            // With three arguments in argc and the option at index 1, argv[2] is sure to be the
            // image name.
            if (argc != 3 || i != 1)
                return Usage("--disassemble takes one image and nothing else");
            return Disassemble(argv[2]);
        }
        if (std::strcmp(arg, "-l") == 0) {
            list = true;
        } else if (std::strcmp(arg, "-o") == 0) {
            // The step forward takes the next argument as the name even when it starts with a
            // dash. Reaching argc means -o came last, and an output already set means a second -o.
            if (++i == argc || output != nullptr)
                return Usage("-o takes one image name");
            output = argv[i];
        } else if (arg[0] == '-' && arg[1] != 0) {
            // A lone "-" has no second character, so it does not land here and is taken as a
            // source name.
            std::string problem = std::string("unknown option '") + arg + "'";
            return Usage(problem.c_str());
        } else if (source != nullptr) {
            return Usage("one source at a time");
        } else {
            source = arg;
        }
    }
    if (source == nullptr)
        return Usage(nullptr);

    SmackAssembly assembly = SmackAssembleFile(source);
    for (const std::string& e : assembly.errors)
        std::fprintf(stderr, "%s\n", e.c_str());
    // Stopping here keeps an existing output file as it was, since the file is opened, and
    // truncated, further down.
    if (!assembly.Ok())
        return 1;
    if (list)
        std::fputs(SmackListing(assembly.image, assembly.listing).c_str(), stdout);
    if (output != nullptr) {
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(reinterpret_cast<const char*>(assembly.image.data()),
                      static_cast<std::streamsize>(assembly.image.size()));
        // A failed open skips the write and is caught by this same test.
        if (!out) {
            std::fprintf(stderr, "smackasm: cannot write %s\n", output);
            return 1;
        }
    }
    return 0;
}
