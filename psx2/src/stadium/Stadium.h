// The arena of a match: its tables, its strip geometry and textures, the
// scene animations that flip material textures, the per-frame tasks that
// draw it and the event handler that excites the crowd. Each draw routine
// starts from world space.
#pragma once

#include <cstdint>

#include "psx2/src/stadium/StadiumVertex.h"

class tEvent;
class DadiTexture;

// A loaded strip-geometry file: the arena's is StadiumGEOMETRY. Material i
// draws with texList[i], whose TEX0 word the drawing packets copy from
// tex0List[i]; its name is nameList[i], 40 characters with no terminator
// when all 40 are used.
//
// The strip data is laid out as StripFormat.h gives. A loaded structure has
// been checked: every record lies inside the data, every strip header follows
// a material header in the arena's file, every material index names a
// material or is STRIP_NO_MATERIAL, and the end marker is there.
struct geoStripStruct {
    int numStrips;             // material headers counted at load
    int numMaterials;
    int howmany;               // 32-bit words of strip data
    float* dataf;
    DadiTexture** texList;
    uint64_t* tex0List;
    char (*nameList)[STRIP_NAME_BYTES];
    char invName[30];          // the inventory holding the file's textures
    int numVerts;
};

extern geoStripStruct StadiumGEOMETRY;

enum SSGMode : int {
    SSG_MODEL = 0,    // the flare block is stepped over
    SSG_STADIUM = 1,  // the flare block goes to the flare handler
};

// Loads a strip-geometry file into gsp (left empty when the file is missing
// or damaged: it is reported by name and nothing of it is kept). A texfile
// is loaded into the inventory "stad" first. With bFindTextures the
// materials are bound to their textures (the arena's to video-memory
// copies). The flare block goes to the flare handler as a chunk whose
// payload is the block exactly: the count and its 48-byte records. The
// trigger block goes to the trigger manager once its records are known to
// lie in the file. True when the geometry was loaded.
bool SetupStripGeom(SSGMode mode, const char* fname, geoStripStruct* gsp, const char* texfile, bool bFindTextures);
// A strip file the bench figures use: no flares, no textures bound.
bool LoadStadiumBINFile(const char* name, geoStripStruct* geo);
// The file checks and the copy of SetupStripGeom on an image already in
// memory (size bytes, named fileName in reports): gsp gets the names and the
// strip data, unconverted. False, with gsp empty and nothing allocated, for
// a damaged image.
bool StripGeomFromImage(SSGMode mode, const void* image, int size, const char* fileName, geoStripStruct* gsp);
// Counts the material headers into numStrips and converts every vertex in
// place: R, G and B become floats of their low bytes; the alpha word and the
// fourth texture word become VERTEX_ALPHA_OPAQUE.
void processTriGeom(geoStripStruct* gsp);
// Binds each material to the texture of its name in the inventory invName,
// with palette entries of colour 0xFF00FF made transparent. invram non-zero
// keeps a video-memory-only copy (and starts the scene animation of a name
// beginning "anim"); 0 keeps the texture itself. A texture that is missing
// is reported once by name and the material draws with a plain fallback.
void LoadAllTextures(geoStripStruct* gsp, int invram);
// Every texture of the inventory invName that no material names goes to the
// other textures as a video-memory-only copy.
void Loadothertextures(geoStripStruct* gsp);
// Frees what SetupStripGeom allocated (the material textures of an arena are
// freed by the arena's tear-down first) and empties gsp.
void FreeStripGeom(geoStripStruct* gsp);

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

// Scene animations: a material whose name begins "anim" flips through the
// textures named like it with 02, 03 ... in place of its last characters.
constexpr int MAX_SCENE_ANIMS = 10;
constexpr int MAX_SCENE_ANIM_FRAMES = 49;
struct tSceneAnim {
    int numFrames;
    int currentFrame;
    float elapsed;                              // seconds in the current frame
    float frameDuration;                        // seconds; 0 means 1/30
    DadiTexture* frames[MAX_SCENE_ANIM_FRAMES]; // video-memory copies; [0] is the material's own
    uint64_t tex0[MAX_SCENE_ANIM_FRAMES];
    uint64_t* base;                             // the material's slot in the TEX0-word list
    uint64_t* target;                           // the packet word that shows the current frame
};
struct tScene {
    int count;
    tSceneAnim anims[MAX_SCENE_ANIMS];
};
extern tScene TheScene;

