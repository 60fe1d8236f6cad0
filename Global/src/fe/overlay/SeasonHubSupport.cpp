/*
 * Shared groundwork for the season, playoff and tournament screens: decoding menu and pad
 * messages, building a bracket, moving between hubs, starting a match and using the memory card.
 * Messages arrive as hashed names and are turned into item numbers or cursor steps. StartBracket
 * replaces any running competition, picks eight teams a conference and marks the user's. CardSave
 * works through one shared card widget: Start begins a save that the hub must then drive by
 * calling Service, while Load runs to its end before returning.
 */
#include "Global/src/fe/overlay/SeasonHubSupport.h"

#include <cstdio>
#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/OBMemCardBase.h"
#include "Global/src/fe/Package.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bPrintf.h"

namespace seasonhub {

void MenuSounds(cPackage& screen)
{
    screen.SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    screen.SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    screen.SetButtonSound(ePKS_LEFT, ET_SE_MENU_GEN_TOGGLE_LR);
    screen.SetButtonSound(ePKS_RIGHT, ET_SE_MENU_GEN_TOGGLE_LR);
    screen.SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
}

// Maps the eight MM_ITEM_ACCEPTED_ messages to 1 through 8 and anything else to 0, so the result
// can be used as a condition.
int AcceptedItem(unsigned message)
{
    static unsigned hashes[8] = {};
    // The table is filled on the first call, and a zero first entry marks it as not yet filled.
    if (!hashes[0])
        for (int i = 0; i < 8; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "MM_ITEM_ACCEPTED_%d", i + 1);
            hashes[i] = FEHashUpper(name);
        }
    for (int i = 0; i < 8; ++i)
        if (message == hashes[i])
            return i + 1;
    return 0;
}

bool FromOwnMenu(const cPackage& screen, const FEObject*)
{
    // A screen with another above it has handed that one its pads: an
    // acceptance it hears then is the other screen's.
    const FEPackage* own = screens::OwnPackage(screen);
    // The item itself is not looked at; a screen without a loaded package owns no acceptance
    // either.
    return own && own->Controllers != 0;
}

int AcceptedOwnItem(const cPackage& screen, unsigned message, const FEObject* item)
{
    int n = AcceptedItem(message);
    return n && FromOwnMenu(screen, item) ? n : 0;
}

bool IsPad(unsigned message, const char* pad)
{
    return message == FEHashUpper(pad);
}

bool StepTeam(unsigned message, unsigned* team, unsigned count)
{
    // A count of 0 is turned away first because the modulo below would divide by zero. Left adds
    // count - 1 instead of subtracting: with 30 teams, 0 becomes 29. True means the message was
    // used and the caller should redraw.
    if (count == 0 || (!IsPad(message, "Pad_Left") && !IsPad(message, "Pad_Right")))
        return false;
    *team = (*team + (IsPad(message, "Pad_Left") ? count - 1 : 1)) % count;
    return true;
}

bool StepLine(unsigned message, unsigned* current, unsigned count)
{
    if (count == 0 || (!IsPad(message, "Pad_Up") && !IsPad(message, "Pad_Down")))
        return false;
    *current = (*current + (IsPad(message, "Pad_Up") ? count - 1 : 1)) % count;
    return true;
}

const char* Abbr(unsigned team)
{
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    tFETeam* t = teams ? teams->GetTeam(static_cast<int>(team)) : nullptr;
    // An empty abbreviation is replaced as well as a missing team, so a row always has something
    // to show.
    return t && t->abbr[0] ? t->abbr : "---";
}

const char* FullName(unsigned team)
{
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    tFETeam* t = teams ? teams->GetTeam(static_cast<int>(team)) : nullptr;
    return t ? t->fullName : "";
}

namespace {
unsigned HomeTeam()
{
    cDBGame* game = cDBGame::mDBGameInstance;
    return game ? game->mGameTeams[eHOME] : 0;
}
}  // namespace

