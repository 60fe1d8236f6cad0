#include "tests/system/match/RuleScenes.h"

#include <functional>
#include <memory>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/taskman/TaskMan.h"
#include "tests/system/match/FightScene.h"

namespace {

constexpr float BLUE_LINE = RINK_BLUE_LINE_Y;
// Frames the scenes give each step before they call it stuck.
constexpr long RELEASE_FRAMES = 120;
constexpr long PLAY_FRAMES = 300;
constexpr long FACEOFF_FRAMES = 3000;
// A second at the field rate, near enough.
constexpr long SECOND = 60;

struct tSceneName {
    eRuleScene scene;
    const char* name;
};
constexpr tSceneName kNames[] = {
    {RS_CARRIED_OFFSIDE, "offside"}, {RS_DELAYED_OFFSIDE, "offside-delayed"}, {RS_ICING_CANCELLED, "icing-cancelled"},
    {RS_ICING_WHISTLED, "icing"},    {RS_METER_PENALTY, "penalty"},            {RS_SMOTHERED_PUCK, "smother"},
    {RS_FIGHT, "fight"},
};

// The heading straight up the ice for the side, towards the net it attacks.
unsigned short UpIce(const tTeam& side) { return side.m_nDirection > 0 ? 0x4000 : 0xC000; }

size_t Count(const cMatchDriver& driver, tEventType type) { return driver.EventsOf(type).size(); }

bVector2 WhereIs(tPlayer& p)
{
    const bVector4& at = p.Current().a.v4Position;
    return bVector2(at.x, at.y);
}

bVector2 PuckAt()
{
    const bVector4& at = pPuck->Current().v4Position;
    return bVector2(at.x, at.y);
}

// The side's n-th skater on the ice, skipping the slot `skip`; -1 when none.
int SkaterSlot(const tTeam& side, int skip, int nth = 0)
{
    for (int slot = 0; slot < side.m_nNumOnIceSkaters && slot < tTeam::MAX_ON_ICE; ++slot) {
        if (slot == skip)
            continue;
        if (nth-- == 0)
            return slot;
    }
    return -1;
}

// A press of pad 0's button, two frames in and four frames long, as a pad
// script in the program's form plays it.
std::string Press(const char* button) { return std::string("0 0 -\n2 0 ") + button + "\n6 0 -\n"; }

// One scene being played: the driver, what is recorded of it, and the
// watch kept after every frame.
class tScene {
public:
    tScene(cMatchDriver& driver, tRuleSceneRun& run) : driver(driver), run(run) {}

    bool Stuck(const char* what)
    {
        why = std::string(what) + ": stuck at " + cMatchDriver::WhereItStands();
        return false;
    }

    // Frames until `done` holds after one; the watch runs after each.
    bool Until(const std::function<bool()>& done, long frames)
    {
        return driver.RunUntil(
            [&] {
                Watch();
                return done();
            },
            frames);
    }
    void Frames(long frames)
    {
        Until([] { return false; }, frames);
    }

    bool Stage(const std::vector<tStagedPlayer>& players, const tStagedPuck& puck)
    {
        if (!driver.Stage(players, puck))
            return false;
        if (run.stagedFrame < 0)
            run.stagedFrame = driver.Frames();
        Watch();
        return true;
    }

    // Until the player lets the puck go as he chose to: a pass, shot or
    // dump, not the release of a puck taken from him when staged.
    bool ToRelease(const tPlayer& player)
    {
        auto released = [&] {
            for (const tSeenEvent& e : driver.EventsOf(ET_PUCK_RELEASED))
                if (e.frame > run.stagedFrame && e.team == player.nTeamType && e.players[0] == player.nRosterNumber &&
                    e.subType != RT_NONE)
                    return e.frame;
            return -1L;
        };
        if (!Until([&] { return released() >= 0; }, RELEASE_FRAMES))
            return false;
        run.releaseFrame = released();
        return true;
    }

    bool ToWhistle(long frames)
    {
        const size_t whistles = Count(driver, ET_WHISTLE_BLOWN);
        if (!Until([&] { return Count(driver, ET_WHISTLE_BLOWN) > whistles; }, frames))
            return false;
        run.whistleFrame = driver.EventsOf(ET_WHISTLE_BLOWN).back().frame;
        const bVector2 at = PuckAt();
        run.puckAtWhistle[0] = at.x;
        run.puckAtWhistle[1] = at.y;
        return true;
    }

