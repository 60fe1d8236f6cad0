/*
 * Lets the player switch tunes on and off, sample them and save the choice. InitSongList flattens
 * the music manager's categories into mSongList, and a window of NUM_ROWS entries starting at
 * m_iFirstSongDisplayedId is shown. The selected tune is that start plus mCurrentSelectorPos.
 * Changes go straight to the music manager, so a copy of the flags made at construction is what
 * cancelling restores, while leaving with back writes the settings. The "sound_track.fng" package
 * only displays: it takes no messages, does no servicing and leaves the music alone when
 * destroyed.
 */
#include "Global/src/fe/overlays/PKJukeBox.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/MusicManager.h"

namespace {

// Marks "no category" and "no tune", both for the remembered pair and for the variables handed to
// the music manager to fill.
constexpr uint32_t NONE = 0xFFFFFFFFu;
// The settings keep one bit a tune: the tunes past these are not saved.
constexpr uint32_t kSavedTunes = 32;

cKrexMusicManager* Music()
{
    return g_pMusicManager;
}

FEngine* Engine()
{
    return pFEManager != nullptr ? pFEManager->mFEng : nullptr;
}

// No manager counts as the front end. Otherwise only the in-game bit decides, whatever other
// context bits are set.
bool InFrontEnd()
{
    return pFEManager == nullptr || (pFEManager->mContext & eFE_IN_GAME) == 0;
}

}  // namespace

