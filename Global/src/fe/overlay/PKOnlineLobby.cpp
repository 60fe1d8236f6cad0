/*
 * Drives one screen in two modes, chosen in the constructor: StartOnline may claim it for the
 * online interface by setting mbOnline, and otherwise Connect opens a plain chat connection.
 * Service is the pump. In chat mode it calls chatThink, whose callbacks move mStep forward and
 * write the status, lines and names, and it then closes a connection that has failed. In online
 * mode it refreshes the player list and redraws the room's chat. Typed characters gather in
 * mEntry, and mStep decides where a finished line may go.
 */
#include "Global/src/fe/overlay/PKOnlineLobby.h"

#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetChat.h"
#include "host/ee/ee.h"
#include "host/net/OnlineSettings.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chat.h"
#include "psx2/src/platUtil/USBKeyboardManager.h"

namespace {

// Row i of mLines is drawn into entry i, so the table has to grow with VISIBLE_LINES; an entry
// left out would be a null object name.
const char* const kLineObject[cPKOnlineLobby::VISIBLE_LINES] = {"lobby_line1", "lobby_line2", "lobby_line3",
                                                                "lobby_line4", "lobby_line5", "lobby_line6",
                                                                "lobby_line7", "lobby_line8"};
// The title's name on the chat service.
const char* const kGameName = "krex2004ps2";
const char* const kRealName = "krexpro player";

// A static_cast from void* checks nothing, so whatever is registered as a callback's param has to
// be a cPKOnlineLobby pointer and has to outlive the connection.
cPKOnlineLobby* Screen(void* param) { return static_cast<cPKOnlineLobby*>(param); }

}  // namespace

