/*
 * Fills each side's cache lists with the jersey, font and goalie gear items of one archive, and
 * stamps player names and numbers into back textures with the loaded fonts. A team request turns
 * name codes into hashes, LoadItem starts a read into a buffer, and the read's callback leads to
 * ItemLoaded, which builds the texture or font there. Requests carry the shared stamp
 * LoadingTeamTexID, so a set is complete when the most recent buffer of every archive kind is
 * loaded with one stamp; the player textures are then invalidated. Startup has to run first,
 * because it makes the lists, and backs need both fonts loaded.
 */
#include "Global/src/jerseys/JerseyLoader.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/fe/AsyncResLiteFile.h"
#include "Global/src/fe/resources/FELoader.h"
#include "Global/src/fe/resources/FontInfo.h"
#include "Global/src/human/FaceLoaders.h"
#include "bWare/inc/bChunk.h"
#include "bWare/inc/bMemory.h"
#include "host/gs/libgraph.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/humanPSX/HumanPSX.h"
#include "psx2/src/texture/tTextureManager.h"

// ItemCallback is static and finishes every read on this object, so items have to be requested
// through it.
JerseyLoader jerseyLoader;

const char JerseyLoader::ARCHIVE_NAME[] = "jerseys\\jerseys.cmn";

// Indexed by BufferType, so the order must follow the enum up to bt_Back. LoadItem hashes the
// entry of a kind when the archive lacks the wanted item; the hash ignores letter case, so the
// mixed spelling here does not matter.
const char* const JerseyLoader::DEFAULT_ITEMS[bt_Back] = {
    "DEF_A",           "DEF_A_SM",     "QXV_GStickBlade", "QXV_GStick", "QXV_GMask", "QXV_GPads",
    "QXV_GBlocker",    "QXV_GGlove",   "hezobha",         "gl_def",     "DEF_A09",   "DEF_AAZ",
};

