// What the two package readers share: checked little-endian reads, texts
// that must end inside their field, the bounds a package must keep to, and
// the steps both layouts take the same way.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "Global/src/FEng/FEWideString.h"
#include "bWare/inc/bBytes.h"

class FEGameInterface;
class FEKeyTrack;
class FEEventList;
class FECodeListBox;
class FEListBox;
class FEObject;
class FEPackage;
class FEScript;
struct FEListBoxCell;

namespace FEPkgRead {

// The byte readers every file parser shares, under the readers' short names.
inline uint16_t Load16(const uint8_t* p) { return bLoad16(p); }
inline uint32_t Load32(const uint8_t* p) { return bLoad32(p); }
inline float LoadF32(const uint8_t* p) { return bLoadFloat(p); }

// The text at p when it ends inside the n bytes there; null otherwise.
inline const char* TextIn(const uint8_t* p, size_t n)
{
    return n && std::memchr(p, 0, n) ? reinterpret_cast<const char*>(p) : nullptr;
}

// Limits of the pools the records go to: a name must fit one node.
constexpr size_t FEPKG_MAX_OBJECT_NAME = 2048;  // characters and terminator
constexpr size_t FEPKG_MAX_SCRIPT_NAME = 1024;
// No script writes more than 255 tracks of 16 bytes.
constexpr uint32_t FEPKG_MAX_DATA_BLOCK = 255 * 16;
// The most cells a list or a code list may have, and the most text buffer
// characters a code list may ask for.
constexpr uint32_t FEPKG_MAX_CELLS = 65536;
constexpr uint32_t FEPKG_MAX_STRING_CHARS = 1u << 20;

// A 16-bit text copied out of the image (where it may lie on any byte):
// false when it does not end inside its field or is longer than a text can be.
class WideText {
public:
    // `maxChars` characters at most (the rest of the field is ignored when
    // it ends earlier); with `unterminated`, a field without its terminator
    // is taken whole.
    bool Take(const uint8_t* p, size_t bytes, bool unterminated = false);
    const short* Get() const { return chars; }
    unsigned int Length() const { return length; }

private:
    short chars[FE_WIDESTRING_MAX_LENGTH + 1] = {};
    unsigned int length = 0;
};

// True when the image starts as a tagged package does: the root id, then
// "PkHd" with a version the tagged reader takes. Such an image is the tagged
// reader's to report on.
bool IsTaggedImage(const void* data, size_t size);
// The one warning for a refused package, naming it when its header can be
// read.
void ReportRefusal(const void* data, size_t size, const char* why);

// Keeps a copy of the resource-name block in the package.
bool CopyResourceNames(FEPackage* p, const uint8_t* names, uint32_t size);
// The name at `offset` in the package's copy of a block of `size` bytes;
// null when it does not start and end inside the block.
char* ResourceName(FEPackage* p, uint32_t size, uint32_t offset);

// An object of the kind `type` names; null for type 0. Movies are made as
// movies in both layouts, since the game takes any FE_Movie for one.
FEObject* NewObjectOfType(uint32_t type, FEGameInterface* iface);
// The data block of `size` bytes, cleared so that an object's first frame
// does not depend on what the pool held before; false when too large.
bool SetDataBlock(FEObject* obj, uint32_t size);

bool ListSizeFits(uint32_t columns, uint32_t rows);
bool CodeListSizeFits(uint32_t visibleColumns, uint32_t visibleRows, uint32_t bufferColumns, uint32_t bufferRows);
bool StringPoolFits(uint32_t count, uint32_t size);
// Sets a list cell's type. The cell's text and its rectangle share storage,
// so a cell that becomes a text cell starts with no text, never with a
// rectangle's bits read as one.
void SetListCellType(FEListBox* list, FEListBoxCell* cell, uint32_t type);

// A loaded code list starts at its first cell, its layout and cells filled
// from its data.
void SettleLoadedCodeList(FECodeListBox* list);

// A track's description; false when its values are larger than a key holds.
bool SetTrackInfo(FEKeyTrack* track, uint8_t paramType, uint8_t paramSize, uint8_t interpType, uint8_t interpAction);
// n events of 12 bytes from p; false when a script cannot hold that many.
bool ReadEvents(FEEventList* events, const uint8_t* p, uint32_t n);
// Writes the current script's tracks at time 0 into the data block, each
// only when it fits there.
void EvaluateInitialPose(FEObject* obj, FEScript* script);

// Chain targets named by ID while a package is read, resolved once all of
// an object's scripts exist.
using PendingChains = std::vector<std::pair<FEScript*, uint32_t>>;
void SetPendingChain(PendingChains& chains, FEScript* script, uint32_t id);
void DropPendingChain(PendingChains& chains, FEScript* script);
// Points each of obj's scripts with a pending ID at obj's script with that
// ID. With an interface, a missing target is reported through it.
void ResolvePendingChains(PendingChains& chains, FEObject* obj, FEGameInterface* warnTo);

} // namespace FEPkgRead
