// The fight overlay ("fight_hud_2.fng"): two fighter panels with name, logo,
// a punch-power meter, a spinner of four buttons and three win markers. It
// stays out of the engine's active list except while a fight is shown, and
// owns the fight state the players, the coach menu and the heads-up display
// read. At the end of a fight it hands both fighters their fighting majors.
#pragma once

#include <cstdint>

#include "Global/src/fe/Package.h"

class cOBSlider;
class FEImage;
class FEObject;
class FEString;
class tClock;
class tEvent;
class tEventHandlerNode;
class tEventManager;
class tPlayer;
class tTeam;

enum FIGHT_STATE {
    FIGHT_COUNTDOWN = 0,
    FIGHT_INPROGRESS = 1,
    FIGHT_OVER = 2,
};

// Pad colours by pad number + 1; the first is a fighter without a pad.
constexpr int NUM_CONTROLLER_COLORS = 9;
extern const uint32_t gControllerColors[NUM_CONTROLLER_COLORS];
// The colour of a pad number; anything but a pad 0-7 gets the no-pad colour,
// so a stray number never reads past the table.
uint32_t ControllerColorOfPad(int pad);

// The four buttons the spinner turns through.
struct cFightSpinner {
    static constexpr int NUM_BUTTONS = 4;
    FEObject* mButton[NUM_BUTTONS] = {};
    FEObject* mButtonFlash[NUM_BUTTONS] = {};
    FEObject* mCurButton = nullptr;       // the button the spinner stopped on
    FEObject* mCurButtonFlash = nullptr;  // the flash shown now
};

// One fighter's panel.
struct cFightMeter {
    static constexpr int NUM_WIN_MARKERS = 3;
    FEObject* mFightObject = nullptr;
    FEString* mFighter = nullptr;
    FEImage* mLogo = nullptr;
    FEObject* mCrack = nullptr;
    FEObject* mFlash = nullptr;
    FEObject* mFist = nullptr;
    FEObject* mTough = nullptr;
    cFightSpinner mSpinner;
    FEObject* mWinMarkers[NUM_WIN_MARKERS] = {};
    int32_t mnWinNum = 0;  // punches landed so far, 0-3
    cOBSlider* mPowerMeter = nullptr;
    FEObject* mReady = nullptr;
    FEObject* mTap = nullptr;
    FEObject* mButtonBox = nullptr;
};

// A needle meter of the fight; the overlay does not drive it.
struct cFightNeedle {
    bool mbIsVisible = false;
    float mfCurpos = 0.0f;
    float mfDespos = 0.0f;
    FEObject* mObject = nullptr;
    FEObject* mNeedle = nullptr;
    FEObject* mReady = nullptr;
    FEObject* mClock = nullptr;
};

class cOLFighting : public cPackage {
public:
    // The countdown before a fight shows.
    static constexpr float COUNTDOWN_SECONDS = 0.5f;

    explicit cOLFighting(const char* name);
    ~cOLFighting() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // The countdown clock's expiry: the fight may show.
    static void EndCountDown(unsigned long, unsigned long);
    static int EventHandler(void* overlay, tEvent* event);

    void Punch(int side);
    void StartSpinning();
    void StopSpinning();
    void InitFightMeters();
    void FightOver(tEvent* event);

    // The meter of a fighter (0 or 1); null for anything else.
    cFightMeter* MeterOfSide(int side);

    FEObject* mFightHud = nullptr;  // "fight_meter"
    cFightMeter mLeftMeter;
    cFightMeter mRightMeter;
    // The meters of fighter 0 and fighter 1. Until a fight places them the
    // home fighter is on the right, as for a home side attacking up the ice.
    cFightMeter* mHome = &mRightMeter;
    cFightMeter* mAway = &mLeftMeter;
    cFightNeedle mNeedle;
    tClock* mCountDownClock = nullptr;
    tClock* mFightClock = nullptr;
    float mFightTime = 0.0f;
    float updateClock = 0.0f;
    int mFightConfig = 0;
    int m_numPlayers = 0;
    int mFightNow = 0;
    tEventHandlerNode* mEventHandler = nullptr;

    // No fight is on until the fight manager starts one.
    inline static FIGHT_STATE mFightingState = FIGHT_OVER;
    // The fight display is down; the heads-up display comes back on its own
    // only then.
    inline static unsigned char mFightHUDHidden = 1;
    inline static tPlayer* mFightLoser = nullptr;
    inline static tPlayer* mFightWinner = nullptr;
    inline static int32_t mFightLoserTeamIndex = 0;  // 0 home, 1 away
    inline static int32_t mFightLoserRosterNum = 0;
    inline static int32_t mFightWinnerRosterNum = 0;
    inline static tTeam* mFightLoserTeam = nullptr;
    inline static tTeam* mFightWinnerTeam = nullptr;
    inline static int32_t mFightLoserPad = 0;

private:
    void LinkMeter(cFightMeter& meter, const char* prefix, bool reversed);
    FEObject* Own(const char* objectName);
    void HideDisplay();
    void ColourButtonBoxes();

    tEventManager* mEventOwner = nullptr;  // the bus the handler is on
    bool mReportedMissing = false;
};
