/*
 * Turns plain poses into the scripts, objects and responses that make up a screen package. A Pose
 * goes through PoseScript, which lays it out as tracks in a fixed order; Object adds that script
 * as "Init", and Text, Field and MenuEntry build on Object. Blinking and Turning start from the
 * same script and then rewrite one track by its index, so the track order is shared knowledge
 * between them. The response helpers hash message names with FEHashUpper and hang the answers on
 * the package held by the builder, which every call that adds something receives.
 */
#include "tools/mkdisc/FEPackageParts.h"

#include <cmath>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"

namespace fepkg {

// The track starts with its base key alone, so it holds one value for its whole length; callers
// that want motion replace the keys afterwards. The size is in bytes and must fit the key: 16 for
// four values, 12 for three, 8 for two.
FEBuildTrack Track(uint8_t type, uint8_t size, const FEBuildKey& base, uint32_t length)
{
    FEBuildTrack t;
    t.paramType = type;
    t.paramSize = size;
    t.interpType = FE_INTERP_LINEAR;
    t.interpAction = FE_ACTION_HOLD;
    t.length = length;
    t.keys = {base};
    return t;
}

FEBuildScript PoseScript(const std::string& name, const Pose& p, uint32_t length)
{
    FEBuildScript s;
    s.name = name;
    s.length = length;
    s.flags = FE_SCRIPT_ONCE;
    // Colour goes in as blue, green, red, alpha: the backdrop's 24, 40, 72 is stored as 72, 40,
    // 24, 255. This must stay track 0, which Blinking rewrites.
    s.tracks.push_back(Track(FE_PARAM_COLOR, 16, FEBuildKey::Ints(-1, {p.b, p.g, p.r, p.a}), length));
    s.tracks.push_back(Track(FE_PARAM_VECTOR3, 12, FEBuildKey::Floats(-1, {0, 0, 0}), length));
    s.tracks.push_back(Track(FE_PARAM_VECTOR3, 12, FEBuildKey::Floats(-1, {p.x, p.y, p.z}), length));
    // Must stay track 3, which Turning rewrites.
    s.tracks.push_back(Track(FE_PARAM_QUATERNION, 16, FEBuildKey::Floats(-1, {0, 0, p.qz, p.qw}), length));
    s.tracks.push_back(Track(FE_PARAM_VECTOR3, 12, FEBuildKey::Floats(-1, {p.w, p.h, 1}), length));
    // The texture rectangle's two corners come last, so the indices of the tracks before them are
    // the same with or without it.
    if (p.uv) {
        s.tracks.push_back(Track(FE_PARAM_VECTOR2, 8, FEBuildKey::Floats(-1, {p.u0, p.v0}), length));
        s.tracks.push_back(Track(FE_PARAM_VECTOR2, 8, FEBuildKey::Floats(-1, {p.u1, p.v1}), length));
    }
    return s;
}

FEBuildObject& Object(FEPackageBuilder& b, uint32_t type, uint32_t guid, const std::string& name, const Pose& p,
                      uint32_t resource, uint32_t parent, uint32_t flags)
{
    // "Init" is always added here, so an object that needs a different "Init", such as
    // BlinkingText's, calls AddObject directly.
    FEBuildObject& o = b.AddObject(type, guid, name, flags, resource, parent);
    o.AddScript(PoseScript("Init", p));
    return o;
}

Pose Flat(float x, float y)
{
    Pose p = At(x, y, 1, 1);
    p.z = 0;
    return p;
}

// The entry takes guids group and group + 1, so numberGuid and the next pad's group must avoid
// both. The outer group moves between the sides while the icon group only shows or hides, which
// keeps the two states independent. With sideX = 100, "gohome" stands at x = 100 and "goaway" at
// -100.
void SidesPadEntry(FEPackageBuilder& b, uint32_t group, uint32_t numberGuid, uint32_t pad, float y, float sideX,
                   float numberX, uint32_t font)
{
    const std::string n = std::to_string(pad + 1);
    FEBuildObject& g = b.AddObject(FE_Group, group, "CONTROLLER GROUP " + n);
    g.AddScript(PoseScript("Init", Flat(0, y), 20));
    g.AddScript(PoseScript("gohome", Flat(sideX, y), 20));
    g.AddScript(PoseScript("goaway", Flat(-sideX, y), 20));
    // y = 1000 lies far below the 448-high screen centred on 0.
    Pose away = Flat(0, 1000);
    FEBuildObject& icon = b.AddObject(FE_Group, group + 1, "PAD " + n, 0, 0xFFFF, group);
    icon.AddScript(PoseScript("Init", Flat(0, 0), 10));
    icon.AddScript(PoseScript("SHOW", Flat(0, 0), 10));
    icon.AddScript(PoseScript("HIDE", away, 10));
    // One character is added to '1', so pad must be 0 to 8 to give a digit: pad 2 reads "P3".
    Object(b, FE_String, numberGuid, "PAD NUMBER " + n, At(numberX, 0, 1, 1), font, group + 1)
        .data.LookupType(0)
        .Justification(1)
        .Text(u"P" + std::u16string(1, static_cast<char16_t>(u'1' + pad)));
}

Pose At(float x, float y, float w, float h)
{
    Pose p;
    p.x = x;
    p.y = y;
    p.w = w;
    p.h = h;
    return p;
}

void ForwardToGame(FEPackageBuilder& b, std::initializer_list<const char*> messages)
{
    // Each message is answered with its own hash, so the game receives it under the same name.
    for (const char* m : messages)
        b.PackageResponses().Response(FEHashUpper(m), {ToGame(m)});
}

FEBuildObject& Text(FEPackageBuilder& b, uint32_t guid, const std::string& name, const Pose& p, uint32_t font,
                    const char* key)
{
    FEBuildObject& o = Object(b, FE_String, guid, name, p, font);
    o.data.LookupType(1).LookupId(key).Justification(1);
    return o;
}

FEBuildObject& Field(FEPackageBuilder& b, uint32_t guid, const std::string& name, const Pose& p, uint32_t font)
{
    FEBuildObject& o = Object(b, FE_String, guid, name, p, font);
    o.data.LookupType(0).Justification(1).Text(u"");
    return o;
}

// Keys of a track without interpolation hold whole values, not differences.
FEBuildScript Blinking(const std::string& name, const Pose& p, uint32_t period)
{
    FEBuildScript s = PoseScript(name, p, period);
    s.flags = FE_SCRIPT_LOOP;
    FEBuildTrack& colour = s.tracks[0];
    colour.interpType = FE_INTERP_NONE;
    // These keys replace the base key at -1. With a period of 1200 the pose's alpha applies from 0
    // and alpha 0 from 600, until the loop starts again.
    colour.keys = {FEBuildKey::Ints(0, {p.b, p.g, p.r, p.a}),
                   FEBuildKey::Ints(static_cast<int32_t>(period / 2), {p.b, p.g, p.r, 0})};
    return s;
}

FEBuildScript Turning(const std::string& name, const Pose& p, uint32_t period)
{
    FEBuildScript s = PoseScript(name, p, period);
    s.flags = FE_SCRIPT_LOOP;
    FEBuildTrack& turn = s.tracks[3];
    turn.interpAction = FE_ACTION_LOOP;
    // Quarter turns, so that each step between keys is the short way round;
    // the keys after the base are turns applied to it.
    turn.keys = {FEBuildKey::Floats(-1, {0, 0, 0, 1})};
    for (int q = 0; q <= 4; ++q) {
        // A quaternion holds half the angle: q = 1 gives pi / 4, a 90 degree turn. With a period
        // of 1200 the keys fall at 0, 300, 600, 900 and 1200. The last has w = -1, the same
        // orientation as the first, so the loop closes without a jump.
        const float half = 3.14159265f * static_cast<float>(q) / 4.0f;
        turn.keys.push_back(
            FEBuildKey::Floats(static_cast<int32_t>(period * static_cast<uint32_t>(q) / 4), {0, std::sin(half), 0, std::cos(half)}));
    }
    return s;
}

FEBuildObject& BlinkingText(FEPackageBuilder& b, uint32_t guid, const std::string& name, const Pose& p,
                            uint32_t font, const char* key)
{
    FEBuildObject& o = b.AddObject(FE_String, guid, name, 0, font);
    o.AddScript(Blinking("Init", p, 1200));
    o.data.LookupType(1).LookupId(key).Justification(1);
    return o;
}

Pose Backdrop()
{
    Pose p = At(0, 0, 640, 448);
    p.uv = true;
    p.r = 24;
    p.g = 40;
    p.b = 72;
    return p;
}

Pose Hidden(Pose p)
{
    p.a = 0;
    return p;
}

Pose Tinted(Pose p, int r, int g, int b)
{
    p.r = r;
    p.g = g;
    p.b = b;
    return p;
}

void TypeSizes(FEPackageBuilder& b, std::initializer_list<uint32_t> types)
{
    for (uint32_t type : types)
        b.SetTypeSize(type, type == FE_Image ? sizeof(FEImageData) : sizeof(FEObjData));
}

Fonts AddFonts(FEPackageBuilder& b, uint32_t firstId)
{
    // Objects take the values AddResource returns as their font, not the ids passed in. The ids
    // firstId to firstId + 2 are used up here.
    Fonts f;
    f.large = b.AddResource("font_large", firstId, FE_RES_FONT);
    f.medium = b.AddResource("font_medium", firstId + 1, FE_RES_FONT);
    f.small = b.AddResource("font_small", firstId + 2, FE_RES_FONT);
    return f;
}

FEBuildResponse ToGame(uint32_t message)
{
    return FEBuildResponse::Value(FE_RespGameMessage, message);
}

FEBuildResponse ToGame(const char* message)
{
    return ToGame(FEHashUpper(message));
}

FEBuildResponse SetScript(const char* script)
{
    return FEBuildResponse::Value(FE_RespSetScript, FEHashUpper(script));
}

FEBuildResponse Pop()
{
    return FEBuildResponse::Value(FE_RespPop, 0);
}

FEBuildObject& MenuEntry(FEPackageBuilder& b, uint32_t guid, int n, const char* key, uint32_t font, Pose item,
                         const std::vector<FEBuildEvent>& accepted)
{
    // The pose's colour is overwritten but its alpha is kept in all three states.
    item.r = item.g = item.b = 160;
    FEBuildObject& o = Text(b, guid, "btn_menu" + std::to_string(n), item, font, key);
    Pose hi = item;
    hi.r = hi.g = hi.b = 255;
    o.AddScript(PoseScript("MS_HIGHLIGHT", hi, 30));
    o.AddScript(PoseScript("MS_UNHIGHLIGHT", item, 30));
    Pose ok = hi;
    // Less blue turns the highlight's white into a pale yellow.
    ok.b = 128;
    FEBuildScript done = PoseScript("MS_ACCEPTED", ok, 30);
    done.events = accepted;
    o.AddScript(done);
    return o;
}

Pose MainMenuRow(Pose first, int row)
{
    // Row 0 is the first entry itself; row 2 under y = -60 lands at y = 0.
    first.y += kMainMenuRowStep * float(row);
    return first;
}

void PopOn(FEPackageBuilder& b, const char* message)
{
    b.PackageResponses().Response(FEHashUpper(message), {Pop()});
}

void AsGameMessage(FEPackageBuilder& b, const char* pad, const char* message)
{
    b.PackageResponses().Response(FEHashUpper(pad), {ToGame(message)});
}

}  // namespace fepkg
