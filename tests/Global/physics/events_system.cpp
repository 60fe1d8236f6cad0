// Physics events: the fixed pool, and how each record becomes a game event
// and (for the puck) a sound after the step.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/physics/PhysicsEvent.h"
#include "Global/src/physics/RigidBody.h"
#include "Global/src/sound/Sound.h"

namespace {

struct PlayedSound {
    tSoundEventType type;
    float x, y, z;
    unsigned intensity;
    int roster, side;
};

// Stands in for the sound manager and records each request in call order instead of playing it, so
// tests can match sounds to reported events by index.
class ListeningSFX : public tSFXManager {
public:
    void PlaySoundEffect(tSoundEventType type, const bVector3& position, unsigned int intensity, int rosterNumber,
                         int side) override
    {
        played.push_back({type, position.x, position.y, position.z, intensity, rosterNumber, side});
    }
    std::vector<PlayedSound> played;
};

// A toy person lookup: person id 7 + 256 for the away side; body spheres map
// to joint 100 + sphere.
tBasePhysicsObject* g_Goalie = nullptr;
int PersonId(const tBasePhysicsObject* body)
{
    return body == g_Goalie ? 256 + 1 : 7;
}
bool IsGoalie(const tBasePhysicsObject* body)
{
    return body == g_Goalie;
}
// The offset of 100 keeps looked-up joints apart from eBJI_R_Prop, which is 31, so a test can tell
// a body sphere from the stick fallback.
int SphereJoint(const tBasePhysicsObject*, int sphere)
{
    return 100 + sphere;
}

class EventsTest : public ::testing::Test {
protected:
    // The person lookups are plain functions without access to the fixture, so the goalie's
    // address is passed to them through g_Goalie, set again for each test.
    void SetUp() override
    {
        manager = new tEventManager;
        tPhysicsEventSystem::Init(45);
        pSndFX = &sfx;
        tPhysicsEventSystem::PersonQueries.PersonId = PersonId;
        tPhysicsEventSystem::PersonQueries.IsGoalie = IsGoalie;
        tPhysicsEventSystem::PersonQueries.SphereJoint = SphereJoint;
        g_Goalie = &goalie;
    }
    // The lookups and pSndFX are globals, so they are cleared here; otherwise pSndFX would keep
    // pointing at this fixture's sfx after it is destroyed.
    void TearDown() override
    {
        tPhysicsEventSystem::PersonQueries = tPhysicsPersonQueries();
        pSndFX = nullptr;
        tPhysicsEventSystem::Shutdown();
        delete manager;
    }

    // Fills one pooled record the way a collision response would, at the fixed place (1, 2, 0.5).
    // Returns null when the pool has no record left, in which case nothing is reported.
    tPhysicsEvent* Report(int type, tBasePhysicsObject* o1, tBasePhysicsObject* o2, float intensity, int extra)
    {
        tPhysicsEvent* e = tPhysicsEventSystem::GetEvent();
        if (e) {
            e->nEventType = type;
            e->o1 = o1;
            e->o2 = o2;
            e->v3Location = bVector3(1.0f, 2.0f, 0.5f);
            e->rIntensity = intensity;
            e->nExtraInfo = extra;
        }
        return e;
    }

    // Posted events, oldest first.
    std::vector<tEvent*> Posted()
    {
        std::vector<tEvent*> out;
        // The posted list starts with the newest event, so each one is inserted at the front of
        // the result to restore the order of the reports.
        for (tEvent* e = tEventManager::PostedEventList.GetFirst(); e; e = tEventManager::PostedEventList.GetNextOf(e))
            out.insert(out.begin(), e);
        return out;
    }

    tEventManager* manager = nullptr;
    ListeningSFX sfx;
    tBasePhysicsObject skater{oidBiped};
    tBasePhysicsObject goalie{oidBiped};
    tBasePhysicsObject boards{oidBoards};
};

}  // namespace

