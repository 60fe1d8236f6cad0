#include "Global/src/fe/resources/ResMan.h"

#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiTexture.h"

int gFeTexCount[FMTT_NUM_TYPES] = {};
int gFeTexMem[FMTT_NUM_TYPES] = {};
int gFeTexCountTotal = 0;
int gFeTexMemTotal = 0;

namespace {

DadiTexture* s_FeTextureTrackList[FE_MAX_TRACKED_TEXTURES];
int s_FeTextureTrackCount = 0;

int IndexOf(const DadiTexture* texture)
{
    for (int i = 0; i < s_FeTextureTrackCount; ++i)
        if (s_FeTextureTrackList[i] == texture)
            return i;
    return -1;
}

bool EndOfItemName(char c) { return c == '\0' || c == '.'; }

// Item names carry no extension once loaded, but callers may still ask with
// one ("logo.tga"): both sides are cut at their first ".".
bool SameItemName(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        if (EndOfItemName(*a) || EndOfItemName(*b))
            return EndOfItemName(*a) && EndOfItemName(*b);
        if (bToLower(*a) != bToLower(*b))
            return false;
    }
}

}  // namespace

void TrackFeTexture(DadiTexture* texture, bool add, FE_MEM_TRACK_TYPE kind)
{
    if (!texture || kind < 0 || kind >= FMTT_NUM_TYPES)
        return;
    const int bytes = texture->data.TextureSize();
    if (add) {
        if (s_FeTextureTrackCount >= FE_MAX_TRACKED_TEXTURES)
            return;
        s_FeTextureTrackList[s_FeTextureTrackCount++] = texture;
        gFeTexCount[kind] += 1;
        gFeTexMem[kind] += bytes;
        gFeTexCountTotal += 1;
        gFeTexMemTotal += bytes;
        return;
    }
    const int at = IndexOf(texture);
    if (at < 0)
        return;
    s_FeTextureTrackList[at] = s_FeTextureTrackList[--s_FeTextureTrackCount];
    s_FeTextureTrackList[s_FeTextureTrackCount] = nullptr;
    gFeTexCount[kind] -= 1;
    gFeTexMem[kind] -= bytes;
    gFeTexCountTotal -= 1;
    gFeTexMemTotal -= bytes;
}

DadiTexture* FindFeTexture(const char* name)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < s_FeTextureTrackCount; ++i) {
        DadiTexture* texture = s_FeTextureTrackList[i];
        if (texture->name && SameItemName(texture->name, name))
            return texture;
    }
    return nullptr;
}

int FeTrackedTextureCount() { return s_FeTextureTrackCount; }