// Adds the animation of the material called `name` whose TEX0 word lies at
// `base`; its frames are looked up in the inventory gsp->invName.
void LoadAnimForScene(const char* name, geoStripStruct* gsp, uint64_t* base);
void AnimScene(float dt);
// A packet builder wrote `tex0` at `address`: animations starting with
// that texture patch that word from now on.
void AddtoScene(void* address, unsigned long tex0);
// The packets are about to be rebuilt: no word of the old ones is patched
// again, whether or not the new ones still draw the texture.
void ForgetSceneTargets();
void ClearUpAnims();

// Loads arena `stadNum` (0 to 83) and sets up everything it draws with;
// once per match, from the render set-up.
void SetUpStadium(unsigned int stadNum);
// Frees what SetUpStadium made and sets the people renderer's teams down.
void CleanUpStadium();

void RunStadiumNonEvents(float dt);
// Registers RunStadiumEvents (renderer destination, priority 1, for good).
void SetUpStadiumEvents();
int RunStadiumEvents(tEvent* event);

void StadiumDraw(float dt);
void StadiumDrawReflectedGeometry(float dt);
void TranparencyDraw();
void TransparencyRestDraw(float dt);
void GlassDraw();
void NonParallel(float dt);

// 0 normal drawing; 1 the camera shows the roof; 2 the cinematic after a
// fight. While non-zero every arena and crowd drawer clips fully and culls
// nothing. Only the arena's "Misc Stadium" work writes it.
extern int fullgeom;
// The gameplay camera of the last frame; -1 after set-up forces the first
// frame to choose its camera cubes.
extern int nLastFrameCameraIndex;
// Drawing switches, 1 by default.
extern int StadiumEnable;
extern int TransparentEnable;
// The alpha-test reference of transparent and glass drawing.
extern int translev;

// How often each arena routine ran, and the arena set up last; for checks.
struct tStadiumCounts {
    int nonEvents, draw, icePlanes, reflected, trans, restTrans, glass, nonParallel, shadow, crowd;
    int setUp, cleanUp;
    unsigned int lastSetUp;
};
extern tStadiumCounts gStadiumCounts;

// The arenas, by the number the front end chooses (cFEManager::mArenaIndex).
constexpr int NUM_STADIUMS = 84;
constexpr unsigned int STADIUM_HOCKEY_SCHOOL_ARENA = 80;
constexpr unsigned int STADIUM_ROLLER_RINK_ARENA = 83;
// Attribute bits of each arena.
constexpr uint64_t STADIUM_HOCKEY_SCHOOL = 0x01;
constexpr uint64_t STADIUM_LEAGUE = 0x04;
constexpr uint64_t STADIUM_POND = 0x08;
constexpr uint64_t STADIUM_PARK = 0x10;
constexpr uint64_t STADIUM_ROLLER_RINK = 0x20;
constexpr uint64_t STADIUM_BOARDS_AND_GLASS = 0x40;  // a player can be thrown over them
constexpr uint64_t STADIUM_NO_ICE = 0x80;
extern const uint64_t gStadiumFlags[NUM_STADIUMS];
// Base names of each arena's files: strip geometry "stadii\%s.bin",
// textures "stadii\%s.ps2", crowd "stadii\crd_file\%s.crd" (empty: no
// crowd) and net model "models\%s.SLD".
extern const char* const gStadiumGeometryNames[NUM_STADIUMS];
extern const char* const gStadiumTextureNames[NUM_STADIUMS];
extern const char* const gStadiumCrowdfile[NUM_STADIUMS];
extern const char* const gStadiumNetGeometry[NUM_STADIUMS];
// The flags of an arena number; a number past the table has none.
uint64_t StadiumFlagsOf(unsigned int stadNum);
// The ice transparency the set-up gives an arena: the ice shows the boards
// through it, and an arena without ice has a more solid floor.
int IceTransparencyOf(unsigned int stadNum);
