// The localised texts of the screens: one locale file of the disc, a table
// of 16-bit texts looked up by the hash of their key.
#pragma once

#include <cstdint>

enum eLocale : int {
    LOC_ENGLISH = 0,
    LOC_FRENCH = 1,
    LOC_GERMAN = 2,
    LOC_SWEDISH = 3,
    LOC_ITALIAN = 4,
    LOC_SPANISH = 5,
    LOC_MAXIMUM = 6,
};

// The folder of the locale files.
extern const char* const szLocalePath;

struct tLocaleFile {
    eLocale locale;
    const char* fileName;
};
extern const tLocaleFile gLocaleFiles[LOC_MAXIMUM];

class FELocaleManager {
public:
    static FELocaleManager* mpFELocaleManager;
    // Makes the singleton, empty.
    static void Initialize();

    // Loads the language's file; true when it loaded.
    bool LoadLocaleFile(eLocale locale);
    // False when the file cannot be opened or is damaged (an offset, count
    // or text running past its end); the table is then left as it was.
    bool Load(const char* file);
    // The text of that id (the first in file order); null when none.
    const short* GetStringFromHashID(unsigned id) const;

    eLocale m_currentLocal = LOC_ENGLISH;
    uint32_t m_uNodeCount = 0;
    uint32_t* m_uHashArray = nullptr;
    const short** m_iStringArray = nullptr;
    uint32_t m_uDataSize = 0;
    void* m_pBuffer = nullptr;
    uint8_t m_bFileLoaded = 0;
};
