#include "tools/mkdisc/NisFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <cstring>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/fe/StadiumNames.h"
#include "Global/src/nis/AnimaticLoader.h"
#include "Global/src/nis/AnimaticStream.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bStrings.h"
#include "tools/mkdisc/AnimationFiles.h"
#include "tools/mkdisc/ArchiveWriter.h"
#include "tools/mkdisc/CameraFiles.h"
#include "tools/mkdisc/ChunkWriter.h"

namespace {

// The faceoff cinematics line both sides up: each role ends on its spot,
// given here for the side attacking +y (up the ice) in metres from the
// dot; the side attacking -y stands mirrored through the dot. The goalie's
// spot is his crease, wherever the dot is.
struct tNisLineupRole {
    int actorType;  // eActorType
    int teamType;   // eTeamType
    float x, y;
};
constexpr float kCreaseY = 22.831f;  // a metre out from the goal line

const std::vector<tNisLineupRole>& NisLineupRoles()
{
    static const std::vector<tNisLineupRole> roles = [] {
        // The centres square up across the dot, the wingers wide on the
        // circle, the defence behind.
        const tNisLineupRole upIce[] = {
            {ACTOR_CENTRE, TEAM_UP_ICE, 0.0f, -0.6f},    {ACTOR_L_WINGER, TEAM_UP_ICE, -4.0f, -1.0f},
            {ACTOR_R_WINGER, TEAM_UP_ICE, 4.0f, -1.0f},  {ACTOR_L_DEFENSE, TEAM_UP_ICE, -2.5f, -4.5f},
            {ACTOR_R_DEFENSE, TEAM_UP_ICE, 2.5f, -4.5f}, {ACTOR_GOALIE, TEAM_UP_ICE, 0.0f, -kCreaseY},
        };
        std::vector<tNisLineupRole> all;
        for (const tNisLineupRole& r : upIce)
            all.push_back(r);
        for (const tNisLineupRole& r : upIce)
            all.push_back({r.actorType, TEAM_DOWN_ICE, -r.x, -r.y});
        // The referee beside the dot, facing across it.
        all.push_back({ACTOR_REFEREE, TEAM_HOME, 1.2f, 0.0f});
        return all;
    }();
    return roles;
}

bool IsNisFaceoffLineup(int kind)
{
    return kind == ANIMATIC_FACEOFF_INTRO || (kind >= ANIMATIC_FACEOFF_1 && kind <= ANIMATIC_FACEOFF_13);
}

// The dot a line-up gathers round: the intro's is centre ice.
bVector3 LineupDot(int kind)
{
    bVector3 dot(0.0f, 0.0f, 0.0f);
    if (kind >= ANIMATIC_FACEOFF_1)
        tNormalGame::GetFaceoffXY(static_cast<tFaceoffZone>(kind - ANIMATIC_FACEOFF_1), dot);
    return dot;
}

// Where a lined-up role ends and which way it faces then (0 along +x,
// 0x4000 along +y).
void LineupSpot(int kind, const tNisLineupRole& role, float* x, float* y, unsigned short* heading)
{
    const bVector3 dot = LineupDot(kind);
    if (role.actorType == ACTOR_REFEREE) {
        *x = dot.x + role.x;
        *y = dot.y + role.y;
        *heading = 0x8000;
        return;
    }
    const bool upIce = role.teamType == TEAM_UP_ICE;
    *heading = upIce ? 0x4000 : 0xC000;
    if (role.actorType == ACTOR_GOALIE) {
        *x = role.x;
        *y = role.y;
        return;
    }
    *x = dot.x + role.x;
    *y = dot.y + role.y;
}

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
        if (IsNisFaceoffLineup(kind)) {
            CastLineup(a, n);
            records.push_back(a);
            return;
        }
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
    // Both sides' six and the referee, each skating onto his spot.
    static void CastLineup(Animatic& a, int n)
    {
        a.numActors = 0;
        for (const tNisLineupRole& spot : NisLineupRoles()) {
            actorField& role = a.actorList[a.numActors];
            role.actorType = spot.actorType;
            role.teamType = spot.teamType;
            std::snprintf(role.animFile, sizeof role.animFile, "NISPlayer%02d",
                          (n + a.numActors) % NUM_NIS_PLAYER_SLOTS + 1);
            ++a.numActors;
        }
    }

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

namespace {

constexpr int kCameraKeys = 16;
constexpr int kRoleFrames = 31;  // a second at 30 frames
// The streamed roles end two frames before their last block does, so the
// end is reached before the block runs out.
constexpr int kStreamedRoleFrames = kNisStreamedKeyBlocks * (kCinematicKeysPerBlock - 1) - 1;

// The cinematic cameras stand above the near boards, 6 m up, and glide a
// quarter metre a key: well under the half metre between keys that the
// animated camera takes for a cut.
constexpr float kCameraBoardsX = -14.0f;
constexpr float kCameraHeight = 6.0f;
constexpr float kCameraStep = 0.25f;
// Half fields of view: 45 degrees across, a little less upright.
constexpr float kCameraHalfFovX = 4096.0f;
constexpr float kCameraHalfFovY = 3072.0f;

// A camera that drifts along the rink's length from `startY` metres beside
// the play, looking in at it. A key keeps its position in the camera's own
// axes, so the keys are made as every camera animation of the disc is.
CameraDesc Camera(const std::string& name, const bVector3& play, float startY)
{
    CameraDesc c;
    c.ticksPerFrame = 1.0f;
    c.name = name;
    const float target[3] = {play.x, play.y, play.z};
    for (int k = 0; k < kCameraKeys; ++k) {
        const float at[3] = {kCameraBoardsX, play.y + startY + kCameraStep * static_cast<float>(k), kCameraHeight};
        c.keys.push_back(CameraKeyLookingAt(at, target, kCameraHalfFovX, kCameraHalfFovY));
    }
    return c;
}

// What a record's cameras look at: a line-up's dot, else centre ice, where
// the other cinematics' roles play.
bVector3 PlayOf(const Animatic& a)
{
    return IsNisFaceoffLineup(a.type) ? LineupDot(a.type) : bVector3(0.0f, 0.0f, 0.0f);
}

// A role's body animation: the rest pose held, the root gliding forward.
// One key a joint keeps the many items of the pack small.
AnimationDesc RoleAnimation(const std::string& name)
{
    AnimationDesc a = GenerateAnimation({ANM_NIS_PLAYER1, AnimKind::Idle, kRoleFrames, 0}, name);
    // Shrunk by erasing: GCC takes a resize of the one-key lists for a
    // write past their end and warns.
    for (auto& keys : a.rotationKeys)
        if (keys.size() > 1)
            keys.erase(keys.begin() + 1, keys.end());
    for (auto& keys : a.translationKeys)
        if (keys.size() > 1)
            keys.erase(keys.begin() + 1, keys.end());
    return a;
}

const GeneratedAnimation kStreamedRole = {ANM_NIS_PLAYER1, AnimKind::Cinematic, kStreamedRoleFrames, 0};

// One block: the header whose payload is the chunks, then zeros up to
// `size`.
Bytes Block(const std::function<void(ChunkWriter&)>& fill, size_t size)
{
    ChunkWriter w;
    w.Begin(BCHUNK_ANIMATIC_BLOCK);
    fill(w);
    w.End();
    Bytes b = w.Finish();
    if (b.size() > size)
        std::fprintf(stderr, "mkdisc: an animatic block overflows its %zu bytes\n", size);
    b.resize(size, 0);
    return b;
}

// A dynamic block with nothing in it: an item whose roles all fit in the
// static block still has D0, since the first read takes both.
Bytes EmptyDynamicBlock() { return Block([](ChunkWriter&) {}, ANIMATIC_DYNAMIC_SIZE); }

void WriteCameras(ChunkWriter& w, const Animatic& a, int record)
{
    const bVector3 play = PlayOf(a);
    // "camera01" and "camera02" have the same keys count: the split camera
    // cuts between them frame by frame.
    WriteCamera(w, Camera("camera01", play, -6.0f));
    WriteCamera(w, Camera("camera02", play, 2.0f));
    // Some are authored for the outdoor venues, some for one arena: the
    // camera is named after it, lower-cased.
    if (record % 5 == 2)
        WriteCamera(w, Camera("fantasy", play, -2.0f));
    if (record % 5 == 3) {
        std::string arena = gStadiumNames[record % NUM_STADIUMS];
        for (char& c : arena)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        WriteCamera(w, Camera(arena, play, -4.0f));
    }
}

// A lined-up role's animation: the rest pose, the root gliding 3 m in
// from behind his spot and settling on it two thirds of the way through.
AnimationDesc LineupAnimation(const Animatic& a, int role)
{
    AnimationDesc anim = RoleAnimation(a.actorList[role].animFile);
    float x = 0.0f, y = 0.0f;
    unsigned short heading = 0;
    LineupSpot(a.type, NisLineupRoles()[role], &x, &y, &heading);
    const float ax = bCos(heading), ay = bSin(heading);
    const size_t keys = anim.rootTranslation.size();
    for (size_t k = 0; k < keys; ++k) {
        const float t = std::min(1.0f, 1.5f * static_cast<float>(k) / static_cast<float>(keys - 1));
        const float left = 3.0f * (1.0f - t) * (1.0f - t);
        anim.rootTranslation[k] = {x - left * ax, y - left * ay};
        anim.rootRotation[k] = heading;
    }
    return anim;
}

// The role animations a record names, once each.
std::vector<std::string> RoleNames(const Animatic& a)
{
    std::vector<std::string> names;
    for (int i = 0; i < a.numActors; ++i) {
        const std::string name = a.actorList[i].animFile;
        if (AnimaticRoleSlot(a.actorList[i]) >= 0 && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

// An item of the first read alone: the static block, then an empty D0.
Bytes StaticItem(const Animatic& a, int record)
{
    Bytes item = Block(
        [&](ChunkWriter& w) {
            if (IsNisFaceoffLineup(a.type)) {
                for (int i = 0; i < a.numActors; ++i)
                    WriteAnimation(w, LineupAnimation(a, i));
            } else {
                for (const std::string& name : RoleNames(a))
                    WriteAnimation(w, RoleAnimation(name));
            }
            WriteCameras(w, a, record);
        },
        ANIMATIC_STATIC_SIZE);
    const Bytes d0 = EmptyDynamicBlock();
    item.insert(item.end(), d0.begin(), d0.end());
    return item;
}

// The streaming item: the roles' first key blocks and the cameras in the
// static block, D0 empty, then one dynamic block for each further key block
// of the roles, and a tail shorter than a block that is never read.
Bytes StreamingItem(const Animatic& a, int record)
{
    const std::vector<std::string> names = RoleNames(a);
    Bytes item = Block(
        [&](ChunkWriter& w) {
            for (const std::string& name : names)
                WriteAnimation(w, GenerateAnimation(kStreamedRole, name));
            WriteCameras(w, a, record);
        },
        ANIMATIC_STATIC_SIZE);
    const Bytes d0 = EmptyDynamicBlock();
    item.insert(item.end(), d0.begin(), d0.end());
    for (int block = 1; block < kNisStreamedKeyBlocks; ++block) {
        const Bytes d = Block(
            [&](ChunkWriter& w) {
                for (const std::string& name : names)
                    WriteCinematicBlock(w, kStreamedRole, bStringHash(name.c_str()), block);
            },
            ANIMATIC_DYNAMIC_SIZE);
        item.insert(item.end(), d.begin(), d.end());
    }
    item.resize(item.size() + kNisStreamingTail, 0xEE);
    return item;
}

}  // namespace

Bytes MakeNisPack()
{
    const Bytes database = MakeNisDatabase();
    const size_t count = database.size() / sizeof(Animatic);
    ArchiveWriter writer;
    for (size_t r = 0; r < count; ++r) {
        Animatic a;
        std::memcpy(&a, database.data() + r * sizeof(Animatic), sizeof a);
        const int record = static_cast<int>(r);
        writer.Add(a.hashId, record == kNisStreamingRecord ? StreamingItem(a, record) : StaticItem(a, record),
                   ArchiveWriter::STORED);
    }
    return writer.Write();
}

void AddNisFiles(DiscBuilder& disc)
{
    disc.Add("nis/nis.bin", MakeNisDatabase());
    disc.Add("nis/nis.pck", MakeNisPack());
}
