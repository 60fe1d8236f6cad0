// The English locale file: every text the disc's screens look up, by the
// hash of its key.
#include "tools/mkdisc/FEResourceFiles.h"

#include "Global/src/FEng/FEHash.h"
#include "tools/mkdisc/FEPackageFiles.h"

Bytes FELocaleFile(const std::vector<std::pair<uint32_t, std::u16string>>& texts)
{
    Bytes b;
    PutU32(b, 8);
    PutU32(b, static_cast<uint32_t>(texts.size()));
    for (const auto& t : texts)
        PutU32(b, t.first);
    for (const auto& t : texts) {
        for (char16_t c : t.second)
            PutU16(b, c);
        PutU16(b, 0);
        // The next text starts on a multiple of 4 bytes from the data block.
        if ((b.size() - 8) % 4 != 0)
            PutU16(b, 0);
    }
    return b;
}

std::vector<std::pair<std::string, std::string>> FELocaleTexts()
{
    std::vector<std::pair<std::string, std::string>> texts;
    AppendFEPackageTexts(texts);
    // Texts of the resource screens' own: the loading and card messages.
    const std::pair<const char*, const char*> own[] = {
        {"LOADING", "Loading..."},
        {"PRESS_START", "Press START"},
        {"MEMCARD_CHECKING", "Checking memory card..."},
        {"MEMCARD_NO_CARD", "No memory card in MEMORY CARD slot %d."},
        {"YES", "Yes"},
        {"NO", "No"},
        {"OK", "OK"},
        {"BACK", "Back"},
    };
    for (const auto& t : own) {
        bool present = false;
        for (const auto& have : texts)
            present = present || have.first == t.first;
        if (!present)
            texts.emplace_back(t.first, t.second);
    }
    return texts;
}

void AddFELocaleFiles(DiscBuilder& disc)
{
    std::vector<std::pair<uint32_t, std::u16string>> texts;
    for (const auto& [key, text] : FELocaleTexts()) {
        std::u16string wide;
        for (unsigned char c : text)
            wide.push_back(static_cast<char16_t>(c));
        texts.emplace_back(FEHashUpper(key.c_str()), wide);
    }
    disc.Add("FE/LOCALE/LOC2004.LEN", FELocaleFile(texts));
}
