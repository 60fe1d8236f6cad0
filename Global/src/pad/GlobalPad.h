// The game's view of one controller: game actions looked up through a table
// of button masks, sticks and triggers, connection changes, and the side and
// lock the match gave the pad. The console controller and the online
// opponent's pad both implement it.
#pragma once

// Button masks after the console pad's decoding.
enum ePadButtons {
    PAD_BUTTON_L2 = 0x0001,
    PAD_BUTTON_R2 = 0x0002,
    PAD_BUTTON_L1 = 0x0004,
    PAD_BUTTON_R1 = 0x0008,
    PAD_BUTTON_TRIANGLE = 0x0010,
    PAD_BUTTON_CIRCLE = 0x0020,
    PAD_BUTTON_CROSS = 0x0040,
    PAD_BUTTON_SQUARE = 0x0080,
    PAD_BUTTON_SELECT = 0x0100,
    PAD_BUTTON_L3 = 0x0200,
    PAD_BUTTON_R3 = 0x0400,
    PAD_BUTTON_START = 0x0800,
    PAD_BUTTON_UP = 0x1000,
    PAD_BUTTON_RIGHT = 0x2000,
    PAD_BUTTON_DOWN = 0x4000,
    PAD_BUTTON_LEFT = 0x8000,
};

// Game actions; the value indexes the action tables.
enum ePadActions {
    PAD_UP = 0,
    PAD_DOWN = 1,
    PAD_LEFT = 2,
    PAD_RIGHT = 3,
    PAD_PASS = 4,
    PAD_SELECTPLAYER = 5,
    PAD_BODYCHECK = 6,
    PAD_SHOT = 7,
    PAD_DEKE_SHOT = 8,
    PAD_STICKCHECK = 9,
    PAD_BLOCKPUCK = 10,
    PAD_DEKE = 11,
    PAD_GUARDPUCK = 12,
    PAD_TURBO = 13,
    PAD_DUMP_ALONG_BOARDS = 14,
    PAD_ON_FIRE = 15,
    PAD_TAUNT = 16,
    PAD_CALLCOACH = 17,
    PAD_FACEOFF_SWEEP = 18,
    PAD_FACEOFF_CHECK = 19,
    PAD_FACEOFF_SLASH = 20,
    PAD_LIGHT_PUNCH = 21,
    PAD_HEAVY_PUNCH = 22,
    PAD_GRAB = 23,
    PAD_BLOCK = 24,
    PAD_DODGE = 25,
    PAD_SELECT = 26,
    PAD_CANCEL = 27,
    PAD_START = 28,
    PAD_FE_UP = 29,
    PAD_FE_DOWN = 30,
    PAD_FE_LEFT = 31,
    PAD_FE_RIGHT = 32,
    PAD_FE_ACCEPT = 33,
    PAD_FE_BACK = 34,
    PAD_FE_START = 35,
    PAD_FE_OPTIONAL1 = 36,
    PAD_FE_OPTIONAL2 = 37,
    PAD_FE_LEFT_TRIGGER1 = 38,
    PAD_FE_LEFT_TRIGGER2 = 39,
    PAD_FE_RIGHT_TRIGGER1 = 40,
    PAD_FE_RIGHT_TRIGGER2 = 41,
    PAD_FE_REBOOT_START = 42,
    PAD_FE_REBOOT_BACK = 43,
    PAD_FE_LEFT_STICK_BUTTON = 44,
    PAD_FE_RIGHT_STICK_BUTTON = 45,
    PAD_REPLAY_ZOOM_IN = 46,
    PAD_REPLAY_ZOOM_OUT = 47,
    PAD_REPLAY_FORWARD = 48,
    PAD_REPLAY_BACKWARD = 49,
    PAD_REPLAY_FORWARD_SLOW = 50,
    PAD_REPLAY_BACKWARD_SLOW = 51,
    PAD_REPLAY_GOTO_START = 52,
    PAD_REPLAY_GOTO_END = 53,
    PAD_REPLAY_INCSPEED = 54,
    PAD_REPLAY_DECSPEED = 55,
    PAD_POSITION_LOCK = 56,
    PAD_NUM_ACTIONS = 57,

    // The play actions of a skater.
    PAD_BEGIN_GAME_ACTIONS = 4,
    PAD_END_GAME_ACTIONS = 17,
};

extern const unsigned int defaultPadMapping[PAD_NUM_ACTIONS];

class tGlobalPad {
public:
    explicit tGlobalPad(int n);
    virtual ~tGlobalPad();
    tGlobalPad(const tGlobalPad&) = delete;
    tGlobalPad& operator=(const tGlobalPad&) = delete;

    virtual int IsConnected();
    virtual int IsValid();
    // With remap set an action is looked up in the table getRemapArray
    // chooses; without it the argument is a raw button mask.
    virtual int AnyButtonPressed(int remap);
    virtual int IsPressed(int action, int remap);
    virtual int JustPressed(int action, int remap);
    virtual int JustReleased(int action, int remap);
    virtual int Analog1x();  // right stick
    virtual int Analog1y();
    virtual int Analog2x();  // left stick
    virtual int Analog2y();
    virtual int TriggerLeft();
    virtual int TriggerRight();
    // Every implementation calls this at the end of its own update.
    virtual void Update();

    const unsigned int* getRemapArray() const;
    // The mask a query tests: the action's entry in the chosen table, or the
    // argument itself without remapping. An action outside the table tests
    // nothing.
    unsigned int GetQueryMask(int action, int remap) const;

    unsigned int m_aRemap[PAD_NUM_ACTIONS];
    int m_nWhichTeam;  // 0 home, 1 away, -1 none
    int m_Locked;      // the pad may not change sides
    int m_IsForceFeedBack;            // the controller can vibrate
    unsigned char m_IsForceFeedBackOn; // the user allows vibration
    int m_nIgnoreCount;  // frames of input still ignored
    int m_nGlobalPadNumber;
    int m_bConnected;    // the connection state last reported
};
