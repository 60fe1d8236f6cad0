// The package manager through the real path: images out of the package
// archive, the engine, the game interface and the screen registry.
#include <set>
#include <string>
#include <vector>

#include "Global/src/fe/PKDefault.h"
#include "bWare/inc/bDiscDirectory.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "host/cdvd/cdvd.h"
#include "bWare/inc/bStrings.h"
#include "pkg_Fixture.h"
#include "tools/mkdisc/ArchiveWriter.h"

using namespace pkgtest;

namespace {

// Matches the file name exactly, case included. A name that isn't in the list gives an empty
// image, so a mistyped name shows up as a size mismatch in the caller.
const Bytes& ImageOf(const char* fileName)
{
    // Built on the first call and kept for the rest of the run, so the references handed out stay
    // valid.
    static const std::vector<FEPackageFile> files = FEPackageFiles();
    for (const FEPackageFile& f : files)
        if (f.fileName == fileName)
            return f.image;
    // Static as well, because a reference to it is returned and a local one would dangle.
    static const Bytes none;
    return none;
}

}  // namespace

// Keys are compared as hashes, so each expected string must give exactly the hash the loader
// computes. Names that differ only in case share a key, and the name is cut at its first dot:
// "two.dots.fng" is keyed as "two", not "two.dots".
TEST(PkgNames, ArchiveKeyIsTheBaseNameOnlyForRootedNames)
{
    struct Case {
        const char* name;
        const char* key;
    } cases[] = {
        {"pkg_menu.fng", "pkg_menu"},
        {"PKG_Menu.FNG", "pkg_menu"},
        {"\\FE\\Screens/PKG_Menu.fng", "pkg_menu"},
        {"fe\\screens\\pkg_menu.fng", "fe\\screens\\pkg_menu"},  // not rooted: folders kept
        {"two.dots.fng", "two"},
        {"noextension", "noextension"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cPKLoader::PackageKey(c.name), bStringHash(c.key)) << c.name;
}

// Both slashes count as separators, even mixed in one path. A path that ends in a separator gives
// an empty string, not null, so callers can go on to compare the result.
TEST(PkgNames, GetFileNameIsThePartAfterTheLastSeparator)
{
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {{"a/b\\c.fng", "c.fng"}, {"\\x\\y.fng", "y.fng"}, {"plain.fng", "plain.fng"}, {"end/", ""}};
    for (const Case& c : cases)
        EXPECT_STREQ(cPKManager::GetFileName(c.path), c.name) << c.path;
}

TEST(PkgNames, RegistryHolds128DistinctNamesAndMatchesAnyCase)
{
    ASSERT_EQ(NumRegisteredPackageNames(), 128u);
    // Names are lowered before they go into the set, so two entries that differ only in case would
    // fall together and leave fewer than 128.
    std::set<std::string> names;
    for (unsigned i = 0; i < NumRegisteredPackageNames(); ++i) {
        std::string n = RegisteredPackageName(i);
        for (char& ch : n)
            ch = FELowerCase(ch);
        names.insert(n);
    }
    EXPECT_EQ(names.size(), 128u);
    // Lookups in upper and lower case both succeed, and the class name need not resemble the file
    // name, so it can't be derived from it.
    EXPECT_STREQ(RegisteredScreenClass("UNLOCKEDITEMS.FNG"), "cPKTieBreaker");
    EXPECT_STREQ(RegisteredScreenClass("LINK_MATCH.FNG"), "cPKLinkMatch");
    EXPECT_STREQ(RegisteredScreenClass("pause_menu_frame.fng"), "cPKPauseMenuNew");
    EXPECT_STREQ(RegisteredScreenClass("game star_franchise.fng"), "cPKFranchiseStars");
    EXPECT_STREQ(RegisteredScreenClass("z_credits_2004.fng"), "cPKKrexCredits");
    EXPECT_STREQ(RegisteredScreenClass("pkg_menu.fng"), "cPKDefault");
}

// Each request is checked three ways: the bytes, the size and whether the default stood in. The
// second case shows that a rooted path in another case reaches the same image as the plain name.
TEST_F(PkgTest, LoaderReadsCompressedImagesAndStandsInWithDefault)
{
    struct Case {
        const char* asked;
        const char* expected;
        bool stand_in;
    } cases[] = {
        {"pkg_menu.fng", "pkg_menu.fng", false},
        {"\\fe\\Menus\\PKG_MENU.FNG", "pkg_menu.fng", false},
        {"not_on_the_disc.fng", "default.fng", true},
    };
    for (const Case& c : cases) {
        unsigned size = 0;
        unsigned char* data = pk->GetPackage(c.asked, &size);
        ASSERT_NE(data, nullptr) << c.asked;
        const Bytes& want = ImageOf(c.expected);
        // Must hold before the next check, which reads size bytes from data.
        ASSERT_EQ(size, want.size()) << c.asked;
        EXPECT_EQ(Bytes(data, data + size), want) << c.asked;
        // The flag describes the latest GetPackage call, so it has to be read before the next
        // request.
        EXPECT_EQ(pk->mPKLoader->mbLastWasDefault, c.stand_in) << c.asked;
        // The buffer belongs to the caller, which gives it back with bFree.
        bFree(data);
    }
}

TEST_F(PkgTest, ArchiveWithoutDefaultGivesNothingForAMissingPackage)
{
    // The old manager goes down before its disc is replaced. The instance pointer is read again
    // after Initialize, since pk still points to the one that was shut down.
    cPKManager::Shutdown();
    ArchiveWriter writer;
    // The only entry in the archive, so neither the requested package nor a default can be found
    // in it.
    writer.Add(bStringHash("pkg_menu"), ImageOf("pkg_menu.fng"), ArchiveWriter::STORED);
    UseDataRootDisc({{"fe/packages.cmn", writer.Write()}});
    cPKManager::Initialize();
    pk = cPKManager::mpPKManagerInstance;
    // Starts at 1 so that the 0 checked below must have been written by GetPackage.
    unsigned size = 1;
    EXPECT_EQ(pk->GetPackage("missing.fng", &size), nullptr);
    EXPECT_EQ(size, 0u);
    // A load that finds no image leaves both sides alone: the engine has no package and the
    // manager has no screen.
    pk->LoadPackage("missing.fng");
    EXPECT_EQ(engine.PackList.GetNumPackages(), 0u);
    EXPECT_TRUE(pk->mPackageList->IsEmpty());
}

// One load fills two records: the engine's FEPackage and the manager's cPackage screen. Both are
// found by name in any case.
TEST_F(PkgTest, LoadedPackageIsRegisteredWithItsScreen)
{
    pk->LoadPackage("PKG_Menu.fng");
    FEPackage* pkg = Active("pkg_menu.fng");
    ASSERT_NE(pkg, nullptr);
    // A mask with one bit per pad; 255 sets the low eight.
    EXPECT_EQ(pkg->Controllers, 255u);
    EXPECT_EQ(pkg->bExecuting, 1);
    EXPECT_EQ(pk->FindFEPackage("PKG_MENU.FNG"), pkg);
    cPackage* screen = pk->FindPackage("pkg_menu.fng");
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(dynamic_cast<cPKDefault*>(screen), nullptr);
    // The screen's name is in lower case although the load asked for "PKG_Menu.fng".
    EXPECT_STREQ(screen->GetName(), "pkg_menu.fng");
    EXPECT_EQ(pk->FindObject("pkg_menu.fng", "btn_menu4"), pkg->FindObjectByName("btn_menu4"));
    // Any registered package answers for an object its own package lacks.
    EXPECT_EQ(pk->FindObject("nowhere.fng", "gr_menuSelector"), pkg->FindObjectByName("gr_menuSelector"));
    // Null comes back once no registered package has the object.
    EXPECT_EQ(pk->FindObject("pkg_menu.fng", "no_such_object"), nullptr);
}

TEST_F(PkgTest, MissingPackageIsTheDefaultUnderTheRequestedName)
{
    pk->LoadPackage("Awards.fng");
    FEPackage* pkg = Active("awards.fng");
    ASSERT_NE(pkg, nullptr);
    // The package keeps the spelling of the request, while the screen's name below is lowered.
    // Comparisons between the two must ignore case.
    EXPECT_STREQ(pkg->GetName(), "Awards.fng");
    // This object shows that the contents are those of the default image, whatever the package is
    // called.
    EXPECT_NE(pkg->FindObjectByName("DEFAULT_IMAGE"), nullptr);
    cPackage* screen = pk->FindPackage("awards.fng");
    ASSERT_NE(screen, nullptr);
    // The registry went by the requested name: the awards screen's class, which
    // stands as a default screen until it is built.
    EXPECT_STREQ(screen->GetName(), "awards.fng");
    EXPECT_STREQ(RegisteredScreenClass(screen->GetName()), "cPKAwards");
    EXPECT_EQ(Active("default"), nullptr);
}

// Preloaded packages wait in the engine's idle list, registered with the manager but without a
// screen. The grandchild is pushed by child a, so finding it here shows that preloading also
// follows the pushes of preloaded packages.
TEST_F(PkgTest, PushTargetsArePreloadedExceptHelpScreens)
{
    pk->LoadPackage("pkg_parent.fng");
    ASSERT_NE(Active("pkg_parent.fng"), nullptr);
    for (const char* name : {"pkg_child_a.fng", "pkg_child_b.fng", "pkg_grandchild.fng"}) {
        FEPackage* idle = Idle(name);
        ASSERT_NE(idle, nullptr) << name;
        // The mark that sends a package back to the idle list when it is taken down, as the
        // sibling test below relies on.
        EXPECT_EQ(idle->bUseIdleList, 1) << name;
        EXPECT_EQ(idle->Controllers, 255u) << name;
        EXPECT_EQ(pk->FindFEPackage(name), idle) << name;
        EXPECT_EQ(pk->FindPackage(name), nullptr) << name;  // no screen until shown
    }
    EXPECT_EQ(Idle("h_pkg_help.fng"), nullptr);
    EXPECT_EQ(pk->FindFEPackage("h_pkg_help.fng"), nullptr);
}

TEST_F(PkgTest, PackageWithNoPreloadFlagPreloadsNothing)
{
    pk->LoadPackage("pkg_nopreload.fng");
    ASSERT_NE(Active("pkg_nopreload.fng"), nullptr);
    // Counts the whole idle list, so a preload under an unexpected name would fail here too.
    EXPECT_EQ(engine.IdleList.GetNumElements(), 0u);
}

TEST_F(PkgTest, NewChildReplacesItsSiblingAndTakesItsPads)
{
    pk->LoadPackage("pkg_parent.fng");
    FEPackage* parent = Active("pkg_parent.fng");
    ASSERT_NE(parent, nullptr);
    // The child gets only the pad that pushed it, so its mask becomes 0x01 rather than the
    // parent's 255.
    Press(0, FE_OPTIONAL1);  // pad 0 pushes child a
    FEPackage* a = Active("pkg_child_a.fng");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->pParentPackage, parent);
    EXPECT_EQ(a->Controllers, 0x01u);
    EXPECT_NE(pk->FindPackage("pkg_child_a.fng"), nullptr);

    // Set by hand so that the 0 checked below proves the enabling message reached the screens.
    cPackage::mDisabled = 1;
    Press(1, FE_OPTIONAL2);  // pad 1 pushes child b beside it
    FEPackage* b = Active("pkg_child_b.fng");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Active("pkg_child_a.fng"), nullptr);
    // Pad 1's own bit 0x02 joined with 0x01 taken over from child a gives 0x03.
    EXPECT_EQ(b->Controllers, 0x03u);
    // The screen goes when its package leaves the active list, even though the package itself is
    // kept.
    EXPECT_EQ(pk->FindPackage("pkg_child_a.fng"), nullptr);
    // "ENABLE INPUTS" went to the screens.
    EXPECT_EQ(cPackage::mDisabled, 0);
    // A preloaded child goes back to the idle list, still registered.
    EXPECT_EQ(Idle("pkg_child_a.fng"), a);
}