// The chat client's reports, each handed the screen as its param.
struct tLobbyCallbacks {
    // Second step of the chat room: a successful connection goes straight on to entering the
    // configured channel, and Entered receives the outcome. On failure only the step and the
    // status change here; Service sees kFailed after chatThink and closes the connection.
    static void Connected(CHAT chat, CHATBool success, void* param)
    {
        cPKOnlineLobby* self = Screen(param);
        if (!success) {
            self->SetStatus(cPKOnlineLobby::kFailed, "could not connect to the chat room");
            return;
        }
        const netOnlineSettings& settings = netHostOnlineSettings();
        char text[cPKOnlineLobby::LINE_LENGTH];
        bSNPrintf(text, sizeof text, "joining %s as %s", settings.chatChannel.c_str(), chatGetNick(chat));
        self->SetStatus(cPKOnlineLobby::kJoining, text);
        chatChannelCallbacks callbacks = ChannelCallbacks();
        // ChannelCallbacks fills in the functions but leaves param null. Without this line the
        // channel reports would hand Screen a null pointer.
        callbacks.param = self;
        chatEnterChannel(chat, settings.chatChannel.c_str(), nullptr, &callbacks, Entered, self, CHATFalse);
    }
    static void NickError(CHAT chat, int, const char*, void* param)
    {
        cPKOnlineLobby* self = Screen(param);
        // The count rises before the test, so suffixes 1 to 9 are tried and the tenth refusal ends
        // in kFailed.
        if (++self->mNickRetries > cPKOnlineLobby::MAX_NICK_RETRIES) {
            self->SetStatus(cPKOnlineLobby::kFailed, "no free nick for the chat room");
            return;
        }
        char nick[CHAT_MAX_NICK + 1];
        // Each retry starts from the configured nick, not from the last attempt: "bravo" gives
        // "bravo1", then "bravo2". The name is cut to 62 characters so that a long one does not
        // push the digit off the end.
        bSNPrintf(nick, sizeof nick, "%.62s%d", netHostOnlineSettings().chatNick.c_str(), self->mNickRetries);
        chatRetryWithNick(chat, nick);
    }
    static void Disconnected(CHAT, const char* reason, void* param)
    {
        cPKOnlineLobby* self = Screen(param);
        char text[cPKOnlineLobby::LINE_LENGTH];
        bSNPrintf(text, sizeof text, "disconnected: %s", reason && *reason ? reason : "the link was lost");
        self->SetStatus(cPKOnlineLobby::kDisconnected, text);
    }
    static void Private(CHAT, const char* user, const char* message, int type, void* param)
    {
        char text[cPKOnlineLobby::LINE_LENGTH];
        // The message goes in as an argument and never as the format, so a percent sign typed by a
        // peer is shown as it is. A missing sender is shown as "server".
        bSNPrintf(text, sizeof text, type == CHAT_NOTICE ? "-%s- %s" : "*%s* %s", user ? user : "server", message);
        Screen(param)->AddLine(text);
    }
    static void Entered(CHAT chat, CHATBool success, CHATEnterResult, const char* channel, void* param)
    {
        cPKOnlineLobby* self = Screen(param);
        char text[cPKOnlineLobby::LINE_LENGTH];
        if (!success) {
            bSNPrintf(text, sizeof text, "could not join %s", channel ? channel : "the room");
            self->SetStatus(cPKOnlineLobby::kFailed, text);
            return;
        }
        bSNPrintf(text, sizeof text, "%s as %s", channel, chatGetNick(chat));
        // The step has to become kJoined before ShowNames runs, because ShowNames asks for nothing
        // in any other step.
        self->SetStatus(cPKOnlineLobby::kJoined, text);
        self->ShowNames();
    }
    static void Message(CHAT, const char*, const char* user, const char* message, int type, void* param)
    {
        char text[cPKOnlineLobby::LINE_LENGTH];
        // An action reads "* bravo waves", a notice "-bravo- text" and an ordinary message
        // "<bravo> text". All three formats take the same two strings in the same order.
        const char* format = type == CHAT_ACTION ? "* %s %s" : type == CHAT_NOTICE ? "-%s- %s" : "<%s> %s";
        bSNPrintf(text, sizeof text, format, user ? user : "server", message);
        Screen(param)->AddLine(text);
    }
    static void Joined(CHAT, const char*, const char* user, int, void* param)
    {
        char text[cPKOnlineLobby::LINE_LENGTH];
        bSNPrintf(text, sizeof text, "%s joined", user);
        Screen(param)->AddLine(text);
    }
    static void Parted(CHAT, const char*, const char* user, int why, const char* reason, const char*, void* param)
    {
        char text[cPKOnlineLobby::LINE_LENGTH];
        // Reasons other than a kick, a quit or a kill fall through to "left". A null reason text
        // later gives empty brackets, as in "bravo left ()".
        const char* how = why == CHAT_KICKED ? "was kicked" : why == CHAT_QUIT ? "quit" : why == CHAT_KILLED ? "was killed" : "left";
        bSNPrintf(text, sizeof text, "%s %s (%s)", user, how, reason ? reason : "");
        Screen(param)->AddLine(text);
    }
    static void Kicked(CHAT, const char* channel, const char* user, const char* reason, void* param)
    {
        char text[cPKOnlineLobby::LINE_LENGTH];
        bSNPrintf(text, sizeof text, "kicked from %s by %s (%s)", channel, user ? user : "server", reason ? reason : "");
        // Being kicked counts as a failure even though the server link may still be up: kFailed
        // makes Service close the whole connection once chatThink has returned.
        Screen(param)->SetStatus(cPKOnlineLobby::kFailed, text);
    }
    static void Nick(CHAT, const char*, const char* oldNick, const char* newNick, void* param)
    {
        char text[cPKOnlineLobby::LINE_LENGTH];
        bSNPrintf(text, sizeof text, "%s is now %s", oldNick, newNick);
        Screen(param)->AddLine(text);
    }
    static void Topic(CHAT, const char*, const char* topic, void* param)
    {
        // A channel without a topic may report a null or empty one; it adds no line, so no chat is
        // scrolled away for it.
        if (!topic || !*topic)
            return;
        char text[cPKOnlineLobby::LINE_LENGTH];
        bSNPrintf(text, sizeof text, "topic: %s", topic);
        Screen(param)->AddLine(text);
    }
    // A change in the user list carries no names here, so the whole list is asked for again and
    // Names redraws it.
    static void Users(CHAT, const char*, void* param) { Screen(param)->ShowNames(); }
    static void Names(CHAT, CHATBool success, const char*, int numUsers, const char** users, int*, void* param)
    {
        // Starts empty so that a failed enumeration, which skips the loop, clears the label
        // instead of leaving old names on it.
        char text[cPKOnlineLobby::LINE_LENGTH] = "";
        size_t length = 0;
        for (int i = 0; success && i < numUsers; ++i) {
            const size_t need = std::strlen(users[i]) + 1;
            // The last 4 characters are kept for " ...". With a 160 byte buffer a name is taken
            // while length plus need stays below 156, so length is at most 155 and the mark with
            // its terminator ends exactly at byte 160.
            if (length + need >= sizeof text - 4) {
                bSNPrintf(text + length, sizeof text - length, " ...");
                break;
            }
            bSNPrintf(text + length, sizeof text - length, "%s%s", length ? " " : "", users[i]);
            length = std::strlen(text);
        }
        Screen(param)->SetString("lobby_names", text);
    }
    static chatChannelCallbacks ChannelCallbacks()
    {
        // Value initialisation leaves the reports that are not set below as null pointers.
        chatChannelCallbacks callbacks{};
        callbacks.channelMessage = Message;
        callbacks.kicked = Kicked;
        callbacks.userJoined = Joined;
        callbacks.userParted = Parted;
        callbacks.userChangedNick = Nick;
        callbacks.topicChanged = Topic;
        callbacks.userListUpdated = Users;
        return callbacks;
    }
};

