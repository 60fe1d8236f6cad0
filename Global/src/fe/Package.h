// The base of every front-end screen and in-game overlay, and the record the
// screens hand each other their work through.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBTeams.h"

// Declares the base class that screens and overlays derive from, together with the records and
// enums they share. A derived screen answers messages, timed service and list-cell requests by
// overriding the virtual functions, while the lookup, naming and image helpers are mostly static
// and need no screen at hand. Name, pad mask, button sounds and status belong to one package. The
// engine, database, resource and scratch members are static, so packages work on the same ones.
class cDBGame;
class cOBMenu;
class cResMan;
class DadiTexture;
class FECodeListBox;
class FEngine;
class FEObject;
struct FEColor;
class FEPackage;
class tDrawableBiped;
struct tFEGame;
struct tFERoster;
struct tPlayerTotalStats;
// The fixed underlying type lets this enum be passed by value without its list of values; the full
// definition must name int as well.
enum eASYNCH_FILE : int;

// The ratings the create-a-player screens edit before they go into a player:
// current, base and boosted value of each of the seven ratings.
struct tPlayerAttributes {
    // Each value is one byte, so adding past 255 wraps round to 0; do the sum in an int and limit
    // it before storing.
    uint8_t speed[3];
    uint8_t balance[3];
    uint8_t passing[3];
    uint8_t checking[3];
    uint8_t shooting[3];
    uint8_t aggressive[3];
    uint8_t stamina[3];
};

// The screens' shared record: the team, game and player being worked on.
struct tScratchData {
    uint32_t teamIndex;
    uint32_t matchupIndex;
    uint32_t gameIndex;
    uint32_t index;
    uint8_t flag;
    uint8_t resetSidesFlag;
    uint8_t mGoaliePulled[2];  // a side's goalie was pulled from the pause menu
    uint32_t mode;
    uint32_t cardMode;
    tFETeam franchise;
    uint32_t playerIndex;
    // A plain address: the record has no destructor, so it never frees the biped, and copying the
    // record copies only the pointer. The same goes for game below.
    tDrawableBiped* pBiped;
    tFEPlayer PlayerData;
    tFEGame* game;
    uint32_t padMask;
    // Both names read the same 32 bits, so writing createPlayerFlags replaces whatever
    // genericFlags held.
    union {
        uint32_t genericFlags;
        uint32_t createPlayerFlags;
    };
    tPlayerAttributes attributes;
    char name[40];
    // Held by value, which is why the player and team headers are included above while pointer
    // types get by with a forward declaration. An index here must stay within 0 to 22.
    tFEPlayer savedPlayers[23];
    tFETeam savedTeam;
    uint32_t currentAdvancedOption;
};
// Four 32-bit indices fill bytes 0 to 15, flag is byte 16 and resetSidesFlag byte 17, which puts
// the pair at 18. A field added or resized ahead of it stops the build here; the fields after it
// are not checked.
static_assert(offsetof(tScratchData, mGoaliePulled) == 18, "the pulled-goalie marks are bytes 18 and 19");

// The last entry sizes the per-button arrays in cPackage, so the values must run from 0 without
// gaps: 17 buttons use 0 to 16. Add a new button just before the count and raise the count by one.
enum ePKS_BUTTON_SOUNDS {
    ePKS_UP = 0,
    ePKS_UP_LEFT = 1,
    ePKS_UP_RIGHT = 2,
    ePKS_RIGHT = 3,
    ePKS_DOWN = 4,
    ePKS_DOWN_LEFT = 5,
    ePKS_DOWN_RIGHT = 6,
    ePKS_LEFT = 7,
    ePKS_ACCEPT = 8,
    ePKS_BACK = 9,
    ePKS_START = 10,
    ePKS_BUTTON0 = 11,
    ePKS_BUTTON1 = 12,
    ePKS_BUTTON2 = 13,
    ePKS_BUTTON3 = 14,
    ePKS_L_TRIGGER = 15,
    ePKS_R_TRIGGER = 16,
    ePKS_NUM_BUTTON_SOUNDS = 17,
};

enum ePK_STATUS {
    ePK_RUNNING = 0,
    ePK_DELETE = 1,
};

// Package names the framework itself opens.
extern const char* pkBG;
extern const char* pkEXIT_DEMO;
extern const char* pkOVERLAY_1A;
extern const char* pkOVERLAY_ENDGAME;
extern const char* pkPAUSEMENUNEW;
extern const char* pkPAUSEGAME;
extern const char* pkSTATS_CENTRAL_MENU;
extern const char* pkMANAGE_TEAM_MENU;

class cPackage {
public:
    enum eOverlayID {
        eOverlay_1A = 0,
        eOverlay_1B = 1,
        eOverlay_2A = 2,
        eOverlay_EndGame = 3,
    };

    // Longest package name kept, with its terminator.
    static constexpr unsigned NAME_SIZE = 128;

    cPackage(const char* packageName, unsigned padMask);
    cPackage(const cPackage&) = delete;
    cPackage& operator=(const cPackage&) = delete;

