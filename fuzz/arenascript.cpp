// Arena scripts: arbitrary text through the compiler. The input is a script
// and the files it asks for, separated by zero bytes: the main script first,
// then each further file in the order the script first names it (includes
// and event lists alike). A compile always ends within one call; an accepted
// script's code is a well-formed chain of instructions whose every jump goes
// forward to a place inside the code.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Global/src/arenascript/ScriptParser.h"

namespace {

std::vector<std::string> gSections;
std::map<std::string, size_t> gNamed;

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "arenascript: %s\n", what);
    std::abort();
}

bool FromSections(const char* path, const unsigned char** bytes, int* size)
{
    size_t index = 0;
    if (std::string(path) != std::string(sScriptDataFolderName) + "fuzz.txt") {
        auto it = gNamed.find(path);
        if (it == gNamed.end())
            it = gNamed.emplace(path, gNamed.size() + 1).first;
        index = it->second;
    }
    if (index >= gSections.size())
        return false;
    *bytes = reinterpret_cast<const unsigned char*>(gSections[index].data());
    *size = static_cast<int>(gSections[index].size());
    return true;
}

bool HasJumpOperand(int32_t op)
{
    return op == op_check_event || op == op_check_event_with_params || op == op_start_new_and_continue ||
           op == op_case || op == op_jump;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gSections.assign(1, std::string());
    gNamed.clear();
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            gSections.emplace_back();
        else
            gSections.back() += static_cast<char>(data[i]);
    }
    ParserError = false;
    ParserMsgBuf.Reset();
    gScriptTextSource = FromSections;
    auto parser = std::make_unique<cScriptParser>("fuzz.txt");
    if (!parser->CompileStep())
        Broken("a compile from memory waited for a read");
    gScriptTextSource = nullptr;
    if (ParserError) {
        ParserError = false;
        return 0;
    }
    parser->FinishCode();
    const int length = parser->CodeLength();
    if (length < 1 || length > cScriptParser::kMaxCode)
        Broken("the code's length lies outside the buffer");
    const tElement* code = parser->Code();
    if (code[length - 1].i != op_end)
        Broken("the code does not end with op_end");
    for (int i = 0; i < length; ++i) {
        const int32_t op = code[i].i;
        if (op < op_push_int || op > op_command_start_crowd_wave)
            Broken("an element where an opcode belongs is none");
        if (op != op_push_int && !HasJumpOperand(op))
            continue;
        if (i + 1 >= length)
            Broken("an operand runs past the code");
        if (HasJumpOperand(op) && (code[i + 1].i <= i + 1 || code[i + 1].i > length))
            Broken("a jump that is not forward into the code");
        ++i;
    }
    return 0;
}