cPKOnlineLobby::cPKOnlineLobby(const char* packageName) : cPKOnlinePlayScreen(packageName)
{
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    // The server's answers take real seconds: a headless run follows the
    // clock while the room is up.
    eeHoldRealTimePacing();
    kbManager.EnterNameEntryScreen(TypeCharacter, this, this);
    // Typing follows the package's own input switch from the start; with no front end engine
    // present it begins disabled.
    kbManager.m_bInputEnabled = mpFEng != nullptr && mpFEng->bProcessInputs ? 1 : 0;
    ShowLines();
    ShowEntry();
    SetString("lobby_names", "");
    // Has to come before the test of mbOnline: StartOnline sets the flag when it takes the screen,
    // and leaves it false to let the chat room connect.
    StartOnline();
    if (!mbOnline)
        Connect();
}

cPKOnlineLobby::~cPKOnlineLobby()
{
    // The keyboard is released only while it still belongs to this screen. Another name entry
    // screen may have taken it over since, and must not lose it.
    if (kbManager.m_activeFEScreen == eFES_NAME_ENTRY && kbManager.m_pNameEntryData == this)
        kbManager.DisconnectFromFEKeyboard();
    // The chat holds this object as the param of its callbacks, so the connection has to end
    // before the object does.
    Close();
    // Cleared only if it still points here, so that a lobby opened later keeps its own
    // registration.
    if (s_roomLobby == this)
        s_roomLobby = nullptr;
    eeReleaseRealTimePacing();
}

// Starts the chat room and returns with the step at kConnecting or kFailed. The rest happens in
// the callbacks: Connected enters the channel, and Entered sets kJoined.
void cPKOnlineLobby::Connect()
{
    const netOnlineSettings& settings = netHostOnlineSettings();
    if (settings.chat.empty()) {
        SetStatus(kFailed, "online.cfg names no chat host");
        return;
    }
    char text[LINE_LENGTH];
    bSNPrintf(text, sizeof text, "connecting to %s", settings.chat.c_str());
    SetStatus(kConnecting, text);
    chatGlobalCallbacks callbacks{};
    callbacks.disconnected = tLobbyCallbacks::Disconnected;
    callbacks.privateMessage = tLobbyCallbacks::Private;
    callbacks.param = this;
    // Without chat_secure both the title and the key are passed as null, which asks for an
    // unciphered connection through the same call.
    const bool secure = settings.chatSecure;
    mChat = chatConnectSecure(settings.chat.c_str(), CHAT_PORT, settings.chatNick.c_str(), kRealName,
                              secure ? kGameName : nullptr, secure ? settings.secretKey.c_str() : nullptr, &callbacks,
                              tLobbyCallbacks::NickError, nullptr, tLobbyCallbacks::Connected, this, CHATFalse);
    if (!mChat)
        SetStatus(kFailed, "could not connect to the chat room");
}

void cPKOnlineLobby::Close()
{
    // Clearing mChat makes a second call harmless, which matters because Back closes the chat and
    // the destructor then closes it again.
    if (mChat) {
        chatDisconnect(mChat);
        mChat = nullptr;
    }
}

void cPKOnlineLobby::SetStatus(eStep step, const char* text)
{
    // The text is copied into mStatus, so callers may pass a buffer from their own stack. Anything
    // past 159 characters is cut.
    mStep = step;
    bSNPrintf(mStatus, sizeof mStatus, "%s", text);
    SetString("lobby_status", mStatus);
}

void cPKOnlineLobby::AddLine(const char* text)
{
    // The rows move up one at a time from the top, so each is copied before it is overwritten. The
    // oldest line falls off and the bottom row is free for the new one.
    for (int i = 0; i + 1 < VISIBLE_LINES; ++i)
        std::memcpy(mLines[i], mLines[i + 1], LINE_LENGTH);
    // Only what the font can draw; a peer's control characters are shown as
    // blanks.
    char* line = mLines[VISIBLE_LINES - 1];
    bSNPrintf(line, LINE_LENGTH, "%s", text);
    // Works byte by byte, so a character of two UTF-8 bytes becomes two blanks. Printable ASCII,
    // 32 to 126, stays as it was.
    for (char* p = line; *p; ++p)
        if (static_cast<unsigned char>(*p) < ' ' || static_cast<unsigned char>(*p) >= 127)
            *p = ' ';
    ShowLines();
}