namespace {

// Item data blocks: the item plus this much, on this boundary.
constexpr uint32_t DATA_SLACK = 128;
constexpr int BACK_DIM = JerseyLoader::BACK_SIZE;
// Teams with these logos wear the common goalie gear, helmet and glove.
constexpr int SHARED_GEAR_FIRST_LOGO = 38;
constexpr int SHARED_GEAR_LAST_LOGO = 67;
constexpr char SHARED_GEAR_CODE[] = "def";
// The on-ice entry of the goalie, and the roster slot of the second goalie.
constexpr int BACKUP_GOALIE_SLOT = 1;
// The on-ice entries whose players wear backs and get their heads loaded:
// the skaters and the last three bench places with the goalie.
constexpr int kDressedEntries[] = {0, 1, 2, 3, 4, 7, 8, 9, 10};

char gNoName[] = "";

// Turns an on-ice entry into the roster slot that GetPlayer takes: 0 to 4 are skaters, 5 to 9
// bench places, and everything above is the goalie. Entry 7, for example, reads bench[2].
int32_t OnIceEntry(const tOnIce& onIce, int entry)
{
    if (entry < 5)
        return onIce.skaters[entry];
    if (entry < 10)
        return onIce.bench[entry - 5];
    return onIce.goalie;
}

// Without a player the key is NO_ID, which GetItem takes as "any owner"; team items are requested
// that way.
uint32_t PlayerKey(const tFEPlayer* player)
{
    return player != nullptr ? player->uid : TextureBuffer::NO_ID;
}

// Both ends of the range count, and the team must not be null.
bool SharedGear(const tFETeam* team)
{
    return team->teamLogoIndex >= SHARED_GEAR_FIRST_LOGO && team->teamLogoIndex <= SHARED_GEAR_LAST_LOGO;
}

// The format must hold exactly two %s. With "%s_G%sMask", "def" and "2" the hashed name is
// "def_G2Mask"; names longer than 63 characters are cut before hashing.
unsigned int ItemHash(const char* format, const char* a, const char* b)
{
    char name[64];
    std::snprintf(name, sizeof name, format, a, b);
    return JerseyLoader::GetHash(name);
}

// The 256 x 256 8-bit texture the backs are stamped on.
DadiTexture* NewBackTexture()
{
    DadiTexture* texture = tTextureManager::CreateEmptyBackTexture();
    DadiTextureData header{};
    header.vramOver64 = -1;
    header.widthOver64 = BACK_DIM / 64;
    header.pixelFormat = PSMT8;
    header.width = BACK_DIM;
    header.height = BACK_DIM;
    // The base-two logarithm of 256, written out by hand: it has to change together with BACK_DIM.
    header.log2width = 8;
    header.log2height = 8;
    texture->SetTextureInfo(&header, texture->pTexels, true);
    // Worked out last, because the block count is taken from the texture, which gets its size and
    // format from SetTextureInfo.
    texture->data.sizeOver64 = static_cast<int16_t>(tTextureManager::CalcVramBlocksRequired(texture));
    return texture;
}

// A region copy's coordinate that starts at `start` and walks backwards
// through an axis of `size` texels.
int Backwards(int start, int size)
{
    // For a start inside the axis the result lies between 1 - 2 * size and -size, so it cannot be
    // mistaken for an ordinary coordinate. With size 256, start 255 gives -256 and start 0 gives
    // -511.
    return start + 1 - 2 * size;
}

// The character's glyph in upper case; null when the font has none for it.
const tUVTable* Glyph(const tFontInfo* font, char c)
{
    const tUVTable* glyph = font->GetAsciiEntry(c, eUPPER_CASE);
    return tFontInfo::IsBlank(glyph) ? nullptr : glyph;
}

// A glyph's texture coordinate (0 to 1, from the font file) as a texel
// column or row of a texture size texels across, held inside it: a damaged
// coordinate (NaN, infinite, far outside) copies less, never from outside.
int TexelIn(int size, float uv)
{
    const float texel = static_cast<float>(size) * uv;
    // Written as a negated test so that NaN, which fails every comparison, also ends up at 0.
    if (!(texel > 0.0f))
        return 0;
    // Must come before the cast: converting infinity or a value beyond the int range is undefined.
    // In a 256-texel texture 0.5 gives 128, and 1.0 or more gives 256, the exclusive end.
    if (texel >= static_cast<float>(size))
        return size;
    return static_cast<int>(texel);
}

// Copies one glyph of the font into the back, turned half a turn: the
// glyph's left column lands on column 255 - x and its bottom row on row y.
// Only what lies inside both textures is copied.
void CopyGlyph(const tFontInfo* font, const tUVTable* glyph, int x, int y, DadiTexture* back)
{
    const DadiTexture* source = font->texture;
    // A null glyph is an ordinary case: StampJerseyNumber passes one on when the font has no such
    // digit.
    if (glyph == nullptr || source == nullptr || source->pTexels == nullptr || back->pTexels == nullptr)
        return;
    // Palette indices mean nothing in a texture of another depth.
    if (source->data.BitsPerPixel() != back->data.BitsPerPixel())
        return;
    const int W = font->GetU(), H = font->GetV();
    if (W <= 0 || H <= 0)
        return;
    const int backW = back->data.width, backH = back->data.height;
    const int left = TexelIn(W, glyph->u0), top = TexelIn(H, glyph->v0);
    const int right = TexelIn(W, glyph->u1), bottom = TexelIn(H, glyph->v1);
    const int width = right - left, height = bottom - top;
    // Coordinates that are reversed or fall on the same texel leave nothing to copy.
    if (width <= 0 || height <= 0)
        return;
    // Source column left + i goes to column (backW - 1 - x) - i; source row
    // (bottom - 1) - j goes to row y + j.
    const int firstCol = backW - 1 - x;
    // i and j run over the glyph with inclusive ends and are narrowed until both textures hold
    // them. In a 256-texel back, a glyph 20 wide at x = 250 starts at column 5, so i1 drops from
    // 19 to 5; 20 rows at y = 250 leave j1 = 5.
    int i0 = 0, i1 = width - 1, j0 = 0, j1 = height - 1;
    if (firstCol - i1 < 0)
        i1 = firstCol;
    if (firstCol > backW - 1)
        i0 = firstCol - (backW - 1);
    if (y < 0)
        j0 = -y;
    if (y + j1 > backH - 1)
        j1 = backH - 1 - y;
    // The glyph lies wholly outside the back. At x = 300 the first column is -45, so i1 becomes
    // -45 and falls below i0.
    if (i0 > i1 || j0 > j1)
        return;
    // The destination columns and the source rows run backwards while the other two axes run
    // forwards; the two reversals together make the half turn. The ends are inclusive, hence the +
    // 1 in both sizes.
    source->CopyRegion(back, Backwards(firstCol - i0, backW), y + j0, left + i0, Backwards(bottom - 1 - j0, H),
                       i1 - i0 + 1, j1 - j0 + 1);
}

// The buffer shows nothing any more; its data block and texture stay for
// the next item.
void Forget(TextureBuffer* buffer)
{
    // AllocNumber is left as it was, and a list's pRecent may still point here, so callers that
    // forget a whole list clear pRecent themselves.
    buffer->Status = BS_Free;
    buffer->TeamTexID = 0;
    buffer->PlayerID = buffer->DesiredID = buffer->LoadedID = TextureBuffer::NO_ID;
}

}  // namespace

// ---------------------------------------------------------------------------
// TextureBuffer

void TextureBuffer::Release()
{
    // Type decides what pTexture points to, so it must not change while something is held. The
    // texture goes before the data block its texels lie in. Nothing here waits for a read into
    // pData: ReleaseWithNotice and Shutdown do that beforehand.
    if (Type == bt_Numbers || Type == bt_Letters) {
        if (tFontInfo* font = Font()) {
            delete font->texture;
            bFree(font->uvTable);
            delete font;
        }
    } else {
        delete Texture();
    }
    pTexture = nullptr;
    bFree(pData);
    bFree(pRetiredData);
    pData = pRetiredData = nullptr;
    DataSize = ItemSize = 0;
    Forget(this);
    AllocNumber = 0;
}