    // Virtual, so deleting a screen through a cPackage pointer runs the screen's own destructor
    // too.
    virtual ~cPackage();
    virtual void Service(float deltaTime);
    // The fourth argument is the package the message came from (null for none).
    virtual void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage);
    virtual void NotifySoundMessage(unsigned Message, FEObject* pObject, unsigned ControlMask, FEPackage* pPackage);
    virtual void Activate();
    virtual void Deactivate();
    virtual unsigned GetButtonSound(ePKS_BUTTON_SOUNDS button);
    virtual void SetButtonMute(ePKS_BUTTON_SOUNDS button, bool muted);
    virtual bool IsButtonMuted(ePKS_BUTTON_SOUNDS button);
    virtual void InitButtonSounds();
    virtual bool SetCellData(FECodeListBox* list, unsigned column, unsigned row);

    // What the package manager calls for every engine message.
    void NotificationMessageBase(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage);
    // Plays the button sounds recorded this frame; once a frame.
    void PostSoundEffects();
    void SetButtonSound(ePKS_BUTTON_SOUNDS button, unsigned Event);
    void RejectButtonSound(ePKS_BUTTON_SOUNDS button, unsigned uPadIndex, unsigned uInvalidSFXID);
    void RejectButtonSoundPadMask(ePKS_BUTTON_SOUNDS button, unsigned uPadMask, unsigned uInvalidSFXID);

    FEObject* FindObject(const char* pObjectName);
    static FEObject* FindObject(const char* pPackageName, const char* pObjectName);
    static FEObject* UnsafeFindObject(const char* pPackageName, const char* pObjectName);

    void SetString(const char* objName, const char* text);
    // A char argument is promoted to int and lands here, so passing 'A' hands over 65 and not a
    // one-letter text.
    void SetString(const char* objName, int i);
    static void SetObjectImage(FEObject* pObject, const char* name);
    static void SetObjectImage(FEObject* pObject, eASYNCH_FILE type, const char* name);
    // A bare nullptr fits this form and the two-argument name form equally well and does not
    // compile; cast it to the pointer type meant.
    static void SetObjectImage(FEObject* pObject, DadiTexture* pTexture);
    static DadiTexture* GetImage(const char* name);
    void SetLogo(const char* objName, tFETeam* pTeam);
    void SetPadImage(char* pController, unsigned padIndex);
    static void SetPlayerTeamLogo(unsigned Handle);
    static void SetPlayerModel(unsigned Handle);
    static void ResetPlayerModel();
    static void SetOverlayMessage(eOverlayID id, const char* text);

    // Name builders. Each writes at most size bytes (terminator included)
    // into the caller's buffer.
    static void BuildTeamLogoName(tFETeam* team, char* out, size_t size);
    // A literal 0 converts equally well to an index and to a team pointer, so the call is
    // ambiguous; write 0u for index 0.
    static void Build3DLogoName(unsigned index, char* out, size_t size);
    static void Build3DLogoName(tFETeam* team, char* out, size_t size);
    static void BuildUserLogoName(tFETeam* team, char* out, size_t size);
    static void BuildRecLogoName(tFETeam* team, char* out, size_t size);
    static void BuildCalendarLogoName(tFETeam* team, char* out, size_t size);
    static void BuildPortraitName(tFEPlayer* player, char* pPortraitName, size_t size);

    static tFERoster* GetRoster(unsigned teamIndex);
    static tFETeam* GetTeam(unsigned teamIndex);
    static tFEPlayer* GetPlayer(unsigned teamIndex, unsigned rosterIndex);
    static tPlayerTotalStats* GetPlayerTotalStats(unsigned teamIndex, unsigned rosterIndex);
    static unsigned UserCount(int side);
    static unsigned GetPadMaskOnSide(int side);
    static FEColor PickColor(unsigned);

    static void SaveTeamPlayers();
    static void ResetTeamPlayers();
    static void RemoveTeamPlayers();

    static void ToLower(char* string);
    // No size is passed for out, so the caller must provide room for the whole converted string.
    static int CharToWide(const char* in, short* out);

    static void EnableInputs(bool overlay);
    static void DisableInputs(bool overlay);
    static bool HelpMenuActive();
    static void ChangeItem(unsigned action, unsigned* value, unsigned max);
    static void ServiceControllerRemoval();

    // Returns the package's own buffer, not a copy, so the pointer must not be kept after the
    // package is destroyed.
    const char* GetName() const { return mpPackageName; }

    float mfElapsedSeconds;
    char mpPackageName[NAME_SIZE];
    uint32_t muPackageNameHash;
    uint32_t mPadMask;
    uint32_t mButtonSoundEvents[ePKS_NUM_BUTTON_SOUNDS];
    uint8_t mButtonSoundMuted[ePKS_NUM_BUTTON_SOUNDS];
    uint8_t mSoundMuted;
    uint8_t mbIsHelpPackage;
    uint32_t mSoundBits[8];
    uint32_t mSoundRejectedBits[8];
    cOBMenu* mpDefaultMenu;
    ePK_STATUS mStatus;

    static FEngine* mpFEng;
    static cDBGame* mDBGame;
    static cResMan* mResMan;
    static uint8_t mDisabled;
    // One record for the whole program: it outlives the screens, and what one of them leaves in it
    // stays until something overwrites it.
    static tScratchData mScratchData;
};
