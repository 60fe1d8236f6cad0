#include "tests/system/match/FightScene.h"

#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/player.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"

namespace {

// A second at the field rate, near enough.
constexpr long SECOND = 60;
// The fight's opening scene, and the closing one with the line changes
// before the faceoff, each take some seconds of cinematics.
constexpr long SCENE_FRAMES = 3000;
// Three exchanges with their punch scenes.
constexpr long FIGHT_FRAMES = 120 * SECOND;

// Every fight that may happen does while the scene plays.
class AlwaysFight {
public:
    AlwaysFight() : saved(gAlwaysFight) { gAlwaysFight = 1; }
    ~AlwaysFight() { gAlwaysFight = saved; }
    AlwaysFight(const AlwaysFight&) = delete;
    AlwaysFight& operator=(const AlwaysFight&) = delete;

private:
    int saved;
};

size_t Count(const cMatchDriver& driver, tEventType type) { return driver.EventsOf(type).size(); }

bVector2 At(tPlayer& p)
{
    const bVector4& at = p.Current().a.v4Position;
    return bVector2(at.x, at.y);
}

tFightSceneStance gStances[2];

// The first two tugs of war: the fighters as the side's fight staging left
// them.
void WatchStance()
{
    if (pFightManager == nullptr || !pFightManager->GetCanTryPunch())
        return;
    const tFight& fight = *pFightManager->pCurrentFight;
    const int exchange = fight.FighterData[0].mnNumPunches + fight.FighterData[1].mnNumPunches;
    if (exchange > 1 || gStances[exchange].seen)
        return;
    tFightSceneStance& stance = gStances[exchange];
    stance.seen = true;
    stance.spot[0] = pFightManager->vLocation.x;
    stance.spot[1] = pFightManager->vLocation.y;
    for (int side = 0; side < 2; ++side) {
        tPlayer* p = pFightManager->GetFighter(side);
        if (p == nullptr)
            continue;
        const bVector2 at = At(*p);
        stance.at[side][0] = at.x;
        stance.at[side][1] = at.y;
        stance.facing[side] = p->m_aCurrentBodyDirection;
    }
}

unsigned short UpIce(const tTeam& side) { return side.m_nDirection > 0 ? 0x4000 : 0xC000; }

// The human in the tug of war: the button the prompt shows him, pressed on
// every other frame so that each press is a new one.
PadHostInput Fighting(long frame)
{
    uint16_t buttons = 0;
    if (pFightManager != nullptr && pFightManager->GetCanTryPunch() && frame % 2 == 0)
        buttons = static_cast<uint16_t>(FightPromptButton(pFightManager->mSpinButton[0]));
    return cMatchDriver::StickTowards(0, buttons, 0.0f);
}

}  // namespace

const tFightSceneStance& LastFightStance(int exchange) { return gStances[exchange == 1 ? 1 : 0]; }

unsigned FightPromptButton(int index)
{
    static const int actions[4] = {PAD_LIGHT_PUNCH, PAD_HEAVY_PUNCH, PAD_BLOCK, PAD_GRAB};
    if (index < 0 || index > 3 || pPadManager == nullptr || pPadManager->m_aPads[0] == nullptr)
        return 0;
    return pPadManager->m_aPads[0]->GetQueryMask(actions[index], 1);
}

bool PlayFight(cMatchDriver& driver, tRuleSceneRun& run, std::string* why)
{
    const AlwaysFight always;
    auto stuck = [&](const char* what) {
        *why = std::string(what) + ": stuck at " + cMatchDriver::WhereItStands();
        return false;
    };
    tPlayer* human = cMatchDriver::PadPlayer(0);
    if (human == nullptr || pHome == nullptr || pAway == nullptr)
        return stuck("pad 0 drives nobody");
    const tTeam& home = *pHome;
    const tTeam& away = *pAway;
    const float dir = static_cast<float>(home.m_nDirection);
    const int carrierSlot = 0;
    tPlayer* carrier = away.m_aNowPlaying[carrierSlot];
    if (carrier == nullptr)
        return stuck("the away side has nobody to check");

    // The away carrier stands at centre ice with the puck; the human comes
    // up the ice at him.
    std::vector<tStagedPlayer> staged = {
        {1, carrierSlot, 2.0f, dir * 2.0f, UpIce(away), 0.0f},
        {0, human->m_nIndex, 2.0f, dir * -3.0f, UpIce(home), 3.0f},
    };
    ClearTheRest(&staged, -1.0f);
    if (!driver.Stage(staged, {1, carrierSlot}))
        return stuck("the check could not be staged");
    run.stagedFrame = driver.Frames();
    run.humanRoster = human->nRosterNumber;
    run.otherRoster = carrier->nRosterNumber;

    driver.SetPadHand(0, Closing(human, [carrier] { return At(*carrier); }, 2.5f, PADHOST_CIRCLE));
    const size_t whistles = Count(driver, ET_WHISTLE_BLOWN);
    const bool whistled = driver.RunUntil([&] { return Count(driver, ET_WHISTLE_BLOWN) > whistles; }, 3 * SECOND);
    driver.SetPadHand(0, nullptr);
    if (!whistled)
        return stuck("the check started no fight");
    run.whistleFrame = driver.EventsOf(ET_WHISTLE_BLOWN).back().frame;

    const size_t starts = Count(driver, ET_FIGHT_START);
    if (!driver.RunUntil([&] { return Count(driver, ET_FIGHT_START) > starts; }, SCENE_FRAMES))
        return stuck("the fight never started");
    driver.SetPadHand(0, Fighting);
    gStances[0] = gStances[1] = tFightSceneStance{};
    const size_t results = Count(driver, ET_FIGHT_WINNER);
    const bool won = driver.RunUntil(
        [&] {
            WatchStance();
            return Count(driver, ET_FIGHT_WINNER) > results;
        },
        FIGHT_FRAMES);
    driver.SetPadHand(0, nullptr);
    if (!won)
        return stuck("the fight had no winner");

    const size_t drops = Count(driver, ET_PUCKDROPPED);
    if (!driver.RunUntil([&] { return Count(driver, ET_PUCKDROPPED) > drops; }, SCENE_FRAMES))
        return stuck("no faceoff after the fight");
    run.dropFrame = driver.EventsOf(ET_PUCKDROPPED).back().frame;
    return true;
}