// Builds the texture over the bytes in pData rather than a copy, so the block has to live as long
// as the texture. The texture object is reused from item to item, which keeps pointers to it valid
// across a reload of an undamaged item.
void TextureBuffer::TextureLoaded()
{
    DadiTexture* texture = Texture();
    if (texture == nullptr) {
        texture = new DadiTexture();
        pTexture = texture;
    }
    tImageItemParts parts;
    // LocateImage gives null for a good image and otherwise the text of what is wrong. It gets
    // ItemSize, the bytes really read, and not DataSize, which includes the slack.
    const char* damage =
        pData != nullptr ? cFELoader::LocateImage(reinterpret_cast<uint8_t*>(pData), ItemSize, &parts) : "no data";
    if (damage != nullptr) {
        // A texture over bytes that are not one would be drawn from
        // whatever lies past the item: the kind shows nothing instead.
        bReportDataError(JerseyLoader::ARCHIVE_NAME, damage);
        delete texture;
        // The status stays BS_Loaded, so the set can still become complete, and GetTexture returns
        // null for this kind.
        pTexture = nullptr;
        return;
    }
    cFELoader::AttachImage(texture, parts);
    texture->name = gNoName;
    texture->ID = 0;
    // New texels for the texture manager to send.
    texture->nTotalBlocksRequired = -1;
    texture->isReady = 1;
}

// Parses the read bytes into a font whose objects are kept from one item to the next. When
// LoadFont fails, isReady is not set here, and RecentFont checks the texels and glyph table before
// anybody stamps with the font.
void TextureBuffer::FontLoaded()
{
    tFontInfo* font = Font();
    if (font == nullptr) {
        font = new tFontInfo();
        font->texture = new DadiTexture();
        font->texture->name = gNoName;
        pTexture = font;
    }
    cFELoader::FELoaderInit();
    uint8_t* bytes = reinterpret_cast<uint8_t*>(pData);
    bChunk item(bytes, bytes + ItemSize, bytes + ItemSize, JerseyLoader::ARCHIVE_NAME);
    if (bytes != nullptr && cFELoader::mFELoaderInstance->LoadFont(&item, font))
        font->texture->isReady = 1;
}

// ---------------------------------------------------------------------------
// TextureBufferList

TextureBufferList::~TextureBufferList()
{
    // At the program's exit the pool may already be gone; what the buffers
    // held goes with the process.
    if (MemoryInitialized)
        Clear();
}

// The buffers were constructed by hand in a raw block, so each is released and destroyed by hand
// before the block goes. No read may be outstanding for them. The list can be filled again with
// SetType.
void TextureBufferList::Clear()
{
    for (int i = 0; i < ListSize; ++i) {
        pList[i].Release();
        pList[i].~TextureBuffer();
    }
    bFree(pList);
    pList = pRecent = nullptr;
    ListSize = 0;
    LastAlloc = 0;
}

// Drops what the list held and makes size empty buffers. A size of zero or less leaves the list
// empty, and both lookups then return null.
void TextureBufferList::SetType(int side, BufferType type, int size)
{
    Clear();
    Type = type;
    if (size <= 0)
        return;
    pList = static_cast<TextureBuffer*>(bMalloc(static_cast<int>(sizeof(TextureBuffer)) * size, 0));
    for (int i = 0; i < size; ++i) {
        // bMalloc hands out raw memory, so each buffer is constructed in place. The array is not
        // moved afterwards, which matters because a running read holds the address of its buffer.
        TextureBuffer* buffer = new (&pList[i]) TextureBuffer();
        buffer->Type = type;
        buffer->Side = side;
    }
    ListSize = size;
}

// Matches the hash asked for, not the one loaded, so an item replaced by its default is found
// again without another read. Buffers still loading match too, which keeps a repeated request from
// starting a second read.
TextureBuffer* TextureBufferList::GetItem(unsigned int desired, unsigned int player)
{
    for (int i = 0; i < ListSize; ++i) {
        TextureBuffer* buffer = &pList[i];
        if (buffer->Status != BS_Free && buffer->DesiredID == desired &&
            (player == TextureBuffer::NO_ID || buffer->PlayerID == player))
            return buffer;
    }
    return nullptr;
}

// Takes the first free buffer, else the one requested longest ago, which may still be loading.
// Null comes back only for an empty list.
TextureBuffer* TextureBufferList::GetFreeBuffer(unsigned int)
{
    for (int i = 0; i < ListSize; ++i)
        if (pList[i].Status == BS_Free)
            return &pList[i];
    TextureBuffer* oldest = nullptr;
    uint32_t oldestAge = 0;
    for (int i = 0; i < ListSize; ++i) {
        // The unsigned difference stays right when the counter wraps: LastAlloc 2 and AllocNumber
        // 0xFFFFFFFF give age 3. With LastAlloc 10 and numbers 8, 5 and 9 the ages are 2, 5 and 1,
        // so the second buffer is chosen.
        const uint32_t age = LastAlloc - pList[i].AllocNumber;
        if (oldest == nullptr || age > oldestAge) {
            oldest = &pList[i];
            oldestAge = age;
        }
    }
    return oldest;
}

// ---------------------------------------------------------------------------
// JerseyLoader: names and codes

JerseyLoader::~JerseyLoader()
{
    // At the program's exit nothing waits for reads any more: the buffers
    // and the archive simply go (the pool may already be gone too).
    if (!MemoryInitialized)
        return;
    ReleaseListsAndArchive();
}

