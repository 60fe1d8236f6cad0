/*
 * Collects typed characters from the USB keyboards and hands them to the screen that is open.
 * Initialize must run first; a screen then registers itself, and each update refreshes the
 * connections, reads the keys into per-keyboard buffers and lets the handler for the active screen
 * drain them. DisconnectFromFEKeyboard returns to the unknown screen, where nothing is polled.
 * Library requests are each followed by Wait, so their results are complete before the next step.
 */
#include "psx2/src/platUtil/USBKeyboardManager.h"

#include <cstring>

#include "host/usbkb/libusbkb.h"

USBKeyboardManager kbManager;

namespace {

constexpr char kEnter = 10;
// Escape makes no character of its own; UpdateKeyboardInput stores this value for its raw key
// code.
constexpr char kEscape = 27;
constexpr char kBackspace = 8;

// What the log-on screen's names and passwords may hold.
bool IsLoginCharacter(char c)
{
    // Escape, space and other punctuation fail this test, so the log-on handler drops them.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == kBackspace;
}

// Blocks until the pending library request is done. The info and data buffers given to the library
// are locals, so they must not go out of scope earlier.
void Wait()
{
    int result = 0;
    sceUsbKbSync(SCE_USBKB_WAIT, &result);
}

} // namespace

tUSBKBFrontEnd* USBKeyboardManager::FrontEnd() const
{
    // Chosen anew on each call, so SetFrontEnd takes effect at once.
    return m_pFrontEnd ? m_pFrontEnd : USBKBDefaultFrontEnd();
}

void USBKeyboardManager::Initialize()
{
    sceUsbKbInit(&m_nMaxConnections);
    Wait();
    m_bInitialized = 1;
    // Zeroed so that a keyboard already plugged in shows up as a change and gets set up.
    std::memset(m_prevConnectionState, 0, sizeof m_prevConnectionState);
    m_pActiveFEKB = nullptr;
    m_pPackage = nullptr;
    m_pScreenState = nullptr;
    m_inputState = eUK_IDLE;
    m_bInputEnabled = 0;
    m_activeFEScreen = eFES_UNKNOWN;
}

void USBKeyboardManager::EnterFEScreen(eUSB_FrontEndScreen screen, cOBKeyboard* keyboardWidget, cPackage* package,
                                       const int* screenState)
{
    m_activeFEScreen = screen;
    m_pActiveFEKB = keyboardWidget;
    m_pPackage = package;
    // The pointer is kept, not the value, so the screen's state is read afresh at each use. It
    // must stay valid until the screen disconnects.
    m_pScreenState = screenState;
}

void USBKeyboardManager::EnterNameEntryScreen(void (*character)(void* data, char c), void* data, cPackage* package)
{
    m_activeFEScreen = eFES_NAME_ENTRY;
    m_pActiveFEKB = nullptr;
    m_pNameEntryCharacter = character;
    m_pNameEntryData = data;
    // Cleared on every entry, so a screen that wants Tab has to set it after this call.
    m_bNameEntryTabs = 0;
    m_pPackage = package;
    m_pScreenState = nullptr;
}

void USBKeyboardManager::DisconnectFromFEKeyboard()
{
    m_pNameEntryCharacter = nullptr;
    m_pNameEntryData = nullptr;
    m_bNameEntryTabs = 0;
    m_pActiveFEKB = nullptr;
    m_pPackage = nullptr;
    m_pScreenState = nullptr;
    // The next update sees this and marks every keyboard as disconnected. The input state and the
    // input switch are left as they were.
    m_activeFEScreen = eFES_UNKNOWN;
    m_bHelpScreenVisible = 0;
}

void USBKeyboardManager::NotificationMessage(unsigned message, FEObject*, unsigned, unsigned)
{
    if (m_activeFEScreen == eFES_UNKNOWN)
        return;
    tUSBKBFrontEnd* fe = FrontEnd();
    if (message == fe->HashUpper("evg_game_options_pad_back") || message == fe->HashUpper("evg_game_created_pad_back")) {
        // Only the create-game state ends here; text entry is not disturbed by these messages.
        if (m_inputState == eUK_CREATE_GAME)
            m_inputState = eUK_IDLE;
    } else if (message == fe->HashUpper("ENTER_HELP_SCREEN")) {
        m_bHelpScreenVisible = 1;
    } else if (message == fe->HashUpper("CLOSE_HELP_SCREEN")) {
        m_bHelpScreenVisible = 0;
    }
}

void USBKeyboardManager::Update(tTask*, float, float)
{
    kbManager.UpdateKeyboards();
}