void PickBracketTeams(unsigned conference0[8], unsigned conference1[8])
{
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    unsigned lists[2][15];
    unsigned counts[2] = {};
    for (unsigned t = 0; t < cDBSeason::NUM_TEAMS; ++t) {
        tFETeam* team = teams ? teams->GetTeam(static_cast<int>(t)) : nullptr;
        // Divisions 3 and up form the second conference. Without a team record the index decides:
        // t / 15 puts team 14 in the first and team 15 in the second.
        unsigned c = team ? (team->division >= 3 ? 1 : 0) : t / 15;
        if (counts[c] < 15)
            lists[c][counts[c]++] = t;
    }
    auto rating = [&](unsigned t) {
        tFETeam* team = teams ? teams->GetTeam(static_cast<int>(t)) : nullptr;
        return team ? int(team->overall) : 0;
    };
    // Each conference is sorted from the highest overall rating to the lowest, as its first eight
    // places become the bracket.
    for (auto& list : lists)
        for (unsigned i = 0; i + 1 < 15; ++i)
            for (unsigned j = i + 1; j < 15; ++j)
                if (rating(list[j]) > rating(list[i])) {
                    unsigned x = list[i];
                    list[i] = list[j];
                    list[j] = x;
                }
    // The user's team takes the last place of its conference when it is
    // not among the eight best.
    unsigned user = HomeTeam();
    // A user's team ranked twelfth is written over the eighth-best, which drops out. Its old entry
    // at index 11 does no harm, since only the first eight are copied out.
    for (unsigned c = 0; c < 2; ++c) {
        bool in = false, ofThis = false;
        for (unsigned i = 0; i < counts[c]; ++i)
            ofThis = ofThis || lists[c][i] == user;
        for (unsigned i = 0; i < 8 && i < counts[c]; ++i)
            in = in || lists[c][i] == user;
        if (ofThis && !in)
            lists[c][7] = user;
    }
    for (unsigned i = 0; i < 8; ++i) {
        conference0[i] = lists[0][i];
        conference1[i] = lists[1][i];
    }
}

void MarkUserTeam(cDBDataTree* bracket)
{
    if (!bracket)
        return;
    int b = bracket->GetBracketIndex(HomeTeam());
    // The mask is over bracket places, not team indexes: place 5 gives 1u << 5, or 32. A team
    // outside the bracket leaves the mask at 0, and UserTeam then returns -1.
    bracket->mUserTeams = b >= 0 ? 1u << b : 0;
}

cDBDataTree* StartBracket(bool playoff)
{
    // A season's playoffs or another competition give way to this one.
    delete cDBDataTree::mDBDataTreeInstance;
    delete cDBSeason::mDBSeasonInstance;
    unsigned c0[8], c1[8];
    PickBracketTeams(c0, c1);
    // Both arms are cast to the base class because the conditional operator needs a common type
    // for the two pointers.
    cDBDataTree* b = playoff ? static_cast<cDBDataTree*>(new cDBPlayoff(7, cDBDataTree::MAX_TEAMS))
                             : static_cast<cDBDataTree*>(new cDBTourney(7, cDBDataTree::MAX_TEAMS));
    b->SetTeams(c0, c1);
    // The user is marked only after SetTeams, once the bracket has teams to search.
    MarkUserTeam(b);
    return b;
}

int UserTeam(const cDBDataTree* bracket)
{
    if (!bracket)
        return -1;
    // The lowest marked place wins and is translated through mTeams into a team-table index.
    for (unsigned i = 0; i < cDBDataTree::MAX_TEAMS; ++i)
        if (bracket->mUserTeams & (1u << i))
            return static_cast<int>(bracket->mTeams[i]);
    return -1;
}

void SetArea(int area)
{
    if (pFEManager)
        pFEManager->mFEArea = static_cast<eFE_AREAS>(area);
}

// Leaves a hub for the screen below it, or the main menu when the hub was
// opened on its own after a match.
void LeaveHub(cPackage& hub, const char* otherwise, int area)
{
    FEngine* engine = pFEManager ? pFEManager->mFEng : nullptr;
    FEPackage* own = screens::OwnPackage(hub);
    if (!engine || !own)
        return;
    // The area changes only once it is known that the screen can be left; the early return above
    // leaves it as it was.
    SetArea(area);
    if (own->pParentPackage)
        engine->QueuePackagePop(own);
    else
        engine->QueuePackageSwitch(otherwise, own);
}