    bool ToFaceoff()
    {
        const size_t drops = Count(driver, ET_PUCKDROPPED);
        if (!Until([&] { return Count(driver, ET_PUCKDROPPED) > drops; }, FACEOFF_FRAMES))
            return false;
        run.dropFrame = driver.EventsOf(ET_PUCKDROPPED).back().frame;
        return true;
    }

    cMatchDriver& driver;
    tRuleSceneRun& run;
    // The puck's crossing of y = line × the home side's direction is
    // recorded once.
    float line = 0.0f;
    std::string why;

private:
    void Note(std::vector<std::pair<long, int>>& changes, int value)
    {
        if (changes.empty() || changes.back().second != value)
            changes.emplace_back(driver.Frames(), value);
    }

    void Watch()
    {
        if (pPuck == nullptr || run.stagedFrame < 0)
            return;
        Note(run.icingFlags, pPuck->m_eIcingFlag);
        if (tGame::ePlaySubState == PSS_GAME_PLAY)
            run.playTimeScale = pTaskManager->GetTimeScale();
        if (pTheGame != nullptr && pTheGame->GetGameType() == GT_NORMAL)
            Note(run.delayedOffside, static_cast<const tNormalGame*>(pTheGame)->m_eDelayedOffside);
        if (const cOLHud* hud = cOLHud::gHud)
            Note(run.mainBar, hud->currentMainMessage);
        if (line > 0.0f && run.crossFrame < 0 && pHome != nullptr &&
            PuckAt().y * static_cast<float>(pHome->m_nDirection) > line)
            run.crossFrame = driver.Frames();
    }
};

// The home carrier skates up the ice with the puck from centre; a
// team-mate already stands over the blue line ahead of him.
bool CarriedOffside(tScene& s)
{
    tPlayer* carrier = cMatchDriver::PadPlayer(0);
    if (carrier == nullptr)
        return s.Stuck("pad 0 drives nobody");
    const tTeam& home = *pHome;
    const float dir = static_cast<float>(home.m_nDirection);
    const int mate = SkaterSlot(home, carrier->m_nIndex);
    std::vector<tStagedPlayer> staged = {
        {0, carrier->m_nIndex, -2.0f, dir * 1.0f, UpIce(home), 5.0f},
        {0, mate, -6.0f, dir * (BLUE_LINE + 3.0f), UpIce(home), 0.0f},
    };
    ClearTheRest(&staged, 1.0f);
    s.line = BLUE_LINE;
    if (!s.Stage(staged, {0, carrier->m_nIndex}))
        return s.Stuck("the offside could not be staged");
    s.run.humanRoster = carrier->nRosterNumber;
    s.run.otherRoster = home.m_aNowPlaying[mate]->nRosterNumber;
    s.driver.SetPadHand(0, [up = UpIce(home)](long) { return cMatchDriver::StickTowards(up); });
    const bool whistled = s.ToWhistle(PLAY_FRAMES);
    s.driver.SetPadHand(0, nullptr);
    if (!whistled)
        return s.Stuck("no whistle for the offside");
    return s.ToFaceoff() || s.Stuck("no faceoff after the offside");
}

// The home skater that pad 0 drives dumps the puck into the zone from the
// neutral zone while a team-mate stands over the blue line and stays there:
// the attackers are given time to clear the zone, and do not.
bool DelayedOffside(tScene& s)
{
    tPlayer* dumper = cMatchDriver::PadPlayer(0);
    if (dumper == nullptr)
        return s.Stuck("pad 0 drives nobody");
    const tTeam& home = *pHome;
    const float dir = static_cast<float>(home.m_nDirection);
    const int mate = SkaterSlot(home, dumper->m_nIndex);
    std::vector<tStagedPlayer> staged = {
        {0, dumper->m_nIndex, 2.0f, dir * 2.0f, UpIce(home), 0.0f},
        {0, mate, -6.0f, dir * (BLUE_LINE + 3.0f), UpIce(home), 0.0f},
    };
    ClearTheRest(&staged, -1.0f);
    s.line = BLUE_LINE;
    if (!s.Stage(staged, {0, dumper->m_nIndex}))
        return s.Stuck("the dump could not be staged");
    s.run.humanRoster = dumper->nRosterNumber;
    s.run.otherRoster = home.m_aNowPlaying[mate]->nRosterNumber;
    if (!s.driver.PlayPadScript(Press("l1"), &s.why))
        return false;
    if (!s.ToRelease(*dumper))
        return s.Stuck("the dump never left the stick");
    if (!s.ToWhistle(20 * SECOND))
        return s.Stuck("no whistle for the delayed offside");
    return s.ToFaceoff() || s.Stuck("no faceoff after the delayed offside");
}

// A home skater in his own half clears the puck with the dump button; the
// away defender that pad 1 drives stands in its path and takes it
// (cancelled), or stands beside the far net until the puck is past the goal
// line and then skates to it (whistled).
bool Icing(tScene& s, bool taken)
{
    tPlayer* clearer = cMatchDriver::PadPlayer(0);
    tPlayer* defender = cMatchDriver::PadPlayer(1);
    if (clearer == nullptr || defender == nullptr)
        return s.Stuck("pads 0 and 1 do not both drive a player");
    const tTeam& home = *pHome;
    const float dir = static_cast<float>(home.m_nDirection);
    // From open ice the clearance goes into the far corner across the ice:
    // from (-3, -10) in home's half towards (11.658, 27.432) up the ice,
    // passing (7.2, 16).
    const bVector2 stands = taken ? bVector2(7.2f, 16.0f) : bVector2(-3.0f, 21.0f);
    std::vector<tStagedPlayer> staged = {
        {0, clearer->m_nIndex, -3.0f, dir * -10.0f, UpIce(home), 0.0f},
        {1, defender->m_nIndex, stands.x, dir * stands.y, UpIce(*pAway), 0.0f},
    };
    ClearTheRest(&staged, -1.0f);
    s.line = tNet::GOAL_LINE_Y;
    if (!s.Stage(staged, {0, clearer->m_nIndex}))
        return s.Stuck("the clearance could not be staged");
    s.run.humanRoster = clearer->nRosterNumber;
    s.run.otherRoster = defender->nRosterNumber;
    if (!s.driver.PlayPadScript(Press("l1"), &s.why))
        return false;
    if (!s.ToRelease(*clearer))
        return s.Stuck("the clearance never left the stick");

    if (taken) {
        // Some seconds of play after he took it: no whistle comes.
        s.ToWhistle(PLAY_FRAMES);
        return true;
    }
    if (!s.Until([&] { return s.run.crossFrame >= 0; }, PLAY_FRAMES))
        return s.Stuck("the clearance never crossed the goal line");
    s.driver.SetPadHand(1, Closing(defender, PuckAt, 0.0f, 0));
    const bool whistled = s.ToWhistle(2 * PLAY_FRAMES);
    s.driver.SetPadHand(1, nullptr);
    if (!whistled)
        return s.Stuck("no whistle for the icing");
    return s.ToFaceoff() || s.Stuck("no faceoff after the icing");
}

// The home skater that pad 0 drives checks away skaters without the puck,
// one after the other, until the referee calls a penalty; the puck is then
// left loose in front of him in the away end, and the whistle goes when he
// takes it. His penalty is served from the faceoff on until it runs out.
bool MeterPenalty(tScene& s)
{
    tPlayer* hitter = cMatchDriver::PadPlayer(0);
    if (hitter == nullptr)
        return s.Stuck("pad 0 drives nobody");
    const tTeam& home = *pHome;
    tTeam& away = *pAway;
    const float dir = static_cast<float>(home.m_nDirection);
    s.run.humanRoster = hitter->nRosterNumber;
    const int carrier = SkaterSlot(away, -1);
    const size_t calls = Count(s.driver, ET_CALL_PENALTY);
    for (int nth = 0; Count(s.driver, ET_CALL_PENALTY) == calls; ++nth) {
        const int victim = SkaterSlot(away, carrier, nth);
        if (victim < 0)
            return s.Stuck("no penalty after checking every away skater");
        std::vector<tStagedPlayer> staged = {
            {1, carrier, -8.0f, dir * 14.0f, UpIce(away), 0.0f},
            {1, victim, 4.0f, dir * 1.0f, UpIce(away), 0.0f},
            {0, hitter->m_nIndex, 4.0f, dir * -5.0f, UpIce(home), 3.0f},
        };
        ClearTheRest(&staged, 1.0f);
        if (!s.Stage(staged, {1, carrier}))
            return s.Stuck("the check could not be staged");
        tPlayer* target = away.m_aNowPlaying[victim];
        s.run.otherRoster = target->nRosterNumber;
        s.driver.SetPadHand(0, Closing(hitter, [target] { return WhereIs(*target); }, 2.5f, PADHOST_CIRCLE));
        const size_t hits = Count(s.driver, ET_HIT_SUCCEEDED);
        const bool hit = s.Until([&] { return Count(s.driver, ET_HIT_SUCCEEDED) > hits || !tGame::PlayOn(); }, 3 * SECOND);
        s.driver.SetPadHand(0, nullptr);
        if (!hit)
            return s.Stuck("the check never landed");
        s.run.meterAtHits.push_back(home.m_fInfractionMeter);
        // The referee's call comes with the hit; the victim gets up.
        s.Frames(SECOND / 2);
        if (!tGame::PlayOn())
            return s.Stuck("play stopped before the call");
    }

    // Play goes on while the other side has the puck; the offending side
    // taking it stops play.
    std::vector<tStagedPlayer> staged = {{0, hitter->m_nIndex, -4.0f, dir * 9.0f, UpIce(home), 0.0f}};
    ClearTheRest(&staged, 1.0f);
    if (!s.Stage(staged, {-1, -1, -4.0f, dir * 12.0f, 0.0f, 0.0f}))
        return s.Stuck("the loose puck could not be staged");
    s.run.looseFrame = s.driver.Frames();
    s.driver.SetPadHand(0, Closing(hitter, PuckAt, 0.0f, 0));
    const bool whistled = s.ToWhistle(PLAY_FRAMES);
    s.driver.SetPadHand(0, nullptr);
    if (!whistled)
        return s.Stuck("no whistle for the delayed penalty");
    if (!s.ToFaceoff())
        return s.Stuck("no faceoff after the penalty");

    const size_t expiries = Count(s.driver, ET_PENALTY_EXPIRED);
    auto expired = [&] { return Count(s.driver, ET_PENALTY_EXPIRED) > expiries; };
    if (!s.Until([&] { return expired() || tGame::PlayOn(); }, FACEOFF_FRAMES) || expired())
        return s.Stuck("no live play after the penalty's faceoff");
    s.Frames(SECOND);
    for (int side = 0; side < 2; ++side) {
        const tTeam& team = side == 0 ? home : away;
        s.run.servingOnIce[side] = team.m_nNumOnIcePlayers;
        s.run.servingOnFire[side] = team.m_bOnFire != 0;
    }
    s.run.servingInBox = home.m_pPenaltyBox->nNumActivePenalties;
    s.run.servingMeter = home.m_fInfractionMeter;
    s.run.servingOffenderOnIce = home.GetOnIcePlayerFromRosterNumber(s.run.humanRoster) != nullptr;
    if (!s.Until(expired, 20 * SECOND))
        return s.Stuck("the penalty never ran out");
    s.Frames(SECOND);
    return true;
}

// The match's random numbers the smothered puck's shots are played under.
constexpr unsigned int SMOTHER_SEED = 1;

// The home skater that pad 0 drives shoots at the away goalie from 18 m
// out; the goalie, in his crease logic, catches it and holds on.
bool SmotheredPuck(tScene& s)
{
    const tTeam& home = *pHome;
    const float dir = static_cast<float>(home.m_nDirection);
    // Whether a long shot is caught, rings off a post, bounces off the
    // goalie's pads, goes wide or in is the match's random numbers' to say,
    // and the match draws them from the console's clock and the numbers left
    // by whatever ran before it in the program: the scene plays its shots
    // under numbers of its own, so that it plays the same wherever it runs.
    // The shot is still staged again until the goalie takes one.
    g_unGameRandomSeed = SMOTHER_SEED;
    constexpr int ATTEMPTS = 8;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        // A second of play first: the goalies are set in their creases.
        s.Frames(SECOND);
        // Asked afresh each time: a goal gives the sides new players.
        tPlayer* shooter = cMatchDriver::PadPlayer(0);
        if (shooter == nullptr)
            return s.Stuck("pad 0 drives nobody");
        std::vector<tStagedPlayer> staged = {
            {0, shooter->m_nIndex, 2.0f, dir * (tNet::GOAL_LINE_Y - 18.0f), UpIce(home), 0.0f}};
        ClearTheRest(&staged, -1.0f);
        s.run.stagedFrame = -1;
        if (!s.Stage(staged, {0, shooter->m_nIndex}))
            return s.Stuck("the shot could not be staged");
        s.run.humanRoster = shooter->nRosterNumber;
        if (!s.driver.PlayPadScript(Press("square"), &s.why))
            return false;
        if (!s.ToRelease(*shooter))
            return s.Stuck("the shot never left the stick");
        const size_t saves = Count(s.driver, ET_GOALIE_SAVE);
        if (!s.Until([&] { return Count(s.driver, ET_GOALIE_SAVE) > saves; }, 3 * SECOND)) {
            // A goal or a stoppage: on from the faceoff after it.
            if (!tGame::PlayOn() && !(s.ToFaceoff() && s.Until([] { return tGame::PlayOn(); }, 3 * SECOND)))
                return s.Stuck("play never resumed after a shot the goalie did not catch");
            continue;
        }
        if (!s.ToWhistle(15 * SECOND))
            return s.Stuck("no whistle after the catch");
        return s.ToFaceoff() || s.Stuck("no faceoff after the catch");
    }
    return s.Stuck("the goalie caught none of the shots");
}