cPKJukeBox::cPKJukeBox(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mSongListFontString(), mOnOffFontString(), m_SongListButton(),
      m_ToggleButton(), mOriginalSongStatus(nullptr), mbShowUpArrow(0), mbShowDownArrow(0), mLongName(),
      mTotalSongs(0), mCurrentTuneType(0), mCurrentSelectorPos(0), m_iSongDisplayedCount(0),
      m_iFirstSongDisplayedId(0), m_iCatStartSongId(0), mPrevCatIndex(NONE), mPrevTuneIndex(NONE), mListCount(0),
      mSongList(), mbPanel(std::strcmp(packageName != nullptr ? packageName : "", "sound_track.fng") == 0)
{
    // mTotalSongs counts the tunes of all categories, while mListCount stops at MAX_TUNES. Loops
    // over mSongList therefore test both.
    cKrexMusicManager* music = Music();
    if (music != nullptr)
        for (unsigned c = 0; c < music->FE_GetNumCategories(); ++c)
            mTotalSongs += music->FE_GetNumTunes(c);
    // At least one element is asked for, and the flags start at zero. The allocation may give null
    // instead of throwing, so each use tests the pointer.
    mOriginalSongStatus = new (std::nothrow) uint8_t[mTotalSongs > 0 ? mTotalSongs : 1]();
    // Fills mSongList, which the copy of the flags just below reads, so it has to come first.
    InitSongList();
    for (uint32_t i = 0; i < mTotalSongs && i < mListCount && mOriginalSongStatus != nullptr; ++i)
        mOriginalSongStatus[i] = music->FE_GetTuneOn(mSongList[i].m_iCatNum, mSongList[i].m_iTuneNum) ? 1 : 0;
    SetString("Tune_Type", "Playlist");
    mCurrentTuneType = 0;
    // Left at NONE so that Service sees the first playing tune as a change and refreshes the
    // title.
    mPrevCatIndex = mPrevTuneIndex = NONE;
    UpdateSongInfo();
    // Finds where the current category begins in the flat list. Both the window and its upper
    // limit start there.
    for (uint32_t i = 0; i < mListCount; ++i) {
        if (mSongList[i].m_iCatNum == mCurrentTuneType) {
            m_iFirstSongDisplayedId = m_iCatStartSongId = i;
            break;
        }
    }
    UpdateSongList();
    FEngine* engine = Engine();
    FEPackage* own = screens::OwnPackage(*this);
    if (engine != nullptr && own != nullptr) {
        if (InFrontEnd())
            engine->QueueMessage(FEHashUpper("fornt end reposition"), nullptr, own, FEMsgTarget(FE_MsgBroadcast), 0);
        engine->QueueMessage(FEHashUpper("INIT PSX2"), nullptr, own, FEMsgTarget(FE_MsgBroadcast), 0);
    }
}

cPKJukeBox::~cPKJukeBox()
{
    delete[] mOriginalSongStatus;
    cKrexMusicManager* music = Music();
    if (mbPanel || music == nullptr)
        return;
    // The next tune that is on is looked up and then tested, because an index comes back even when
    // no tune of category 0 is on. In that case the soundtrack has nothing to play, so the setting
    // is cleared and playback returns to normal mode.
    if (!music->FE_GetTuneOn(0, music->FE_GetNextTuneOn(0))) {
        cDBGame* db = cDBGame::mDBGameInstance;
        if (db != nullptr && db->GetGameSettings() != nullptr)
            db->GetGameSettings()->musicSetting = 0;
        music->StopMusic();
        music->StopSoundtrack();
        music->SetMusicMode(eMM_NORMAL);
        if (pFEManager == nullptr || pFEManager->mContext != eFE_IN_GAME)
            music->PlayFrontEndStream();
    }
    // Sent whether or not a tune is on, but not by the panel, which returned above.
    if (FEngine* engine = Engine())
        engine->SendMessageToGame(FEHashUpper("force_select_sound_track"), nullptr, screens::OwnPackage(*this), 0);
}

void cPKJukeBox::InitSongList()
{
    for (int row = 0; row < NUM_ROWS; ++row) {
        char name[32];
        // Rows count from 0 here and from 1 in the screen's object names, so row 0 is
        // "txtSongName1".
        std::snprintf(name, sizeof name, "txtSongName%d", row + 1);
        mSongListFontString[row] = screens::AsString(FindObject(name));
        std::snprintf(name, sizeof name, "txtFlagSong%d", row + 1);
        mOnOffFontString[row] = screens::AsString(FindObject(name));
        std::snprintf(name, sizeof name, "grpSong%d", row + 1);
        m_SongListButton[row] = FindObject(name);
        std::snprintf(name, sizeof name, "grpPlaySong%d", row + 1);
        m_ToggleButton[row] = FindObject(name);
    }
    mListCount = 0;
    cKrexMusicManager* music = Music();
    // Categories are laid end to end, which the window and scrolling rely on. With categories of 3
    // and 2 tunes, index 3 is the first tune of category 1. Tunes past MAX_TUNES are left out.
    for (unsigned c = 0; music != nullptr && c < music->FE_GetNumCategories(); ++c)
        for (unsigned t = 0; t < music->FE_GetNumTunes(c) && mListCount < MAX_TUNES; ++t)
            mSongList[mListCount++] = {c, t};
    Script("ARROW_DOWN", "HIDE");
    Script("ARROW_UP", "HIDE");
    // With a single category there is nothing to switch between.
    if (mbPanel && music != nullptr && music->FE_GetNumCategories() == 1)
        Script("Sound_Track_Toggle_Button", "hide");
}

void cPKJukeBox::Script(const char* object, const char* script)
{
    screens::PlayScript(FindObject(object), script);
}

void cPKJukeBox::UpdateSongList()
{
    cKrexMusicManager* music = Music();
    // Each row is cleared and put back to its "Init" state first, so nothing from the previous
    // window remains when fewer tunes are shown.
    for (int row = 0; row < NUM_ROWS; ++row) {
        screens::ShowText(mSongListFontString[row], "");
        if (m_SongListButton[row] != nullptr)
            m_SongListButton[row]->Flags &= FE_OBJ_FLAG_BUTTON;
        screens::PlayScript(m_SongListButton[row], "Init");
        screens::PlayScript(m_ToggleButton[row], "Init");
    }
    m_iSongDisplayedCount = 0;
    // The window ends at whichever comes first: the last row, the end of the list or the first
    // entry of another category.
    for (uint32_t i = m_iFirstSongDisplayedId;
         music != nullptr && m_iSongDisplayedCount < NUM_ROWS && i < mListCount &&
         mSongList[i].m_iCatNum == mCurrentTuneType;
         ++i) {
        const sVisibleTuneInfo& e = mSongList[i];
        const char* name = music->FE_GetTuneName(e.m_iCatNum, e.m_iTuneNum);
        screens::ShowText(mSongListFontString[m_iSongDisplayedCount], name != nullptr ? name : "");
        screens::ShowText(mOnOffFontString[m_iSongDisplayedCount], music->FE_GetTuneOn(e.m_iCatNum, e.m_iTuneNum) ? "ON" : "OFF");
        ++m_iSongDisplayedCount;
    }
    // Rows without a tune are disabled as well as hidden, so they cannot be chosen.
    for (uint32_t row = m_iSongDisplayedCount; row < NUM_ROWS; ++row) {
        if (m_SongListButton[row] != nullptr)
            m_SongListButton[row]->Flags |= FE_OBJ_FLAG_BUTTON_DISABLED;
        screens::PlayScript(m_SongListButton[row], "hide");
    }
    Script("ARROW_UP", m_iFirstSongDisplayedId == m_iCatStartSongId ? "HIDE" : "PULSE");
    const uint32_t tunes = music != nullptr ? music->FE_GetNumTunes(mCurrentTuneType) : 0;
    // With 10 tunes and 6 rows, a window starting at 3 gives 9 < 10 and the arrow pulses. Starting
    // at 4 it gives 10 < 10 and the arrow hides.
    Script("ARROW_DOWN", m_iSongDisplayedCount + m_iFirstSongDisplayedId < tunes ? "PULSE" : "HIDE");
}

void cPKJukeBox::ShowNowPlaying(const char* text)
{
    std::snprintf(mLongName, sizeof mLongName, "%s", text);
    SetString("CurrentSongName", mLongName);
}

void cPKJukeBox::UpdateSongInfo()
{
    cKrexMusicManager* music = Music();
    unsigned cat = NONE, tune = NONE;
    if (music != nullptr)
        music->FE_GetCurrentCatAndTune(cat, tune);
    // With no current tune the name stays null, and the text becomes "None".
    const char* name = cat != NONE && music != nullptr ? music->FE_GetTuneName(cat, tune) : nullptr;
    if (name == nullptr) {
        ShowNowPlaying("None");
        return;
    }
    // Names are stored as title, blank, '-', blank, artist.
    std::string title = name;
    std::string artist = "No Artist Name";
    // For "Song - Band" the dash is at 5, so the title is the first 4 characters and the artist
    // starts 2 past the dash. The result is "Song - Band - ". A name without a dash is all title.
    if (const char* dash = std::strchr(name, '-')) {
        const size_t at = static_cast<size_t>(dash - name);
        // The test keeps a dash in first place from wrapping the unsigned length below zero.
        title.assign(name, at > 0 ? at - 1 : 0);
        // A dash that ends the name has no artist after it, and dash + 2 would point past the
        // terminator.
        artist = std::strlen(dash) >= 2 ? dash + 2 : "";
    }
    // A long title and artist are cut to what the text holds.
    std::snprintf(mLongName, sizeof mLongName, "%s - %s - ", title.c_str(), artist.c_str());
    SetString("CurrentSongName", mLongName);
}

void cPKJukeBox::Service(float deltaTime)
{
    cPackage::Service(deltaTime);
    cKrexMusicManager* music = Music();
    if (mbPanel || music == nullptr)
        return;
    music->Update();
    bool playing = music->m_StatePlay == 2;
    // A second update is run before giving up, and only then is the other playing state tested.
    if (!playing) {
        music->Update();
        playing = music->m_StatePlay == 5;
    }
    if (!playing) {
        ShowNowPlaying("NONE");
        return;
    }
    unsigned cat = NONE, tune = NONE;
    music->FE_GetCurrentCatAndTune(cat, tune);
    // The title is rebuilt only when the pair changes, not on each call.
    if (cat != mPrevCatIndex || tune != mPrevTuneIndex) {
        UpdateSongInfo();
        mPrevCatIndex = cat;
        mPrevTuneIndex = tune;
    }
}

// Looks in category 0 only. When none of its tunes is on, playback stops and the mode goes back to
// normal.
void cPKJukeBox::PlayNextTune()
{
    cKrexMusicManager* music = Music();
    if (music == nullptr)
        return;
    const unsigned t = music->FE_GetNextTuneOn(0);
    // The index alone does not prove that a tune is on, so it is tested before starting.
    if (music->FE_GetTuneOn(0, t)) {
        music->FE_Start(0, t);
        music->SetMusicMode(eMM_SOUNDTRACK);
        return;
    }
    music->SetMusicMode(eMM_NORMAL);
    ShowNowPlaying("NONE");
    music->StopMusic();
    music->StopSoundtrack();
}

void cPKJukeBox::ToggleSelected()
{
    cKrexMusicManager* music = Music();
    const uint32_t index = m_iFirstSongDisplayedId + mCurrentSelectorPos;
    // An empty window or an index past the list means nothing is selected.
    if (music == nullptr || m_iSongDisplayedCount == 0 || index >= mListCount)
        return;
    const sVisibleTuneInfo e = mSongList[index];
    FEString* flag = mOnOffFontString[mCurrentSelectorPos];
    if (music->FE_GetTuneOn(e.m_iCatNum, e.m_iTuneNum)) {
        screens::ShowText(flag, "OFF");
        music->FE_SetTuneOff(e.m_iCatNum, e.m_iTuneNum);
        // Switching off the tune being heard moves on to another at once, while switching off any
        // other leaves playback alone.
        if (music->FE_IsTunePlaying(e.m_iCatNum, e.m_iTuneNum))
            PlayNextTune();
        return;
    }
    screens::ShowText(flag, "ON");
    music->FE_SetTuneOn(e.m_iCatNum, e.m_iTuneNum);
    unsigned on = 0;
    for (unsigned t = 0; t < music->FE_GetNumTunes(0); ++t)
        on += music->FE_GetTuneOn(0, t) ? 1 : 0;
    // A count of 1 after switching on means category 0 has just one tune on, so playback is
    // started. With others already on, whatever is playing carries on.
    if (on == 1) {
        PlayNextTune();
        UpdateSongInfo();
    }
}

void cPKJukeBox::SaveSettings()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    cKrexMusicManager* music = Music();
    tGameSettings* settings = db != nullptr ? db->GetGameSettings() : nullptr;
    if (settings == nullptr || music == nullptr)
        return;
    settings->jukebox.numSongs = 0;
    settings->jukebox.songStatus = 0;
    // Bit i belongs to entry i of the flat list. With tunes 0 and 2 on out of 5, songStatus is 5
    // and numSongs is 5. The test against kSavedTunes also prevents a shift by 32 or more, which
    // is undefined, while numSongs still counts those tunes.
    for (uint32_t i = 0; i < mTotalSongs && i < mListCount; ++i) {
        if (i < kSavedTunes && music->FE_GetTuneOn(mSongList[i].m_iCatNum, mSongList[i].m_iTuneNum))
            settings->jukebox.songStatus |= 1u << i;
        ++settings->jukebox.numSongs;
    }
}