// Does not wait for reads, so Shutdown lets them land first. The archive object was constructed in
// a bMalloc block, which is why it is destroyed and freed in two steps instead of with delete.
void JerseyLoader::ReleaseListsAndArchive()
{
    for (auto& side : List)
        for (auto& list : side)
            list.Clear();
    if (pFile != nullptr) {
        pFile->~tAsyncResLiteFile();
        bFree(pFile);
        pFile = nullptr;
    }
}

// Multiplies by 33 and adds the next character, wrapping at the width of unsigned int. Capital
// ASCII letters are lowered first, so "A" and "a" both give 64. The name must not be null.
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

// Hashes "last_first" with the player database's own hash, not the one above; a null player gives
// 0. The two extra bytes of the buffer hold the underscore and the terminator.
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

// Writes the three parts that item names are made of; every output must have room for CODE_SIZE
// characters. Jerseys without a case of their own get the home code "H".
void JerseyLoader::ResolveTeamStrings(int side, JerseyID jersey, tFETeam* team, char* teamCode, char* jerseyCode,
                                      char* goalieCode)
{
    const char* code = "H";
    switch (jersey) {
    case JID_Away:
    case JID_CustomAway:
        code = "A";
        break;
    case JID_Third:
        code = "3";
        break;
    case JID_Heritage1:
    case JID_Heritage2:
    case JID_Heritage3:
    case JID_Heritage4:
    case JID_Heritage5:
    case JID_Heritage6:
        // A heritage jersey the team does not have: its home jersey.
        if (team != nullptr) {
            // A null name leaves code at "H", the home jersey.
            if (const char* year = HeritageJerseyMananger::GetResourceName(team->id, jersey))
                code = year;
        }
        break;
    default:
        break;
    }
    std::snprintf(jerseyCode, CODE_SIZE, "%s", code);

    // A logo outside the table names no items: the team wears the defaults.
    const char* logo = "";
    if (team != nullptr && team->teamLogoIndex < NUM_LOGO_NAMES && gLogoNames[team->teamLogoIndex] != nullptr)
        logo = gLogoNames[team->teamLogoIndex];
    std::snprintf(teamCode, CODE_SIZE, "%s", logo);

    // The second goalie's gear has a "2" after the G, as in "def_G2Mask"; the first goalie's name
    // has nothing there. Without a game, or with a side out of range, the first goalie's names are
    // used.
    const bool backup = pDBGame != nullptr && side >= 0 && side < NUM_SIDES &&
                        pDBGame->mOnIce[side].goalie == BACKUP_GOALIE_SLOT;
    std::snprintf(goalieCode, CODE_SIZE, "%s", backup ? "2" : "");
}

// ---------------------------------------------------------------------------
// Start-up, waiting, purging

void JerseyLoader::Startup()
{
    // Lets Startup be called again: reads are finished and the old lists and archive dropped
    // before new ones are made.
    Shutdown();
    pDBGame = cDBGame::mDBGameInstance;
    tAsyncResLiteFile* file =
        new (bMalloc(sizeof(tAsyncResLiteFile), BMALLOC_ALIGN_32)) tAsyncResLiteFile(ARCHIVE_NAME, 0);
    if (file->file == nullptr) {
        // Without the archive nobody wears a team's jersey; the backs are
        // still made, so players show their numbers once fonts exist.
        bReportDataError(ARCHIVE_NAME, "the jersey archive cannot be opened");
        file->~tAsyncResLiteFile();
        bFree(file);
    } else {
        pFile = file;
    }
    for (int side = 0; side < NUM_SIDES; ++side)
        for (int type = 0; type < bt_ItemsCount; ++type)
            List[side][type].SetType(side, static_cast<BufferType>(type),
                                     type == bt_Back ? NUM_BACKS : CacheSize);
    // Needs the lists and the archive from above, since LoadItem finds no buffer in an empty list
    // and starts no read without pFile.
    LoadBothTeams();
    WaitFiles();
    for (int side = 0; side < NUM_SIDES; ++side) {
        TextureBufferList& backs = List[side][bt_Back];
        // The back textures are made ahead of use and left free, so BuildBack normally finds one
        // in place and has only to stamp it.
        for (int i = 0; i < backs.ListSize; ++i) {
            TextureBuffer* back = &backs.pList[i];
            if (back->pTexture == nullptr)
                back->pTexture = NewBackTexture();
            back->Texture()->Clear();
            back->Status = BS_Free;
        }
    }
    m_bStarted = true;
}

// Outstanding reads write into the buffers' blocks and then call back with a buffer's address, so
// they must land before the lists are freed. Without an archive there are none.
void JerseyLoader::Shutdown()
{
    if (pFile != nullptr)
        WaitFiles();
    ReleaseListsAndArchive();
    LoadingTeamTexID = 0;
    m_bStarted = false;
}

bool JerseyLoader::IsLoading()
{
    return pFile != nullptr && pFile->Busy();
}

