// Values the online service and its clients must agree on, and which the
// client reads from "online.cfg": these are their defaults, shared by the
// program and by tools/testservice, which stands in for the service.
#pragma once

#include <cstdint>

namespace onlinedefaults {

// The title's secret key.
inline constexpr char kSecretKey[] = "Qw7mZp";
// The 48 characters between the password digest and the nick in the
// presence login's proofs.
inline constexpr char kLoginFiller[] = "krexpro-presence-proof-filler-0123456789abcdefgh";
static_assert(sizeof kLoginFiller == 49);
// The statistics link's scrambling key (at most 15 characters).
inline constexpr char kStatsLinkKey[] = "kRx2004gStats";
static_assert(sizeof kStatsLinkKey <= 16);
// The multiplier of the statistics challenge's checksum.
inline constexpr uint32_t kStatsMultiplier = 0x9CCF9319u;

}  // namespace onlinedefaults