bool Play(tScene& s, eRuleScene scene)
{
    switch (scene) {
    case RS_CARRIED_OFFSIDE:
        return CarriedOffside(s);
    case RS_DELAYED_OFFSIDE:
        return DelayedOffside(s);
    case RS_ICING_CANCELLED:
        return Icing(s, true);
    case RS_ICING_WHISTLED:
        return Icing(s, false);
    case RS_METER_PENALTY:
        return MeterPenalty(s);
    case RS_SMOTHERED_PUCK:
        return SmotheredPuck(s);
    case RS_FIGHT:
        return PlayFight(s.driver, s.run, &s.why);
    default:
        return s.Stuck("no such scene");
    }
}

// Pad 0 plays for home in every scene, pad 1 for away in the icings; each
// scene has the one rule it shows switched on.
tMatchSetup SetupFor(eRuleScene scene)
{
    tMatchSetup setup;
    setup.pads.push_back(tMatchPad{0, 0, -1});
    switch (scene) {
    case RS_CARRIED_OFFSIDE:
    case RS_DELAYED_OFFSIDE:
        setup.offsides = true;
        break;
    case RS_ICING_CANCELLED:
    case RS_ICING_WHISTLED:
        setup.icing = true;
        setup.pads.push_back(tMatchPad{1, 1, -1});
        break;
    case RS_METER_PENALTY:
        setup.penalties = true;
        break;
    default:
        break;
    }
    return setup;
}

}  // namespace

