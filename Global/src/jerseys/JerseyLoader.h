// The jersey loader: each side's jersey set (the jersey and its small twin,
// number and letter fonts, the goalie's six pieces of gear, helmet and
// glove) streamed from the jersey archive into small per-side, per-kind
// caches, with default items for teams that have none; and the jersey backs
// of the players on the ice, their number and surname stamped with the
// side's fonts.
#pragma once

#include <cstdint>

#include "Global/src/jerseys/HeritageJerseyMananger.h"

class bFile;
class DadiTexture;
class tAsyncResLiteFile;
class cDBGame;
struct tFEPlayer;
struct tFETeam;
struct tFontInfo;

enum BufferType : int {
    bt_PlayerJersey = 0,
    bt_PlayerJerseyLR = 1,
    bt_GoalieBlade = 2,
    bt_GoalieShaft = 3,
    bt_GoalieMask = 4,
    bt_GoaliePads = 5,
    bt_GoalieBlocker = 6,
    bt_GoalieTrapper = 7,
    bt_Helmet = 8,
    bt_PlayerGlove = 9,
    bt_Numbers = 10,
    bt_Letters = 11,
    bt_Back = 12,
    bt_ItemsCount = 13,
};

enum BufferStatus : int {
    BS_Free = 0,
    BS_Loading = 1,
    BS_Loaded = 2,
};

// Why the observer is told about a buffer.
enum JerseyAction : int {
    Action_Loaded = 0,
    Action_BeforeDeletion = 1,
};

class TextureBuffer;
using JerseyCallback = void (*)(TextureBuffer* buffer, JerseyAction action);

// One cache entry.
class TextureBuffer {
public:
    static constexpr uint32_t NO_ID = 0xFFFFFFFFu;

    char* pData = nullptr;  // the item's file data, owned
    uint32_t DataSize = 0;  // room in pData
    uint32_t ItemSize = 0;  // bytes of the item read into pData
    // A block outgrown by the item now loading: the texture still points
    // into it until the new item is in.
    char* pRetiredData = nullptr;
    BufferType Type = bt_PlayerJersey;
    int32_t Side = 0;
    uint32_t TeamTexID = 0;  // the set stamp of the load that last asked for it
    // For the two font kinds a tFontInfo with its own texture; otherwise
    // the texture.
    void* pTexture = nullptr;
    uint32_t PlayerID = NO_ID;  // backs: the player record it shows
    uint32_t DesiredID = NO_ID;
    uint32_t LoadedID = NO_ID;  // differs from DesiredID when the default was loaded
    BufferStatus Status = BS_Free;
    uint32_t AllocNumber = 0;  // the list's counter at the last request

    DadiTexture* Texture() const { return static_cast<DadiTexture*>(pTexture); }
    tFontInfo* Font() const { return static_cast<tFontInfo*>(pTexture); }

    // Deletes the texture or font and the data: the buffer is free.
    void Release();
    // Attaches the texture (or font) to the item read into pData; a damaged
    // item leaves the buffer without one.
    void TextureLoaded();
    void FontLoaded();
};

class TextureBufferList {
public:
    BufferType Type = bt_PlayerJersey;
    TextureBuffer* pList = nullptr;
    TextureBuffer* pRecent = nullptr;
    int32_t ListSize = 0;
    uint32_t LastAlloc = 0;

    ~TextureBufferList();
    // Makes size buffers of that kind and side (releasing any it had).
    void SetType(int side, BufferType type, int size);
    // Releases every buffer and frees them.
    void Clear();
    // The buffer already holding or loading desired, or null.
    TextureBuffer* GetItem(unsigned int desired, unsigned int player);
    // The first free buffer, else the one requested longest ago.
    TextureBuffer* GetFreeBuffer(unsigned int player);
};