TEST_F(EventsTest, PoolHandsOutOneFewerThanItHolds)
{
    // The pool was set up with 45 records, so 44 requests succeed and the 45th is refused. Asking
    // again must be refused as well, and the refusals must not disturb the 44 records already
    // filled.
    for (int i = 0; i < 44; ++i)
        ASSERT_NE(Report(ET_PUCKHITICE, &boards, &skater, 1.0f, 0), nullptr) << i;
    EXPECT_EQ(tPhysicsEventSystem::GetEvent(), nullptr);
    EXPECT_EQ(tPhysicsEventSystem::GetEvent(), nullptr);
    tPhysicsEventSystem::ProcessEvents();
    EXPECT_EQ(Posted().size(), 44u);
    EXPECT_EQ(sfx.played.size(), 44u);
    // The next frame starts again at the first record.
    EXPECT_EQ(tPhysicsEventSystem::GetEvent(), &tPhysicsEventSystem::pEvents[0]);
}

TEST_F(EventsTest, NoEventsPostsNothing)
{
    tPhysicsEventSystem::ProcessEvents();
    EXPECT_TRUE(Posted().empty());
    EXPECT_TRUE(sfx.played.empty());
}

TEST_F(EventsTest, EveryEventCarriesItsStrengthAndPlace)
{
    Report(ET_PUCKHITNET, &boards, &skater, 3.75f, 0);
    tPhysicsEventSystem::ProcessEvents();
    ASSERT_EQ(Posted().size(), 1u);
    tEvent* e = Posted()[0];
    EXPECT_EQ(e->m_type, ET_PUCKHITNET);
    EXPECT_FLOAT_EQ(e->Intensity, 3.75f);
    EXPECT_FLOAT_EQ(e->v3Location.x, 1.0f);
    EXPECT_FLOAT_EQ(e->v3Location.y, 2.0f);
    EXPECT_FLOAT_EQ(e->v3Location.z, 0.5f);
    // A net hit posts its event but makes no sound.
    EXPECT_TRUE(sfx.played.empty());
}

TEST_F(EventsTest, PuckSoundsByType)
{
    struct Case {
        int type;
        int extra;
        float intensity;
        tSoundEventType sound;
        unsigned volume;
    };
    // Volumes are the strength with its fraction cut off, so 12.9 plays at 12 and 20.5 at 20. The
    // water bottle plays at 0 whatever its strength. For posts, extra values 0 and 1 choose the
    // normal sound, 2 and 3 the soft one.
    const Case cases[] = {
        {ET_PUCKHITGLASS, 0, 12.9f, ET_SE_PUCKHITGLASS, 12},
        {ET_PUCKHITICE, 0, 3.2f, ET_SE_PUCKHITICE, 3},
        {ET_PUCKHITWATERBOTTLE, 4, 9.0f, ET_SE_PUCKHITWATERBOTTLE, 0},
        {ET_PUCKHITPOST, 0, 20.5f, ET_SE_ANIM_PUCK_HIT_POST, 20},
        {ET_PUCKHITPOST, 1, 20.5f, ET_SE_ANIM_PUCK_HIT_POST, 20},
        {ET_PUCKHITPOST, 2, 20.5f, ET_SE_ANIM_PUCK_HIT_POST_SOFT, 20},
        {ET_PUCKHITPOST, 3, 20.5f, ET_SE_ANIM_PUCK_HIT_POST_SOFT, 20},
    };
    for (const Case& c : cases)
        Report(c.type, &boards, &skater, c.intensity, c.extra);
    tPhysicsEventSystem::ProcessEvents();
    ASSERT_EQ(sfx.played.size(), std::size(cases));
    std::vector<tEvent*> posted = Posted();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(sfx.played[i].type, cases[i].sound) << i;
        EXPECT_EQ(sfx.played[i].intensity, cases[i].volume) << i;
        EXPECT_EQ(sfx.played[i].roster, -1) << i;
        EXPECT_EQ(sfx.played[i].side, -1) << i;
        EXPECT_FLOAT_EQ(sfx.played[i].y, 2.0f) << i;
        if (cases[i].type == ET_PUCKHITWATERBOTTLE) {
            const tBasePhysicsObject* bottle = nullptr;
            // The event stores the body's address as raw bytes, so it is copied out rather than
            // read through a cast pointer.
            std::memcpy(&bottle, posted[i]->d.EightBytes, sizeof(bottle));
            EXPECT_EQ(bottle, &boards) << "the event names the bottle that was hit";
        } else if (cases[i].type != ET_PUCKHITGLASS && cases[i].type != ET_PUCKHITICE) {
            // Only post hits reach this branch; their extra value travels on in the first long of
            // the event.
            EXPECT_EQ(posted[i]->d.TwoLongs[0], cases[i].extra) << i;
        }
    }
}

