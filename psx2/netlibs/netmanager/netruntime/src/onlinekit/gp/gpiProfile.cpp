// The table of the profiles the client has heard of, keyed by profile id.
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gpi.h"

namespace {

// Keeps the client's known profiles in a hash table whose chains hang off the client's profile
// list. gpiInitProfiles has to come first, because it clears the bucket heads that the other calls
// follow. The table owns its entries: callers get plain pointers, which die when gpiRemoveProfile
// or gpiFreeProfiles frees the entry. An entry holds session parts, dropped at disconnect, and an
// optional info cache that can keep it in the table afterwards. The searches and cleanups that
// visit entries are callbacks for gpiProfileMap and steer it by their return value.
constexpr unsigned kBuckets = 32;

// The cast keeps the remainder in 0 to 31 even for a negative id, so a lookup with a bad id still
// indexes a real bucket. Ids 5 and 37 both land in bucket 5.
unsigned bucketOf(int id) { return static_cast<unsigned>(id) % kBuckets; }

void freeBuddyStatus(GPIProfile* profile)
{
    if (!profile->buddyStatus)
        return;
    gpiFree(profile->buddyStatus->statusString);
    gpiFree(profile->buddyStatus->locationString);
    gpiFree(profile->buddyStatus);
    profile->buddyStatus = nullptr;
}

// What a session gave the entry: the buddy's status, the signatures and the
// count of requests.
void freeSessionParts(GPIProfile* profile)
{
    freeBuddyStatus(profile);
    gpiFree(profile->authSig);
    profile->authSig = nullptr;
    gpiFree(profile->peerSig);
    profile->peerSig = nullptr;
    profile->requestCount = 0;
}

// Empties the entry but neither unlinks nor frees it; the caller does both.
void freeProfileParts(GPIProfile* profile)
{
    freeSessionParts(profile);
    gpiFreeInfoCache(profile);
}

}  // namespace

GPIBool gpiInitProfiles(GPConnection* connection)
{
    GPIProfileList& list = gpiClient(connection)->profileList;
    // Entries still linked here would be lost, so a table in use must go through gpiFreeProfiles
    // first.
    std::memset(&list, 0, sizeof list);
    list.made = true;
    return GPITrue;
}

void gpiFreeProfiles(GPConnection* connection)
{
    GPIProfileList& list = gpiClient(connection)->profileList;
    for (unsigned b = 0; b < kBuckets; ++b) {
        GPIProfile* p = list.buckets[b];
        while (p) {
            // Read now, because p is freed before the loop moves on.
            GPIProfile* next = p->next;
            freeProfileParts(p);
            gpiFree(p);
            p = next;
        }
        list.buckets[b] = nullptr;
    }
    list.made = false;
}

// An id that is already known yields its existing entry, so no id is listed twice. The result is
// nullptr for an id below 1 or when memory runs out.
GPIProfile* gpiProfileListAdd(GPConnection* connection, int id)
{
    if (id < 1)
        return nullptr;
    GPIProfile* found = nullptr;
    if (gpiGetProfile(connection, id, &found))
        return found;
    GPIProfileList& list = gpiClient(connection)->profileList;
    GPIProfile* profile = static_cast<GPIProfile*>(gpiMalloc(sizeof(GPIProfile)));
    if (!profile)
        return nullptr;
    // Zeroing also sets next to null, which ends the chain once the entry is linked at the tail.
    std::memset(profile, 0, sizeof *profile);
    profile->profileId = id;
    // Kept in insertion order within a bucket.
    GPIProfile** link = &list.buckets[bucketOf(id)];
    while (*link)
        link = &(*link)->next;
    *link = profile;
    ++list.num;
    return profile;
}

// A caller that only wants to know whether the id exists may pass a null pProfile; otherwise a
// miss stores nullptr there.
GPIBool gpiGetProfile(GPConnection* connection, int profileid, GPIProfile** pProfile)
{
    GPIProfileList& list = gpiClient(connection)->profileList;
    for (GPIProfile* p = list.buckets[bucketOf(profileid)]; p; p = p->next) {
        if (p->profileId == profileid) {
            if (pProfile)
                *pProfile = p;
            return GPITrue;
        }
    }
    if (pProfile)
        *pProfile = nullptr;
    return GPIFalse;
}

void gpiRemoveProfile(GPConnection* connection, GPIProfile* profile)
{
    if (!profile)
        return;
    GPIProfileList& list = gpiClient(connection)->profileList;
    // link is the address of the pointer that leads to the entry, so the bucket head and a later
    // link are unhooked in the same way.
    GPIProfile** link = &list.buckets[bucketOf(profile->profileId)];
    while (*link && *link != profile)
        link = &(*link)->next;
    // An entry that is not in its bucket is left alone and not freed.
    if (!*link)
        return;
    *link = profile->next;
    freeProfileParts(profile);
    gpiFree(profile);
}

void gpiRemoveProfileByID(GPConnection* connection, int profileid)
{
    GPIProfile* profile = nullptr;
    if (gpiGetProfile(connection, profileid, &profile))
        gpiRemoveProfile(connection, profile);
}

