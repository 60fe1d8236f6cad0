// Save images from a memory card: arbitrary bytes handed to the database the
// way a load from the card hands them, over the test disc's league. An image
// that is refused must leave the database exactly as it was; one that is
// taken must save again and load again, and so must the settings saved
// after it.
//
// Byte 0 of the input steers the load, the rest is the image:
//   bits 0-1  image type (settings, season, tournament, franchise)
//   bit  2    fix the checksums up first, so the checks behind them run
//   bit  7    (with bit 2) only the outer checksum over the bytes as they
//             are; otherwise the image goes through its reader and writer and
//             every inner checksum (settings record, custom teams) is fixed too
//   bits 3-4  size: 0 and 1 the image's exact size (the rest cut or padded
//             with zeros), 2 the rest as it is, 3 the exact size off by
//             -4, -1, +1 or +4 (bits 5-6)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/common/DBFuzzSupport.h"

namespace {

struct tState {
    cDBManager* manager = nullptr;
    std::vector<uint8_t> pristine;  // the snapshot of a freshly built database
};

tState gState;

void Start()
{
    eeSetWarningsQuiet(true);
    dbfuzz::UseScratchUserFolder("krexpro-fuzz-saveimage");
    dbfuzz::UseHostFolder(dbfuzz::TestDiscDir());
    gState.manager = new cDBManager;
    gState.pristine = dbfuzz::Snapshot(gState.manager);
}

void Fail(const char* what)
{
    eeSetWarningsQuiet(false);
    eeWarn(what);
    std::abort();
}

// Reads the image into its struct, gives every inner record that claims to
// be in use its right checksum, writes it back and seals it.
template <class T>
void Normalise(uint8_t* image, void (*read)(const uint8_t*, T*), void (*write)(const T&, uint8_t*), void (*fix)(T*))
{
    T* f = static_cast<T*>(std::calloc(1, sizeof(T)));
    read(image, f);
    fix(f);
    f->checkSum = ImageCheckSum(*f);
    write(*f, image);
    std::free(f);
}

template <size_t N>
void FixTeams(tFETeamFile (&teams)[N])
{
    for (tFETeamFile& t : teams) {
        if (t.checkSum != 0)
            t.checkSum = ImageCheckSum(t);
    }
}

void FixUp(eFILE_TYPE type, uint8_t* image)
{
    switch (type) {
    case eSETTINGS_FILE:
        Normalise<tFEGameFile>(image, ReadGameFile, WriteGameFile,
                               [](tFEGameFile* f) { f->settings.checkSum = ImageCheckSum(f->settings); });
        break;
    case eSEASON_FILE:
        Normalise<tFESeasonFile>(image, ReadSeasonFile, WriteSeasonFile,
                                 [](tFESeasonFile* f) { FixTeams(f->customTeams); });
        break;
    case eTOURNEY_FILE:
        Normalise<tFETourneyFile>(image, ReadTourneyFile, WriteTourneyFile,
                                  [](tFETourneyFile* f) { FixTeams(f->customTeams); });
        break;
    case eFRANCHISE_FILE:
        Normalise<tFEFranchiseFile>(image, ReadFranchiseFile, WriteFranchiseFile,
                                    [](tFEFranchiseFile* f) { FixTeams(f->customTeams); });
        break;
    default:
        break;
    }
}

// A database that took an image saves it again, and that save loads.
void CheckRoundTrip(eFILE_TYPE type, unsigned imageSize)
{
    std::vector<uint8_t> again(imageSize);
    if (!gState.manager->GetSaveImage(type, again.data(), imageSize, "again", false))
        Fail("a loaded image could not be saved again");
    if (!gState.manager->SetSaveImage(type, again.data(), imageSize))
        Fail("an image saved from a loaded one was refused");
    // The settings as a running season or bracket saves them: from the
    // league kept aside.
    std::vector<uint8_t> settings(FE_GAME_FILE_SIZE);
    if (!gState.manager->GetSaveImage(eSETTINGS_FILE, settings.data(), FE_GAME_FILE_SIZE, nullptr, true))
        Fail("the settings could not be saved after a load");
    if (!gState.manager->SetSaveImage(eSETTINGS_FILE, settings.data(), FE_GAME_FILE_SIZE))
        Fail("settings saved after a load were refused");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (Start(), true);
    (void)started;
    if (size < 1 || size > FE_SEASON_FILE_SIZE + 64)
        return 0;

    const uint8_t control = data[0];
    const eFILE_TYPE type = static_cast<eFILE_TYPE>(control & 3);
    const unsigned imageSize = GetSaveImageSize(type);
    const uint8_t* payload = data + 1;
    const size_t payloadSize = size - 1;

    size_t length = imageSize;
    switch ((control >> 3) & 3) {
    case 2:
        length = payloadSize;
        break;
    case 3: {
        static const int deltas[4] = {-4, -1, 1, 4};
        length = static_cast<size_t>(static_cast<int>(imageSize) + deltas[(control >> 5) & 3]);
        break;
    }
    default:
        break;
    }
    // Exactly as large as the image, so the sanitiser sees any read past it.
    uint8_t* image = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    std::memset(image, 0, length);
    std::memcpy(image, payload, payloadSize < length ? payloadSize : length);
    if ((control & 4) && length >= imageSize) {
        if (control & 0x80)
            dbfuzz::SealImage(image, imageSize);
        else
            FixUp(type, image);
    }

    const std::vector<uint8_t> before = dbfuzz::Snapshot(gState.manager);
    const bool taken = gState.manager->SetSaveImage(type, image, static_cast<unsigned>(length));
    std::free(image);
    if (!taken) {
        if (dbfuzz::Snapshot(gState.manager) != before)
            Fail("a refused image changed the database");
        return 0;
    }
    if (length != imageSize)
        Fail("an image of the wrong size was taken");
    CheckRoundTrip(type, imageSize);
    // Back to the league as built, for the next input.
    dbfuzz::Restore(gState.manager, gState.pristine);
    return 0;
}
