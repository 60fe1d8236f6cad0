/*
 * Keeps the scene's dynamic lights and turns them, with the ambient colour, into the matrices and
 * constants used to light bodies. Lights live in the fixed lightList and move between the unused
 * and active lists, and callers refer to them by handle. SetupPlayerLighting fills the shared col,
 * lig and amb for one body and builds both light matrices; the Rebuild functions then remake only
 * the direction matrix from the lig it left, so they must follow it. SetupStadiumLighting instead
 * draws additive glow pools on the ice.
 */
#include "Global/src/lights/IndepLights.h"

#include <climits>
#include <cmath>

#include "Global/src/effects/EffectSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/dadi/inc/libvu0.h"
#include "psx2/src/render/PostRender.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/stadium/Shadow.h"
#include "psx2/src/texture/tTextureManager.h"

const float DEFAULT_AMBIENT[4] = {96.0f, 96.0f, 96.0f, 255.0f};

IndepLights gLights;

namespace {

// 2^23: a float this size has a unit step in its lowest mantissa bit, so
// adding a 0-255 channel leaves the channel readable as an integer there.
constexpr float kChannelBias = 8388608.0f;

// Glow pools lie just above the ice so that the ice never hides them.
constexpr float kPoolHeight = 0.04f;
// Depth test greater-or-equal with no depth write: pools add to what is
// there and never hide what is drawn later.
constexpr int kPoolTest = 0x51001;
constexpr int kPoolBlend = 3;  // source plus destination
constexpr int kMaxSpotPools = 2;
constexpr int kMaxPointPools = 2;
constexpr float kShortRange = 4.0f;
constexpr float kPointPoolRange = 15.0f;

float* Floats(bVector4& v)
{
    return &v.x;
}

float (*Rows(bMatrix4x4& m))[4]
{
    return reinterpret_cast<float (*)[4]>(&m);
}

// Truncated into 0 to high. Colours outside 0 to 255 would spill into the
// neighbouring channel of a colour word, and a box too thin for its map's
// texels (an infinite scale) must not become an undefined conversion.
int Truncated(float value, int high)
{
    // The negated comparison makes a NaN give 0 as well. For a channel, 300 becomes 255 and 97.9
    // becomes 97.
    if (!(value > 0.0f))
        return 0;
    if (value >= static_cast<float>(high))
        return high;
    return static_cast<int>(value);
}

int Channel(float value)
{
    return Truncated(value, 255);
}

int TexelIndex(float value)
{
    return Truncated(value, 1 << 30);
}

void NormalLightFrom(const bVector4 directions[3])
{
    sceVu0NormalLightMatrix(Rows(normal_light), &directions[0].x, &directions[1].x, &directions[2].x);
}

void LightColourFromState()
{
    sceVu0LightColorMatrix(Rows(light_color), Floats(col[0]), Floats(col[1]), Floats(col[2]), Floats(amb));
}

} // namespace

IndepLight::IndepLight()
    : type(eLIGHT_POINT),
      colour(0.0f, 0.0f, 0.0f),
      direction(0.0f, 0.0f, 0.0f),
      position(0.0f, 0.0f, 0.0f),
      fallOff(0.0f),
      range(10.0f),
      influence(LIGHT_STADIUMBODIES),
      flareType(FT_None),
      flarePos(0.0f, 0.0f, 0.0f),
      flareColour(0.0f, 0.0f, 0.0f),
      flareSize(0.0f),
      flare(nullptr),
      castsShadows(0),
      castsBumps(0),
      handle(0)
{
}

