/*
 * Collects the sample writers' files and turns them into a disc, as a folder tree or as an image.
 * Put normalises a path and stores or refuses it without telling the writer; a refusal surfaces in
 * Pack, which both outputs run first, so a bad path or a failed writer stops either one. Pack
 * joins the packed files into one archive and builds its directory. WriteTree writes these two
 * beside all the files, while WriteImage and BuildImage take their list from DiscFiles, which
 * leaves packed files inside the archive.
 */
#include "tools/mkdisc/mkdisc.h"
#include "tools/mkdisc/MovieFiles.h"
#include "tools/mkdisc/FEPackageFiles.h"

#include "tools/mkdisc/League.h"
#include "tools/mkdisc/CameraFiles.h"
#include "tools/mkdisc/NisFiles.h"
#include "tools/mkdisc/PlayFiles.h"
#include "tools/mkdisc/SoundFiles.h"
#include "tools/mkdisc/SpeechFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "bWare/inc/bDiscDirectory.h"
#include "tools/mkdisc/FEResourceFiles.h"
#include "tools/mkdisc/FE3DLogoFiles.h"
#include "tools/mkdisc/IsoWriter.h"

namespace fs = std::filesystem;

namespace {

// Archive positions are counted in these units, so a file's start must fall on a multiple of it.
constexpr size_t kSector = 2048;
// Put refuses this name and the archive's, because Pack makes both files itself.
constexpr const char* kDirectoryName = "DIR.BIN";
constexpr const char* kArchiveName = "DATA.BIN";

// Changes ASCII letters only, whatever the locale: "fe\logo.ps2" becomes "FE/LOGO.PS2". Put
// compares paths in this form, which is what makes duplicates match in any case.
std::string normalise(const std::string& path)
{
    std::string s = path;
    for (char& c : s) {
        if (c == '\\')
            c = '/';
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// A path the tree and the image can both hold: relative, with no empty,
// "." or ".." part. The image writer checks the characters.
bool safePath(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.back() == '/')
        return false;
    size_t begin = 0;
    // The index runs one past the last character so that the final part is checked too. In "A//B"
    // the second slash closes an empty part and the path is refused.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(begin, i - begin);
            if (part.empty() || part == "." || part == "..")
                return false;
            begin = i + 1;
        }
    }
    return true;
}

