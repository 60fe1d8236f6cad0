#include "Global/src/physics/PhysicsEvent.h"

#include "Global/src/eventman/EventManager.h"
#include "Global/src/physics/PhysicsObject.h"
#include "Global/src/sound/Sound.h"
#include "bWare/inc/bMemory.h"

#include <cstring>

tPhysicsEvent* tPhysicsEventSystem::pEvents = nullptr;
int tPhysicsEventSystem::nMaxEvents = 0;
int tPhysicsEventSystem::nCurrEventIndex = 0;
tPhysicsPersonQueries tPhysicsEventSystem::PersonQueries;

namespace {

// The net's materials, as the post hit reports them.
enum { NM_Post = 0, NM_CrossBar = 1 };

int PersonIdOf(const tBasePhysicsObject* body)
{
    const tPhysicsPersonQueries& q = tPhysicsEventSystem::PersonQueries;
    return q.PersonId ? q.PersonId(body) : -1;
}

// The joint a puck hit on a person: body spheres map through the person's
// sphere list, stick spheres (after the body spheres) to the stick hand.
int JointOfSphere(const tBasePhysicsObject* body, int sphere)
{
    const tPhysicsPersonQueries& q = tPhysicsEventSystem::PersonQueries;
    bool goalie = q.IsGoalie && q.IsGoalie(body);
    int bodySpheres = goalie ? tPhysicsEventSystem::NUM_GOALIE_BODY_SPHERES
                             : tPhysicsEventSystem::NUM_PLAYER_BODY_SPHERES;
    if (sphere < bodySpheres && q.SphereJoint)
        return q.SphereJoint(body, sphere);
    return tPhysicsEventSystem::eBJI_R_Prop;
}

// Height of a moving body's current position; every state slot begins with
// its position.
float CurrentHeight(const tBasePhysicsObject* body)
{
    if (!body || body->bStaticObject)
        return 0.0f;
    const tDynamicPhysicsObject* d = static_cast<const tDynamicPhysicsObject*>(body);
    if (d->nCurrState < 0 || !d->pState[d->nCurrState])
        return 0.0f;
    return d->pState[d->nCurrState][2];
}

void PlaySound(tSoundEventType type, const bVector3& location, unsigned intensity)
{
    if (pSndFX)
        pSndFX->PlaySoundEffect(type, location, intensity, -1, -1);
}

// The payload carries one int; the rest of its eight bytes are cleared so
// that a recycled event shows nothing of its last use.
void SetPayload(tEvent* ev, int value)
{
    ev->d.TwoLongs[0] = value;
    ev->d.TwoLongs[1] = 0;
}

}  // namespace

unsigned tPhysicsEventSystem::SoundVolume(float intensity)
{
    // Truncation of a negative or NaN strength would be undefined; such a hit
    // is silent.
    if (!(intensity > 0.0f))
        return 0;
    if (intensity >= 4294967040.0f)
        return 0xFFFFFF00u;
    return static_cast<unsigned>(intensity);
}

void tPhysicsEventSystem::Init(int n)
{
    Shutdown();
    nMaxEvents = n;
    nCurrEventIndex = 0;
    if (n > 0) {
        const int bytes = static_cast<int>(n * sizeof(tPhysicsEvent));
        pEvents = static_cast<tPhysicsEvent*>(bMalloc(bytes, 0));
        bMemSet(pEvents, 0, bytes);
    }
}

void tPhysicsEventSystem::Shutdown()
{
    if (pEvents)
        bFree(pEvents);
    pEvents = nullptr;
    nCurrEventIndex = 0;
}

tPhysicsEvent* tPhysicsEventSystem::GetEvent()
{
    // One record of the pool is never handed out.
    if (!pEvents || nCurrEventIndex + 1 >= nMaxEvents)
        return nullptr;
    return &pEvents[nCurrEventIndex++];
}