void JerseyLoader::WaitFiles()
{
    // The sound library has no update of its own yet: the file service and
    // the vertical blank keep everything else moving.
    while (IsLoading() || faceGeoLoader.IsBusy() || faceTextureLoader.IsBusy()) {
        // This drives the reads, so item callbacks can run inside the wait and buffers may have
        // changed when it returns.
        bServiceFileSystem();
        sceGsSyncV(0);
    }
}

// Waits for one buffer instead of the whole queue. The second test ends the loop when nothing is
// being read any more, even if the buffer's status has not changed.
void JerseyLoader::WaitForBuffer(TextureBuffer* buffer)
{
    while (buffer->Status == BS_Loading && IsLoading()) {
        bServiceFileSystem();
        sceGsSyncV(0);
    }
}

// The order matters: the read lands first, then the listener hears of the deletion while the
// texture still exists, and then it is freed.
void JerseyLoader::ReleaseWithNotice(TextureBuffer* buffer)
{
    WaitForBuffer(buffer);
    if (Callback != nullptr)
        Callback(buffer, Action_BeforeDeletion);
    buffer->Release();
}

// Shrinks a list to one reusable buffer, so the next set need not allocate everything anew.
// Clearing pRecent also makes the side count as incomplete until this kind is requested again.
void JerseyLoader::KeepFirstBufferOnly(TextureBufferList& list)
{
    if (list.ListSize == 0)
        return;
    for (int i = 1; i < list.ListSize; ++i)
        ReleaseWithNotice(&list.pList[i]);
    // The first buffer keeps its data and texture for the next set, once
    // its read is in.
    TextureBuffer* first = &list.pList[0];
    WaitForBuffer(first);
    Forget(first);
    first->AllocNumber = 0;
    list.pRecent = nullptr;
}

// Empties both sides but keeps the lists and the archive open, so new teams can be requested right
// after it without another Startup.
void JerseyLoader::Purge()
{
    WaitFiles();
    for (int side = 0; side < NUM_SIDES; ++side)
        for (int type = 0; type < bt_Back; ++type)
            KeepFirstBufferOnly(List[side][type]);
    FreeAllBacks(0);
    FreeAllBacks(1);
}

// ---------------------------------------------------------------------------
// Team sets

void JerseyLoader::SetTeamJersey(int side, JerseyID jersey, tFETeam* team)
{
    if (side < 0 || side >= NUM_SIDES || team == nullptr)
        return;
    // The backs carry the old team's lettering, so they are forgotten before the new fonts are
    // requested.
    FreeAllBacks(side);
    char teamCode[CODE_SIZE], jerseyCode[CODE_SIZE], goalieCode[CODE_SIZE];
    ResolveTeamStrings(side, jersey, team, teamCode, jerseyCode, goalieCode);
    // Set before the requests below, because LoadItem copies it into each buffer as the set's
    // stamp.
    LoadingTeamTexID = ItemHash("%s_%s", teamCode, jerseyCode);

    // With the codes "DEF" and "A" these four requests are for "DEF_A", "DEF_A_sm", "DEF_A09" and
    // "DEF_AAZ".
    LoadItem(side, bt_PlayerJersey, ItemHash("%s_%s", teamCode, jerseyCode), nullptr);
    LoadItem(side, bt_PlayerJerseyLR, ItemHash("%s_%s_sm", teamCode, jerseyCode), nullptr);
    LoadItem(side, bt_Numbers, ItemHash("%s_%s09", teamCode, jerseyCode), nullptr);
    LoadItem(side, bt_Letters, ItemHash("%s_%sAZ", teamCode, jerseyCode), nullptr);

    // Replaced only after the jersey and font names are made: these teams keep their own jerseys
    // and share just the gear requested below.
    if (SharedGear(team))
        std::snprintf(teamCode, sizeof teamCode, "%s", SHARED_GEAR_CODE);
    LoadGoalieItems(side, teamCode, goalieCode);
    LoadItem(side, bt_Helmet, ItemHash("HE%s%sA", teamCode, jerseyCode), nullptr);
    LoadItem(side, bt_PlayerGlove, ItemHash("gl_%s%s", teamCode, jerseyCode), nullptr);

    // When every item was already held, no read finishes and ItemLoaded does not run, so the
    // completeness check has to be made here as well.
    if (TeamTexturesLoaded(side, LoadingTeamTexID))
        InvalidatePlayerTextures(side);
}

// The requests take their stamp from LoadingTeamTexID, so the caller sets it first. "def" and "2"
// ask for "def_G2StickBlade", "def_G2Stick" and so on.
void JerseyLoader::LoadGoalieItems(int side, const char* teamCode, const char* goalieCode)
{
    LoadItem(side, bt_GoalieBlade, ItemHash("%s_G%sStickBlade", teamCode, goalieCode), nullptr);
    LoadItem(side, bt_GoalieShaft, ItemHash("%s_G%sStick", teamCode, goalieCode), nullptr);
    LoadItem(side, bt_GoalieMask, ItemHash("%s_G%sMask", teamCode, goalieCode), nullptr);
    LoadItem(side, bt_GoaliePads, ItemHash("%s_G%sPads", teamCode, goalieCode), nullptr);
    LoadItem(side, bt_GoalieBlocker, ItemHash("%s_G%sBlocker", teamCode, goalieCode), nullptr);
    LoadItem(side, bt_GoalieTrapper, ItemHash("%s_G%sGlove", teamCode, goalieCode), nullptr);
}

