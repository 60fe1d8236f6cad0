// The small builders every screen package of the test disc is made of: an
// object posed by its "Init" script, texts looked up in the locale or
// filled in by the screen, and the common poses.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/mkdisc/FEPackageBuilder.h"

namespace fepkg {

constexpr uint32_t TO_GAME = 0xFFFFFFFFu;  // an event's target: the game

struct Pose {
    float x = 0, y = 0, z = 1;
    float w = 32, h = 32;
    int r = 255, g = 255, b = 255, a = 255;
    float qz = 0, qw = 1;  // a turn about the screen's axis
    bool uv = false;        // an image: add the texture rectangle tracks
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

FEBuildTrack Track(uint8_t type, uint8_t size, const FEBuildKey& base, uint32_t length);
// A script holding the pose as its base keys, every standard track.
FEBuildScript PoseScript(const std::string& name, const Pose& p, uint32_t length = 60);
FEBuildObject& Object(FEPackageBuilder& b, uint32_t type, uint32_t guid, const std::string& name, const Pose& p,
                      uint32_t resource = 0xFFFF, uint32_t parent = 0, uint32_t flags = 0);
Pose At(float x, float y, float w = 32, float h = 32);
// Pad messages the package hands on to the game.
void ForwardToGame(FEPackageBuilder& b, std::initializer_list<const char*> messages);
// A text looked up in the locale by its key.
FEBuildObject& Text(FEPackageBuilder& b, uint32_t guid, const std::string& name, const Pose& p, uint32_t font,
                    const char* key);
// A text the screen fills in.
FEBuildObject& Field(FEPackageBuilder& b, uint32_t guid, const std::string& name, const Pose& p, uint32_t font);
// A script that shows the pose for the first half of `period` ticks and
// hides it for the second, over and over.
FEBuildScript Blinking(const std::string& name, const Pose& p, uint32_t period);
// A script that holds the pose while it turns about the vertical axis once
// every `period` ticks, over and over.
FEBuildScript Turning(const std::string& name, const Pose& p, uint32_t period);
// A text that shows for half a second and hides for half a second, over
// and over.
FEBuildObject& BlinkingText(FEPackageBuilder& b, uint32_t guid, const std::string& name, const Pose& p,
                            uint32_t font, const char* key);
// The full-screen backdrop's pose.
Pose Backdrop();
// A menu entry "btn_menu<n>": grey, bright while highlighted, tinted once
// accepted; its acceptance sends `accepted`.
FEBuildObject& MenuEntry(FEPackageBuilder& b, uint32_t guid, int n, const char* key, uint32_t font, Pose item,
                         const std::vector<FEBuildEvent>& accepted = {});
// The main menu's entries stand one row apart under the first; the screens
// that add entries place them by row.
constexpr float kMainMenuRowStep = 30;
Pose MainMenuRow(Pose first, int row);

// A group's pose: a group's depth adds to its children's, so groups stand
// at depth 0.
Pose Flat(float x, float y);

// One pad's entry in a column of pads between two sides: the group
// "CONTROLLER GROUP <pad + 1>" standing in the middle ("Init"), home
// ("gohome", at sideX) or away ("goaway", at -sideX); in it the icon
// "PAD <pad + 1>" (guid group + 1), off the screen while the pad is not
// plugged in ("SHOW", "HIDE"), which holds the pad's number "PAD NUMBER"
// at numberX.
void SidesPadEntry(FEPackageBuilder& b, uint32_t group, uint32_t numberGuid, uint32_t pad, float y, float sideX,
                   float numberX, uint32_t font);

// The pose made clear, or in another colour (its alpha kept).
Pose Hidden(Pose p);
Pose Tinted(Pose p, int r, int g, int b);

// The object data sizes of the kinds of object the package holds, in that
// order: an image carries the image data, every other kind the plain
// object data.
void TypeSizes(FEPackageBuilder& b, std::initializer_list<uint32_t> types);

struct Fonts {
    uint32_t large, medium, small;
};
// The three fonts, large, medium and small, under consecutive resource ids
// from `firstId` on.
Fonts AddFonts(FEPackageBuilder& b, uint32_t firstId = 1);

// Answers: a message for the game, a script for the object, the package
// popped.
FEBuildResponse ToGame(uint32_t message);
FEBuildResponse ToGame(const char* message);
FEBuildResponse SetScript(const char* script);
FEBuildResponse Pop();
// The package leaves when the message comes round.
void PopOn(FEPackageBuilder& b, const char* message);
// The pad message reaches the game as another message.
void AsGameMessage(FEPackageBuilder& b, const char* pad, const char* message);

}  // namespace fepkg
