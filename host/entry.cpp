// The program's entry on the host: reads the command line, sets up the
// console substitute, then starts the game as the console's loader would.
#include <algorithm>
#include <cerrno>
#include <sched.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <system_error>
#include <thread>
#include <vector>

#include "Global/src/main/main.h"
#include "bWare/inc/bEntryPoint.h"
#include "host/cdvd/cdvd.h"
#include "host/ee/InstallKey.h"
#include "host/ee/ee.h"
#include "host/gs/GsSynthesizer.h"
#include "host/iop/iop.h"
#include "host/iop/mc/McHost.h"
#include "host/iop/pad/PadHost.h"
#include "host/iop/sound/SoundOutput.h"
#include "host/usbkb/UsbKbHost.h"
#include "host/video/Video.h"

namespace {

const char* kUsage =
    "usage: krexpro [options]\n"
    "  --disc IMAGE     run from this ISO-9660 disc image (default: testdisc.iso beside the program)\n"
    "  --host-dir DIR   run from the files in DIR/KREXPRO instead of a disc\n"
    "  --user-dir DIR   keep the memory cards and the installation's key in DIR, an existing folder\n"
    "                   (default: $XDG_DATA_HOME/krexpro or ~/.local/share/krexpro)\n"
    "  --headless       run without a window, in virtual time (one field per frame)\n"
    "  --frames N       stop after N frames (1 or more) and print the frame count and times\n"
    "  --heap-mb N      memory handed to the game's allocator, in MB (8-1023, default 64)\n"
    "  --pal            50 Hz fields instead of 59.94 Hz\n"
    "  --pads SCRIPT    play the pads from a pad script (README, \"Pads\")\n"
    "  --keys SCRIPT    type on the USB keyboards from a key script (README, \"USB keyboards\")\n"
    "  --screenshot FRAME:FILE.png\n"
    "                   write the picture on screen at vertical blank FRAME (from 1) as a PNG;\n"
    "                   may be given more than once; with --frames N, FRAME is at most N;\n"
    "                   a picture that cannot be written fails the run (exit 2)\n"
    "  --help           show this text\n"
    "  -- ARGUMENTS     what follows goes to the game as its launch arguments: none, or a demo\n"
    "                   disc's five numbers from 0 to 65535 (language, aspect, play mode,\n"
    "                   inactivity and play time-outs)\n"
    "Every option but --screenshot is given at most once.\n";

[[noreturn]] void usageError(const char* fmt, const char* arg)
{
    std::fprintf(stderr, "krexpro: ");
    std::fprintf(stderr, fmt, arg);
    std::fprintf(stderr, "\n%s", kUsage);
    std::exit(2);
}

// Parses a whole decimal number within [lo, hi]; anything else is refused.
bool parseLong(const char* text, long lo, long hi, long* out)
{
    if (!text || !*text)
        return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < lo || value > hi)
        return false;
    *out = value;
    return true;
}

// A disc that cannot be used stops the program before the game starts.
constexpr int kExitNoDisc = 3;

struct Options {
    eeConfig config;
    std::string disc;
    std::string hostDirectory;
    std::string userDirectory;
    std::vector<VideoScreenshot> screenshots;
    std::string padScript;
    std::string keyScript;
    // What follows "--": the game's own launch arguments.
    std::vector<std::string> gameArguments;
};

// A demo disc's launcher passes five numbers, each 16 bits. The game takes
// any text as a number, so "-- 0 0 l 300 60" would quietly start it with a
// play mode of 60; what it cannot have come from a launcher is refused.
void checkGameArguments(const std::vector<std::string>& arguments)
{
    constexpr size_t kDemoArguments = 5;
    if (!arguments.empty() && arguments.size() != kDemoArguments) {
        std::string what = "after --, give the game's five launch arguments (language, aspect, play mode, "
                           "inactivity and play time-outs) or none; " +
                           std::to_string(arguments.size()) + " given";
        usageError("%s", what.c_str());
    }
    for (const std::string& argument : arguments) {
        long value = 0;
        bool digitFirst = !argument.empty() && argument[0] >= '0' && argument[0] <= '9';
        if (!digitFirst || !parseLong(argument.c_str(), 0, 65535, &value))
            usageError("bad launch argument '%s' (a whole number from 0 to 65535)", argument.c_str());
    }
}