void JerseyLoader::LoadBothTeams()
{
    if (pDBGame == nullptr || pDBGame->mTeams == nullptr)
        return;
    // The jerseys are fixed here, home for side 0 and away for side 1; the game's own choice in
    // mJerseys is not consulted.
    SetTeamJersey(0, JID_Home, pDBGame->GetTeam(0));
    SetTeamJersey(1, JID_Away, pDBGame->GetTeam(1));
}

void JerseyLoader::LoadHomeTeam()
{
    if (pDBGame == nullptr || pDBGame->mTeams == nullptr)
        return;
    SetTeamJersey(0, JID_Home, pDBGame->GetTeam(0));
}

void JerseyLoader::LoadActiveGoalieJersey(int side)
{
    if (pDBGame == nullptr || pDBGame->mTeams == nullptr || side < 0 || side >= NUM_SIDES)
        return;
    LoadActiveGoalieJersey(side, static_cast<JerseyID>(pDBGame->mJerseys[side]), pDBGame->GetTeam(side));
}

// Relies on the goalie kinds being neighbours in BufferType: whatever stands between the blade and
// the trapper in the enum is emptied too.
void JerseyLoader::EmptyGoalieLists(int side)
{
    for (int type = bt_GoalieBlade; type <= bt_GoalieTrapper; ++type)
        KeepFirstBufferOnly(List[side][type]);
}

void JerseyLoader::LoadActiveGoalieJersey(int side, JerseyID jersey, tFETeam* team)
{
    if (side < 0 || side >= NUM_SIDES || team == nullptr)
        return;
    char teamCode[CODE_SIZE], jerseyCode[CODE_SIZE], goalieCode[CODE_SIZE];
    ResolveTeamStrings(side, jersey, team, teamCode, jerseyCode, goalieCode);
    // The gear joins the side's set: it carries the set's stamp, so that
    // the set counts as complete again once the gear is in.
    LoadingTeamTexID = ItemHash("%s_%s", teamCode, jerseyCode);
    if (SharedGear(team))
        std::snprintf(teamCode, sizeof teamCode, "%s", SHARED_GEAR_CODE);
    // The blade stands for the whole gear: if it is already held or loading under this name,
    // nothing is requested again. A change of goalie changes the name through goalieCode and gets
    // past this test.
    if (List[side][bt_GoalieBlade].GetItem(ItemHash("%s_G%sStickBlade", teamCode, goalieCode),
                                           TextureBuffer::NO_ID) != nullptr)
        return;
    EmptyGoalieLists(side);
    LoadGoalieItems(side, teamCode, goalieCode);
}

void JerseyLoader::LoadTeamHeads(int side)
{
    if (pDBGame == nullptr || side < 0 || side >= NUM_SIDES)
        return;
    for (int entry : kDressedEntries) {
        tFEPlayer* player = pDBGame->GetPlayer(side, OnIceEntry(pDBGame->mOnIce[side], entry));
        if (player == nullptr)
            continue;
        // The results are not used here; the calls are made so that the heads are requested before
        // anybody draws them.
        faceGeoLoader.LoadItem(player, 0);
        faceTextureLoader.LoadItem(player, 0);
    }
}

// ---------------------------------------------------------------------------
// Items

TextureBuffer* JerseyLoader::LoadItem(int side, BufferType type, unsigned int hash, tFEPlayer* player)
{
    // Backs are refused because they are stamped by BuildBack and have no archive item or default.
    if (side < 0 || side >= NUM_SIDES || type < 0 || type >= bt_Back)
        return nullptr;
    TextureBufferList& list = List[side][type];
    const uint32_t key = PlayerKey(player);

    // An item already held joins the current set: it becomes the most recent and takes the new
    // stamp. Otherwise an item shared by two sets would keep the new one from counting as
    // complete.
    if (TextureBuffer* held = list.GetItem(hash, key)) {
        held->AllocNumber = ++list.LastAlloc;
        list.pRecent = held;
        held->TeamTexID = LoadingTeamTexID;
        return held;
    }

    TextureBuffer* buffer = list.GetFreeBuffer(key);
    if (buffer == nullptr)
        return nullptr;
    buffer->AllocNumber = ++list.LastAlloc;
    list.pRecent = buffer;

    if (pFile == nullptr)
        return nullptr;
    unsigned int loaded = hash;
    if (!pFile->IsItemInFile(loaded)) {
        // From here loaded names the item that is read, while DesiredID keeps the hash asked for,
        // so the next such request finds this buffer.
        loaded = GetHash(DEFAULT_ITEMS[type]);
        if (!pFile->IsItemInFile(loaded))
            return nullptr;
    }

    const int itemSize = pFile->GetItemSize(loaded);
    if (itemSize <= 0)
        return nullptr;
    // Adds 128 bytes and rounds up to a multiple of 128: 1000 bytes need 1128 and get 1152, and
    // 1024 bytes also get 1152.
    const uint32_t room = (static_cast<uint32_t>(itemSize) + DATA_SLACK + DATA_SLACK - 1) & ~(DATA_SLACK - 1);
    if (buffer->pData == nullptr || buffer->DataSize < room) {
        // A read still going into the old block must land before it goes.
        WaitForBuffer(buffer);
        bFree(buffer->pRetiredData);
        // The current texture still takes its texels from the old block, so the block is set aside
        // and not freed until ItemLoaded has attached the new one.
        buffer->pRetiredData = buffer->pData;
        buffer->pData = static_cast<char*>(bMalloc(static_cast<int>(room), BMALLOC_ALIGN_128));
        buffer->DataSize = room;
    }
    // The callback works from these fields, so they are filled in before the read is started.
    buffer->ItemSize = static_cast<uint32_t>(itemSize);
    buffer->DesiredID = hash;
    buffer->LoadedID = loaded;
    buffer->TeamTexID = LoadingTeamTexID;
    buffer->PlayerID = key;
    buffer->Status = BS_Loading;
    pFile->GetItemTo(loaded, buffer->pData, ItemCallback,
                     reinterpret_cast<intptr_t>(buffer));
    return buffer;
}

