// The test-disc builder: every writer adds its files to one DiscBuilder,
// which lays out the disc tree, packs the archive and writes the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The data root on the disc: every file of the game lies beneath it.
constexpr const char* kDiscDataRoot = "KREXPRO";

class DiscBuilder {
public:
    // path is relative to the data root "KREXPRO", written with '/', e.g.
    // "fe/packages.cmn"; it is kept upper-cased, as the disc stores names.
    // The file is packed into "DATA.BIN" and listed in "DIR.BIN". Adding a
    // path twice (in any case) replaces the first file.
    void Add(const std::string& path, Bytes data);
    // Files that must stay outside "DATA.BIN" (the module folder, the
    // overlays): path relative to the data root as for Add.
    void AddLoose(const std::string& path, Bytes data);

    struct File {
        std::string path;  // upper case, '/' separated, relative to the data root
        Bytes data;
        bool loose;
    };
    const std::vector<File>& Files() const { return files; }

    // The archive and its directory: the packed files in path order, each
    // starting on a 2048-byte sector boundary, and one record per file with
    // its key, first sector inside the archive and size. False when a path
    // was refused or the archive would not fit the records' fields.
    bool Pack(Bytes* directory, Bytes* archive, std::string* error) const;
    // Writes the tree outDir/KREXPRO/... : every file (packed ones too, so the
    // folder can stand in for the disc), "DIR.BIN" and "DATA.BIN". An older
    // outDir/KREXPRO is removed first.
    bool WriteTree(const std::string& outDir, std::string* error) const;
    // Writes the disc image: KREXPRO/DIR.BIN, KREXPRO/DATA.BIN and the loose
    // files. The file appears whole or not at all.
    bool WriteImage(const std::string& isoPath, std::string* error) const;
    // The same image in memory, for tests.
    bool BuildImage(Bytes* image, std::string* error) const;
    // A writer that cannot make its file (a source it builds from is bad)
    // says why; the disc is then refused with that message.
    void Refuse(const std::string& why) { failures.push_back(why); }

private:
    void Put(const std::string& path, Bytes data, bool loose);
    // Every file of the disc with its path from the disc root, the archive
    // and its directory made on the way.
    bool DiscFiles(std::vector<std::pair<std::string, Bytes>>* out, std::string* error) const;

    std::vector<File> files;
    std::vector<std::string> refused;  // paths that cannot go on a disc
    std::vector<std::string> failures;
};

// Sample sets: each adds the files that exercise one group of formats.
void AddSystemFiles(DiscBuilder& disc);     // module folder and images
void AddArchiveSamples(DiscBuilder& disc);  // ".cmn" archives, both LZ formats
void AddChunkSamples(DiscBuilder& disc);    // chunked asset files
void AddOverlayFiles(DiscBuilder& disc);    // the four overlay files, loose beside the archive
void AddTextureSamples(DiscBuilder& disc);  // splash, glow and loading-animation textures
void AddModelFiles(DiscBuilder& disc);      // the rigid models of a match
void AddAnimationFiles(DiscBuilder& disc);  // people skeleton trees and the animation package
void AddFEAnimFiles(DiscBuilder& disc);     // the front end's idle animations, "fe/AnimsFE.pck"
void AddScriptFiles(DiscBuilder& disc);     // the computer players' decision scripts, assembled
void AddPeopleFiles(DiscBuilder& disc);     // skater and goalie body meshes with their textures
void AddHeadFiles(DiscBuilder& disc);       // the reference head, expressions, face shapes, faces and masks
void AddCoachFiles(DiscBuilder& disc);      // the coaches' uniform textures
void AddEquipmentFiles(DiscBuilder& disc);  // equipment, referee and rigid prop models and their textures
void AddJerseyFiles(DiscBuilder& disc);     // the jersey archive: team sets, goalie gear, helmets, gloves, fonts
void AddFantasyFiles(DiscBuilder& disc);    // the fantasy arenas' character packs
void AddCrowdFiles(DiscBuilder& disc);      // the spectators: models, crowd placement, fan textures
void AddStadiumFiles(DiscBuilder& disc);    // the arenas' geometry, textures and light maps, the bench figures
void AddArenaScriptFiles(DiscBuilder& disc);  // the arenas' scripts, their includes and the two event lists
// Every file of the test disc.
void AddTestDiscFiles(DiscBuilder& disc);

// The module files AddSystemFiles writes, in load order, and their folder.
extern const char* const kSystemModuleNames[11];
constexpr const char* kSystemFolder = "IRX";
constexpr const char* kSystemImageName = "IOPRP280.IMG";

// Little-endian helpers shared by the writers.
inline void PutU8(Bytes& b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
inline void PutU16(Bytes& b, uint32_t v) { PutU8(b, v); PutU8(b, v >> 8); }
inline void PutU32(Bytes& b, uint32_t v) { PutU16(b, v); PutU16(b, v >> 16); }
void PutF32(Bytes& b, float v);
void PutBytes(Bytes& b, const void* data, size_t n);
void PutString(Bytes& b, const std::string& s);  // with its terminator
// Zero bytes up to the next multiple of alignment.
void PutAlign(Bytes& b, size_t alignment);