// Stops at the first GPIFalse from func and returns it; GPITrue means the walk reached the end.
GPIBool gpiProfileMap(GPConnection* connection, gpiProfileMapFunc func, void* data)
{
    GPIProfileList& list = gpiClient(connection)->profileList;
    for (unsigned b = 0; b < kBuckets; ++b) {
        GPIProfile* p = list.buckets[b];
        while (p) {
            // Taken first: the function may remove the entry it is given.
            GPIProfile* next = p->next;
            if (!func(connection, p, data))
                return GPIFalse;
            p = next;
        }
    }
    return GPITrue;
}

// An entry is disposable when it holds nothing beyond its id, links and request count.
GPIBool gpiCanFreeProfile(const GPIProfile* profile)
{
    return (!profile->cache && !profile->buddyStatus && !profile->peerSig && !profile->authSig) ? GPITrue : GPIFalse;
}

namespace {
struct FindByUser {
    const char* nick;
    const char* email;
    GPIProfile* profile;
    GPIBool found;
};
// Entries without a cached nick and email cannot match, and the comparison is case-sensitive.
// GPIFalse here means found, as it ends the walk.
GPIBool findByUser(GPConnection*, GPIProfile* profile, void* data)
{
    FindByUser* find = static_cast<FindByUser*>(data);
    if (profile->cache && profile->cache->nick && profile->cache->email &&
        std::strcmp(profile->cache->nick, find->nick) == 0 && std::strcmp(profile->cache->email, find->email) == 0) {
        find->profile = profile;
        find->found = GPITrue;
        return GPIFalse;
    }
    return GPITrue;
}
}  // namespace

GPIProfile* gpiFindProfileByUser(GPConnection* connection, const char* nick, const char* email)
{
    FindByUser find{nick, email, nullptr, GPIFalse};
    gpiProfileMap(connection, findByUser, &find);
    return find.found ? find.profile : nullptr;
}

// Frees the strings but not the struct, which the caller still owns; the memset leaves no stale
// pointers in it.
void gpiFreeInfo(GPIProfileInfo* info)
{
    if (!info)
        return;
    gpiFree(info->nick);
    gpiFree(info->email);
    gpiFree(info->firstname);
    gpiFree(info->lastname);
    gpiFree(info->homepage);
    gpiFree(info->aimname);
    std::memset(info, 0, sizeof *info);
}

void gpiFreeInfoCache(GPIProfile* profile)
{
    if (!profile->cache)
        return;
    gpiFreeInfo(profile->cache);
    gpiFree(profile->cache);
    profile->cache = nullptr;
}

// The old cache is dropped before the copy is made, so running out of memory leaves the entry with
// no cache.
GPIBool gpiSetInfoCache(GPConnection* connection, GPIProfile* profile, const GPIProfileInfo* info)
{
    if (!gpiClient(connection)->infoCaching || !profile || !info)
        return GPIFalse;
    gpiFreeInfoCache(profile);
    GPIProfileInfo* copy = static_cast<GPIProfileInfo*>(gpiMalloc(sizeof(GPIProfileInfo)));
    if (!copy)
        return GPIFalse;
    *copy = *info;
    // The struct assignment copied the caller's pointers. All six are replaced before the check
    // below, so the failure path frees only our own copies.
    copy->nick = gpiStrdup(info->nick);
    copy->email = gpiStrdup(info->email);
    copy->firstname = gpiStrdup(info->firstname);
    copy->lastname = gpiStrdup(info->lastname);
    copy->homepage = gpiStrdup(info->homepage);
    copy->aimname = gpiStrdup(info->aimname);
    if (!copy->nick || !copy->email || !copy->firstname || !copy->lastname || !copy->homepage || !copy->aimname) {
        gpiFreeInfo(copy);
        gpiFree(copy);
        return GPIFalse;
    }
    profile->cache = copy;
    return GPITrue;
}

// A callback for gpiProfileMap. Removing an entry returns GPIFalse and ends the walk, with the
// bool behind data set, so a caller must walk again to reach the remaining entries. An entry with
// an info cache survives.
GPIBool gpiProfilesDisconnectCleanup(GPConnection* connection, GPIProfile* profile, void* data)
{
    freeSessionParts(profile);
    if (gpiCanFreeProfile(profile)) {
        gpiRemoveProfile(connection, profile);
        if (data)
            *static_cast<bool*>(data) = true;
        return GPIFalse;
    }
    return GPITrue;
}

// Keeps the entry and its info cache, and returns GPITrue so that the walk goes on to the next
// one.
GPIBool gpiProfilesResetCleanup(GPConnection*, GPIProfile* profile, void*)
{
    // The disconnect has freed these already; whatever is left goes now
    // rather than leak.
    freeSessionParts(profile);
    return GPITrue;
}

// This console keeps no profiles on disk.
GPResult gpiLoadDiskProfiles(GPConnection*) { return GP_NO_ERROR; }
GPResult gpiSaveDiskProfiles(GPConnection*) { return GP_NO_ERROR; }
GPIBool gpiSaveDiskProfile(GPIProfile*) { return GPITrue; }