void ClearTheRest(std::vector<tStagedPlayer>* staged, float boardsSide)
{
    for (int side = 0; side < 2; ++side) {
        const tTeam* team = side == 0 ? pHome : pAway;
        for (int slot = 0; slot < team->m_nNumOnIceSkaters && slot < tTeam::MAX_ON_ICE; ++slot) {
            bool named = false;
            for (const tStagedPlayer& s : *staged)
                named = named || (s.side == side && s.slot == slot);
            if (named)
                continue;
            const float y = -6.0f + 3.0f * static_cast<float>(slot) + (side == 0 ? 0.0f : 1.5f);
            staged->push_back(tStagedPlayer{side, slot, boardsSide * 10.0f, y, 0x4000, 0.0f});
        }
    }
}

tPadHand Closing(tPlayer* player, std::function<bVector2()> target, float reach, uint16_t button)
{
    auto pressedAt = std::make_shared<long>(-1);
    return [=](long frame) {
        const bVector2 to = target();
        const bVector2 at = WhereIs(*player);
        const float dx = to.x - at.x, dy = to.y - at.y;
        if (*pressedAt < 0 && dx * dx + dy * dy <= reach * reach)
            *pressedAt = frame;
        const bool press = *pressedAt >= 0 && frame - *pressedAt < 2;
        return cMatchDriver::StickTowards(cMatchDriver::HeadingTo(*player, to.x, to.y), press ? button : 0);
    };
}