void USBKeyboardManager::UpdateKeyboards()
{
    if (!m_bInitialized)
        return;
    // With no keyboard screen every keyboard is forgotten, so each one is set
    // up again when a keyboard screen opens.
    if (m_activeFEScreen == eFES_UNKNOWN) {
        for (int kb = 0; kb < USBKB_MAX_KEYBOARDS; ++kb) {
            m_keyboard[kb].m_bConnected = 0;
            m_prevConnectionState[kb] = 0;
        }
        return;
    }
    // Connections come first, so a keyboard plugged in this frame is set up before it is read.
    UpdateConnectionInfo();
    UpdateKeyboardInput();
    if (m_activeFEScreen == eFES_NAME_ENTRY) {
        if (m_bInputEnabled && m_pNameEntryCharacter)
            HandleNameEntryInput();
        else
            EmptyConnectedBuffers();
        return;
    }
    if (!m_pActiveFEKB || !m_bInputEnabled)
        return;
    if (m_bHelpScreenVisible) {
        // Typing under the help screen is thrown away, so it does not turn up in the widget once
        // help closes.
        EmptyConnectedBuffers();
        return;
    }
    if (m_activeFEScreen == eFES_LOGIN) {
        // The log-on screen takes text only in its entry states.
        switch (ScreenState()) {
        // In the remaining states, such as 0, 1 and 4, waiting characters are discarded.
        case 2:
        case 3:
        case 5:
        case 6:
        case 7:
            HandleInputFromInputState_LOGIN();
            break;
        default:
            EmptyConnectedBuffers();
            break;
        }
    } else if (m_activeFEScreen == eFES_LOBBY) {
        HandleLobbyScreenInput();
    }
}

void USBKeyboardManager::UpdateConnectionInfo()
{
    sceUsbKbInfo info = {};
    sceUsbKbGetInfo(&info);
    Wait();
    m_nMaxConnections = info.maxConnect;
    m_nCurrentConnections = info.nowConnect;
    // Keeps the index inside the manager's own arrays when the library reports more keyboards than
    // they hold, or a negative number.
    int limit = m_nMaxConnections < USBKB_MAX_KEYBOARDS ? m_nMaxConnections : USBKB_MAX_KEYBOARDS;
    if (limit < 0)
        limit = 0;
    for (int kb = 0; kb < limit; ++kb) {
        // Setup runs only when the status changes, not every frame.
        if (info.status[kb] == m_prevConnectionState[kb])
            continue;
        USBKeyboard& keyboard = m_keyboard[kb];
        keyboard.m_bConnected = info.status[kb] == 1;
        if (keyboard.m_bConnected) {
            keyboard.m_nBufferPos = 0;
            sceUsbKbSetCodeType(kb, SCE_USBKB_CODETYPE_ASCII);
            Wait();
            sceUsbKbSetReadMode(kb, 0);
            Wait();
            sceUsbKbSetLEDMode(kb, SCE_USBKB_LED_AUTO);
            Wait();
            // Discards keys the library gathered before this setup, which might be in another code
            // type or read mode.
            sceUsbKbClearRbuf(kb);
            Wait();
            // Repeat after half a second, then 30 characters a second.
            sceUsbKbSetRepeat(kb, 30, 2);
            Wait();
            sceUsbKbSetArrangement(kb, 0);
            Wait();
        }
        m_prevConnectionState[kb] = info.status[kb];
    }
    // Slots beyond the limit are reset, so a keyboard there is set up afresh if the limit grows
    // again.
    for (int kb = limit; kb < USBKB_MAX_KEYBOARDS; ++kb) {
        m_prevConnectionState[kb] = 0;
        m_keyboard[kb].m_bConnected = 0;
    }
}

void USBKeyboardManager::UpdateKeyboardInput()
{
    for (int kb = 0; kb < USBKB_MAX_KEYBOARDS; ++kb) {
        USBKeyboard& keyboard = m_keyboard[kb];
        if (!keyboard.m_bConnected)
            continue;
        sceUsbKbData data = {};
        sceUsbKbRead(kb, &data);
        Wait();
        // The test comes after the read on purpose: keys pressed while input is off are taken from
        // the library and dropped, not delivered later.
        if (!m_bInputEnabled || (!m_pActiveFEKB && !m_pNameEntryCharacter))
            continue;
        int count = data.len < SCE_USBKB_MAX_KEYCODES ? data.len : SCE_USBKB_MAX_KEYCODES;
        for (int i = 0; i < count; ++i) {
            unsigned short code = data.keycode[i];
            char c;
            if (code & SCE_USBKB_RAWKEY) {
                // Of the keys that make no character only Escape matters.
                if ((code & 0xFF) != SCE_USBKB_USAGE_ESCAPE)
                    continue;
                c = kEscape;
            } else {
                // Tab counts only for a name-entry screen that asked for it.
                const bool tabHeard = code == 9 && m_pNameEntryCharacter && m_bNameEntryTabs;
                if (code == 0 || (code == 9 && !tabHeard) || code == 0x60)
                    continue;
                c = static_cast<char>(code & 0xFF);
            }
            // A full buffer keeps its oldest characters and drops new ones.
            if (keyboard.m_nBufferPos < USBKB_BUFFER_SIZE)
                keyboard.m_pInputBuffer[keyboard.m_nBufferPos++] = c;
        }
    }
}