// Full colour holds inside fallOff, then fades in a straight line to nothing at range. With
// fallOff 4, range 10 and a distance of 7, k is 1 - 3 / 6 = 0.5. Returning false means out of
// reach: out is black and dir is left unwritten.
bool IndepLight::ColourDirectionAt(bVector3* out, bVector3* dir, bVector3* point)
{
    const bVector3 d = *point - position;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(distance <= range)) {
        *out = bVector3(0.0f, 0.0f, 0.0f);
        return false;
    }
    if (distance == 0.0f) {
        *out = colour;
        *dir = bVector3(0.0f, 0.0f, 1.0f);
        return true;
    }
    // The lit programs take light directions pointing at the light.
    *dir = bVector3(-d.x / distance, -d.y / distance, -d.z / distance);
    if (distance < fallOff) {
        *out = colour;
        return true;
    }
    // A light whose fall-off reaches its range has no fade: at the range
    // itself it gives nothing, as every light does.
    const float span = range - fallOff;
    const float k = span > 0.0f ? 1.0f - (distance - fallOff) / span : 0.0f;
    *out = bVector3(colour.x * k, colour.y * k, colour.z * k);
    return true;
}

// Returns true when the slot is taken and the caller should move to the next, false when the same
// slot can be offered to another light. position is dereferenced only for a point light, which
// needs it non-null.
bool PlatLights::SetupPlayerLight(int slot, IndepLight* light, bVector3* position)
{
    if (slot < 0 || slot >= 3 || light == nullptr)
        return false;
    bVector4& c = col[slot];
    bVector4& l = lig[slot];
    switch (light->type) {
    case eLIGHT_POINT: {
        bVector3 colour, direction;
        if (!light->ColourDirectionAt(&colour, &direction, position)) {
            c = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
            l = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
            return false;
        }
        c = bVector4(colour.x, colour.y, colour.z, 0.0f);
        l = bVector4(direction.x, direction.y, direction.z, 1.0f);
        return true;
    }
    case eLIGHT_DIRECTIONAL:
        c = bVector4(light->colour.x, light->colour.y, light->colour.z, 0.0f);
        l = bVector4(-light->direction.x, -light->direction.y, -light->direction.z, 1.0f);
        return true;
    default:
        // The programs light no other kind, yet it takes its slot; the slot
        // is emptied so that nothing of the last person drawn shows through.
        c = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        l = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        return true;
    }
}

// Uses the world directions as they stand, which suits a model whose axes match the world's.
// light_color is not touched.
void RebuildLightsWithoutRotation()
{
    NormalLightFrom(lig);
}

// Turns the light directions into the model's own axes, so that its normals can be lit without
// being rotated. The transpose undoes a pure rotation, but not a scale. If the model's first row
// is (0, 1, 0), a light along world y comes out along model x. lig itself stays in world space, so
// the next model can start from it again.
void RebuildLightsWithCorrectRotation(bMatrix4x4& model)
{
    // The transposed 3 x 3 part: applying it dots a direction with each row.
    float transposed[4][4] = {};
    const float(*m)[4] = Rows(model);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            transposed[c][r] = m[r][c];
    bVector4 turned[3];
    for (int i = 0; i < 3; ++i) {
        float d[4] = {lig[i].x, lig[i].y, lig[i].z, 0.0f};
        sceVu0ApplyMatrix(d, transposed, d);
        turned[i] = bVector4(d[0], d[1], d[2], 0.0f);
    }
    NormalLightFrom(turned);
}

IndepLights::IndepLights()
{
    Init();
    useLightMapOnPlayers = 1;
}

IndepLights::~IndepLights()
{
    // The records belong to lightList, not to the lists.
    while (!activeLights.IsEmpty())
        activeLights.RemoveHead();
    while (!unusedLights.IsEmpty())
        unusedLights.RemoveHead();
}

void IndepLights::Init()
{
    bLightsOff = 0;
    numLights = 0;
    // Handles start again from 0, so one kept from before Init may match a different, newer light.
    currentHandle = 0;
    while (!activeLights.IsEmpty())
        activeLights.RemoveHead();
    while (!unusedLights.IsEmpty())
        unusedLights.RemoveHead();
    for (IndepLight& light : lightList)
        unusedLights.AddTail(&light);
    for (float(&ambient)[3] : globalAmbient)
        for (int c = 0; c < 3; ++c)
            ambient[c] = DEFAULT_AMBIENT[c];
    SetAmbientLightMap(nullptr, nullptr, nullptr);   // no map, box and scale zero
    PlatInit();
}

