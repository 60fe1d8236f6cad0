// The service's two NAT negotiation servers: consoles register under a
// cookie, one as side 0 and one as side 1; once both have, each is told
// where the other was seen, and the consoles ping each other from there.
//
// Server 1 listens on the service's address, server 2 on the next address
// up (127.0.0.9 and 127.0.0.10 by default), both on UDP port 27901: a
// console's online.cfg names them as `natneg1` and `natneg2`.
//
// "natneg.cfg" in the service folder may hold lines `face CONSOLE FACE`: a
// console at CONSOLE is then told that its partner is at FACE (keeping the
// port it was seen from), as when a relay between the two translates their
// addresses. Modes: "natneg-silent" (nothing is answered), "natneg-refuse"
// (a complete pair is told the registration timed out).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/testservice/Service.h"

namespace testservice {

constexpr uint16_t kNatNegPort = 27901;

std::unique_ptr<Server> MakeNatNegServer();

// The address after `dotted` (127.0.0.9 gives 127.0.0.10); empty when it is
// not a dotted address or has no next one.
std::string NextAddress(const std::string& dotted);

}  // namespace testservice