void JerseyLoader::ItemCallback(bFile*, intptr_t param)
{
    jerseyLoader.ItemLoaded(reinterpret_cast<TextureBuffer*>(param));
}

// Runs when a read has landed. The status is set first because the completeness check below reads
// it, and the listener is called last so that it finds the finished item.
void JerseyLoader::ItemLoaded(TextureBuffer* buffer)
{
    buffer->Status = BS_Loaded;
    if (buffer->Type == bt_Numbers || buffer->Type == bt_Letters)
        buffer->FontLoaded();
    else
        buffer->TextureLoaded();
    // The texture now lies in the new block.
    bFree(buffer->pRetiredData);
    buffer->pRetiredData = nullptr;

    // The check uses the buffer's own stamp. A late item of a replaced set therefore does not
    // announce the new set, whose most recent buffers carry another stamp.
    if (buffer->Type != bt_Back && TeamTexturesLoaded(buffer->Side, buffer->TeamTexID))
        InvalidatePlayerTextures(buffer->Side);
    if (Callback != nullptr)
        Callback(buffer, Action_Loaded);
}

// Looks only at the most recent buffer of each archive kind. Stamp 0 stands for the set the most
// recent jersey belongs to.
bool JerseyLoader::TeamTexturesLoaded(int side, unsigned int stamp)
{
    if (side < 0 || side >= NUM_SIDES)
        return false;
    if (stamp == 0) {
        const TextureBuffer* jersey = List[side][bt_PlayerJersey].pRecent;
        if (jersey == nullptr)
            return false;
        stamp = jersey->TeamTexID;
    }
    for (int type = 0; type < bt_Back; ++type) {
        const TextureBuffer* recent = List[side][type].pRecent;
        if (recent == nullptr || recent->Status != BS_Loaded || recent->TeamTexID != stamp)
            return false;
    }
    return true;
}

void JerseyLoader::InvalidatePlayerTextures(int side)
{
    Human.InvalidatePlayerTextures(side);
}

// An older font that is still loaded is not offered in place of one being read, so no back is
// stamped with the previous team's lettering.
tFontInfo* JerseyLoader::RecentFont(int side, BufferType type)
{
    const TextureBuffer* buffer = List[side][type].pRecent;
    if (buffer == nullptr || buffer->Status != BS_Loaded)
        return nullptr;
    tFontInfo* font = buffer->Font();
    // A font whose item was damaged has nothing to stamp with.
    if (font == nullptr || font->texture == nullptr || font->texture->pTexels == nullptr || font->uvTable == nullptr)
        return nullptr;
    return font;
}

DadiTexture* JerseyLoader::GetTexture(int side, BufferType type, tFEPlayer* player)
{
    if (side < 0 || side >= NUM_SIDES || type < 0 || type >= bt_ItemsCount)
        return nullptr;
    if (player != nullptr) {
        // With a player the type plays no part: the result is that player's back, built on the
        // spot if needed, or null while the fonts are not in.
        TextureBuffer* back = BuildBack(side, player);
        return back != nullptr ? back->Texture() : nullptr;
    }
    const TextureBuffer* recent = List[side][type].pRecent;
    // A buffer still loading holds a half-read item.
    if (recent == nullptr || recent->Status != BS_Loaded)
        return nullptr;
    if (type == bt_Numbers || type == bt_Letters)
        return recent->Font() != nullptr ? recent->Font()->texture : nullptr;
    return recent->Texture();
}

// ---------------------------------------------------------------------------
// Backs

void JerseyLoader::FreeAllBacks(int side)
{
    if (side < 0 || side >= NUM_SIDES)
        return;
    // The textures stay: the people renderer keeps companions of them.
    TextureBufferList& backs = List[side][bt_Back];
    for (int i = 0; i < backs.ListSize; ++i)
        Forget(&backs.pList[i]);
    backs.pRecent = nullptr;
}

