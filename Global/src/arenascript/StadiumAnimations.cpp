#include "Global/src/arenascript/StadiumAnimations.h"

#include <cstring>
#include <new>

#include "Global/src/arenascript/ScriptParser.h"
#include "bWare/inc/bMemory.h"

namespace {
constexpr const char* R1 = "rink_1.txt";
constexpr const char* R2 = "rink_2.txt";
constexpr const char* R3 = "rink_3.txt";
constexpr const char* R4 = "rink_4.txt";
constexpr const char* RG = "Rink_Gen.txt";
}  // namespace

const char* const gStadiumScripts[kNumStadiumScripts] = {
    R1, RG, RG, RG, RG, RG, RG, RG, RG, R2,                                // 0-9
    RG, R3, R2, RG, R2, R4, R2, RG, RG, R4,                                // 10-19
    RG, RG, R3, RG, R1, R3, R3, RG, R1, R1,                                // 20-29
    R1, RG, R4, RG, RG, RG, R1, R1, R1, R2,                                // 30-39
    RG, R1, R2, RG, R1, RG, R1, R2, RG, R1,                                // 40-49
    R2, RG, R2, R1, R2, RG, R2, RG, R2, R1,                                // 50-59
    R1, RG, R2, R1, R1, RG, R2, RG, RG, R2,                                // 60-69
    RG, R1, RG, RG, RG, R2, RG, RG, RG, R3,                                // 70-79
    "", "f_park.txt", "f_pond.txt", "f_roller.txt",                        // 80-83
};

cStadiumAnimationsManager* pStadiumAnimationsManager = nullptr;

const char* StadiumScriptOf(unsigned arenaIndex)
{
    return arenaIndex < static_cast<unsigned>(kNumStadiumScripts) ? gStadiumScripts[arenaIndex] : "";
}

cStadiumAnimationsManager::cStadiumAnimationsManager(const char* fileName)
{
    // One block for the whole compiler, from the low end of the pool so
    // that it leaves no hole among the match's longer-lived blocks.
    void* block = bMalloc(static_cast<int>(sizeof(cScriptParser)), "cScriptParser", 0,
                          BMALLOC_LOW_END | BMALLOC_ALIGN_32);
    parser = new (block) cScriptParser(fileName);
    // The match set-up waits for the script as it waits for its other
    // files: a frame spent waiting would start the match a frame later.
    parser->m_bWaitForReads = true;
}

cStadiumAnimationsManager::~cStadiumAnimationsManager()
{
    FreeParser();
    if (m_pCompiledScript != nullptr)
        bFree(m_pCompiledScript);
}

void cStadiumAnimationsManager::FreeParser()
{
    if (parser == nullptr)
        return;
    parser->~cScriptParser();
    bFree(parser);
    parser = nullptr;
}

bool cStadiumAnimationsManager::AllocateRuntimeResources()
{
    if (parser == nullptr)
        return true;
    switch (parser->m_AllocationPhase) {
    case SP_InitInitialData: {
        if (!parser->CompileStep())
            return false;
        if (ParserError)
            return true;
        parser->FinishCode();
        // The code as written and one element more, as the interpreter may
        // look one past the final op_end.
        const int length = parser->CodeLength();
        m_pCompiledScript = static_cast<tElement*>(
            bMalloc(static_cast<int>(sizeof(tElement)) * (length + 1), "CompiledScript", 0, BMALLOC_ALIGN_32));
        std::memcpy(m_pCompiledScript, parser->Code(), sizeof(tElement) * static_cast<size_t>(length + 1));
        m_nCompiledScriptLength = length;
        ParserMsgBuf.Reset();
        // The geometry, animation, sound and effects phases follow here;
        // until they load anything the world is complete with the code.
        parser->m_AllocationPhase = SP_AllocationDone;
        return true;
    }
    default:
        return true;
    }
}

int StadiumAnimationsManager_Loaded(const char* fileName)
{
    if (ParserError || fileName == nullptr || fileName[0] == 0)
        return 1;
    if (pStadiumAnimationsManager == nullptr) {
        pStadiumAnimationsManager = new cStadiumAnimationsManager(fileName);
        ParserMsgBuf.Reset();
        ParserError = false;
        // The first step follows at once: a script whose reads are already
        // done costs the match set-up no frame.
    }
    if (pStadiumAnimationsManager->parser == nullptr)
        return 1;
    if (!pStadiumAnimationsManager->AllocateRuntimeResources())
        return 0;
    if (ParserError)
        return 1;
    pStadiumAnimationsManager->FreeParser();
    return 1;
}

void StadiumAnimationsManager_Delete()
{
    delete pStadiumAnimationsManager;
    pStadiumAnimationsManager = nullptr;
    ParserError = false;
}
