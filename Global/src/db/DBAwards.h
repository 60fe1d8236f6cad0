// End-of-match awards, the player of the game, impact players and fatigue.
// They are members of the match store (cDBGame, DBGame.h): SetEndOfGameStats,
// PickPlayerOfTheGame and PickImpactPlayers run in that order at the final
// whistle, before UpdateUserRecords; GetPlayerScore and GetPlayerReason rate
// one player; UpdateFatigue, ResetFatigue, WillHitFatigue and
// GetHitsToFullFatigue keep the skaters' fatigue. The player of the game is
// left in cDBGame::mStarPlayer (relation.rosterIndex, relation.teamIndex =
// the side, reason).
#pragma once

#include "Global/src/db/DBGame.h"

// A goalie earns the shutout bonus of the player-of-the-game score only
// after facing more shots than this.
constexpr float MIN_SHOTS_FOR_SO_PTS = 14.0f;

// What a shutout on more shots than that adds to a goalie's score.
constexpr float SHUTOUT_BONUS = 15.0f;
