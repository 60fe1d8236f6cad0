// The arena light set: the one place lights live while the program runs.
// Up to sixteen lights with handles, four ambient colours and an optional
// ambient light map over a box of the arena. The people, arena and crowd
// drawing read it to load the vector units' lighting before they draw, and
// it draws soft glow pools on the ice under its stadium lights.
#pragma once

#include <cstdint>

#include "Global/src/lights/FlareHandler.h"
#include "bWare/inc/bList.h"
#include "bWare/inc/bVector.h"

class DadiTexture;
class IndepLight;

enum LIGHT_TYPE : int {
    eLIGHT_MAX_AMBIENT = 0,
    eLIGHT_MAX_OMNI = 1,
    eLIGHT_MAX_SPOT = 2,
    eLIGHT_MAX_DIRECTIONAL = 3,
    eLIGHT_AMBIENT = 4,
    eLIGHT_POINT = 5,
    eLIGHT_DIRECTIONAL = 6,
    eLIGHT_SPOT = 7,
    eLIGHT_MANUAL_AMBIENT = 8,
    eLIGHT_MANUAL_POINT = 9,
};

// What a light shines on.
enum LightInfluenceFlag : unsigned {
    LIGHT_STADIUM = 1,  // glow pools on the ice
    LIGHT_BODIES = 2,
    LIGHT_HEADS = 4,
    LIGHT_FE = 8,       // front-end models
    LIGHT_STADIUMBODIES = 3,
    LIGHT_FULLPLAYERS = 6,
    LIGHT_EVERYTHING = 7,
};

class PlatLight : public bTNode<IndepLight> {
public:
    virtual ~PlatLight() {}
};

class IndepLight : public PlatLight {
public:
    IndepLight();

    // Colour and direction that the light gives a point: full colour inside
    // fallOff, fading linearly to nothing at range; the direction runs from
    // the point towards the light, straight up for a point at the light.
    // False (and colour zero) beyond range.
    bool ColourDirectionAt(bVector3* colour, bVector3* direction, bVector3* point);

    LIGHT_TYPE type;
    bVector3 colour;     // channels 0 to 255
    bVector3 direction;  // where a directional light shines
    bVector3 position;   // metres
    float fallOff;       // radius of full intensity
    float range;         // radius where the intensity reaches 0
    unsigned influence;  // LightInfluenceFlag bits
    FlareType flareType;
    bVector3 flarePos;
    bVector3 flareColour;
    float flareSize;
    FlareNode* flare;
    uint8_t castsShadows;
    uint8_t castsBumps;
    int handle;
};

class PlatLights {
public:
    virtual ~PlatLights() {}

    // Loads one of the three body lights of the vector unit (slot 0 to 2)
    // from the light as it falls on the position. True when the slot is
    // used: a point light in range, a directional light, or a light of any
    // other kind (which loads nothing).
    static bool SetupPlayerLight(int slot, IndepLight* light, bVector3* position);
};

// normal_light from the body light directions as they are.
void RebuildLightsWithoutRotation();
// normal_light from the body light directions turned into the space of a
// model with this world matrix.
void RebuildLightsWithCorrectRotation(bMatrix4x4& model);

class IndepLights : public PlatLights {
public:
    static constexpr int MAX_LIGHTS = 16;
    static constexpr int NUM_AMBIENTS = 4;  // rink and arena, bodies, heads, ice

    // Starts the set as Init leaves it, players lit from the map.
    IndepLights();
    ~IndepLights() override;
    IndepLights(const IndepLights&) = delete;
    IndepLights& operator=(const IndepLights&) = delete;

    void Init();
    void PlatInit() {}

    // The new light's handle, or -1 when all sixteen are in use.
    int AddLight(IndepLight* description);
    // Always -1, for the caller to store back into its handle.
    int RemoveLight(int handle);
    void RemoveAllLights();
    void MoveLight(int handle, bVector3* position);
    // Null for -1 and for a handle no active light has.
    IndepLight* GetLight(int handle);

    // Index -1 sets all four; 0 to 3 one of them; any other none.
    void SetAmbient(const bVector3* colour, int index);
    // alpha << 24 | red << 16 | green << 8 | blue: the map's texel under the
    // position when a map covers it, else the flat ambient of that index.
    uint32_t GetAmbient(bVector3* position, int index);
    // No name removes the map.
    void SetAmbientLightMap(char* name, bVector3* min, bVector3* max);

    // Adds the glow pools of the stadium lights to the frame's post-render
    // batch.
    void SetupStadiumLighting(bool);
    // Loads the vector-unit lighting for a person at the position.
    void SetupPlayerLighting(bVector3* position, unsigned int);
    // Loads the ambient of that index for the position; index 0 (arena
    // geometry) also switches off directional shading.
    void SetupLocalAmbient(bVector3* position, int index);
    void SetupLocalAlpha(int alpha);

    DadiTexture* BASEambientMapTexture = nullptr;
    DadiTexture* ambientMapTexture = nullptr;
    int ambientMapX = 0;  // width and height in texels
    int ambientMapY = 0;
    bVector3 ambientMapMin;  // only x and y are used
    bVector3 ambientMapMax;
    bVector3 ambientMapTrans;  // texels per metre
    float globalAmbient[NUM_AMBIENTS][3] = {};
    int numLights = 0;
    IndepLight lightList[MAX_LIGHTS];
    // Every record of lightList is in exactly one of them.
    bTList<IndepLight> activeLights;
    bTList<IndepLight> unusedLights;
    int currentHandle = 0;
    uint8_t useLightMapOnPlayers = 0;
    uint8_t bLightsOff = 0;

private:
    // Loads amb and ambMUL from a colour word.
    static void LoadAmbient(uint32_t colour);
    void AddGlowPool(const IndepLight& light, DadiTexture* glow);
};

// The starting value of every ambient colour.
extern const float DEFAULT_AMBIENT[4];

extern IndepLights gLights;