// Pad 0 travels down the chain from parent to child a to grandchild. Unloading the middle package
// has to remove everything below it and hand the pad back to the parent, or pad 0 would be left
// with no package listening to it.
TEST_F(PkgTest, UnloadingTakesChildrenAndTheirPadsAlong)
{
    pk->LoadPackage("pkg_parent.fng");
    FEPackage* parent = Active("pkg_parent.fng");
    ASSERT_NE(parent, nullptr);
    Press(0, FE_OPTIONAL1);  // child a, for pad 0
    FEPackage* a = Active("pkg_child_a.fng");
    ASSERT_NE(a, nullptr);
    Press(0, FE_RTRIGGER2);  // child a pushes the grandchild
    FEPackage* g = Active("pkg_grandchild.fng");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->pParentPackage, a);
    // Pad 0 has left the parent for the child.
    EXPECT_EQ(parent->Controllers & 1u, 0u);

    // Unloaded through the engine rather than the manager, yet the manager's screens must follow.
    engine.UnloadPackage(a);
    EXPECT_EQ(Active("pkg_child_a.fng"), nullptr);
    EXPECT_EQ(Active("pkg_grandchild.fng"), nullptr);
    EXPECT_EQ(pk->FindPackage("pkg_grandchild.fng"), nullptr);
    EXPECT_EQ(parent->Controllers & 1u, 1u);  // the pads came back to the parent
}