TEST_F(EventsTest, BoardsSoundDependsOnThePuckHeight)
{
    struct Case {
        float height;
        tSoundEventType sound;
    };
    // The limit belongs to the high sound: 0.24 is still low, 0.25 is already high.
    const Case cases[] = {{0.0f, ET_SE_PUCKHITBOARDS_LOW},
                          {0.24f, ET_SE_PUCKHITBOARDS_LOW},
                          {0.25f, ET_SE_PUCKHITBOARDS_HIGH},
                          {1.5f, ET_SE_PUCKHITBOARDS_HIGH}};
    for (const Case& c : cases) {
        tRigidBody puck;
        puck.id = oidPuck;
        // The record's own location has z 0.5 in every case, so getting the low sound at 0.0 and
        // 0.24 shows that the height is taken from the puck body and not from the event's place.
        puck.Teleport(bVector3(3.0f, 4.0f, c.height));
        // The recorder is emptied for each case so that index 0 is this case's sound. Posted
        // events do pile up over the loop, but they are not examined here.
        sfx.played.clear();
        Report(ET_PUCKHITBOARDS, &boards, &puck, 5.0f, 0);
        tPhysicsEventSystem::ProcessEvents();
        ASSERT_EQ(sfx.played.size(), 1u) << c.height;
        EXPECT_EQ(sfx.played[0].type, c.sound) << c.height;
        EXPECT_EQ(sfx.played[0].intensity, 5u) << c.height;
    }
}

TEST_F(EventsTest, PuckHitPlayerNamesThePersonAndTheJoint)
{
    struct Case {
        tBasePhysicsObject* person;
        int sphere;
        int personId;
        int joint;
    };
    // A skater's body spheres end at 33 and a goalie's at 60; the next index is the first stick
    // sphere. Sphere 34 is therefore the stick for the skater but joint 134 for the goalie, whose
    // person id is 256 + 1 = 257.
    const Case cases[] = {
        {&skater, 0, 7, 100},
        {&skater, 33, 7, 133},
        // Stick spheres follow the body spheres: the stick hand's prop joint.
        {&skater, 34, 7, tPhysicsEventSystem::eBJI_R_Prop},
        {&skater, 40, 7, tPhysicsEventSystem::eBJI_R_Prop},
        {&goalie, 34, 257, 134},
        {&goalie, 60, 257, 160},
        {&goalie, 61, 257, tPhysicsEventSystem::eBJI_R_Prop},
    };
    for (const Case& c : cases)
        Report(ET_PUCKHITPLAYER, c.person, &boards, 2.0f, c.sphere);
    tPhysicsEventSystem::ProcessEvents();
    std::vector<tEvent*> posted = Posted();
    ASSERT_EQ(posted.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(posted[i]->Players[0], cases[i].personId) << i;
        EXPECT_EQ(posted[i]->d.TwoLongs[0], cases[i].joint) << i;
    }
    EXPECT_TRUE(sfx.played.empty());
    // Pins the value itself, since the cases above compare against the constant and would still
    // pass if it changed.
    EXPECT_EQ(tPhysicsEventSystem::eBJI_R_Prop, 31);
}

