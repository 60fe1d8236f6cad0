// PNG files, the --screenshot option, screenshots taken at the end of a
// vertical blank, and the hash of the displayed picture.
#include <gtest/gtest.h>

#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bWare/inc/bMemory.h"
#include "host/ee/ee.h"
#include "host/gs/GsSynthesizer.h"
#include "host/video/Png.h"
#include "host/video/Video.h"
#include "tests/common/ProgramOfItsOwn.h"

namespace {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir()
    {
        path_ = fs::temp_directory_path() / ("krexpro_video_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string file(const char* name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

TEST(Png, RoundTripKeepsEveryByte)
{
    TempDir dir;
    const int w = 7, h = 5;
    std::vector<uint32_t> image(w * h);
    for (int i = 0; i < w * h; ++i)
        image[i] = uint32_t(i * 0x01030507u) ^ uint32_t(i << 24);
    std::string path = dir.file("round.png");
    ASSERT_TRUE(pngWriteRGBA(path.c_str(), image.data(), w, h));
    std::vector<uint32_t> back;
    int rw = 0, rh = 0;
    ASSERT_TRUE(pngReadRGBA(path.c_str(), &back, &rw, &rh));
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    EXPECT_EQ(back, image);
}

// Writes a PNG in another colour type with libpng directly.
void writeRaw(const std::string& path, int w, int h, int colorType, int depth, const std::vector<uint8_t>& rows,
              const std::vector<png_color>& palette = {})
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_write_info(png, info);
    size_t stride = rows.size() / size_t(h);
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<uint8_t*>(rows.data()) + size_t(y) * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

TEST(Png, OtherColourTypesReadAsOpaqueRgba)
{
    TempDir dir;
    std::vector<uint32_t> px;
    int w = 0, h = 0;

    writeRaw(dir.file("grey.png"), 2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x10, 0xF0});
    ASSERT_TRUE(pngReadRGBA(dir.file("grey.png").c_str(), &px, &w, &h));
    EXPECT_EQ(px, (std::vector<uint32_t>{0xFF101010u, 0xFFF0F0F0u}));

    writeRaw(dir.file("rgb.png"), 1, 2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(pngReadRGBA(dir.file("rgb.png").c_str(), &px, &w, &h));
    EXPECT_EQ(px, (std::vector<uint32_t>{0xFF030201u, 0xFF060504u}));

    writeRaw(dir.file("palette.png"), 2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {{9, 8, 7}, {0x40, 0x50, 0x60}});
    ASSERT_TRUE(pngReadRGBA(dir.file("palette.png").c_str(), &px, &w, &h));
    EXPECT_EQ(px, (std::vector<uint32_t>{0xFF605040u, 0xFF070809u}));
}

TEST(Png, MissingOrDamagedFilesAreRefused)
{
    TempDir dir;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_FALSE(pngReadRGBA(dir.file("none.png").c_str(), &px, &w, &h));

    std::string notPng = dir.file("text.png");
    FILE* f = fopen(notPng.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("not a picture at all", f);
    fclose(f);
    EXPECT_FALSE(pngReadRGBA(notPng.c_str(), &px, &w, &h));

    // A real PNG cut in half.
    std::vector<uint32_t> image(64 * 64, 0x12345678u);
    std::string whole = dir.file("whole.png");
    ASSERT_TRUE(pngWriteRGBA(whole.c_str(), image.data(), 64, 64));
    fs::resize_file(whole, fs::file_size(whole) / 2);
    EXPECT_FALSE(pngReadRGBA(whole.c_str(), &px, &w, &h));

    EXPECT_FALSE(pngWriteRGBA(dir.file("no/such/dir.png").c_str(), image.data(), 64, 64));
    EXPECT_FALSE(pngWriteRGBA(dir.file("empty.png").c_str(), image.data(), 0, 64));
}

struct OptionCase {
    const char* text;
    bool ok;
    long frame;
    const char* path;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ScreenshotOptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ScreenshotOptionTest, Parses)
{
    const OptionCase& c = GetParam();
    VideoScreenshot shot;
    std::string error;
    EXPECT_EQ(videoParseScreenshot(c.text, &shot, &error), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(shot.frame, c.frame);
        EXPECT_EQ(shot.path, c.path);
    } else {
        EXPECT_FALSE(error.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ScreenshotOptionTest,
    ::testing::Values(OptionCase{"1:a.png", true, 1, "a.png"}, OptionCase{"120:out/frame.png", true, 120, "out/frame.png"},
                      OptionCase{"5:c:/x.png", true, 5, "c:/x.png"}, OptionCase{"0:a.png", false, 0, ""},
                      OptionCase{"-3:a.png", false, 0, ""}, OptionCase{"x:a.png", false, 0, ""},
                      OptionCase{"3a:a.png", false, 0, ""}, OptionCase{":a.png", false, 0, ""},
                      OptionCase{"3:", false, 0, ""}, OptionCase{"3:.png", false, 0, ""},
                      OptionCase{"3:a.jpg", false, 0, ""}, OptionCase{"3", false, 0, ""},
                      OptionCase{"99999999999999999999:a.png", false, 0, ""}, OptionCase{"", false, 0, ""}));

TEST(Video, LetterboxIsTheLargestCentredFourByThree)
{
    struct Case {
        int windowW, windowH, x, y, w, h;
    };
    const Case cases[] = {
        {640, 480, 0, 0, 640, 480},      // exactly 4:3
        {1920, 1080, 240, 0, 1440, 1080}, // wide: bars left and right
        {600, 800, 0, 175, 600, 450},     // tall: bars above and below
        {641, 480, 0, 0, 640, 480},       // one column spare, split as evenly as it goes
        {1, 1, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        int x = -1, y = -1, w = -1, h = -1;
        videoLetterbox(c.windowW, c.windowH, &x, &y, &w, &h);
        EXPECT_EQ(x, c.x) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(y, c.y) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(w, c.w) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(h, c.h) << c.windowW << "x" << c.windowH;
    }
}

// A 16 x 8 picture uploaded to the frame buffer and shown by circuit 1.
void showPicture(uint32_t seed)
{
    gsReset();
    const int w = 16, h = 8;
    std::vector<uint32_t> pixels(w * h);
    for (int i = 0; i < w * h; ++i)
        pixels[i] = (uint32_t(i) * 0x00010203u + seed) | 0x80000000u;
    gsWriteRegister(GS_BITBLTBUF, uint64_t(1) << 48);
    gsWriteRegister(GS_TRXPOS, 0);
    gsWriteRegister(GS_TRXREG, uint64_t(w) | uint64_t(h) << 32);
    gsWriteRegister(GS_TRXDIR, 0);
    for (int i = 0; i < w * h; i += 2)
        gsWriteRegister(GS_HWREG, uint64_t(pixels[i]) | uint64_t(pixels[i + 1]) << 32);
    gsWritePrivileged(GS_PMODE, 1 | 1 << 5 | 0xFF << 8);
    gsWritePrivileged(GS_DISPFB1, 1 << 9);
    gsWritePrivileged(GS_DISPLAY1, uint64_t(w - 1) << 32 | uint64_t(h - 1) << 44);
}

TEST(Video, ScreenshotIsTakenAtItsVerticalBlank)
{
    TempDir dir;
    showPicture(0x10);
    std::string second = dir.file("second.png"), third = dir.file("third.png");
    // The kernel starts counting delivered blanks at its first pass.
    eeMainLoopShouldExit();
    long before = static_cast<long>(eeGetVBlankCount());
    videoInit(true, {{before + 2, second}, {before + 3, third}, {before + 3, dir.file("again.png")}});
    EXPECT_FALSE(videoWindowOpen()) << "headless: no window";

    eeMainLoopShouldExit();
    EXPECT_FALSE(fs::exists(second));
    eeMainLoopShouldExit();
    EXPECT_TRUE(fs::exists(second));
    EXPECT_FALSE(fs::exists(third));
    showPicture(0x20);
    eeMainLoopShouldExit();
    EXPECT_TRUE(fs::exists(third));
    EXPECT_TRUE(fs::exists(dir.file("again.png")));
    videoShutdown();

    std::vector<uint32_t> a, b;
    int w = 0, h = 0;
    ASSERT_TRUE(pngReadRGBA(second.c_str(), &a, &w, &h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    ASSERT_TRUE(pngReadRGBA(third.c_str(), &b, &w, &h));
    EXPECT_NE(a, b) << "each file holds the picture of its own frame";
    std::vector<uint32_t> shown;
    ASSERT_TRUE(gsReadDisplay(&shown, &w, &h));
    EXPECT_EQ(b, shown);
    EXPECT_EQ(b[1], ((0x00010203u + 0x20) & 0xFFFFFF) | 0xFF000000u);
}

TEST(Video, FrameHashFollowsThePicture)
{
    showPicture(1);
    uint64_t first = videoFrameHash();
    EXPECT_EQ(videoFrameHash(), first) << "the same picture gives the same hash";
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(gsReadDisplay(&shown, &w, &h));
    EXPECT_EQ(first, gsHashPicture(shown.data(), w, h));
    showPicture(2);
    EXPECT_NE(videoFrameHash(), first);
    showPicture(1);
    EXPECT_EQ(videoFrameHash(), first);
}

TEST(Video, NothingDisplayedIsABlackScreenOfTheGamesSize)
{
    TempDir dir;
    gsReset();
    std::string path = dir.file("black.png");
    ASSERT_TRUE(videoWriteScreenshot(path.c_str()));
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(pngReadRGBA(path.c_str(), &px, &w, &h));
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, eeGetConfig().pal ? 512 : 448);
    for (uint32_t p : px)
        ASSERT_EQ(p, 0xFF000000u);
}

TEST(Video, UnwritableScreenshotIsReported)
{
    showPicture(3);
    // The kernel starts counting delivered blanks at its first pass.
    eeMainLoopShouldExit();
    long before = static_cast<long>(eeGetVBlankCount());
    videoInit(true, {{before + 1, "/nonexistent-dir/x.png"}});
    ::testing::internal::CaptureStderr();
    eeMainLoopShouldExit();
    std::string err = ::testing::internal::GetCapturedStderr();
    videoShutdown();
    EXPECT_NE(err.find("cannot write the screenshot /nonexistent-dir/x.png: No such file or directory"),
              std::string::npos)
        << err;
}

// At the end of a run every screenshot asked for is accounted for: written,
// failed (named when it failed) or never reached (named now).
TEST(Video, ScreenshotsNotWrittenAreCountedAtTheEnd)
{
    TempDir dir;
    showPicture(4);
    eeMainLoopShouldExit();
    long before = static_cast<long>(eeGetVBlankCount());
    std::string written = dir.file("written.png"), late = dir.file("late.png");
    videoInit(true, {{before + 1, written}, {before + 1, dir.file("gone/failed.png")}, {before + 9, late}});
    ::testing::internal::CaptureStderr();
    eeMainLoopShouldExit();
    int missing = videoFinishScreenshots();
    std::string err = ::testing::internal::GetCapturedStderr();
    videoShutdown();
    EXPECT_EQ(missing, 2);
    EXPECT_TRUE(fs::exists(written));
    EXPECT_NE(err.find("cannot write the screenshot " + dir.file("gone/failed.png")), std::string::npos) << err;
    EXPECT_NE(err.find("the screenshot " + late + " was not taken: the run ended at vertical blank " +
                       std::to_string(before + 1) + ", before its vertical blank " + std::to_string(before + 9)),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("written.png"), std::string::npos) << err;

    videoInit(true, {{before + 2, dir.file("second.png")}});
    eeMainLoopShouldExit();
    EXPECT_EQ(videoFinishScreenshots(), 0);
    videoShutdown();
}

TEST(Video, ScreenshotPathIsCheckedBeforeTheRun)
{
    TempDir dir;
    fs::create_directories(dir.file("folder.png"));
    struct Case {
        std::string path;
        const char* error;  // null: accepted
    };
    const Case cases[] = {
        {dir.file("new.png"), nullptr},
        {"relative.png", nullptr},
        {dir.file("missing/x.png"), "does not exist"},
        {dir.file("folder.png"), "it names a folder"},
    };
    for (const Case& c : cases) {
        std::string error;
        bool ok = videoCheckScreenshotPath(c.path, &error);
        EXPECT_EQ(ok, c.error == nullptr) << c.path << ": " << error;
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
        }
        EXPECT_FALSE(fs::exists(c.path) && fs::is_regular_file(c.path)) << "the check writes nothing";
    }
}

} // namespace

namespace {

// A window through SDL's display-less video driver, showing picture 5.
bool openDisplaylessWindow()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    showPicture(5);
    videoInit(false, {});
    return videoWindowOpen();
}

// Closes it and starts the console again, as the other tests expect it.
void closeWindowAndStartAgain()
{
    videoShutdown();
    eeConfig config = eeGetConfig();
    eeInit(config);
}

int gEventsSeen = 0;
void countEvent(const void* event)
{
    if (static_cast<const SDL_Event*>(event)->type == SDL_USEREVENT)
        ++gEventsSeen;
}

// The window path, with SDL's display-less video driver: a window opens,
// the picture is presented at each blank, events reach listeners, and
// closing the window ends the main loop.
TEST(VideoWindow, PresentsAndEndsTheMainLoopWhenClosed)
{
    if (!openDisplaylessWindow())
        GTEST_SKIP() << "SDL could not open even a display-less window here";
    videoAddEventListener(countEvent);
    videoAddEventListener(countEvent); // once only
    videoOnVBlank();
    EXPECT_FALSE(eeMainLoopShouldExit());

    // A blank that finds the window still drawing the last picture leaves
    // the events to the next one: each blank here comes once it has drawn.
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    SDL_PushEvent(&user);
    videoWindowPresents();
    videoOnVBlank();
    EXPECT_EQ(gEventsSeen, 1);
    EXPECT_FALSE(eeMainLoopShouldExit());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    videoWindowPresents();
    videoOnVBlank();
    EXPECT_TRUE(eeMainLoopShouldExit());
    EXPECT_TRUE(eeMainLoopShouldExit()) << "and stays ended";
    closeWindowAndStartAgain();
    EXPECT_FALSE(videoWindowOpen());
}

// Reading the picture out costs little next to scaling and presenting it, so
// a picture that has not changed since the last blank is not drawn again;
// a changed one always is, and so is any picture once the window was
// uncovered or resized.
TEST(VideoWindow, AStillPictureIsDrawnOnceUntilItChangesOrTheWindowNeedsIt)
{
    if (!openDisplaylessWindow())
        GTEST_SKIP() << "SDL could not open even a display-less window here";
    // Each step: the picture shown first (0: as it was) and a window event
    // (0: none), then a blank.
    const struct {
        const char* what;
        uint32_t picture;
        Uint8 windowEvent;
        long drawn;
    } steps[] = {
        {"the first picture", 0, 0, 1},
        {"the same picture", 0, 0, 0},
        {"the same again", 0, 0, 0},
        {"another picture", 6, 0, 1},
        {"back to the first", 5, 0, 1},
        {"still", 0, 0, 0},
        {"uncovered", 0, SDL_WINDOWEVENT_EXPOSED, 1},
        {"resized", 0, SDL_WINDOWEVENT_SIZE_CHANGED, 1},
        {"still after", 0, 0, 0},
    };
    long presents = videoWindowPresents();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.picture)
            showPicture(step.picture);
        if (step.windowEvent) {
            SDL_Event event{};
            event.type = SDL_WINDOWEVENT;
            event.window.event = step.windowEvent;
            SDL_PushEvent(&event);
        }
        videoOnVBlank();
        EXPECT_EQ(videoWindowPresents() - presents, step.drawn);
        presents = videoWindowPresents();
    }
    closeWindowAndStartAgain();
}

// Blanks on a still screen, with nothing given to the GS since the last
// one, do not read the picture out again: it cannot have changed. Anything
// given to it (even a register written with the value it holds, or a
// picture uploaded over itself) reads it again, as does a window that must
// be drawn afresh; and the window always ends up showing the last picture.
TEST(VideoWindow, APictureIsReadOutOnlyAfterTheGsWasGivenSomething)
{
    if (!openDisplaylessWindow())
        GTEST_SKIP() << "SDL could not open even a display-less window here";
    const struct {
        const char* what;
        void (*give)();
        long readOuts, drawn;
    } steps[] = {
        {"the first blank", [] {}, 1, 1},
        {"nothing given", [] {}, 0, 0},
        {"nothing again", [] {}, 0, 0},
        {"the same picture uploaded again", [] { showPicture(5); }, 1, 0},
        {"another picture", [] { showPicture(9); }, 1, 1},
        {"still", [] {}, 0, 0},
        {"a register written", [] { gsWriteRegister(GS_TEXFLUSH, 0); }, 1, 0},
        {"the display moved off the picture",
         [] { gsWritePrivileged(GS_DISPFB1, gsReadPrivileged(GS_DISPFB1) | uint64_t(4) << 32); }, 1, 1},
        {"still after", [] {}, 0, 0},
        {"uncovered",
         [] {
             SDL_Event event{};
             event.type = SDL_WINDOWEVENT;
             event.window.event = SDL_WINDOWEVENT_EXPOSED;
             SDL_PushEvent(&event);
         },
         1, 1},
        {"still at the end", [] {}, 0, 0},
    };
    long readOuts = videoWindowReadOuts(), presents = videoWindowPresents();
    EXPECT_EQ(readOuts, 0);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.give();
        videoOnVBlank();
        EXPECT_EQ(videoWindowReadOuts() - readOuts, step.readOuts);
        EXPECT_EQ(videoWindowPresents() - presents, step.drawn);
        readOuts = videoWindowReadOuts();
        presents = videoWindowPresents();
    }
    closeWindowAndStartAgain();
}

// The window is drawn beside the game: blanks that come faster than the
// window draws hand over their pictures without waiting, a picture not yet
// taken is replaced by the next, and the last one handed is the one the
// window ends up showing (a blank with it again draws nothing).
TEST(VideoWindow, BlanksNeverWaitForTheWindowAndItShowsTheLastPicture)
{
    if (!openDisplaylessWindow())
        GTEST_SKIP() << "SDL could not open even a display-less window here";
    long presents = videoWindowPresents();
    const int blanks = 40;
    for (int i = 0; i < blanks; ++i) {
        showPicture(100 + static_cast<uint32_t>(i));
        videoOnVBlank();
    }
    const long drawn = videoWindowPresents() - presents;
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, blanks);
    presents = videoWindowPresents();
    showPicture(100 + blanks - 1);
    videoOnVBlank();
    EXPECT_EQ(videoWindowPresents() - presents, 0) << "the last picture is already on show";
    showPicture(7);
    videoOnVBlank();
    EXPECT_EQ(videoWindowPresents() - presents, 1);
    closeWindowAndStartAgain();
    EXPECT_FALSE(videoWindowOpen());
}

// The pictures read out for the window are the host's own: however many
// are read out and handed to the window's thread, the game's heap (pool 0)
// is left as it was, and where the game's buffers fall with it.
TEST(VideoWindow, ReadOutsLeaveTheGamesHeapAsItWas)
{
    // The window's pictures are made at its first blanks: in a program
    // that has had no window yet.
    if (RunInAProgramOfItsOwn())
        return;
    bool open = false;
    {
        // The program opens its window before the game's memory exists.
        eeHostHeap hostHeap;
        open = openDisplaylessWindow();
    }
    if (!open)
        GTEST_SKIP() << "SDL could not open even a display-less window here";
    const int before = bCountFreeMemory(0);
    const long readOuts = videoWindowReadOuts();
    for (uint32_t i = 0; i < 6; ++i) {
        showPicture(200 + i);
        videoOnVBlank();
        videoWindowPresents();
    }
    const int after = bCountFreeMemory(0);
    EXPECT_EQ(videoWindowReadOuts() - readOuts, 6);
    closeWindowAndStartAgain();
    EXPECT_EQ(after, before);
}

} // namespace
