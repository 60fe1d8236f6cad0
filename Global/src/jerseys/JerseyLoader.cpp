#include "Global/src/jerseys/JerseyLoader.h"

#include <cstring>

#include "Global/src/db/DBPlayers.h"

JerseyLoader jerseyLoader;

JerseyLoader::~JerseyLoader() {}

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

unsigned int JerseyLoader::GetHash(const tFEPlayer* player)
{
    if (player == nullptr)
        return 0;
    // The record's names need not be terminated inside their fields.
    char name[sizeof player->lastName + sizeof player->firstName + 2];
    const size_t last = strnlen(player->lastName, sizeof player->lastName);
    const size_t first = strnlen(player->firstName, sizeof player->firstName);
    std::memcpy(name, player->lastName, last);
    name[last] = '_';
    std::memcpy(name + last + 1, player->firstName, first);
    name[last + 1 + first] = 0;
    return cDBPlayers::BuildHash(name);
}

void JerseyLoader::Startup()
{
    m_bStarted = true;
}

// Nothing is streamed yet: no goalie gear, no backs, nothing to wait for.
void JerseyLoader::LoadActiveGoalieJersey(int) {}
void JerseyLoader::BuildActiveBacks() {}
void JerseyLoader::WaitFiles() {}
DadiTexture* JerseyLoader::GetTexture(int, BufferType, tFEPlayer*) { return nullptr; }

TextureBufferList::~TextureBufferList() {}