TEST_F(PkgTest, FreeAllPackagesFreesIdlePackagesToo)
{
    pk->LoadPackage("pkg_parent.fng");
    pk->LoadPackage("pkg_menu.fng");
    // Without an idle package the later check for an empty idle list would prove nothing.
    ASSERT_GT(engine.IdleList.GetNumElements(), 0u);
    pk->FreeAllPackages();
    EXPECT_EQ(engine.PackList.GetNumPackages(), 0u);
    EXPECT_EQ(engine.IdleList.GetNumElements(), 0u);
    EXPECT_TRUE(pk->mFEPackageList->IsEmpty());
    EXPECT_TRUE(pk->mPackageList->IsEmpty());
}

// What was said to every screen goes with the screens: the next ones never
// hear it. What was said to the game or the sound is not theirs.
TEST_F(PkgTest, FreeAllPackagesDropsTheMessagesToAllOfThem)
{
    pk->LoadPackage("pkg_menu.fng");
    // Four targets are interleaved, dropped and kept in turn, so the check below covers both which
    // messages survive and their order.
    engine.QueueMessage(0x1234u, nullptr, nullptr, FEMsgTarget(FE_MsgBroadcast), 0);
    engine.QueueMessage(0x2345u, nullptr, nullptr, FEMsgTarget(FE_MsgGame), 0);
    engine.QueueMessage(0x3456u, nullptr, nullptr, FEMsgTarget(FE_MsgAllPackages), 0);
    engine.QueueMessage(0x4567u, nullptr, nullptr, FEMsgTarget(FE_MsgSound), 0);
    // An overlay's push asked for while the screens were not running.
    engine.QueuePackagePush("pkg_parent.fng", nullptr, 0);
    pk->FreeAllPackages();
    // Gathers the IDs in queue order; of the four only the game's and the sound's remain.
    std::vector<unsigned> left;
    for (FEMinNode* n = engine.MsgQ.GetHead(); n != nullptr; n = n->GetNext())
        left.push_back(static_cast<FEMessageNode*>(n)->MsgID);
    EXPECT_EQ(left, (std::vector<unsigned>{0x2345u, 0x4567u}));
    // A queued push takes effect when a frame runs, so one is run here to bring out any that was
    // left behind.
    Frame();
    EXPECT_EQ(engine.PackList.GetNumPackages(), 0u) << "the overlay came up over the next screens";
}