// Seats the pad that asked on the user's side and starts the match-up of
// the two teams.
bool StartMatch(cPackage& hub, unsigned home, unsigned away, bool userAtHome, unsigned padMask)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    if (!db)
        return false;
    db->SetTeamIndex(eHOME, home);
    db->SetTeamIndex(eAWAY, away);
    // A mask with no pad in it falls back to pad 0, so somebody always controls the user's side.
    int pad = screens::FirstPad(padMask);
    if (pad < 0)
        pad = 0;
    tGameData* data = db->GetGameData();
    for (int p = 0; p < 8; ++p) {
        // Exactly one pad gets a side and the other seven get eNO_SIDES. With pad 2 asking for the
        // away team, only entry 2 becomes eAWAY. The game data, when present, and the database
        // receive the same values.
        int side = p == pad ? (userAtHome ? eHOME : eAWAY) : eNO_SIDES;
        if (data)
            data->padSides[p] = side;
        db->mPadSides[p] = static_cast<uint8_t>(side);
    }
    return screens::PushChild(hub, "begin_loading.fng");
}


bool OpenFromMainMenu(cPackage& menu, unsigned message, const FEObject* item)
{
    // Items 3, 4 and 5 are handled here, and false leaves the rest to the caller. The two bracket
    // items build their bracket before pushing the hub that shows it.
    switch (AcceptedOwnItem(menu, message, item)) {
    case 3:
        SetArea(eFE_SEASON);
        screens::PushChild(menu, "seasonsetup.fng");
        return true;
    case 4:
        StartBracket(true);
        SetArea(eFE_PLAYOFF);
        screens::PushChild(menu, "playoffcentral.fng");
        return true;
    case 5:
        StartBracket(false);
        SetArea(eFE_TOURNEY);
        screens::PushChild(menu, "tourneycentral.fng");
        return true;
    default:
        return false;
    }
}

const char* CardMessage(unsigned message)
{
    switch (message) {
    case MEMCARD_MSG_SAVE_DONE: return "SAVED TO THE MEMORY CARD";
    case MEMCARD_MSG_LOAD_DONE: return "LOADED";
    case MEMCARD_MSG_NO_CARD:
    case MEMCARD_MSG_LOAD_NO_CARD: return "NO MEMORY CARD: NOTHING WAS SAVED OR LOADED";
    case MEMCARD_MSG_NO_ROOM: return "THE MEMORY CARD IS FULL: NOTHING WAS SAVED";
    case MEMCARD_MSG_NOT_FORMATTED: return "THE MEMORY CARD IS NOT FORMATTED";
    case MEMCARD_MSG_BUSY: return "THE MEMORY CARD IS BUSY: TRY AGAIN";
    case MEMCARD_MSG_LOAD_FAILED: return "THE SAVE COULD NOT BE LOADED";
    case MEMCARD_MSG_SAVE_FAILED:
    // Codes without a text of their own share the failed-save message.
    default: return "THE SAVE FAILED: NOTHING WAS LOST";
    }
}

namespace {
// The widget lives for the rest of the run once a hub needs it.
cOBMemCardBase* Widget()
{
    // The new object is not stored here, so its constructor has to set mInstance; the callers use
    // the returned pointer without a null check.
    if (!cOBMemCardBase::mInstance)
        new cOBMemCardBase;
    return cOBMemCardBase::mInstance;
}

bool Finished(unsigned message)
{
    // The started codes and NONE mean that work is still to come; any other code, errors included,
    // is an end result.
    return message != MEMCARD_MSG_SAVE_STARTED && message != MEMCARD_MSG_LOAD_STARTED &&
           message != MEMCARD_MSG_FORMAT_STARTED && message != MEMCARD_MSG_NONE;
}
}  // namespace

void ShowSaveList(cPackage& screen, const char names[][32], unsigned count, unsigned current, unsigned max,
                  const char* status)
{
    for (unsigned i = 0; i < max; ++i) {
        char object[16], text[48];
        bSNPrintf(object, sizeof object, "save_%u", i + 1);
        if (i < count)
            bSNPrintf(text, sizeof text, "%s%s", i == current ? "> " : "  ", names[i]);
        else
            text[0] = 0;
        screen.SetString(object, text);
    }
    screen.SetString("status", status);
}