TextureBuffer* JerseyLoader::BuildBack(int side, tFEPlayer* player)
{
    if (side < 0 || side >= NUM_SIDES || player == nullptr)
        return nullptr;
    TextureBufferList& backs = List[side][bt_Back];
    const uint32_t key = PlayerKey(player);
    // A finished back is returned as it is. A changed name or number therefore shows only after
    // FreeAllBacks has made the side forget it.
    for (int i = 0; i < backs.ListSize; ++i)
        if (backs.pList[i].PlayerID == key && backs.pList[i].Status == BS_Loaded)
            return &backs.pList[i];

    // Checked before a slot is claimed, so a request that comes too early leaves all slots as they
    // were and can be repeated later.
    const tFontInfo* numbers = RecentFont(side, bt_Numbers);
    if (numbers == nullptr || RecentFont(side, bt_Letters) == nullptr)
        return nullptr;

    // Finished backs of other players are not pushed out: when every slot is taken the answer is
    // null until FreeAllBacks.
    TextureBuffer* back = nullptr;
    for (int i = 0; i < backs.ListSize && back == nullptr; ++i)
        if (backs.pList[i].PlayerID == key || backs.pList[i].Status == BS_Free)
            back = &backs.pList[i];
    if (back == nullptr)
        return nullptr;
    back->PlayerID = key;

    if (back->pTexture == nullptr)
        back->pTexture = NewBackTexture();
    DadiTexture* texture = back->Texture();
    texture->Clear();
    // Glyphs are copied as palette indices, so the back needs a font's palette. It comes from the
    // number font, and the name's letters are shown through it too.
    if (numbers->texture->data.ClutSize() == texture->data.ClutSize())
        texture->CopyClut(numbers->texture);
    texture->Clear();

    StampJerseyNumber(player->jerseyNum, side, texture);
    char surname[sizeof player->lastName + 1];
    const size_t length = strnlen(player->lastName, sizeof player->lastName);
    std::memcpy(surname, player->lastName, length);
    surname[length] = 0;
    StampJerseyName(surname, side, texture);
    texture->isReady = 1;
    back->Status = BS_Loaded;
    return back;
}

// Stamps the dressed players of both sides afresh. While the fonts are missing BuildBack returns
// null, and the backs are made later, when GetTexture asks for them.
void JerseyLoader::BuildActiveBacks()
{
    FreeAllBacks(0);
    FreeAllBacks(1);
    if (pDBGame == nullptr)
        return;
    for (int side = 0; side < NUM_SIDES; ++side)
        for (int entry : kDressedEntries)
            BuildBack(side, pDBGame->GetPlayer(side, OnIceEntry(pDBGame->mOnIce[side], entry)));
}

void JerseyLoader::StampJerseyNumber(unsigned int number, int side, DadiTexture* back)
{
    const tFontInfo* font = RecentFont(side, bt_Numbers);
    if (font == nullptr || back == nullptr)
        return;
    char text[16];
    // Number 0 is worn as "00" and takes the two-digit path; 7 stays a single digit.
    if (number == 0)
        std::snprintf(text, sizeof text, "%02d", 0);
    else
        std::snprintf(text, sizeof text, "%u", number);
    // The first two characters are all that is stamped, so a number above 99 shows its two leading
    // digits.
    const bool twoDigits = text[1] != 0;

    const tUVTable* first = Glyph(font, text[0]);
    const tUVTable* second = twoDigits ? Glyph(font, text[1]) : nullptr;
    const int firstAdvance = first != nullptr ? first->printWidth : 0;
    int width = firstAdvance;
    if (twoDigits)
        width = firstAdvance + (second != nullptr ? second->printWidth : 0) + NUMBER_KERNING;

    // Centres the number: one digit 40 wide gives x = 128 - 20 = 108, and CopyGlyph turns that
    // into columns 147 down to 108, as far from one edge as from the other.
    int x = BACK_DIM / 2 - width / 2;
    const int y = NUMERAL_CENTER_Y - font->height / 2;
    CopyGlyph(font, first, x, y, back);
    if (twoDigits) {
        // x grows although the second digit lands on lower columns, because CopyGlyph counts x
        // from the right edge. A first digit without a glyph has advance 0.
        x += firstAdvance + NUMBER_KERNING;
        CopyGlyph(font, second, x, y, back);
    }
}

void JerseyLoader::StampJerseyName(const char* name, int side, DadiTexture* back)
{
    const tFontInfo* font = RecentFont(side, bt_Letters);
    if (font == nullptr || back == nullptr || name == nullptr)
        return;
    // Measured with the same case and kerning as the loop below uses, so that the name comes out
    // centred.
    const int width = static_cast<int>(font->StringWidthTolerant(name, eUPPER_CASE, LETTER_KERNING));
    int x = BACK_DIM / 2 - width / 2;
    const int y = NAME_CENTER_Y - font->height / 2;
    for (const char* p = name; *p != '\0'; ++p) {
        const char c = *p;
        // Other characters, such as a hyphen, an apostrophe or an accented letter, and letters the
        // font lacks, leave a gap of fixed width and stamp nothing.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const tUVTable* glyph = letter ? Glyph(font, c) : nullptr;
        if (glyph == nullptr) {
            x += NAME_GAP_ADVANCE;
            continue;
        }
        CopyGlyph(font, glyph, x, y, back);
        x += glyph->printWidth + LETTER_KERNING;
    }
}