// Cards and the installation's key are looked for where the user says; a
// folder that is not there is more likely a slip of the keyboard than a wish
// for fresh cards, which would hide every save the user has.
void checkUserDirectory(const std::string& directory)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::file_status status = fs::status(directory, ec);
    if (!fs::exists(status))
        usageError("%s", ("--user-dir " + directory + ": no such folder (make it first)").c_str());
    if (!fs::is_directory(status))
        usageError("%s", ("--user-dir " + directory + ": not a folder").c_str());
}

Options parseCommandLine(int argc, char** argv)
{
    Options options;
    eeConfig& config = options.config;
    // Options taken once: a second one would silently win over the first.
    std::vector<std::string> given;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc)
                usageError("option %s needs a value", name);
            return argv[++i];
        };
        if (arg == "--") {
            options.gameArguments.assign(argv + i + 1, argv + argc);
            checkGameArguments(options.gameArguments);
            break;
        }
        if (arg.rfind("--", 0) == 0 && arg != "--screenshot") {
            if (std::find(given.begin(), given.end(), arg) != given.end())
                usageError("option %s is given twice", arg.c_str());
            given.push_back(arg);
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--disc") {
            options.disc = value("--disc");
            if (options.disc.empty())
                usageError("option %s needs a file name", "--disc");
        } else if (arg == "--host-dir") {
            options.hostDirectory = value("--host-dir");
            if (options.hostDirectory.empty())
                usageError("option %s needs a folder name", "--host-dir");
        } else if (arg == "--user-dir") {
            options.userDirectory = value("--user-dir");
            if (options.userDirectory.empty())
                usageError("option %s needs a folder name", "--user-dir");
        } else if (arg == "--headless") {
            config.headless = true;
        } else if (arg == "--pal") {
            config.pal = true;
        } else if (arg == "--frames") {
            const char* text = value("--frames");
            long frames = 0;
            // A run of no frames would show and check nothing.
            if (!parseLong(text, 1, 1000000000L, &frames))
                usageError("bad frame count '%s' (1 to 1000000000)", text);
            config.frameLimit = frames;
        } else if (arg == "--heap-mb") {
            const char* text = value("--heap-mb");
            long mb = 0;
            // The allocation header keeps a block's size in 30 bits.
            if (!parseLong(text, 8, 1023, &mb))
                usageError("bad heap size '%s' (8 to 1023 MB)", text);
            config.heapMegabytes = static_cast<int>(mb);
        } else if (arg == "--screenshot") {
            const char* text = value("--screenshot");
            VideoScreenshot shot;
            std::string error;
            if (!videoParseScreenshot(text, &shot, &error) || !videoCheckScreenshotPath(shot.path, &error))
                usageError("%s", ("bad screenshot '" + std::string(text) + "': " + error).c_str());
            options.screenshots.push_back(shot);
        } else if (arg == "--pads") {
            options.padScript = value("--pads");
            if (options.padScript.empty())
                usageError("option %s needs a file name", "--pads");
        } else if (arg == "--keys") {
            options.keyScript = value("--keys");
            if (options.keyScript.empty())
                usageError("option %s needs a file name", "--keys");
        } else {
            usageError("unknown option '%s'", argv[i]);
        }
    }
    if (!options.disc.empty() && !options.hostDirectory.empty())
        usageError("%s: choose either a disc or a host folder", "--disc and --host-dir");
    if (!options.userDirectory.empty())
        checkUserDirectory(options.userDirectory);
    // Every frame lasts at least one vertical blank, so a screenshot at a
    // blank up to the frame count is always taken; one past it might never
    // be.
    for (const VideoScreenshot& shot : options.screenshots) {
        if (config.frameLimit >= 0 && shot.frame > config.frameLimit) {
            std::string what = "screenshot " + shot.path + ": its vertical blank " + std::to_string(shot.frame) +
                               " lies past --frames " + std::to_string(config.frameLimit);
            usageError("%s", what.c_str());
        }
    }
    return options;
}

[[noreturn]] void discError(const std::string& message)
{
    std::fprintf(stderr, "krexpro: %s\n", message.c_str());
    std::exit(kExitNoDisc);
}

std::string testDiscPath()
{
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        discError("cannot find the program's own folder to look for the test disc: " + ec.message());
    return (program.parent_path() / "testdisc.iso").string();
}

// The host folder must hold the data root, as a copy of the disc would.
void useHostDirectory(const std::string& directory)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(directory, ec))
        discError("host folder " + directory + ": no such folder");
    bool hasRoot = false;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code kind;
        if (name.size() == 7 && strcasecmp(name.c_str(), "KREXPRO") == 0 && it->is_directory(kind))
            hasRoot = true;
    }
    if (ec)
        discError("host folder " + directory + ": " + ec.message());
    if (!hasRoot)
        discError("host folder " + directory + " holds no KREXPRO folder");
    iopSetHostDirectory(directory.c_str());
}