class JerseyLoader {
public:
    static constexpr int NUM_SIDES = 2;
    static constexpr int CACHE_SIZE = 5;
    static constexpr int NUM_BACKS = 9;
    static constexpr int BACK_SIZE = 256;
    static constexpr int NAME_CENTER_Y = 210;     // texel rows
    static constexpr int NUMERAL_CENTER_Y = 135;
    static constexpr int LETTER_KERNING = 0;      // texels added to each advance
    static constexpr int NUMBER_KERNING = 0;
    // What a blank, an apostrophe or any other character that is not a
    // letter moves the pen in a stamped name.
    static constexpr int NAME_GAP_ADVANCE = 4;
    // Room for a team, jersey or goalie code, terminator included.
    static constexpr int CODE_SIZE = 16;
    static const char ARCHIVE_NAME[];
    // The item of each kind (but backs) for a team that has none.
    static const char* const DEFAULT_ITEMS[bt_Back];

    TextureBufferList List[NUM_SIDES][bt_ItemsCount];
    cDBGame* pDBGame = nullptr;
    int CacheSize = CACHE_SIZE;
    uint32_t LoadingTeamTexID = 0;
    tAsyncResLiteFile* pFile = nullptr;
    JerseyCallback Callback = nullptr;

    JerseyLoader() = default;
    ~JerseyLoader();
    JerseyLoader(const JerseyLoader&) = delete;
    JerseyLoader& operator=(const JerseyLoader&) = delete;

    // Archive name hash: all bits set, A-Z lowered, h = h * 33 + character.
    static unsigned int GetHash(const char* name);
    // A player's item name, "last_first" lowered with blanks, dots, hyphens
    // and apostrophes made '_', hashed the same way; 0 for no player.
    static unsigned int GetHash(const tFEPlayer* player);

    // Opens the jersey archive and loads both teams' jerseys.
    void Startup();
    void Purge();
    // Waits, pumping sound, files and the vertical blank, until the archive
    // and the face loaders are idle.
    void WaitFiles();
    bool IsLoading();

    void SetTeamJersey(int side, JerseyID jersey, tFETeam* team);
    void LoadBothTeams();
    void LoadHomeTeam();
    void LoadActiveGoalieJersey(int side);
    void LoadActiveGoalieJersey(int side, JerseyID jersey, tFETeam* team);
    void LoadTeamHeads(int side);

    // With a player, his back (composed on demand); otherwise the most
    // recent buffer of that kind. Null when there is none yet.
    DadiTexture* GetTexture(int side, BufferType type, tFEPlayer* player = nullptr);
    TextureBuffer* BuildBack(int side, tFEPlayer* player);
    void BuildActiveBacks();
    void FreeAllBacks(int side);

    TextureBuffer* LoadItem(int side, BufferType type, unsigned int hash, tFEPlayer* player);
    void ItemLoaded(TextureBuffer* buffer);
    // The read's parameter is the buffer.
    static void ItemCallback(bFile* file, intptr_t param);
    bool TeamTexturesLoaded(int side, unsigned int stamp);
    // Tells the people renderer to take the side's textures again.
    void InvalidatePlayerTextures(int side);

    // Each code buffer holds CODE_SIZE characters.
    void ResolveTeamStrings(int side, JerseyID jersey, tFETeam* team, char* teamCode, char* jerseyCode,
                            char* goalieCode);
    void StampJerseyName(const char* name, int side, DadiTexture* back);
    void StampJerseyNumber(unsigned int number, int side, DadiTexture* back);

    // Deletes the archive and every buffer; Startup may run again after it.
    void Shutdown();

    bool m_bStarted = false;

private:
    // Every list's buffers released and the archive closed, without waiting.
    void ReleaseListsAndArchive();
    // Waits until the buffer's read is in, so that its data block can go.
    void WaitForBuffer(TextureBuffer* buffer);
    void ReleaseWithNotice(TextureBuffer* buffer);
    // Releases every buffer of the list but the first (telling the
    // observer) and empties the first: the list holds no item.
    void KeepFirstBufferOnly(TextureBufferList& list);
    void EmptyGoalieLists(int side);
    void LoadGoalieItems(int side, const char* teamCode, const char* goalieCode);
    tFontInfo* RecentFont(int side, BufferType type);
};

extern JerseyLoader jerseyLoader;