bool writeFile(const fs::path& path, const Bytes& data, std::string* error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) {
        *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace

// Runs after normalising, so "dir.bin" is refused as well. The refused list keeps the path as the
// writer spelled it, for the message.
void DiscBuilder::Put(const std::string& path, Bytes data, bool loose)
{
    std::string name = normalise(path);
    if (!safePath(name) || name == kDirectoryName || name == kArchiveName) {
        refused.push_back(path);
        return;
    }
    // A replaced file keeps its place in the list but takes the new loose flag, so a second add
    // can move a file into or out of the archive.
    for (File& f : files) {
        if (f.path == name) {
            f.data = std::move(data);
            f.loose = loose;
            return;
        }
    }
    files.push_back(File{name, std::move(data), loose});
}

void DiscBuilder::Add(const std::string& path, Bytes data) { Put(path, std::move(data), false); }

void DiscBuilder::AddLoose(const std::string& path, Bytes data) { Put(path, std::move(data), true); }

bool DiscBuilder::Pack(Bytes* directory, Bytes* archive, std::string* error) const
{
    // Writers' failures come before refused paths and are all reported, one to a line; of the
    // refused paths only the first is named.
    if (!failures.empty()) {
        *error = failures.front();
        for (size_t i = 1; i < failures.size(); ++i)
            *error += "\n" + failures[i];
        return false;
    }
    if (!refused.empty()) {
        *error = "a disc cannot hold the path " + refused.front();
        return false;
    }
    // Pointers into files, good for the length of this call because nothing is added to the list
    // meanwhile.
    std::vector<const File*> packed;
    for (const File& f : files)
        if (!f.loose)
            packed.push_back(&f);
    // Sorting makes the archive independent of the order in which writers ran. Paths are unique
    // here, since Put replaces duplicates.
    std::sort(packed.begin(), packed.end(), [](const File* a, const File* b) { return a->path < b->path; });
    directory->clear();
    archive->clear();
    // The archive is made at its full length at once: growing it would copy
    // the whole disc again and again in the writers' memory pool.
    size_t total = 0;
    // Rounds up to whole sectors: 2049 bytes count as 4096, an empty file as 0.
    for (const File* f : packed)
        total += (f->data.size() + kSector - 1) / kSector * kSector;
    archive->reserve(total);
    for (const File* f : packed) {
        // The sector number must still fit 32 bits once DISC_FAD_OFFSET is added to it, and the
        // size has a 32-bit field of its own.
        if (archive->size() / kSector > 0xFFFFFFFFull - DISC_FAD_OFFSET || f->data.size() > 0xFFFFFFFFull) {
            *error = "the archive is too large for its directory at " + f->path;
            return false;
        }
        DirectoryEntry entry;
        entry.Hash = bDirectoryKey(f->path.c_str());
        // The division is exact because the previous pass ended with PutAlign. After a first file
        // of 3000 bytes, which fills two sectors, the second file gets Fad 2. An empty file takes
        // no sector and shares its number with the file after it.
        entry.Fad = static_cast<uint32_t>(archive->size() / kSector);
        // The true length, without the padding that follows in the archive.
        entry.Size = static_cast<uint32_t>(f->data.size());
        unsigned char record[DIRECTORY_ENTRY_SIZE];
        bWriteDirectoryEntry(record, entry);
        PutBytes(*directory, record, sizeof record);
        PutBytes(*archive, f->data.data(), f->data.size());
        PutAlign(*archive, kSector);
    }
    return true;
}

bool DiscBuilder::DiscFiles(std::vector<std::pair<std::string, Bytes>>* out, std::string* error) const
{
    Bytes directory;
    Bytes archive;
    if (!Pack(&directory, &archive, error))
        return false;
    std::string root = std::string(kDiscDataRoot) + "/";
    out->clear();
    out->emplace_back(root + kDirectoryName, std::move(directory));
    out->emplace_back(root + kArchiveName, std::move(archive));
    for (const File& f : files)
        if (f.loose)
            out->emplace_back(root + f.path, f.data);
    return true;
}

bool DiscBuilder::WriteTree(const std::string& outDir, std::string* error) const
{
    // Packing comes before the old tree is removed, so a refused disc leaves the earlier output in
    // place.
    Bytes directory;
    Bytes archive;
    if (!Pack(&directory, &archive, error))
        return false;
    fs::path root = fs::path(outDir) / kDiscDataRoot;
    std::error_code ec;
    // A root that does not exist yet is not an error here; remove_all then just removes nothing.
    fs::remove_all(root, ec);
    if (ec) {
        *error = "cannot remove the old " + root.string() + ": " + ec.message();
        return false;
    }
    auto put = [&](const std::string& path, const Bytes& data) {
        fs::path target = root / path;
        fs::create_directories(target.parent_path(), ec);
        if (ec) {
            *error = "cannot make " + target.parent_path().string() + ": " + ec.message();
            return false;
        }
        return writeFile(target, data, error);
    };
    if (!put(kDirectoryName, directory) || !put(kArchiveName, archive))
        return false;
    for (const File& f : files)
        if (!put(f.path, f.data))
            return false;
    return true;
}

bool DiscBuilder::BuildImage(Bytes* image, std::string* error) const
{
    std::vector<std::pair<std::string, Bytes>> discFiles;
    if (!DiscFiles(&discFiles, error))
        return false;
    return BuildIsoImage(discFiles, image, error);
}

bool DiscBuilder::WriteImage(const std::string& isoPath, std::string* error) const
{
    std::vector<std::pair<std::string, Bytes>> discFiles;
    if (!DiscFiles(&discFiles, error))
        return false;
    // The list holds pointers into discFiles, which must stay alive and unchanged until WriteIso
    // returns.
    std::vector<IsoFile> list;
    for (const auto& f : discFiles)
        list.push_back(IsoFile{f.first, f.second.data(), f.second.size()});
    // Written aside and renamed, so that a build never takes a half-written
    // image for a finished one.
    std::string temporary = isoPath + ".part";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
        *error = "cannot write " + temporary;
        return false;
    }
    // The sink has no way to report a failed write; the failure stays in the stream's state and is
    // checked after the close.
    bool written = WriteIso(list, kDiscDataRoot,
                            [&](const uint8_t* data, size_t n) {
                                out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
                            },
                            error);
    // Closing flushes the last buffered bytes, so a full disk may show up only here. The stream is
    // tested afterwards for that reason.
    out.close();
    if (!written || !out) {
        if (written)
            *error = "cannot write " + temporary;
        std::remove(temporary.c_str());
        return false;
    }
    std::error_code ec;
    fs::rename(temporary, isoPath, ec);
    if (ec) {
        *error = "cannot rename " + temporary + " to " + isoPath + ": " + ec.message();
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Copies the bit pattern and hands it to PutU32, so the bytes come out low first whatever the
// host's order.
void PutF32(Bytes& b, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(b, bits);
}

void PutBytes(Bytes& b, const void* data, size_t n)
{
    // An empty vector's data pointer may be null, so nothing is computed from it.
    if (n == 0)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    b.insert(b.end(), p, p + n);
}

void PutString(Bytes& b, const std::string& s)
{
    PutBytes(b, s.data(), s.size());
    PutU8(b, 0);
}

void PutAlign(Bytes& b, size_t alignment)
{
    // For 2049 bytes and an alignment of 16 the remainder is 1 and 15 zeros are added. An
    // alignment of 0 or 1 adds nothing, and testing it first avoids a remainder by zero.
    if (alignment > 1 && b.size() % alignment)
        b.resize(b.size() + alignment - b.size() % alignment, 0);
}

// Where two writers use one path, the later call's file wins.
void AddTestDiscFiles(DiscBuilder& disc)
{
    AddSystemFiles(disc);
    AddArchiveSamples(disc);
    AddChunkSamples(disc);
    AddOverlayFiles(disc);
    AddFEPackageFiles(disc);
    AddTextureSamples(disc);
    AddEffectsFiles(disc);
    AddModelFiles(disc);
    AddAnimationFiles(disc);
    AddFEAnimFiles(disc);
    AddLeague(disc);
    AddNisFiles(disc);
    AddCameraFiles(disc);
    AddPlayFiles(disc);
    AddScriptFiles(disc);
    AddPeopleFiles(disc);
    AddHeadFiles(disc);
    AddCoachFiles(disc);
    AddEquipmentFiles(disc);
    AddJerseyFiles(disc);
    AddFantasyFiles(disc);
    AddStadiumFiles(disc);
    AddArenaScriptFiles(disc);
    AddCrowdFiles(disc);
    AddSoundFiles(disc);
    AddSpeechFiles(disc);
    AddFEFontFiles(disc);
    AddFEImageFiles(disc);
    AddFE3DLogoFiles(disc);
    AddFELocaleFiles(disc);
    AddMovieFiles(disc);
}