// Puts the disc in the drive, or (with --host-dir) leaves the drive empty and
// serves the files through the I/O processor's host device.
void insertDisc(const Options& options)
{
    if (!options.hostDirectory.empty()) {
        useHostDirectory(options.hostDirectory);
        return;
    }
    bool testDisc = options.disc.empty();
    std::string path = testDisc ? testDiscPath() : options.disc;
    char error[512];
    if (!cdvdInsertImage(path.c_str(), error, sizeof error)) {
        std::string message = error;
        if (testDisc)
            message += " (the test disc is made by building the target testdisc; "
                       "or name a disc with --disc IMAGE or a folder with --host-dir DIR)";
        discError(message);
    }
}

// The cores the program may run on: those it was started on (taskset, a
// container's share), not every core of the machine.
int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return static_cast<int>(std::thread::hardware_concurrency());
}

// Threads drawing the GS's primitives: in a window, one per core but one
// (the game keeps its own), at most four, past which the bands get too thin
// to pay; headless runs draw on one. KREXPRO_GS_THREADS (1-16) overrides
// both; a value outside that is ignored with a warning.
int drawingThreads(bool window)
{
    if (const char* text = std::getenv("KREXPRO_GS_THREADS")) {
        long threads = 0;
        if (parseLong(text, 1, 16, &threads))
            return static_cast<int>(threads);
        std::fprintf(stderr, "krexpro: KREXPRO_GS_THREADS must be a number from 1 to 16; ignored\n");
    }
    if (!window)
        return 1;
    return std::clamp(usableCores() - 1, 1, 4);
}

} // namespace

int main(int argc, char** argv)
{
    Options options = parseCommandLine(argc, argv);
    // The development kit's host link is not offered: a host folder is read
    // through the I/O processor's host device, like a retail console would.
    options.config.hostLink = false;
    if (!options.userDirectory.empty())
        options.config.userDirectory = options.userDirectory.c_str();
    eeInit(options.config);
    // A script that cannot be played is a usage error; the message
    // names the file and the line, never the line's text. Its frames count
    // from here.
    std::string scriptError;
    if ((!options.padScript.empty() && !padHostLoadScript(options.padScript.c_str(), &scriptError)) ||
        (!options.keyScript.empty() && !usbkbHostLoadScript(options.keyScript.c_str(), &scriptError))) {
        std::fprintf(stderr, "krexpro: %s\n", scriptError.c_str());
        return EE_EXIT_USAGE;
    }
    // What an interrupted save left is cleared, and a card's or the key's
    // place taken by something else is named, before the game looks.
    mcHostStartUp();
    eeCheckInstallKey();
    insertDisc(options);
    videoInit(options.config.headless, options.screenshots);
    gsSetDrawingThreads(drawingThreads(videoWindowOpen()));
    // Without a window or a screenshot nobody sees a picture: skip the pixels.
    gsSetPixelsDrawn(videoWindowOpen() || !options.screenshots.empty());
    if (videoWindowOpen()) {
        padHostStartWindowInput();
        usbkbHostStartWindowInput();
    }
    bEntryPoint();

    char programName[] = "krexpro";
    std::vector<char*> gameArgv = {programName};
    for (std::string& argument : options.gameArguments)
        gameArgv.push_back(argument.data());
    gameArgv.push_back(nullptr);
    GameMain(static_cast<int>(gameArgv.size()) - 1, gameArgv.data());
    // A screenshot asked for and not written fails the run, after the
    // summary: the rest of the run's output still counts.
    int screenshotsMissing = videoFinishScreenshots();
    const bool window = videoWindowOpen();
    videoShutdown();
    sndOutputClose();

    // Out of headless mode the console's clock is the wall clock: one
    // reading for both, or the two could print a millisecond apart.
    const double realSeconds = eeRealSeconds();
    const double consoleSeconds = options.config.headless ? eeConsoleSeconds() : realSeconds;
    std::printf("krexpro: %ld frames, %.3f s console time, %.3f s real time, %s\n", eeMainLoopFrames(), consoleSeconds,
                realSeconds, GameStateSummary());
    // In a window, whether the machine kept up: the fields it drew late.
    if (window) {
        std::fflush(stdout);
        std::fprintf(stderr, "krexpro: late for %ld of %ld fields\n", eeMainLoopLateFields(), eeMainLoopFrames());
    }
    return screenshotsMissing == 0 ? 0 : EE_EXIT_USAGE;
}