// A package the engine pushed again while its registered copy was up is a
// second copy: freeing the screens frees it too, or it would draw with the
// fonts and images freed with them.
TEST_F(PkgTest, FreeAllPackagesFreesASecondCopyTheEnginePushed)
{
    pk->LoadPackage("pkg_menu.fng");
    ASSERT_NE(Active("pkg_menu.fng"), nullptr);
    // Pushed straight through the engine, so the manager's lookup by name still finds the first
    // package.
    FEPackage* copy = engine.PushPackage("pkg_menu.fng", 0, 0, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, pk->FindFEPackage("pkg_menu.fng")) << "the registered one is the first";
    // Freeing only what the registry lists would miss the copy; the engine's own package count
    // below would then not be 0.
    pk->FreeAllPackages();
    EXPECT_EQ(engine.PackList.GetNumPackages(), 0u);
    EXPECT_EQ(engine.IdleList.GetNumElements(), 0u);
    EXPECT_TRUE(pk->mFEPackageList->IsEmpty());
}

TEST_F(PkgTest, FreePackageUnloadsActiveAndIdlePackagesForGood)
{
    pk->LoadPackage("pkg_parent.fng");
    // Taken out of the idle list and the registry alike, so a later load under this name can't
    // pick up the old package.
    pk->FreePackage("pkg_child_b.fng");  // idle
    EXPECT_EQ(Idle("pkg_child_b.fng"), nullptr);
    EXPECT_EQ(pk->FindFEPackage("pkg_child_b.fng"), nullptr);
    pk->FreePackage("pkg_parent.fng");  // active: the packages only it pushes go with it
    EXPECT_EQ(Active("pkg_parent.fng"), nullptr);
    EXPECT_EQ(Idle("pkg_child_a.fng"), nullptr);
    EXPECT_EQ(Idle("pkg_grandchild.fng"), nullptr);
    EXPECT_TRUE(pk->mFEPackageList->IsEmpty());
    EXPECT_TRUE(pk->mPackageList->IsEmpty());
    pk->FreePackage("never_loaded.fng");  // nothing to do
}