std::vector<tSeenEvent> EventsSince(const cMatchDriver& driver, tEventType type, long frame)
{
    std::vector<tSeenEvent> found;
    for (const tSeenEvent& e : driver.EventsOf(type))
        if (e.frame >= frame)
            found.push_back(e);
    return found;
}

const char* RuleSceneName(eRuleScene scene)
{
    for (const tSceneName& n : kNames)
        if (n.scene == scene)
            return n.name;
    return "";
}

bool RuleSceneByName(const std::string& name, eRuleScene* scene)
{
    for (const tSceneName& n : kNames) {
        if (name == n.name) {
            *scene = n.scene;
            return true;
        }
    }
    return false;
}

bool PlayRuleScene(cMatchDriver& driver, eRuleScene scene, tRuleSceneRun* run, std::string* why, int period)
{
    *run = tRuleSceneRun{};
    driver.Enter(SetupFor(scene));
    // The goalie's catch is his crease logic's.
    driver.SetGoalieLogic(scene == RS_SMOTHERED_PUCK);
    tScene s(driver, *run);
    auto inPeriod = [period] {
        const cDBGame* db = cDBGame::mDBGameInstance;
        return tGame::PlayOn() && db != nullptr && db->mGameData != nullptr && db->mGameData->period == period;
    };
    const bool played =
        (driver.RunUntil(inPeriod, cMatchDriver::MAX_MATCH_FRAMES) || s.Stuck("no live play in the period")) &&
        Play(s, scene);
    *why = s.why;
    return played;
}
