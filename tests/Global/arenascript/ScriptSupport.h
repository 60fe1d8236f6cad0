// Arena scripts compiled from texts in memory: a small table of files by
// name, and a compile that runs the driver to its end.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Global/src/arenascript/ScriptParser.h"
#include "Global/src/arenascript/StadiumAnimations.h"
#include "bWare/inc/bFile.h"
#include "tests/common/TestDiscTree.h"

namespace ascript {

inline std::map<std::string, std::string>& Files()
{
    static std::map<std::string, std::string> files;
    return files;
}

inline bool FromMemory(const char* path, const unsigned char** bytes, int* size)
{
    std::string name(path);
    const std::string folder = sScriptDataFolderName;
    if (name.compare(0, folder.size(), folder) == 0)
        name = name.substr(folder.size());
    auto it = Files().find(name);
    if (it == Files().end())
        return false;
    *bytes = reinterpret_cast<const unsigned char*>(it->second.data());
    *size = static_cast<int>(it->second.size());
    return true;
}

// Every test starts with no files, no error and texts from memory.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Files().clear();
        ParserError = false;
        ParserMsgBuf.Reset();
        gScriptTextSource = FromMemory;
    }
    void TearDown() override
    {
        gScriptTextSource = nullptr;
        ParserError = false;
    }

    // Compiles "main.txt" (the text given) with the driver; the code with its
    // final op_end.
    std::unique_ptr<cScriptParser> Compile(const std::string& text)
    {
        Files()["main.txt"] = text;
        auto parser = std::make_unique<cScriptParser>("main.txt");
        for (int step = 0; step < 100 && !parser->CompileStep(); ++step) {
        }
        if (!ParserError)
            parser->FinishCode();
        return parser;
    }

    static std::vector<int32_t> Code(const cScriptParser& p)
    {
        std::vector<int32_t> code;
        for (int i = 0; i < p.CodeLength(); ++i)
            code.push_back(p.Code()[i].i);
        return code;
    }

    static const cCompilerDictionaryEntry* Entry(const cScriptParser& p, const char* name, tResourceType type)
    {
        return p.Dictionary().Find(name, type);
    }
};

// Scripts read from the test disc's folder through the file layer, the
// manager deleted after each test.
class DiscScriptTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        gScriptTextSource = nullptr;
        StartOnDiscFolder(KREXPRO_TEST_DISC_DIR);
    }
    void TearDown() override
    {
        StadiumAnimationsManager_Delete();
        bFileSystemResetForTests();
        ScriptTest::TearDown();
    }
};

}  // namespace ascript