unsigned CardSave::List(eFILE_TYPE type, char names[][32], unsigned max)
{
    cOBMemCardBase* card = Widget();
    card->mDBFile.SetFileType(type);
    card->mDBFile.GetFileListing(nullptr, 0, 0);
    unsigned n = 0;
    int count = card->mDBFile.GetFileCount();
    for (int i = 0; i < count && n < max; ++i) {
        char name[128] = {};
        card->mDBFile.GetFileName(name, i);
        // Nameless entries are skipped, so a place in the result can differ from the card's own
        // file index. Each kept name is cut to 31 characters and a terminator.
        if (!name[0])
            continue;
        bSNPrintf(names[n], 32, "%s", name);
        ++n;
    }
    return n;
}

bool CardSave::Start(eFILE_TYPE type, const char* name)
{
    cOBMemCardBase* card = Widget();
    // A save of that name already on the card is replaced.
    char names[16][32];
    unsigned count = List(type, names, 16);
    const char* old = nullptr;
    for (unsigned i = 0; i < count; ++i)
        if (std::strcmp(names[i], name) == 0)
            old = name;
    // Clears the previous operation's result; otherwise Service could take an old SAVE_DONE for
    // the end of this save.
    card->mOverlayDisplayed = MEMCARD_MSG_NONE;
    // The card fills every other image itself; the franchise image is the
    // custom teams as they stand, taken now.
    if (type == eFRANCHISE_FILE &&
        (!pDBManager || !pDBManager->GetSaveImage(type, card->ImageBuffer(type), GetSaveImageSize(type), name, false))) {
        bSNPrintf(mText, sizeof mText, "%s", CardMessage(MEMCARD_MSG_SAVE_FAILED));
        return false;
    }
    // mRunning is what makes Service do its work. If the save does not start, the widget's code
    // supplies the reason shown.
    mRunning = card->SaveKrexFile(type, name, old);
    if (!mRunning) {
        bSNPrintf(mText, sizeof mText, "%s", CardMessage(card->mOverlayDisplayed));
        return false;
    }
    bSNPrintf(mText, sizeof mText, "%s", "SAVING...");
    return true;
}

// Returns true on the one call in which the save ends, whether it worked or not; mText holds the
// outcome. Before and after that it returns false.
bool CardSave::Service(float dt)
{
    if (!mRunning)
        return false;
    cOBMemCardBase* card = Widget();
    card->Service(dt);
    if (!Finished(card->mOverlayDisplayed))
        return false;
    mRunning = false;
    bSNPrintf(mText, sizeof mText, "%s", CardMessage(card->mOverlayDisplayed));
    return true;
}

bool CardSave::Load(eFILE_TYPE type, const char* name)
{
    cOBMemCardBase* card = Widget();
    card->mOverlayDisplayed = MEMCARD_MSG_NONE;
    if (!card->LoadKrexFile(type, name)) {
        bSNPrintf(mText, sizeof mText, "%s", CardMessage(card->mOverlayDisplayed));
        return false;
    }
    // The hub waits for its save: a load is a moment's work.
    card->WaitCompletion();
    // The widget is stepped in place, up to 600 times by a sixtieth of a second, which is ten
    // seconds of its own time. The limit keeps a load that never reports an end from hanging the
    // game.
    for (int frame = 0; frame < 600 && !Finished(card->mOverlayDisplayed); ++frame)
        card->Service(1.0f / 60.0f);
    // The image is applied only after LOAD_DONE. If applying it fails, the code still says
    // LOAD_DONE, so LOAD_FAILED is put in its place to avoid telling the user LOADED.
    if (card->mOverlayDisplayed != MEMCARD_MSG_LOAD_DONE || !card->ApplyLoadedImage()) {
        bSNPrintf(mText, sizeof mText, "%s", CardMessage(card->mOverlayDisplayed == MEMCARD_MSG_LOAD_DONE
                                                             ? MEMCARD_MSG_LOAD_FAILED
                                                             : card->mOverlayDisplayed));
        return false;
    }
    bSNPrintf(mText, sizeof mText, "%s", "LOADED");
    return true;
}

}  // namespace seasonhub