// Follows one package between the engine's active and idle lists. bExecuting, bUseIdleList and the
// list it sits in change separately, so each step checks them separately.
TEST_F(PkgTest, ShowHidePauseAndResume)
{
    pk->LoadPackage("pkg_menu.fng");
    FEPackage* pkg = Active("pkg_menu.fng");
    ASSERT_NE(pkg, nullptr);
    // A screen of our own under the package's name watches the calls.
    pk->RemPackage("pkg_menu.fng");
    RecordingScreen* screen = AddRecorder("pkg_menu.fng");

    pk->RemPackageFromFeng("pkg_menu.fng");
    EXPECT_EQ(Active("pkg_menu.fng"), nullptr);
    EXPECT_EQ(Idle("pkg_menu.fng"), pkg);
    EXPECT_EQ(pkg->bUseIdleList, 1);
    // Hiding moves the package to the idle list but doesn't stop it; only pausing clears this
    // flag.
    EXPECT_EQ(pkg->bExecuting, 1);
    EXPECT_EQ(screen->deactivations, 1);

    // Pausing a hidden package only stops it and deactivates its screen.
    pk->PausePackageInFeng("pkg_menu.fng", true);
    EXPECT_EQ(Idle("pkg_menu.fng"), pkg);
    EXPECT_EQ(pkg->bExecuting, 0);
    // The screen was already deactivated by hiding, so a screen must cope with two deactivations
    // in a row.
    EXPECT_EQ(screen->deactivations, 2);

    // Resuming does more than restart the package: it also brings it back from the idle list,
    // clears bUseIdleList and activates the screen.
    pk->PausePackageInFeng("pkg_menu.fng", false);
    EXPECT_EQ(Active("pkg_menu.fng"), pkg);
    EXPECT_EQ(Idle("pkg_menu.fng"), nullptr);
    EXPECT_EQ(pkg->bExecuting, 1);
    EXPECT_EQ(pkg->bUseIdleList, 0);
    EXPECT_EQ(screen->activations, 1);

    pk->RemPackageFromFeng("pkg_menu.fng");
    pk->AddPackageToFeng("pkg_menu.fng", true);
    EXPECT_EQ(Active("pkg_menu.fng"), pkg);
    EXPECT_EQ(pkg->bUseIdleList, 1);  // left as it was
    EXPECT_EQ(screen->activations, 2);
    // The package is already up, and this call neither activates its screen again nor adds a
    // second copy.
    pk->AddPackageToFeng("pkg_menu.fng", false);
    EXPECT_EQ(screen->activations, 2);
    EXPECT_EQ(engine.PackList.GetNumPackages(), 1u);
}

// The second argument of AddRecorder is the answer the recorder gives. Screens are asked in the
// order they were added, so the first refuses, the second takes the data and the third isn't
// asked.
TEST_F(PkgTest, SetCellDataStopsAtTheFirstScreenThatTakesIt)
{
    RecordingScreen* first = AddRecorder("one.fng", false);
    RecordingScreen* second = AddRecorder("two.fng", true);
    RecordingScreen* third = AddRecorder("three.fng", true);
    EXPECT_TRUE(game.SetCellData(nullptr, 1, 2));
    EXPECT_EQ(first->cellCalls, 1);
    EXPECT_EQ(second->cellCalls, 1);
    EXPECT_EQ(third->cellCalls, 0);
    pk->RemPackage("TWO.FNG");
    pk->RemPackage("three.fng");
    // The recorder still listed refuses, so the call as a whole reports false.
    EXPECT_FALSE(game.SetCellData(nullptr, 1, 2));
}

