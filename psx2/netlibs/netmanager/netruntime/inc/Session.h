// The online session, as far as the rest of the program reads it.
#pragma once

class cSession {
public:
    // The session's port setting: the transport's well-known port.
    static constexpr unsigned short kDefaultPort = 9103;
    // This console's role in the session; role 1 keeps its own pad numbers
    // when the two consoles trade pads.
    static int m_role;
    // Gives the transport the session's port.
    static int Initialize();
};

// The game's identity on the online service.
class cSessionDescription {
public:
    static void SetApplicationTitle(const char* title);
    // Kept in memory only: never shown, logged or stored.
    static void SetApplicationSecretKey(const char* key);
    static void SetVersionNumber(unsigned int version) { m_uiVersion = version; }
    static void SetProductId(unsigned int product) { m_uiProductId = product; }

    static char m_szApplicationTitle[64];
    static char m_szApplicationSecretKey[68];
    static unsigned int m_uiVersion;
    static unsigned int m_uiProductId;
};