void tPhysicsEventSystem::Report(int type, tBasePhysicsObject* o1, tBasePhysicsObject* o2, const bVector3& location,
                                 float intensity, int extraInfo)
{
    tPhysicsEvent* e = GetEvent();
    if (!e)
        return;
    e->nEventType = type;
    e->o1 = o1;
    e->o2 = o2;
    e->v3Location = location;
    e->rIntensity = intensity;
    e->nExtraInfo = extraInfo;
}

void tPhysicsEventSystem::ProcessEvents()
{
    for (int i = 0; i < nCurrEventIndex && pEventManager; ++i) {
        const tPhysicsEvent& pe = pEvents[i];
        tEvent* ev = pEventManager->MakeEvent(static_cast<tEventType>(pe.nEventType));
        ev->Intensity = pe.rIntensity;
        ev->v3Location = pe.v3Location;
        // Nobody unless named below: a recycled event would still name the
        // people of its last use, and the match reads the first word of
        // every puck contact.
        ev->Players[0] = -1;
        ev->Players[1] = -1;
        const unsigned volume = SoundVolume(pe.rIntensity);

        switch (pe.nEventType) {
        case ET_SOUNDMAN_EVENT:
            ev->SubType = pe.nExtraInfo;
            break;
        case ET_STICKHITPLAYER:
            // The bodies themselves travel beside the person ids, which an
            // address does not fit.
            ev->m_pBodies[0] = pe.o1;
            ev->m_pBodies[1] = pe.o2;
            ev->Players[0] = -1;
            ev->Players[1] = -1;
            break;
        case ET_PUCKHITGLASS:
            PlaySound(ET_SE_PUCKHITGLASS, pe.v3Location, volume);
            break;
        case ET_PUCKHITBOARDS:
            PlaySound(CurrentHeight(pe.o2) <= LOW_BOARDS_HEIGHT ? ET_SE_PUCKHITBOARDS_LOW : ET_SE_PUCKHITBOARDS_HIGH,
                      pe.v3Location, volume);
            break;
        case ET_PUCKHITICE:
            PlaySound(ET_SE_PUCKHITICE, pe.v3Location, volume);
            break;
        case ET_PUCKHITWATERBOTTLE: {
            // The bottle itself, as the net's own report of a knocked bottle
            // carries it: its address fits the eight-byte payload.
            const tBasePhysicsObject* bottle = pe.o1;
            std::memcpy(ev->d.EightBytes, &bottle, sizeof(bottle));
            PlaySound(ET_SE_PUCKHITWATERBOTTLE, pe.v3Location, 0);
            break;
        }
        case ET_PROPHITPLAYER:
        case ET_PROPHITBOARDS:
            SetPayload(ev, pe.nExtraInfo);
            break;
        case ET_PUCKHITTARGET: {
            // The payload is eight bytes: the target body's address fits.
            const tBasePhysicsObject* target = pe.o2;
            std::memcpy(ev->d.EightBytes, &target, sizeof(target));
            break;
        }
        case ET_PUCKHITPLAYER:
            ev->Players[0] = PersonIdOf(pe.o1);
            SetPayload(ev, JointOfSphere(pe.o1, pe.nExtraInfo));
            break;
        case ET_PUCKHITPOST:
            SetPayload(ev, pe.nExtraInfo);
            PlaySound(pe.nExtraInfo == NM_Post || pe.nExtraInfo == NM_CrossBar ? ET_SE_ANIM_PUCK_HIT_POST
                                                                               : ET_SE_ANIM_PUCK_HIT_POST_SOFT,
                      pe.v3Location, volume);
            break;
        case ET_PLAYERHITBOARDS:
            ev->Players[0] = PersonIdOf(pe.o1);
            break;
        case ET_PERSONHITPERSON:
            ev->Players[0] = PersonIdOf(pe.o1);
            ev->Players[1] = PersonIdOf(pe.o2);
            break;
        default:
            break;
        }
    }
    nCurrEventIndex = 0;
}
