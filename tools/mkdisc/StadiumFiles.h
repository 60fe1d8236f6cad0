// The test disc's arenas: one generated rink built five ways, its bench
// figures, and the scene textures the arena code takes from "textures".
//
// An arena is "stadii/<name>.bin" (strip geometry), "stadii/<name>.ps2" (its
// textures, the net's among them) and "stadii/lightmap/<name>.ps2" (one
// texture named <name>: the ambient light map). The bench figures are strip
// files too, under "player/bench/".
#pragma once

#include <string>
#include <vector>

#include "Global/src/phobject/Rink.h"
#include "psx2/src/stadium/StripFormat.h"
#include "tools/mkdisc/mkdisc.h"

class ChunkWriter;

// The five arena file names: "rink" (arenas 0-79), "school" (80), "park"
// (81), "pond" (82) and "roller" (83, a sport-court floor in place of ice).
extern const char* const kArenaFileNames[5];

// One vertex of a strip as the writer takes it; colour bytes of 128 draw
// the texture as it is.
struct StripVertex {
    float s, t;
    float x, y, z;
    uint8_t r = 128, g = 128, b = 128;
    bool restart = false;
};

// A strip-geometry file being built: materials by name, strips in file
// order, then the flare records and the trigger boxes.
class StripFileWriter {
public:
    // The material's index, added at the end when new.
    int Material(const std::string& name);
    // A strip of one material: its material header, its strip header with
    // the flags, then the vertices.
    void Strip(const std::string& material, uint32_t flags, const std::vector<StripVertex>& vertices);
    // A flare record: kind 0 glow, 2 halo (other kinds are lights that are
    // no flares).
    void Flare(float kind, int red, int green, int blue, int alpha, float x, float y, float z);
    // A trigger box; the name is cut at 31 characters.
    void Trigger(const std::string& name, float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    // The file: without triggers it ends after the flare block.
    Bytes Finish() const;

    const std::vector<std::string>& Materials() const { return materials; }

private:
    std::vector<std::string> materials;
    std::vector<uint32_t> words;     // strip data so far, without the end record
    Bytes flares;
    int flareCount = 0;
    Bytes triggers;
    int triggerCount = 0;
};

// Appends a quad as its own sub-strip (restarting the strip): a, b along the
// bottom edge, c, d along the top edge, so the strip runs a, c, b, d.
void AppendQuadStrip(std::vector<StripVertex>& strip, const StripVertex& a, const StripVertex& b,
                     const StripVertex& c, const StripVertex& d);

// The arena files for one of kArenaFileNames.
Bytes StadiumGeometryFile(const std::string& name);
Bytes StadiumTextureFile(const std::string& name);
Bytes StadiumLightMapFile(const std::string& name);

// The material names of an arena's geometry, in file order.
std::vector<std::string> StadiumMaterialNames(const std::string& name);
// The animated ribbon boards' frames: "anim12_01" (the material) to "anim12_04".
constexpr int kRibbonFrames = 4;

// The bench figures: "bench01" to "bench04" (seated players), "coach",
// "bench_gp" (the low-detail seated player).
Bytes BenchFigureFile(const std::string& figure);

// The textures the arena code takes from the inventory "textures": the ice
// planes' "icetest_01" and "icetest_02", the skates' "scratch", the glass
// "glassshimmer", the halo "flare1" and the lit models' environment map
// "helmetr".
void WriteArenaSceneTextures(ChunkWriter& w);
// The players' shadow figure "bodyq" and its companion "bodyql".
void WriteShadowTextures(ChunkWriter& w);

// The ice (or floor) picture of an arena: `width` (256 for the league
// rink, 128 for the others) x 512 texels over the rink from board to
// board, the first row at y = -27.432, 8-bit with its palette.
constexpr int kIceTextureHeight = 512;
int IceTextureWidth(const std::string& arena);
Bytes IcePixels(int width, bool ice);

// The seats of an arena's stands, for its crowd: `perRow` metres apart
// along each row, every `rowStep`-th row of the seating bands. A seat's
// position is where the spectator's feet rest (metres); `facing` the angle
// in degrees, counter-clockwise from +x, that looks out over the rink.
// Empty for an arena without stands.
struct StandsSeat {
    float x, y, z, facing;
};
std::vector<StandsSeat> StandsSeats(const std::string& name, float perRow, int rowStep);

void AddStadiumFiles(DiscBuilder& disc);
