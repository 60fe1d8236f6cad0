/*
 * Serves the screens' texts from one locale file held in memory. Initialize makes the manager and
 * hooks LookUpText into the screen engine, LoadLocaleFile picks the file for a language, and Load
 * reads, checks and installs it. GetStringFromHashID then answers lookups from the ids and texts,
 * which share one buffer. Initialize has to come first, as there is no manager to load into before
 * it.
 */
#include "Global/src/fe/FELocaleManager.h"

#include <cstdio>
#include <cstring>

#include "Global/src/FEng/FEString.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"

const char* const szLocalePath = "FE/LOCALE/";

const tLocaleFile gLocaleFiles[LOC_MAXIMUM] = {
    {LOC_ENGLISH, "LOC2004.LEN"}, {LOC_FRENCH, "LOC2004.LFR"},  {LOC_GERMAN, "LOC2004.LGM"},
    {LOC_ITALIAN, "LOC2004.LIT"}, {LOC_SPANISH, "LOC2004.LSP"}, {LOC_SWEDISH, "LOC2004.LSW"},
};

FELocaleManager* FELocaleManager::mpFELocaleManager = nullptr;

namespace {

// The screen engine's texts looked up by key come from this table.
const short* LookUpText(unsigned int hash, bool& loaded)
{
    const FELocaleManager* m = FELocaleManager::mpFELocaleManager;
    // A null text can mean an unknown key or no language at all; loaded tells the two apart.
    loaded = m != nullptr && m->m_bFileLoaded != 0;
    return m ? m->GetStringFromHashID(hash) : nullptr;
}

}  // namespace

void FELocaleManager::Initialize()
{
    if (mpFELocaleManager == nullptr)
        mpFELocaleManager = new FELocaleManager();
    gFELookupString = LookUpText;
}

bool FELocaleManager::LoadLocaleFile(eLocale locale)
{
    const char* name = nullptr;
    for (const tLocaleFile& entry : gLocaleFiles)
        if (entry.locale == locale)
            name = entry.fileName;
    // Cleared before anything can fail, so a failed load counts as not loaded even though Load
    // keeps the earlier table.
    m_bFileLoaded = 0;
    if (name == nullptr)
        return false;
    char path[64];
    std::snprintf(path, sizeof path, "%s%s", szLocalePath, name);
    if (!Load(path))
        return false;
    m_bFileLoaded = 1;
    return true;
}

bool FELocaleManager::Load(const char* file)
{
    bFile* f = bOpen(file);
    if (f == nullptr)
        return false;
    const int64_t fileSize = bFileSize(f);
    uint32_t header[2] = {0, 0};
    const char* damage = nullptr;
    if (fileSize < 8)
        damage = "a locale file is shorter than its header";
    else
        bRead(f, header, 8);
    // D is the offset of the data block and N the number of texts. The block holds N four-byte
    // ids, then the texts in the same order.
    const uint32_t D = header[0];
    const uint32_t N = header[1];
    if (damage == nullptr && (D < 8 || D > fileSize))
        damage = "a locale file's data block lies outside it";
    // Worked in 64 bits: an N of 0x40000000 times 4 would wrap to 0 in 32 bits and pass.
    if (damage == nullptr && uint64_t(N) * 4 > uint64_t(fileSize - D))
        damage = "a locale file has more text ids than it holds";
    if (damage != nullptr) {
        bReportDataError(file, damage);
        bClose(f);
        return false;
    }

    const uint32_t dataSize = static_cast<uint32_t>(fileSize - D);
    uint8_t* buffer = static_cast<uint8_t*>(bMalloc(dataSize > 0 ? static_cast<int>(dataSize) : 16, 0x10));
    bSeek(f, static_cast<int>(D), 0);
    if (dataSize > 0)
        bRead(f, buffer, static_cast<int>(dataSize));
    bClose(f);
    const short** strings = static_cast<const short**>(bMalloc(static_cast<int>(sizeof(short*) * (N > 0 ? N : 1)), 0x10));

    // Every text must end with its terminator inside the file.
    uint64_t at = uint64_t(N) * 4;
    for (uint32_t i = 0; i < N && damage == nullptr; ++i) {
        if (at + 2 > dataSize) {
            damage = "a locale file has fewer texts than ids";
            break;
        }
        strings[i] = reinterpret_cast<const short*>(buffer + at);
        // Starts non-zero, so only a terminator really read marks the text as complete.
        uint16_t unit = 1;
        while (at + 2 <= dataSize) {
            std::memcpy(&unit, buffer + at, 2);
            at += 2;
            if (unit == 0)
                break;
        }
        if (unit != 0)
            damage = "a locale file's text runs past its end without a terminator";
        // Texts start on four-byte boundaries. With N = 2 the first is at 8; two characters and a
        // terminator end at 14, so the next starts at 16.
        if (at % 4 != 0)
            at += 2;
    }
    if (damage != nullptr) {
        bReportDataError(file, damage);
        bFree(strings);
        bFree(buffer);
        return false;
    }

    // Only one language is ever loaded, but a second load must not leak.
    bFree(m_iStringArray);
    bFree(m_pBuffer);
    m_uNodeCount = N;
    m_uDataSize = dataSize;
    m_pBuffer = buffer;
    m_uHashArray = reinterpret_cast<uint32_t*>(buffer);
    m_iStringArray = strings;
    return true;
}

const short* FELocaleManager::GetStringFromHashID(unsigned id) const
{
    if (m_uHashArray == nullptr)
        return nullptr;
    // The ids need no sorting, as the search is linear; entry i of both arrays belongs to the same
    // text.
    for (uint32_t i = 0; i < m_uNodeCount; ++i)
        if (m_uHashArray[i] == id)
            return m_iStringArray[i];
    return nullptr;
}
