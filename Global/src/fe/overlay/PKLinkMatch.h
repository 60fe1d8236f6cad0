// The link screen, reached from the connected network configuration screen
// until the lobby exists: INVITE makes this console the session's master
// and invites the peer named by online.cfg's link_peer; ACCEPT joins the
// peer's session as its slave (the match's host). Once the peer console is
// connected the match starts, and when the pad exchange runs the team
// choice follows on network pads. With online.cfg's link_cookie the peer's
// address is first asked of the service's NAT negotiation servers, as the
// lobby does, and the connection is negotiated again when the match has
// loaded. Both play the match rules the inviting console's player chose,
// sent with the start, on online play's own league (entered when the screen opens, left
// with online play). Presses are ignored while it waits; back cancels. Two
// consoles that both INVITE are both told so and choose again.
#pragma once

#include "Global/src/fe/Package.h"

class cHost;

class cPKLinkMatch : public cPackage {
public:
    enum eStep { kChoosing, kWaiting, kStarting, kLinked, kFailed, kNegotiating, kBothInvited, kSettling };

    explicit cPKLinkMatch(const char* packageName);
    ~cPKLinkMatch() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // The inviting console sends its match settings to the peer and plays
    // them as the lobby's host plays its offer (1 sent; 0 not). The other
    // takes them as the next message from the peer (1 taken and played, 0
    // nothing yet, -1 something else came or nothing can take them).
    static int OfferOwnSettings(cHost* peer);
    static int TakeOfferedSettings(cHost* peer);

    // 0 INVITE, 1 ACCEPT.
    int mSelected;
    eStep mStep;
    // The negotiation's end: 0 under way, 1 the peer found, -1 failed.
    int mNegotiation = 0;
    char mNegotiatedAddress[16] = {};
    unsigned short mNegotiatedPort = 0;
    bool mNegotiationHandler = false;

private:
    void Begin();
    void OpenSession(const char* peerAddress, unsigned short port, bool negotiated);
    void EndNegotiation();
    void RemoveNegotiationHandler();
    void Cancel();
    void Show();
};
