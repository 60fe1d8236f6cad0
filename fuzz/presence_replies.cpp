// Replies of the presence service that fill records: profile info with its
// birthday and fields, and search pages with their matches. Every text lands
// inside its field, and a rejected reply leaves nothing allocated.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/common/OnlineKitFuzzSupport.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gpi.h"

namespace {

[[noreturn]] void Broken(const char* what) { onlinekitfuzz::Broken("presence_replies", what); }
void Bounded(const char* text, size_t room, const char* what)
{
    // A length equal to the room already fails, because the terminator would then lie one past the
    // field: a room of 64 admits at most 63 characters.
    if (std::strlen(text) >= room)
        Broken(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    onlinekitfuzz::InstallHooks();
    GPConnection connection = nullptr;
    if (gpInitialize(&connection, 765) != GP_NO_ERROR)
        return 0;
    // Allocated only after the connection is up, so the early return above has nothing to free.
    // The extra byte holds the terminator, the only end mark the parsers get, as no length is
    // passed to them.
    char* text = static_cast<char*>(std::malloc(size + 1));
    if (size)
        std::memcpy(text, data, size);
    text[size] = '\0';

    GPIProfileInfo info;
    char sig[64];
    int profileid = 0;
    // info and sig start uninitialised, so they are read, and info freed, only after a successful
    // parse.
    if (gpiParseProfileInfo(&connection, text, &info, sig, &profileid) == GP_NO_ERROR) {
        if (!gpiIsValidDate(info.birthday, info.birthmonth, info.birthyear))
            Broken("an invalid birthday was accepted");
        GPProfileInfoArg arg{};
        gpiInfoCacheToArg(&info, &arg);
        Bounded(arg.nick, sizeof arg.nick, "nick");
        Bounded(arg.email, sizeof arg.email, "email");
        Bounded(arg.homepage, sizeof arg.homepage, "homepage");
        Bounded(arg.place, sizeof arg.place, "place");
        Bounded(arg.zipcode, sizeof arg.zipcode, "zipcode");
        Bounded(arg.countrycode, sizeof arg.countrycode, "countrycode");
        Bounded(arg.aimname, sizeof arg.aimname, "aimname");
        // The parser receives sig as a bare pointer, so this 64 has to match the array's declared
        // size.
        Bounded(sig, 64, "signature");
        // The id comes from the input and may be zero or negative; anything below 1 becomes 1, so
        // -5 gives 1 while 7 stays 7.
        GPIProfile* profile = gpiProfileListAdd(&connection, profileid < 1 ? 1 : profileid);
        if (profile)
            gpiSetInfoCache(&connection, profile, &info);
        gpiFreeInfo(&info);
    }

    GPSearchMatch* matches = nullptr;
    int count = 0;
    GPEnum more = GP_DONE;
    // Runs on the same text whether or not it passed as a profile.
    if (gpiParseSearchReply(&connection, text, &matches, &count, &more) == GP_NO_ERROR) {
        // Zero matches may come with a null array, but a positive count may not, since the loop
        // below indexes it.
        if (count < 0 || (count > 0 && !matches))
            Broken("a count without its matches");
        for (int i = 0; i < count; ++i) {
            Bounded(matches[i].nick, sizeof matches[i].nick, "match nick");
            Bounded(matches[i].email, sizeof matches[i].email, "match email");
            Bounded(matches[i].firstname, sizeof matches[i].firstname, "match first name");
            Bounded(matches[i].lastname, sizeof matches[i].lastname, "match last name");
        }
        if (more != GP_MORE && more != GP_DONE)
            Broken("neither more nor done");
        gpiFree(matches);
    }
    std::free(text);
    gpDestroy(&connection);
    return 0;
}