int IndepLights::AddLight(IndepLight* description)
{
    if (description == nullptr || unusedLights.IsEmpty())
        return -1;
    // Fields are copied one by one, so the description's own list links and handle stay out of the
    // pooled record, and the caller need not keep the description.
    IndepLight* light = unusedLights.RemoveHead();
    light->type = description->type;
    light->colour = description->colour;
    light->position = description->position;
    light->direction = description->direction;
    light->fallOff = description->fallOff;
    light->range = description->range;
    light->influence = description->influence;
    light->castsShadows = description->castsShadows;
    light->castsBumps = description->castsBumps;
    light->flareType = description->flareType;
    light->flarePos = description->flarePos;
    light->flareColour = description->flareColour;
    light->flareSize = description->flareSize;
    light->handle = currentHandle;
    // Wrapping to 0 keeps handles non-negative, away from the -1 that means no light.
    currentHandle = currentHandle == INT_MAX ? 0 : currentHandle + 1;

    light->flare = nullptr;
    if (light->flareType != FT_None && light->type != eLIGHT_DIRECTIONAL)
        light->flare = FlareHandler::AddItem(light->flareType, light->flarePos, light->flareColour, light->flareSize);

    if (light->castsShadows) {
        if (light->type == eLIGHT_DIRECTIONAL) {
            // A directional light casts from far away against its direction,
            // never from below the ice.
            const bVector3& d = light->direction;
            // A direction of (0.6, 0, -0.8) gives (-600, 0, 801). One that points upwards has its
            // z taken as 0, which puts the source 1 unit up.
            bVector3 from(-1000.0f * d.x, -1000.0f * d.y, 1.0f - 1000.0f * std::fmin(d.z, 0.0f));
            CastShadowFrom(&from);
        } else {
            CastShadowFrom(&light->position);
        }
    }
    activeLights.AddTail(light);
    ++numLights;
    return light->handle;
}

IndepLight* IndepLights::GetLight(int handle)
{
    if (handle == -1)
        return nullptr;
    for (IndepLight* light = activeLights.GetFirst(); light; light = activeLights.GetNextOf(light))
        if (light->handle == handle)
            return light;
    return nullptr;
}

// Returns -1 whether or not the handle was found, so the result says nothing about success, but it
// can be stored over the caller's handle to mark it empty.
int IndepLights::RemoveLight(int handle)
{
    IndepLight* light = GetLight(handle);
    if (light == nullptr)
        return -1;
    if (light->flare != nullptr) {
        FlareHandler::KillFlare(light->flare);
        light->flare = nullptr;
    }
    light->Remove();
    unusedLights.AddTail(light);
    --numLights;
    return -1;
}

void IndepLights::RemoveAllLights()
{
    // The head is fetched afresh each time because RemoveLight moves it to the unused list;
    // stepping on from a removed light would leave the active one.
    while (IndepLight* light = activeLights.GetFirst())
        RemoveLight(light->handle);
    numLights = 0;
}

void IndepLights::MoveLight(int handle, bVector3* position)
{
    IndepLight* light = GetLight(handle);
    if (light == nullptr || position == nullptr)
        return;
    light->position = *position;
    if (light->flare != nullptr)
        light->flare->vPos = *position;
    if (light->castsShadows)
        CastShadowFrom(position);
}

void IndepLights::SetAmbient(const bVector3* colour, int index)
{
    if (colour == nullptr)
        return;
    const float rgb[3] = {colour->x, colour->y, colour->z};
    for (int i = 0; i < NUM_AMBIENTS; ++i) {
        if (index != -1 && index != i)
            continue;
        for (int c = 0; c < 3; ++c)
            globalAmbient[i][c] = rgb[c];
    }
}