TEST_F(EventsTest, PeopleAndBodiesByType)
{
    // Each report uses a different type, and the checks below index the posted events in this same
    // order, so a report added in the middle shifts every later index.
    Report(ET_PERSONHITPERSON, &skater, &goalie, 1.0f, 0);
    Report(ET_PLAYERHITBOARDS, &goalie, &boards, 1.0f, 0);
    Report(ET_STICKHITPLAYER, &skater, &goalie, 1.0f, 0);
    Report(ET_PUCKHITTARGET, &skater, &boards, 1.0f, 0);
    Report(ET_SOUNDMAN_EVENT, &skater, &boards, 1.0f, 42);
    Report(ET_PROPHITPLAYER, &skater, &boards, 1.0f, 3);
    Report(ET_PROPHITBOARDS, &skater, &boards, 1.0f, 2);
    tPhysicsEventSystem::ProcessEvents();
    std::vector<tEvent*> p = Posted();
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[0]->Players[0], 7);
    EXPECT_EQ(p[0]->Players[1], 257);
    EXPECT_EQ(p[1]->Players[0], 257);
    // A stick hit names the two bodies by pointer, in the order reported, unlike the person
    // contacts above, which are checked by person id.
    EXPECT_EQ(p[2]->m_pBodies[0], &skater);
    EXPECT_EQ(p[2]->m_pBodies[1], &goalie);
    const tBasePhysicsObject* target = nullptr;
    std::memcpy(&target, p[3]->d.EightBytes, sizeof(target));
    // The target is the second body of the record; the first one here is the skater.
    EXPECT_EQ(target, &boards);
    // The record's extra value becomes the event's subtype here, whereas the two prop events carry
    // theirs in the first long.
    EXPECT_EQ(p[4]->SubType, 42);
    EXPECT_EQ(p[5]->d.TwoLongs[0], 3);
    EXPECT_EQ(p[6]->d.TwoLongs[0], 2);
    EXPECT_TRUE(sfx.played.empty());
}

TEST_F(EventsTest, APuckOffBoardsGlassNetOrPostNamesNobody)
{
    // Every pooled event as a player contact left it.
    for (int i = 0; i < tEventManager::NUM_POOLED_EVENTS; ++i)
        manager->m_pEventPool[i].Players[0] = manager->m_pEventPool[i].Players[1] = 7;
    // The events are reported with null bodies, so processing must cope without them. Because the
    // pool was filled with id 7 beforehand, the -1 expected below can only come from processing
    // writing it, not from an untouched event.
    const int types[] = {ET_PUCKHITBOARDS, ET_PUCKHITGLASS, ET_PUCKHITNET, ET_PUCKHITPOST, ET_PUCKHITICE};
    for (int type : types)
        Report(type, nullptr, nullptr, 1.0f, 0);
    tPhysicsEventSystem::ProcessEvents();
    ASSERT_EQ(Posted().size(), 5u);
    for (const tEvent* e : Posted()) {
        EXPECT_EQ(e->Players[0], -1) << e->m_type;
        EXPECT_EQ(e->Players[1], -1) << e->m_type;
    }
}

TEST_F(EventsTest, WithoutPersonLookupsPeopleAreUnnamed)
{
    // Default lookups replace the fixture's. Sphere 3 would otherwise give person 7 and joint 103;
    // now the person is -1 and the joint falls back to eBJI_R_Prop.
    tPhysicsEventSystem::PersonQueries = tPhysicsPersonQueries();
    Report(ET_PUCKHITPLAYER, &skater, &boards, 1.0f, 3);
    tPhysicsEventSystem::ProcessEvents();
    ASSERT_EQ(Posted().size(), 1u);
    EXPECT_EQ(Posted()[0]->Players[0], -1);
    EXPECT_EQ(Posted()[0]->d.TwoLongs[0], tPhysicsEventSystem::eBJI_R_Prop);
}

TEST_F(EventsTest, NegativeStrengthPlaysSilently)
{
    // Converting a negative float to unsigned is undefined in C++, so the strength has to be
    // limited to 0 before the conversion. The sound is still requested, at intensity 0.
    Report(ET_PUCKHITICE, &boards, &skater, -4.0f, 0);
    tPhysicsEventSystem::ProcessEvents();
    ASSERT_EQ(sfx.played.size(), 1u);
    EXPECT_EQ(sfx.played[0].intensity, 0u);
}

TEST_F(EventsTest, NoSoundManagerStillPostsEvents)
{
    // Glass hits normally make a sound, so this type would reach the sound manager; with none
    // installed the event must still be posted.
    pSndFX = nullptr;
    Report(ET_PUCKHITGLASS, &boards, &skater, 8.0f, 0);
    tPhysicsEventSystem::ProcessEvents();
    EXPECT_EQ(Posted().size(), 1u);
    EXPECT_TRUE(sfx.played.empty());
}