void cPKJukeBox::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    static const unsigned SAMPLE = FEHashUpper("SAMPLE");
    static const unsigned CANCEL = FEHashUpper("CANCEL JUKEBOX");
    static const unsigned BACK = FEHashUpper("Pad_Back");
    static const unsigned UP = FEHashUpper("Pad_Up");
    static const unsigned DOWN = FEHashUpper("Pad_Down");
    static const unsigned LEFT = FEHashUpper("Pad_Left");
    static const unsigned RIGHT = FEHashUpper("Pad_Right");
    cKrexMusicManager* music = Music();
    // The hashes above are made once, on the first call. Messages of other packages are dropped
    // here.
    if (mbPanel || music == nullptr || !screens::FromOwnPackage(*this, pPackage))
        return;
    if (Message == SAMPLE) {
        const uint32_t index = m_iFirstSongDisplayedId + mCurrentSelectorPos;
        if (m_iSongDisplayedCount == 0 || index >= mListCount)
            return;
        // The tune plays whether it is on or off. The displayed rows all belong to
        // mCurrentTuneType, so that serves as the category.
        music->FE_Start(mCurrentTuneType, mSongList[index].m_iTuneNum);
        music->SetMusicMode(eMM_SOUNDTRACK);
    } else if (Message == CANCEL) {
        // Playback is only put right outside a game, by making what plays agree with the music
        // mode.
        if (pFEManager == nullptr || pFEManager->mGameContext == eFE_NO_GAME) {
            if (music->GetMusicMode() == eMM_SOUNDTRACK && !music->IsLicensedPlaying())
                music->PlayFrontEndSoundtrack();
            else if (music->GetMusicMode() == eMM_NORMAL && music->IsLicensedPlaying())
                music->PlayFrontEndStream();
        }
        // Puts back the flags copied at construction. SaveSettings is not called on this path, so
        // the stored settings keep their values.
        for (uint32_t i = 0; i < mTotalSongs && i < mListCount && mOriginalSongStatus != nullptr; ++i) {
            if (mOriginalSongStatus[i])
                music->FE_SetTuneOn(mSongList[i].m_iCatNum, mSongList[i].m_iTuneNum);
            else
                music->FE_SetTuneOff(mSongList[i].m_iCatNum, mSongList[i].m_iTuneNum);
        }
    } else if (Message == BACK) {
        unsigned cat = NONE, tune = NONE;
        music->FE_GetCurrentCatAndTune(cat, tune);
        // A sampled tune may still be playing although it is off. It is stopped and replaced by
        // one that is on before the screen is left.
        if ((cat == 0 || cat == 1) && music->FE_IsTunePlaying(cat, tune) && !music->FE_GetTuneOn(cat, tune)) {
            music->SetMusicMode(eMM_SOUNDTRACK);
            music->StopSoundtrack();
            PlayNextTune();
        }
        SaveSettings();
    } else if (Message == UP) {
        // The window scrolls only from the top row and not above the category's first tune. The
        // test against 0 comes first because the subtraction is unsigned and would wrap.
        if (mCurrentSelectorPos == 0 && m_iFirstSongDisplayedId != 0 &&
            m_iFirstSongDisplayedId - 1 >= m_iCatStartSongId) {
            --m_iFirstSongDisplayedId;
            UpdateSongList();
            // UpdateSongList has just replayed "Init" on each row, so the selected one must be
            // made active again.
            Script("grpSong1", "active");
        }
        // The selector is 0 whenever the window scrolled, so one press either scrolls or moves the
        // selector, not both.
        if (mCurrentSelectorPos > 0)
            --mCurrentSelectorPos;
    } else if (Message == DOWN) {
        const uint32_t last = m_iSongDisplayedCount > 0 ? m_iSongDisplayedCount - 1 : 0;
        // With 8 tunes from index 0 and 6 rows, a window at 1 gives 7 < 8 and scrolls to 2, where
        // 8 < 8 stops it. Until the selector reaches the last filled row, only the selector moves.
        if (mCurrentSelectorPos == last &&
            m_iFirstSongDisplayedId + NUM_ROWS < m_iCatStartSongId + music->FE_GetNumTunes(mCurrentTuneType)) {
            ++m_iFirstSongDisplayedId;
            UpdateSongList();
            Script("grpSong6", "active");
        }
        if (mCurrentSelectorPos < last)
            ++mCurrentSelectorPos;
    } else if (Message == LEFT || Message == RIGHT) {
        // Both directions do the same, since a tune has just two states.
        ToggleSelected();
    }
}
