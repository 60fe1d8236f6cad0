// "online.cfg" in the user's folder: the online service's hosts and the
// title's secret key, as `key = value` lines. The program reads it, never
// writes it, and never shows or logs the key.
#pragma once

#include <cstdint>
#include <string>

#include "host/net/OnlineServiceDefaults.h"

struct netOnlineSettings {
    std::string chat;       // chat service host
    std::string presence;   // presence service host
    std::string search;     // profile search host
    std::string stats;      // statistics host
    std::string natneg1;    // the two NAT negotiation servers
    std::string natneg2;
    std::string web;        // statistics web host
    unsigned short webPort = 80;
    std::string secretKey = onlinedefaults::kSecretKey;
    // What the presence login's proofs and the statistics link share with
    // the service (see OnlineServiceDefaults.h).
    std::string loginFiller = onlinedefaults::kLoginFiller;
    std::string statsLinkKey = onlinedefaults::kStatsLinkKey;
    uint32_t statsMultiplier = onlinedefaults::kStatsMultiplier;
    // The other console of a match linked by hand (a dotted address).
    std::string linkPeer;
    // When not 0 the link's peer is found through the NAT negotiation
    // servers under this cookie, the one both consoles name.
    int linkCookie = 0;
    // The chat room: ciphered with the title's key unless chat_secure = 0;
    // the nick and channel it joins.
    bool chatSecure = true;
    std::string chatNick = "player";
    std::string chatChannel = "#lobby";
};

// Read on the first call (a missing file gives the defaults: no hosts, the
// title's own key). A line that is not `key = value` with a known key is
// named by its number on the error stream, never by its text, and ignored.
const netOnlineSettings& netHostOnlineSettings();
// Tests: read the file again on the next call.
void netHostForgetOnlineSettings();
