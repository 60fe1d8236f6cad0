// The statistics server (TCP 29920): a scrambled challenge, the response's
// check, "sesskey", then games and their snapshots. Each snapshot it decodes
// is written as one line of keys and values to DIR/stats. With --mode
// "stats-silent" it sends no challenge; with "stats-no-sesskey" its reply
// lacks the key.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "tools/testservice/Service.h"

namespace testservice {

std::unique_ptr<Server> MakeStatsServer();

// The server's side of the link's scrambling and of the challenge's check.
void StatsServerScramble(std::string& data, const std::string& key);
std::string StatsServerExpectedResponse(const std::string& challenge, uint32_t multiplier,
                                        const std::string& secretKey);

// The "\key\value" pairs of one line the server wrote.
std::map<std::string, std::string> StatsLinePairs(const std::string& line);

}  // namespace testservice
