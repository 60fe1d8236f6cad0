#include "tools/mkdisc/NisFiles.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Global/src/nis/AnimaticLoader.h"
#include "bWare/inc/bStrings.h"

namespace {

// Kinds only ever asked for, never filed: a request for them is refined
// into one of the others first.
bool IsRequestOnly(int kind)
{
    switch (kind) {
    case ANIMATIC_INTRO:
    case ANIMATIC_FACEOFF:
    case ANIMATIC_PENALTY:
    case ANIMATIC_BEGIN_FIGHT:
    case ANIMATIC_END_FIGHT:
    case ANIMATIC_SWITCH_PLAYERS:
    case ANIMATIC_FIGHT_PUNCH:
    case ANIMATIC_HOME_FIGHT_PUNCH:
    case ANIMATIC_AWAY_FIGHT_PUNCH:
    case ANIMATIC_END_PERIOD_HOME:
    case ANIMATIC_END_PERIOD_AWAY:
    case ANIMATIC_END_GAME:
    case ANIMATIC_END_GAME_EXIT_WINNER:
    case ANIMATIC_END_GAME_EXIT_LOSER:
    case ANIMATIC_GAME_STAR:
        return true;
    default:
        return false;
    }
}

// How many records a kind gets: a few kinds have a choice to make.
int RecordsOf(int kind, int zone)
{
    if (kind == ANIMATIC_GOAL && zone == ZONE_1)
        return 3;
    if (kind == ANIMATIC_FACEOFF_1 || kind == ANIMATIC_HOME_ROUGHING || kind == ANIMATIC_REGULAR_INTRO)
        return 2;
    return 1;
}

class Writer {
public:
    void Record(int kind, int zone, bool goalieFirst)
    {
        const int n = static_cast<int>(records.size());
        Animatic a;
        std::memset(&a, 0, sizeof a);
        std::snprintf(a.nisFile, sizeof a.nisFile, "nis%03d", n);
        a.hashId = bStringHash(a.nisFile);
        a.type = kind;
        a.zone = zone;
        a.dof = n % 4 == 1 ? 1 : 0;
        a.numCameras = 1;
        a.cameraList[0].cameraId = bStringHash("camera01");
        a.numActors = 2 + n % 3;
        for (int i = 0; i < a.numActors; ++i) {
            actorField& role = a.actorList[i];
            role.actorType = i == 0 ? (goalieFirst ? ACTOR_GOALIE : FirstRole(kind)) : ACTOR_ANY;
            role.teamType = i % 2 == 0 ? TEAM_HOME : TEAM_AWAY;
            role.scaleType = i == 1 ? 1 : 0;
            role.propType = i == 0 && kind >= ANIMATIC_GOAL && kind <= ANIMATIC_GOALIE_GOAL_SHORTHANDED ? 1 : 0;
            std::snprintf(role.animFile, sizeof role.animFile, "NISPlayer%02d", (n + i) % NUM_NIS_PLAYER_SLOTS + 1);
        }
        records.push_back(a);
    }

    Bytes Take() const
    {
        Bytes out(records.size() * sizeof(Animatic));
        if (!records.empty())
            std::memcpy(out.data(), records.data(), out.size());
        return out;
    }

private:
    static int FirstRole(int kind)
    {
        if (kind >= ANIMATIC_GOAL && kind <= ANIMATIC_GOALIE_GOAL_SHORTHANDED)
            return ACTOR_SCORER;
        if (IsFightAnimatic(kind))
            return ACTOR_FIGHTER_INITIATOR;
        if (kind >= ANIMATIC_HOME_ROUGHING && kind <= ANIMATIC_AWAY_INTERFERENCE)
            return ACTOR_PENALIZED_PLAYER;
        return ACTOR_CENTRE;
    }

    std::vector<Animatic> records;
};

}  // namespace

Bytes MakeNisDatabase()
{
    Writer w;
    for (int kind = 0; kind < MAX_ANIMATIC_TYPE; ++kind) {
        if (IsRequestOnly(kind))
            continue;
        if (kind == ANIMATIC_GOAL) {
            for (int zone = ZONE_1; zone < MAX_ZONE; ++zone)
                for (int i = 0; i < RecordsOf(kind, zone); ++i)
                    w.Record(kind, zone, false);
        } else if (IsFightAnimatic(kind)) {
            // Fights are filmed in the centre band or the corners at positive x.
            for (int zone : {ZONE_1, ZONE_3, ZONE_5})
                for (bool goalieFirst : {false, true})
                    w.Record(kind, zone, goalieFirst);
        } else {
            for (int i = 0; i < RecordsOf(kind, ZONE_1); ++i)
                w.Record(kind, ZONE_1, false);
        }
    }
    return w.Take();
}

void AddNisFiles(DiscBuilder& disc)
{
    disc.Add("nis/nis.bin", MakeNisDatabase());
}
