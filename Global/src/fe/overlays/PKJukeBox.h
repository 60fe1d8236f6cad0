// The soundtrack: six rows of the playlist's tunes, each switched on or off
// at once, a tune played on request, the tune now playing named; cancel
// puts back the state of the opening, leaving keeps it in the settings.
// The same class serves a passive panel ("sound_track.fng") that shows the
// list and ignores the pads.
#pragma once

#include <cstdint>

#include "Global/src/fe/Package.h"

class FEObject;
class FEString;

struct sVisibleTuneInfo {
    uint32_t m_iCatNum;
    uint32_t m_iTuneNum;
};

class cPKJukeBox : public cPackage {
public:
    static constexpr int NUM_ROWS = 6;
    static constexpr int MAX_TUNES = 128;
    static constexpr int LONG_NAME_SIZE = 128;

    explicit cPKJukeBox(const char* packageName);
    ~cPKJukeBox() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    void InitSongList();
    void UpdateSongList();
    void UpdateSongInfo();
    void SaveSettings();
    // The passive panel answers nothing.
    bool IsListScreen() const { return !mbPanel; }

    FEString* mSongListFontString[NUM_ROWS];
    FEString* mOnOffFontString[NUM_ROWS];
    FEObject* m_SongListButton[NUM_ROWS];
    FEObject* m_ToggleButton[NUM_ROWS];
    uint8_t* mOriginalSongStatus;
    uint8_t mbShowUpArrow;
    uint8_t mbShowDownArrow;
    char mLongName[LONG_NAME_SIZE];
    uint32_t mTotalSongs;
    uint32_t mCurrentTuneType;
    uint32_t mCurrentSelectorPos;
    uint32_t m_iSongDisplayedCount;
    uint32_t m_iFirstSongDisplayedId;
    uint32_t m_iCatStartSongId;
    uint32_t mPrevCatIndex;
    uint32_t mPrevTuneIndex;
    uint32_t mListCount;  // entries of mSongList in use
    sVisibleTuneInfo mSongList[MAX_TUNES];

private:
    void ToggleSelected();
    void PlayNextTune();
    void ShowNowPlaying(const char* text);
    void Script(const char* object, const char* script);
    bool mbPanel;
};