uint32_t IndepLights::GetAmbient(bVector3* position, int index)
{
    if (ambientMapTexture != nullptr && position != nullptr && ambientMapX > 0 && ambientMapY > 0 &&
        ambientMapMin.x <= position->x && position->x < ambientMapMax.x && ambientMapMin.y <= position->y &&
        position->y < ambientMapMax.y) {
        // A 64-texel map over x from -32 to 32 has a scale of 1, so x = 10.5 reads column 42. The
        // remainder catches a product that rounds up to the full width.
        const int column = TexelIndex(ambientMapTrans.x * (position->x - ambientMapMin.x)) % ambientMapX;
        // The map's first row is its far (maximum y) edge, so the minimum-y
        // edge itself falls one row past the end and wraps to the first.
        int row = (ambientMapY - TexelIndex(ambientMapTrans.y * (position->y - ambientMapMin.y))) % ambientMapY;
        if (row < 0)
            row += ambientMapY;
        return ambientMapTexture->ColourAt(column, row);
    }
    const float* flat = globalAmbient[index >= 0 && index < NUM_AMBIENTS ? index : 0];
    return 0xFFu << 24 | static_cast<uint32_t>(Channel(flat[0])) << 16 | static_cast<uint32_t>(Channel(flat[1])) << 8 |
           static_cast<uint32_t>(Channel(flat[2]));
}

void IndepLights::SetAmbientLightMap(char* name, bVector3* min, bVector3* max)
{
    // Everything is cleared first, so a missing name or texture leaves no map and GetAmbient falls
    // back to the flat colour.
    BASEambientMapTexture = nullptr;
    ambientMapTexture = nullptr;
    ambientMapX = 0;
    ambientMapY = 0;
    ambientMapMin = bVector3(0.0f, 0.0f, 0.0f);
    ambientMapMax = bVector3(0.0f, 0.0f, 0.0f);
    ambientMapTrans = bVector3(0.0f, 0.0f, 0.0f);
    if (name == nullptr || name[0] == '\0' || min == nullptr || max == nullptr)
        return;
    ambientMapMin = *min;
    ambientMapMax = *max;
    DadiTexture* map = tEffectsGetTexture(name);
    BASEambientMapTexture = map;
    ambientMapTexture = map;
    if (map == nullptr)
        return;
    ambientMapX = map->data.width;
    ambientMapY = map->data.height;
    // The scale is in texels per unit: 128 texels across 64 units give 2. A box of no width gives
    // no finite scale, but no position lies inside it.
    ambientMapTrans = bVector3(static_cast<float>(ambientMapX) / (max->x - min->x),
                               static_cast<float>(ambientMapY) / (max->y - min->y), 0.0f);
}

void IndepLights::LoadAmbient(uint32_t colour)
{
    const int red = (colour >> 16) & 0xFF, green = (colour >> 8) & 0xFF, blue = colour & 0xFF;
    // A red of 96 is stored as 8388704.0, whose bits are 0x4B000060, so the low byte is the
    // channel. The top byte of colour is ignored; amb.w is set by SetupLocalAlpha.
    amb.x = kChannelBias + static_cast<float>(red);
    amb.y = kChannelBias + static_cast<float>(green);
    amb.z = kChannelBias + static_cast<float>(blue);
    // These are signed offsets from 128: a channel of 96 gives -32, and 128 gives 0.
    ambMUL[0] = static_cast<float>(red - 128);
    ambMUL[1] = static_cast<float>(green - 128);
    ambMUL[2] = static_cast<float>(blue - 128);
}

