// The live statistics of the match. The match store's permanent handler,
// cDBGame::StatsEventHandler, hears every event routed to the statistics and
// updates the player, goalie, team, period and user records, the score, the
// goal and penalty summary, and at the final whistle starts the end-of-match
// work. The store registers it when it is made (cDBStatsRegistration).
#pragma once

#include "Global/src/db/DBGame.h"

// Early in the delivery pass: the screens and the commentary that hear the
// same events read figures that already include them.
constexpr int STATS_HANDLER_PRIORITY = 2;