void USBKeyboardManager::EmptyConnectedBuffers()
{
    for (USBKeyboard& keyboard : m_keyboard) {
        if (keyboard.m_bConnected)
            keyboard.m_nBufferPos = 0;
    }
}

void USBKeyboardManager::GetAllKeyboardInput(char* buffer, int maximum, int* count)
{
    *count = 0;
    for (int kb = 0; kb < USBKB_MAX_KEYBOARDS && *count < maximum; ++kb) {
        USBKeyboard& keyboard = m_keyboard[kb];
        if (!keyboard.m_bConnected)
            continue;
        int n = keyboard.m_nBufferPos;
        // With maximum 255 and keyboards holding 200 and 100, the second gives 55 and loses 45.
        // The loop then ends, and later keyboards keep their characters for the next call.
        if (n > maximum - *count)
            n = maximum - *count;
        if (n > 0)
            std::memcpy(buffer + *count, keyboard.m_pInputBuffer, static_cast<size_t>(n));
        *count += n;
        keyboard.m_nBufferPos = 0;
    }
}

void USBKeyboardManager::HandleNameEntryInput()
{
    char input[USBKB_BUFFER_SIZE];
    int count = 0;
    GetAllKeyboardInput(input, USBKB_BUFFER_SIZE, &count);
    // The callback is tested before every character because it may close the screen, which clears
    // it.
    for (int i = 0; i < count && m_pNameEntryCharacter; ++i)
        m_pNameEntryCharacter(m_pNameEntryData, input[i]);
}

void USBKeyboardManager::HandleInputFromInputState_LOGIN()
{
    char input[USBKB_BUFFER_SIZE];
    int count = 0;
    GetAllKeyboardInput(input, USBKB_BUFFER_SIZE, &count);
    tUSBKBFrontEnd* fe = FrontEnd();
    for (int i = 0; i < count; ++i) {
        char c = input[i];
        if (c == kEnter) {
            fe->SendMessageToGame(fe->HashUpper("evg_usbkb_accept"));
            // The buffers are already empty, so anything typed after Enter in the same batch is
            // lost: "ab", Enter, "c" delivers only a and b.
            return;
        }
        if (IsLoginCharacter(c))
            fe->AcceptUSBKBLetter(m_pActiveFEKB, c);
    }
}

void USBKeyboardManager::HandleLobbyScreenInput()
{
    // Emptying first means the loop below finds nothing, so typing has no effect while a game is
    // being created.
    if (m_inputState == eUK_CREATE_GAME)
        EmptyConnectedBuffers();
    char input[USBKB_BUFFER_SIZE];
    int count = 0;
    tUSBKBFrontEnd* fe = FrontEnd();
    if (m_inputState != eUK_IDLE) {
        GetAllKeyboardInput(input, USBKB_BUFFER_SIZE, &count);
        for (int i = 0; i < count; ++i) {
            char c = input[i];
            if (c == kEscape) {
                fe->QueueMessage(fe->HashUpper("Pad_Back"), "spn_chat_keyboard.fng");
                // Set at once, without waiting for the queued message, so the next update already
                // treats the lobby as idle.
                m_inputState = eUK_IDLE;
                return;
            }
            if (c == kEnter) {
                fe->SendMessageToGame(fe->HashUpper("evg_usbkb_accept"));
                return;
            }
            // Unlike log-on text, chat is passed on unfiltered.
            fe->AcceptUSBKBLetter(m_pActiveFEKB, c);
        }
        return;
    }
    // Idle: typing only wakes the chat keyboard; the characters are dropped.
    GetAllKeyboardInput(input, USBKB_BUFFER_SIZE, &count);
    // One message goes out however many keys were hit. The state stays idle here; it takes a
    // SetInputState call to begin text entry.
    if (count > 0 && ScreenState() == 2)
        fe->QueueMessage(fe->HashUpper("Pad_Button1"), m_pPackage);
}
