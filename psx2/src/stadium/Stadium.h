// The arena's drawing and its per-frame work outside events, as the
// resident render tasks call them. Each draw routine starts from world space.
#pragma once

#include <cstdint>

class tEvent;
class DadiTexture;

// A loaded strip-geometry file: the arena's is StadiumGEOMETRY. Material i
// draws with texList[i], whose TEX0 word the drawing packets copy from
// tex0List[i]; its name is nameList[i], 40 characters with no terminator
// when all 40 are used.
struct geoStripStruct {
    int numStrips;
    int numMaterials;
    int howmany;               // 32-bit words of strip data
    float* dataf;
    DadiTexture** texList;
    uint64_t* tex0List;
    char (*nameList)[40];
    char invName[30];          // the inventory holding the file's textures
    int numVerts;
};

extern geoStripStruct StadiumGEOMETRY;

// Loads a strip-geometry file into `geo` without its textures (texList and
// the TEX0-word list stay null), as the bench figures are loaded. False when
// the file is missing or damaged: nothing is kept then.
bool LoadStadiumBINFile(const char* name, geoStripStruct* geo);

// The arena's textures that no material names (arena scripts, the video
// board), kept in video memory: names of up to 30 characters, the textures
// and their TEX0 words.
constexpr int MAX_OTHER_TEXTURES = 200;
extern char Othernames[MAX_OTHER_TEXTURES][30];
extern DadiTexture* OthersInVRAM[MAX_OTHER_TEXTURES];
extern uint64_t OthersPTEX[MAX_OTHER_TEXTURES];
extern int numOthers;

// The arena material texture of that name, ignoring case; null when none.
DadiTexture* FindStadiumTexture(const char* name);
// The arena's other texture of that name, ignoring case; null when none.
DadiTexture* FindOtherTexture(const char* name);
// Appends a texture to the other textures under `name` (longer names are
// cut at 30 characters) with its current TEX0 word. False when all are
// taken or there is no texture or name.
bool AddOtherTexture(const char* name, DadiTexture* texture);
// Forgets the other textures (their owner frees them).
void ClearOtherTextures();

// Loads arena `stadNum` (0 to 83) and sets up everything it draws with;
// once per match, from the render set-up.
void SetUpStadium(unsigned int stadNum);
// Frees what SetUpStadium made and sets the people renderer's teams down.
void CleanUpStadium();

void RunStadiumNonEvents(float dt);
// Registers the arena's event handler (renderer destination).
void SetUpStadiumEvents();
int StadiumEventHandler(tEvent* event);

void StadiumDraw(float dt);
void StadiumDrawReflectedGeometry(float dt);
void TranparencyDraw();
void TransparencyRestDraw(float dt);
void GlassDraw();
void NonParallel(float dt);
void ShadowDraw();

class CrowdHandler {
public:
    static void CrowdDraw(float dt);
};

// How often each arena routine ran, and the arena set up last; for checks.
struct tStadiumCounts {
    int nonEvents, draw, icePlanes, reflected, trans, restTrans, glass, nonParallel, shadow, crowd;
    int setUp, cleanUp;
    unsigned int lastSetUp;
};
extern tStadiumCounts gStadiumCounts;

// The arenas, by the number the front end chooses (cFEManager::mArenaIndex).
constexpr int NUM_STADIUMS = 84;
// Attribute bits of each arena.
constexpr uint64_t STADIUM_HOCKEY_SCHOOL = 0x01;
constexpr uint64_t STADIUM_LEAGUE = 0x04;
constexpr uint64_t STADIUM_POND = 0x08;
constexpr uint64_t STADIUM_PARK = 0x10;
constexpr uint64_t STADIUM_ROLLER_RINK = 0x20;
constexpr uint64_t STADIUM_BOARDS_AND_GLASS = 0x40;  // a player can be thrown over them
constexpr uint64_t STADIUM_NO_ICE = 0x80;
extern const uint64_t gStadiumFlags[NUM_STADIUMS];
