#include "Global/src/jerseys/ItemLoader.h"

ItemLoader faceGeoLoader;
ItemLoader faceTextureLoader;
ItemLoader maskTextureLoader;
JerseyLoader jerseyLoader;

void ItemLoader::Init(const char* pack, long slots)
{
    m_szPack = pack;
    m_nSlots = slots;
}

unsigned int JerseyLoader::GetHash(const char* name)
{
    unsigned int h = 0xFFFFFFFFu;
    for (const char* p = name; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        h = h * 33u + c;
    }
    return h;
}

void JerseyLoader::Startup()
{
    m_bStarted = true;
}