TEST_F(PkgTest, AScreenMayRemoveItselfAndOthersWhileMessagesFanOut)
{
    // Takes screens off the manager's list while the manager is walking it to deliver a message.
    struct Remover : RecordingScreen {
        using RecordingScreen::RecordingScreen;
        void NotificationMessage(unsigned msg, FEObject* o, unsigned m, FEPackage* p) override
        {
            // Recorded first, since nothing of this object may be used once it has taken itself
            // off the list.
            RecordingScreen::NotificationMessage(msg, o, m, p);
            cPKManager::mpPKManagerInstance->RemPackage("victim.fng");
            cPKManager::mpPKManagerInstance->RemPackage("remover.fng");
        }
    };
    Remover* remover = new Remover("remover.fng");
    // Added ahead of the other two, so the order is remover, victim, last. The walk loses both the
    // screen it is on and the one after it, and a next pointer saved before the call would lead to
    // the removed victim.
    pk->mPackageList->AddTail(remover);
    AddRecorder("victim.fng");
    RecordingScreen* last = AddRecorder("last.fng");
    pk->NotificationMessage(FEHashUpper("PING"), nullptr, 1, nullptr);
    EXPECT_EQ(pk->FindPackage("victim.fng"), nullptr);
    EXPECT_EQ(pk->FindPackage("remover.fng"), nullptr);
    // Exactly one: the walk neither stopped at the gap nor started over.
    EXPECT_EQ(last->Count(FEHashUpper("PING")), 1u);
}

// The test disc's own archive, found through the disc's archive directory,
// serves the same packages.
TEST_F(PkgTest, TestDiscServesThePackagesThroughItsArchive)
{
    // Comes first, while the file system the manager was started on is still up.
    cPKManager::Shutdown();
    // Start again from an empty drive, as the program does.
    FileSystemTest::TearDown();
    // Called by its qualified name so that only the file system part of the fixture starts again,
    // without the rest of the PkgTest setup.
    FileSystemTest::SetUp();
    char error[300];
    ASSERT_TRUE(cdvdInsertImage(KREXPRO_TEST_DISC, error, sizeof error)) << error;
    static const char* const kModules[] = {"SIO2MAN.IRX", "MTAPMAN.IRX", "PADMAN.IRX", "LIBSD.IRX",
                                           "SDRDRV.IRX",  "MCMAN.IRX",   "MCSERV.IRX", "DEV9.IRX",
                                           "USBD.IRX",    "USBKB.IRX",   "STREAM.IRX"};
    char* modules[11];
    // Copied without const because the reboot call takes plain char pointers. The count 11 appears
    // in the array, the loop and the call, and must match the list.
    for (int i = 0; i < 11; ++i)
        modules[i] = const_cast<char*>(kModules[i]);
    ASSERT_EQ(bRebootPS2("KREXPRO\\IRX\\", "IOPRP280.IMG", modules, 11), 0);
    bFileInit();
    // Checked before the directory is loaded, so a missing archive stops the test here and not in
    // a later lookup.
    ASSERT_TRUE(bFileExists("KREXPRO\\DATA.BIN"));
    bLoadDirectoryFile("KREXPRO\\DIR.BIN", "KREXPRO\\DATA.BIN");
    cPKManager::Initialize();
    pk = cPKManager::mpPKManagerInstance;
    pk->LoadPackage("pkg_parent.fng");
    ASSERT_NE(Active("pkg_parent.fng"), nullptr);
    EXPECT_NE(Idle("pkg_grandchild.fng"), nullptr);
    // Compares each package of the fixture byte for byte. The flag is checked too, so a default
    // standing in for a package can't go unnoticed.
    for (const FEPackageFile& f : FEPackageFiles()) {
        unsigned size = 0;
        unsigned char* data = pk->GetPackage(f.fileName.c_str(), &size);
        ASSERT_NE(data, nullptr) << f.fileName;
        EXPECT_EQ(Bytes(data, data + size), f.image) << f.fileName;
        EXPECT_FALSE(pk->mPKLoader->mbLastWasDefault) << f.fileName;
        bFree(data);
    }
}
