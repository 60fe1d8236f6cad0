// Typing with USB keyboards on the online screens: the log-on screen (user
// name and password) and the lobby (chat). Up to 32 keyboards are polled
// every frame by the task "Update Keyboard"; typed characters are buffered
// per keyboard and handed to the on-screen keyboard widget of the active
// screen, and Enter, Escape and the help screen become front-end messages.
// Typed text is never written anywhere but to the widget: it may be a
// password.
#pragma once

class tTask;
class cOBKeyboard;
class cPackage;
class FEObject;

enum eUSB_FrontEndScreen {
    eFES_UNKNOWN = 0,  // no keyboard screen
    eFES_LOBBY = 1,
    eFES_LOGIN = 2,
    eFES_NAME_ENTRY = 3,  // a screen typing a user name, character by character
};

enum eUSBState {
    eUK_TEXT_ENTRY = 0,
    eUK_IDLE = 1,
    eUK_CREATE_GAME = 2,
    eUK_HELP_SCREEN = 3,
};

constexpr int USBKB_MAX_KEYBOARDS = 32;
constexpr int USBKB_BUFFER_SIZE = 255;

struct USBKeyboard {
    unsigned char m_bConnected;
    char m_pInputBuffer[USBKB_BUFFER_SIZE];
    int m_nBufferPos;  // characters waiting
};

// What the keyboard asks of the front-end engine and framework. The program
// uses the engine's own services; tests put a recorder in their place.
class tUSBKBFrontEnd {
public:
    virtual ~tUSBKBFrontEnd() {}
    // The engine's name hash of a message.
    virtual unsigned HashUpper(const char* name) = 0;
    // Hands a message at once to the game interface.
    virtual void SendMessageToGame(unsigned message) = 0;
    // Queues a message for the package of that name (for delivery after the
    // frame's package updates); nothing when no such package is loaded.
    virtual void QueueMessage(unsigned message, const char* packageName) = 0;
    // Queues a message for a screen's own package.
    virtual void QueueMessage(unsigned message, cPackage* package) = 0;
    // The on-screen keyboard widget's entry for one typed character.
    virtual void AcceptUSBKBLetter(cOBKeyboard* widget, char letter) = 0;
};

// The front end the program talks to (defined beside the engine link).
tUSBKBFrontEnd* USBKBDefaultFrontEnd();

class USBKeyboardManager {
public:
    eUSB_FrontEndScreen m_activeFEScreen = eFES_UNKNOWN;
    USBKeyboard m_keyboard[USBKB_MAX_KEYBOARDS] = {};
    unsigned char m_bInitialized = 0;
    int m_nMaxConnections = 0;
    int m_nCurrentConnections = 0;
    cOBKeyboard* m_pActiveFEKB = nullptr;
    cPackage* m_pPackage = nullptr;
    eUSBState m_inputState = eUK_IDLE;
    // Switched together with the package inputs by the screen framework.
    unsigned char m_bInputEnabled = 0;
    unsigned char m_bHelpScreenVisible = 0;
    // The library's status of each keyboard at the last update.
    unsigned char m_prevConnectionState[USBKB_MAX_KEYBOARDS] = {};
    // The screen's own state that the manager follows: the log-on screen's
    // entry state (0 to 7) or the lobby's chat state. Null reads as 0.
    const int* m_pScreenState = nullptr;
    // The name-entry screen's entry for each typed character, and its data.
    void (*m_pNameEntryCharacter)(void* data, char c) = nullptr;
    void* m_pNameEntryData = nullptr;
    // A name-entry screen with more than one field hears Tab (9) too; every
    // other screen never does.
    unsigned char m_bNameEntryTabs = 0;

    // Starts the keyboard library and forgets every screen.
    void Initialize();
    // The log-on and lobby screens call this when they open. The input state
    // and the input switch stay as they are.
    void EnterFEScreen(eUSB_FrontEndScreen screen, cOBKeyboard* keyboardWidget, cPackage* package,
                       const int* screenState = nullptr);
    // A screen typing a name takes the characters itself, one at a time
    // (Enter as '\n', Backspace as '\b').
    void EnterNameEntryScreen(void (*character)(void* data, char c), void* data, cPackage* package);
    // ... and this when they close.
    void DisconnectFromFEKeyboard();
    void SetInputState(eUSBState state) { m_inputState = state; }
    // Front-end messages forwarded by the log-on and lobby screens.
    void NotificationMessage(unsigned message, FEObject* object, unsigned a, unsigned b);
    // The body of "Update Keyboard" (priority 4, every state), on kbManager.
    static void Update(tTask* task, float time, float dt);
    void UpdateKeyboards();
    // Moves the waiting characters of the connected keyboards, in order, into
    // buffer while room is left; a keyboard read from is emptied, and what
    // did not fit is lost. *count gets the number of characters.
    void GetAllKeyboardInput(char* buffer, int maximum, int* count);

    // Null: the program's front end.
    void SetFrontEnd(tUSBKBFrontEnd* frontEnd) { m_pFrontEnd = frontEnd; }

private:
    void UpdateConnectionInfo();
    void UpdateKeyboardInput();
    void EmptyConnectedBuffers();
    void HandleInputFromInputState_LOGIN();
    void HandleLobbyScreenInput();
    void HandleNameEntryInput();
    int ScreenState() const { return m_pScreenState ? *m_pScreenState : 0; }
    tUSBKBFrontEnd* FrontEnd() const;

    tUSBKBFrontEnd* m_pFrontEnd = nullptr;
};

extern USBKeyboardManager kbManager;