void cPKOnlineLobby::ShowLines()
{
    for (int i = 0; i < VISIBLE_LINES; ++i)
        SetString(kLineObject[i], mLines[i]);
}

void cPKOnlineLobby::ShowEntry()
{
    // Room for the "> " prompt, 200 typed characters and the terminator: 2 + 200 + 1 = 203.
    char text[ENTRY_LENGTH + 3];
    bSNPrintf(text, sizeof text, "> %s", mEntry);
    SetString("lobby_entry", text);
}

void cPKOnlineLobby::ShowNames()
{
    // Asks for the channel's users, and the answer is drawn by Names. Outside kJoined there is no
    // channel to ask about, so the call does nothing.
    if (mChat && mStep == kJoined)
        chatEnumUsers(mChat, netHostOnlineSettings().chatChannel.c_str(), tLobbyCallbacks::Names, this, CHATFalse);
}

void cPKOnlineLobby::TypeCharacter(void* screen, char c)
{
    cPKOnlineLobby* self = static_cast<cPKOnlineLobby*>(screen);
    if (!self)
        return;
    const size_t length = std::strlen(self->mEntry);
    if (c == '\n') {
        // The whole line is one message's text, never a command of its own.
        if (length > 0 && self->mbOnline && cDunmarNetInterface::m_pChat &&
            (self->mStep == kInRoom || self->mStep == kRequesting))
            cDunmarNetInterface::m_pChat->SendChatString(self->mEntry);
        else if (length > 0 && self->mChat && self->mStep == kJoined)
            chatSendChannelMessage(self->mChat, netHostOnlineSettings().chatChannel.c_str(), self->mEntry, CHAT_MESSAGE);
        // The entry is emptied whether or not it was sent. A line finished while still connecting,
        // or while a match is being linked, is dropped and not kept for later.
        self->mEntry[0] = '\0';
    } else if (c == '\b') {
        if (length > 0)
            self->mEntry[length - 1] = '\0';
    } else if (static_cast<unsigned char>(c) >= ' ' && static_cast<unsigned char>(c) < 127 && length < ENTRY_LENGTH) {
        // The length test above keeps this index at 199 or less, so the terminator lands at most
        // on byte 200, the last of mEntry.
        self->mEntry[length] = c;
        self->mEntry[length + 1] = '\0';
    }
    self->ShowEntry();
}

void cPKOnlineLobby::Service(float deltaTime)
{
    cPKOnlinePlayScreen::Service(deltaTime);
    if (mbOnline) {
        // Online play ends here, on the screen's own turn, and the return keeps the rest of the
        // turn from listing players or drawing chat for a lobby that is going away.
        if (mStep == kEndingOnlinePlay) {
            EndOnlinePlay();
            return;
        }
        // The room's players are asked for again every few seconds, while
        // the lobby is the screen on top and nothing else is awaited.
        if (mStep == kInRoom && !mbListing && screens::OnTop(*this) &&
            cDunmarNetInterface::m_eApplicationState == cDunmarNetInterface::APPLICATION_IDLE) {
            // Time counts only while every condition above holds. Behind a child screen, or during
            // another operation, the counter stands still and does not restart.
            mSinceRefresh += deltaTime;
            if (mSinceRefresh >= PLAYER_REFRESH_SECONDS) {
                mSinceRefresh = 0.0f;
                // Set before the request goes out, because OnlineResult throws away a player
                // listing that arrives while mbListing is false.
                mbListing = true;
                cDunmarNetInterface::EnumeratePlayers();
            }
        }
        ShowChat();
        return;
    }
    if (!mChat)
        return;
    // Runs the callbacks, which may change mStep; that is why the step is tested after this call
    // and not before it.
    chatThink(mChat);
    // A connection that failed or was lost is ended outside its callbacks.
    if (mStep == kFailed || mStep == kDisconnected)
        Close();
}

void cPKOnlineLobby::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    const ePadWord word = PadWord(Message, pPackage);
    if (mbOnline) {
        if (word == kUpWord || word == kDownWord) {
            const int count = NumChoices();
            if (count > 0 && (mStep == kRooms || mStep == kInRoom)) {
                // Moving up adds count - 1 instead of subtracting 1, so the value never goes
                // negative before the remainder. With 5 choices, up from 0 gives 4 % 5 = 4, and
                // down from 4 gives 5 % 5 = 0.
                mSelected = (mSelected + (word == kUpWord ? count - 1 : 1)) % count;
                ShowChoices();
            }
        } else if (word == kAcceptWord) {
            TakeChoice();
        } else if (word == kBackWord) {
            Back();
        }
        return;
    }
    if (word == kBackWord) {
        // Closing first ends the chat while the screen its callbacks point to is still whole.
        Close();
        Leave();
    }
}
