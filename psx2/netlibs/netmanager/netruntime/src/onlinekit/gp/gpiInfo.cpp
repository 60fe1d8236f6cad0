// Profile info: the request, its reply and the birthday test.
#include <cstdlib>
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gpi.h"

// Asks the server for a player's profile and turns the reply into a temporary record, a stored
// signature and a callback for whoever asked. gpiSendGetInfo writes the request under an operation
// id; the reply reaches gpiProcessGetInfo, which has gpiParseProfileInfo fill the record, shares
// it out and then frees it. The same reply serves peer links waiting in GPI_PEER_GETTING_SIG,
// because it carries the signature they need. A birthday that gpiIsValidDate refuses makes the
// whole request fail.
GPResult gpiSendGetInfo(GPConnection* connection, int profileid, int operationid)
{
    GPIClient* client = gpiClient(connection);
    GPITextBuffer* out = &client->outputBuffer;
    // With session key 7, profile 42 and operation 2 the request reads
    // \getprofile\\sesskey\7\profileid\42\id\2\final\. Each append runs only while r is still
    // GP_NO_ERROR, so the first failure is the one returned.
    GPResult r = gpiAppendStringToBuffer(connection, out, "\\getprofile\\\\sesskey\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendIntToBuffer(connection, out, client->sessKey);
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\profileid\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendIntToBuffer(connection, out, profileid);
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\id\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendIntToBuffer(connection, out, operationid);
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\final\\");
    return r;
}

// Accepts dates that are partly unknown: 0/0/0 passes as not given, and a zero day passes with a
// real month, but a day without a month fails. Apart from 0/0/0, the year must be 1900 or later
// and the date no later than 6 June 2079.
GPIBool gpiIsValidDate(int day, int month, int year)
{
    if (day == 0 && month == 0 && year == 0)
        return GPITrue;
    // The bounds on month have to be checked before it indexes kDays, which has 13 entries.
    if (day < 0 || month < 0 || year < 0 || month > 12)
        return GPIFalse;
    if (month == 0) {
        if (day != 0)
            return GPIFalse;
    } else {
        // Slot 0 is filler, so months 1 to 12 index the table directly.
        static const int kDays[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        int most = kDays[month];
        if (month == 2) {
            // 2000 divides by 400 and gets 29 days; 1900 divides by 100 but not by 400 and gets
            // 28.
            bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            most = leap ? 29 : 28;
        }
        if (day > most)
            return GPIFalse;
    }
    if (year < 1900 || year > 2079)
        return GPIFalse;
    // In the last year allowed, 6 June passes and 7 June fails.
    if (year == 2079 && !(month < 6 || (month == 6 && day < 7)))
        return GPIFalse;
    return GPITrue;
}

namespace {

GPResult unexpected(GPConnection* connection)
{
    gpiSetError(connection, GP_PARSE, "Unexpected data was received from the server.");
    gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_FATAL);
    return GP_NETWORK_ERROR;
}

// The fallback is used when no value is found for the key; a value that is present but not a
// number goes through atoi and gives 0.
int intValue(const char* input, const char* key, int missing)
{
    char value[64];
    if (!gpiValueForKey(input, key, value, sizeof value))
        return missing;
    return std::atoi(value);
}

// Returns a heap copy that the caller owns. A key with no value gives an empty string, so the
// caller can take null to mean that memory ran out.
char* textValue(const char* input, const char* key, int capacity)
{
    char value[128];
    // Keeps the size handed to gpiValueForKey within the local array, whatever capacity is asked
    // for.
    if (capacity > static_cast<int>(sizeof value))
        capacity = sizeof value;
    if (!gpiValueForKey(input, key, value, capacity))
        value[0] = '\0';
    return gpiStrdup(value);
}

}  // namespace

// On success the caller owns the strings in info and must release them with gpiFreeInfo; failures
// after they are allocated release them here. The profile id is written before the date check,
// because gpiProcessGetInfo needs it to find the waiting links when the date is refused.
GPResult gpiParseProfileInfo(GPConnection* connection, const char* input, GPIProfileInfo* info, char sig[64],
                             int* profileid)
{
    // Fields that are only written when their key is present, such as longitude and birthday, rely
    // on this zero.
    std::memset(info, 0, sizeof *info);
    sig[0] = '\0';
    char value[64];
    // Nothing is allocated yet, so this return needs no gpiFreeInfo.
    if (std::strncmp(input, "\\pi\\", 4) != 0 || !gpiValueForKey(input, "\\profileid\\", value, sizeof value))
        return unexpected(connection);
    *profileid = std::atoi(value);
    info->nick = textValue(input, "\\nick\\", 31);
    info->email = textValue(input, "\\email\\", 51);
    info->firstname = textValue(input, "\\firstname\\", 31);
    info->lastname = textValue(input, "\\lastname\\", 31);
    info->icquin = intValue(input, "\\icquin\\", -1);
    info->homepage = textValue(input, "\\homepage\\", 76);
    if (!gpiValueForKey(input, "\\zipcode\\", info->zipcode, sizeof info->zipcode))
        info->zipcode[0] = '\0';
    if (!gpiValueForKey(input, "\\countrycode\\", info->countrycode, sizeof info->countrycode))
        info->countrycode[0] = '\0';
    if (gpiValueForKey(input, "\\lon\\", value, sizeof value))
        info->longitude = static_cast<float>(std::atof(value));
    if (gpiValueForKey(input, "\\lat\\", value, sizeof value))
        info->latitude = static_cast<float>(std::atof(value));
    if (!gpiValueForKey(input, "\\loc\\", info->place, sizeof info->place))
        info->place[0] = '\0';
    if (gpiValueForKey(input, "\\birthday\\", value, sizeof value)) {
        // The birthday is one number: day in the top 8 bits, month in the next 8, year in the low
        // 16. For example 251856838 unpacks to day 15, month 3, year 1990.
        uint32_t packed = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
        info->birthday = static_cast<int>(packed >> 24);
        info->birthmonth = static_cast<int>((packed >> 16) & 0xFF);
        info->birthyear = static_cast<int>(packed & 0xFFFF);
    }
    // This value stays when the key is absent or its text starts with neither 0 nor 1.
    info->sex = GP_PAT;
    if (gpiValueForKey(input, "\\sex\\", value, sizeof value)) {
        if (value[0] == '0')
            info->sex = GP_MALE;
        else if (value[0] == '1')
            info->sex = GP_FEMALE;
    }
    info->publicmask = intValue(input, "\\pmask\\", GP_MASK_ALL);
    info->aimname = textValue(input, "\\aim\\", 51);
    info->pic = intValue(input, "\\pic\\", 0);
    info->occupationid = intValue(input, "\\occ\\", 0);
    info->industryid = intValue(input, "\\ind\\", 0);
    info->incomeid = intValue(input, "\\inc\\", 0);
    info->marriedid = intValue(input, "\\mar\\", 0);
    info->childcount = intValue(input, "\\chc\\", 0);
    info->interests1 = intValue(input, "\\i1\\", 0);
    info->ownership1 = intValue(input, "\\o1\\", 0);
    info->conntypeid = intValue(input, "\\conn\\", 0);
    // The six heap strings are tested together once all have been tried, so one cleanup path
    // covers a failure in any of them.
    if (!info->nick || !info->email || !info->firstname || !info->lastname || !info->homepage || !info->aimname) {
        gpiFreeInfo(info);
        gpiSetError(connection, GP_GENERAL, "Out of memory.");
        return GP_MEMORY_ERROR;
    }
    // A reply without a birthday still has 0/0/0 here, which passes.
    if (!gpiIsValidDate(info->birthday, info->birthmonth, info->birthyear)) {
        gpiFreeInfo(info);
        gpiSetErrorString(connection, "Invalid date.");
        return GP_PARAMETER_ERROR;
    }
    // Unlike the descriptive fields, the signature has no default: a reply without one counts as
    // malformed.
    if (!gpiValueForKey(input, "\\sig\\", sig, 64)) {
        gpiFreeInfo(info);
        return unexpected(connection);
    }
    return GP_NO_ERROR;
}

// Completes a GPI_GET_INFO operation. On success the operation is unlinked and freed, so the
// caller must not touch it after a GP_NO_ERROR return unless it knows the date was refused.
GPResult gpiProcessGetInfo(GPConnection* connection, GPIOperation_s* operation, const char* input)
{
    GPIClient* client = gpiClient(connection);
    if (gpiCheckForError(connection, input, GPITrue))
        return GP_SERVER_ERROR;
    GPIProfileInfo info;
    char sig[64];
    int profileid = 0;
    GPResult result = gpiParseProfileInfo(connection, input, &info, sig, &profileid);
    if (result == GP_PARAMETER_ERROR) {
        // A bad birthday fails the request rather than leave it (and the
        // peer links that wait for its signature) pending for ever.
        operation->result = GP_PARAMETER_ERROR;
        for (GPIPeer_s* peer = client->peerList; peer; peer = peer->pnext)
            if (peer->profile == profileid && peer->state == GPI_PEER_GETTING_SIG)
                peer->state = GPI_PEER_DISCONNECTED;
        // The failure travels in operation->result, where gpiFailedOpCallback reads it; the
        // connection itself carries on.
        return GP_NO_ERROR;
    }
    if (result != GP_NO_ERROR)
        return result;
    GPIProfile* profile = nullptr;
    gpiGetProfile(connection, profileid, &profile);

    bool peerWaited = false;
    // More than one link may be waiting for the same profile, so the walk does not stop at the
    // first match.
    for (GPIPeer_s* peer = client->peerList; peer; peer = peer->pnext) {
        if (peer->profile == profileid && peer->state == GPI_PEER_GETTING_SIG) {
            peer->state = GPI_PEER_GOT_SIG;
            peerWaited = true;
        }
    }
    // A profile entry is added only when something will use it, either a link that needs the
    // signature or the info cache.
    if (peerWaited || client->infoCaching) {
        if (!profile)
            profile = gpiProfileListAdd(connection, profileid);
        if (profile) {
            // The entry owns its signature, so the old one is released before the new copy
            // replaces it.
            gpiFree(profile->peerSig);
            profile->peerSig = gpiStrdup(sig);
        }
    }
    if (client->infoCaching && profile)
        gpiSetInfoCache(connection, profile, &info);

    // Requests made by gpiPeerGetSig carry no callback; for them the work ends with the stored
    // signature.
    if (operation->callback.callback) {
        GPProfileInfoArg* arg = static_cast<GPProfileInfoArg*>(gpiMalloc(sizeof(GPProfileInfoArg)));
        if (!arg) {
            gpiFreeInfo(&info);
            gpiSetError(connection, GP_GENERAL, "Out of memory.");
            return GP_MEMORY_ERROR;
        }
        std::memset(arg, 0, sizeof *arg);
        arg->result = GP_NO_ERROR;
        arg->profile = profileid;
        gpiInfoCacheToArg(&info, arg);
        // The operation is passed in here, so gpiRemoveOperation has to come after this call.
        gpiAddCallback(connection, operation->callback, arg, operation, GPI_ADD_NORMAL);
    }
    gpiFreeInfo(&info);
    gpiRemoveOperation(connection, operation);
    return GP_NO_ERROR;
}

// Copies the text into the fixed arrays of arg, bounded by their sizes, so the caller can free the
// record straight afterwards. The result and profile fields are left for the caller to set.
void gpiInfoCacheToArg(const GPIProfileInfo* cache, GPProfileInfoArg* arg)
{
    strzcpy(arg->nick, cache->nick, sizeof arg->nick);
    strzcpy(arg->email, cache->email, sizeof arg->email);
    strzcpy(arg->firstname, cache->firstname, sizeof arg->firstname);
    strzcpy(arg->lastname, cache->lastname, sizeof arg->lastname);
    strzcpy(arg->homepage, cache->homepage, sizeof arg->homepage);
    arg->icquin = cache->icquin;
    strzcpy(arg->zipcode, cache->zipcode, sizeof arg->zipcode);
    strzcpy(arg->countrycode, cache->countrycode, sizeof arg->countrycode);
    arg->longitude = cache->longitude;
    arg->latitude = cache->latitude;
    strzcpy(arg->place, cache->place, sizeof arg->place);
    arg->birthday = cache->birthday;
    arg->birthmonth = cache->birthmonth;
    arg->birthyear = cache->birthyear;
    arg->sex = cache->sex;
    arg->publicmask = static_cast<GPEnum>(cache->publicmask);
    strzcpy(arg->aimname, cache->aimname, sizeof arg->aimname);
    arg->pic = cache->pic;
    arg->occupationid = cache->occupationid;
    arg->industryid = cache->industryid;
    arg->incomeid = cache->incomeid;
    arg->marriedid = cache->marriedid;
    arg->childcount = cache->childcount;
    arg->interests1 = cache->interests1;
    arg->ownership1 = cache->ownership1;
    arg->conntypeid = cache->conntypeid;
}