void IndepLights::SetupPlayerLighting(bVector3* position, unsigned int)
{
    // Passing no position is how the map is switched off here, which leaves flat ambient 1.
    LoadAmbient(GetAmbient(useLightMapOnPlayers ? position : nullptr, 1));
    int slot = 0;
    for (IndepLight* light = activeLights.GetFirst(); light && slot < 3; light = activeLights.GetNextOf(light)) {
        if ((light->influence & LIGHT_BODIES) == 0)
            continue;
        // A light out of reach does not use up its slot, so one further down the list can have it.
        // The first three that apply win, not the brightest three.
        if (SetupPlayerLight(slot, light, position))
            ++slot;
    }
    for (; slot < 3; ++slot) {
        // Unfilled slots are blanked because col and lig may still hold the last body's lights.
        col[slot] = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        lig[slot] = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    NormalLightFrom(lig);
    LightColourFromState();
}

void IndepLights::SetupLocalAmbient(bVector3* position, int index)
{
    LoadAmbient(GetAmbient(position, index));
    // Index 0 also swaps the direction matrix for NULL_light and rebuilds the colour matrix around
    // the new ambient. Other indices change only amb and ambMUL.
    if (index != 0)
        return;
    normal_light = NULL_light;
    LightColourFromState();
}

void IndepLights::SetupLocalAlpha(int alpha)
{
    // This changes amb alone; light_color picks the alpha up at its next rebuild, so call it
    // before the set-up whose matrix should carry it.
    amb.w = kChannelBias + static_cast<float>(alpha);
}

void IndepLights::AddGlowPool(const IndepLight& light, DadiTexture* glow)
{
    const float height = light.position.z;
    // The range is a sphere's radius, and this is the squared radius of the circle it cuts at
    // height 0: range 5 at height 3 gives 25 - 9 = 16, a pool reaching 4 units each way.
    const float square = light.range * light.range - height * height;
    // A light higher than its range reaches no ice.
    if (!(square > 0.0f))
        return;
    const float r = std::sqrt(square);
    const float x = light.position.x, y = light.position.y;
    bVector3 c0(x - r, y + r, kPoolHeight), c1(x + r, y + r, kPoolHeight), c2(x + r, y - r, kPoolHeight),
        c3(x - r, y - r, kPoolHeight);
    bVector2 uv0(0.0f, 0.0f), uv1(1.0f, 0.0f), uv2(1.0f, 1.0f), uv3(0.0f, 1.0f);
    const uint32_t colour = 128u << 24 | static_cast<uint32_t>(Channel(light.colour.x)) << 16 |
                            static_cast<uint32_t>(Channel(light.colour.y)) << 8 |
                            static_cast<uint32_t>(Channel(light.colour.z));
    if (!pPostR->setTextureAndAlpha(glow, kPoolBlend))
        return;
    pPostR->setTest(kPoolTest);
    pPostR->addRectangle(&c0, &c1, &c2, &c3, &uv0, &uv1, &uv2, &uv3, colour, 0);
}

void IndepLights::SetupStadiumLighting(bool)
{
    if (pPostR == nullptr)
        return;
    // Without the pool texture a pool would be a flat square of colour.
    DadiTexture* glow = tTextureManager::GetTexture("glow");
    if (glow == nullptr)
        return;
    // The limits go to the first lights in list order, and a light too high to reach the ice still
    // uses up one of them.
    int spots = 0, points = 0;
    for (IndepLight* light = activeLights.GetFirst(); light; light = activeLights.GetNextOf(light)) {
        if ((light->influence & LIGHT_STADIUM) == 0)
            continue;
        if (light->type == eLIGHT_SPOT) {
            if (spots < kMaxSpotPools) {
                AddGlowPool(*light, glow);
                ++spots;
            }
        } else if (light->type == eLIGHT_POINT) {
            // A short-range point light may take a pool of each kind.
            if (light->range < kShortRange && spots < kMaxSpotPools) {
                AddGlowPool(*light, glow);
                ++spots;
            }
            // While both limits have room, a point light of range 3 is drawn twice and so adds its
            // colour twice; one of range 10 gets a single pool, and one of range 20 gets none.
            if (light->range <= kPointPoolRange && points < kMaxPointPools) {
                AddGlowPool(*light, glow);
                ++points;
            }
        }
    }
}
