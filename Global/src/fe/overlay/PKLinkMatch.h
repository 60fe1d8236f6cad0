// The link screen, reached from the connected network configuration screen
// until the lobby exists: INVITE makes this console the session's master
// and invites the peer named by online.cfg's link_peer; ACCEPT joins the
// peer's session as its slave (the match's host). Once the peer console is
// connected the match starts, and when the pad exchange runs the team
// choice follows on network pads. Presses are ignored while it waits; back
// cancels.
#pragma once

#include "Global/src/fe/Package.h"

class cPKLinkMatch : public cPackage {
public:
    enum eStep { kChoosing, kWaiting, kStarting, kLinked, kFailed };

    explicit cPKLinkMatch(const char* packageName);
    ~cPKLinkMatch() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // 0 INVITE, 1 ACCEPT.
    int mSelected;
    eStep mStep;

private:
    void Begin();
    void Cancel();
    void Show();
};
