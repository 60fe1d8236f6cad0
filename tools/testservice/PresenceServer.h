// The presence and account server (TCP 29900): challenges, both proofs of
// the login, new accounts, profile info with peer signatures, status and
// buddy messages between the players logged in, keep-alives, and the
// misbehaviours asked for with --mode: "presence-wrong-proof" (a proof the
// client must refuse), "presence-forced-disconnect" (the server ends a
// session right after its login), "presence-deleted-profile" (a login that
// names its profile id is told the profile was deleted).
#pragma once

#include <memory>

#include "tools/testservice/Service.h"

namespace testservice {

std::unique_ptr<Server> MakePresenceServer();

// The signature that opens a peer link to `target` for `requester`: what the
// target's client expects to be shown.
std::string PeerSignature(const std::string& targetDigest, int targetProfile, int requesterProfile);
// The digest of a login's proof: password digest, the shared filler, the
// user, then the two challenges in the order given.
std::string LoginProof(const std::string& digest, const std::string& user, const std::string& first,
                       const std::string& second);

}  // namespace testservice
