// What the players' markers and turbo gauges are drawn from, and the small
// pieces of their geometry that the drawing shares.
#pragma once

#include "bWare/inc/bVector.h"

class DadiTexture;

// 0 draws no markers, gauges or captions.
extern int gDrawPlayerIcons;
// The gauge's texture, found by name on first use.
extern DadiTexture* pTurboTexture;
// Per user index, the gauge's colour and the colour of its fill (made white
// each time the gauge is drawn), red, green, blue, alpha from 0 to 1.
extern float turboRGBA[8][2][4];
// A gauge whose player no single user drives.
extern const float kNeutralTurboRGBA[4];

// Draw attributes that earn a marker: the eight user bits, the puck
// carrier's bit 15 and bit 19.
constexpr unsigned MARKER_ATTRIBUTE_MASK = 0x880FFu;

constexpr float MAX_WIDTH = 25.0f;
constexpr float MIN_WIDTH = 12.0f;
constexpr float MAX_OFFSCREEN_AMT = 2000.0f;
constexpr float SCREEN_MIDDLE_X = 2048.0f;
constexpr float SCREEN_MIDDLE_Y = 2048.0f;

// The user index (0-7) of the one user bit set, -1 for none or several.
int GetIndicatorRGBIndex(unsigned int attributes);
// How high above the ice a user's marker lies, so that two users' markers
// never share a plane.
float IndicatorHeight(unsigned int attributes);
// The camera's heading on the ice made square to the rink during live play,
// so that markers do not swim as the camera pans.
unsigned short SnapIndicatorHeading(unsigned short heading, bool live);
// A facing angle (0 to 32768) made square to the rink: the gauge and the
// caption turn only when the camera is well round.
unsigned short SnapFacingAngle(unsigned short angle);
// The snapped facing of the camera that films the match, from its position
// and target flattened on the ice (16384 when no camera is up).
unsigned short CameraFacingAngle();

// Where the marker of a player off the screen goes, from his inner clip
// coordinates p (x, y, depth, w): its centre (x, y) and half size in the
// display's 4096-unit space. False when w is 0.
struct tOffScreenMarker {
    float x, y, halfSize;
};
bool PlaceOffScreenMarker(const bVector4& p, float halfHeight, tOffScreenMarker& out);
