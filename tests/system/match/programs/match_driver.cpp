// One whole match as a program of its own, for comparing runs of separate
// processes:
//
//   match_driver [--heap-mb N] [--shoot | --shootout | --goalie-shots | --computer | --scene NAME]
//                [--picture FILE.png [--picture-at drop[:K] | --picture-at N]]
//
// starts the program headless on the test disc, plays the match driver's
// season match (with --computer, the two computer sides playing it on
// their own; with --shoot, the home side's wrist shot into the net at
// the first live play; with --shootout, an arcade match whose tie goes to a
// shootout that the home side wins scoring with each attempt; with
// --goalie-shots, both goalies in their crease logic facing six wrist shots
// from 10 m at the first live plays) to its post-game and leaves it, printing
//
//   match_driver: goalie shots S, goals G, caught C, stopped T (--goalie-shots)
//   match_driver: computer play: <what the sides did> (--computer)
//   match_driver: faceoff line-ups N, off their spots M
//   match_driver: post-game after F frames, <match summary>
//
// (the faults of each line-up off its spots listed before the count)
//
// With --scene it plays one of the rulebook's situations (offside,
// offside-delayed, icing-cancelled, icing, penalty, smother:
// tests/system/match/RuleScenes.h) from its match's start to the scene's end
// instead, and prints
//
//   match_driver: scene NAME played after F frames, <match summary>
//
// (or "scene NAME stuck: ..." when it never got there) before the last
// three lines:
//
//   match_driver: cinematic waits timed out: N
//   match_driver: picture changes C, pictures hash H
//   match_driver: left, <match summary>
//
// With --picture the picture on screen is written as a PNG once during the
// match: at the first faceoff's drop (the default, or --picture-at drop),
// or the K-th faceoff's (--picture-at drop:K), with the lined-up players
// of both sides and the referee at the dot, or after N frames of live play
// (--picture-at N); a line before the last three says so:
//
//   match_driver: picture FILE after frame F
//
// (or "picture FILE not taken: ..." when the moment never came or the file
// could not be written).
//
// Exit code 0 when the match reached its post-game (the scene its end) and
// the picture asked for was written, 1 when not, 2 for a bad command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Global/src/ai/Game.h"
#include "Global/src/debug/MatchState.h"
#include "Global/src/nis/NisScripter.h"
#include "bWare/inc/bEntryPoint.h"
#include "host/ee/ee.h"
#include "host/video/Video.h"
#include "tests/system/match/MatchDriver.h"
#include "tests/system/match/RuleScenes.h"

namespace {

void PrintSummary(const char* when)
{
    char summary[160];
    MatchStateSummary(summary, sizeof summary);
    std::printf("match_driver: %s, %s\n", when, summary);
}

void PrintCinematicsAndPictures(const cMatchDriver& driver)
{
    std::printf("match_driver: cinematic waits timed out: %d\n",
                pScripter != nullptr ? pScripter->m_nWaitsTimedOut : -1);
    std::printf("match_driver: picture changes %ld, pictures hash %016llx\n", driver.PictureChanges(),
                static_cast<unsigned long long>(driver.PicturesHash()));
}

// Every faceoff's line-up, and what was wrong with those that were.
void PrintLineups(const cMatchDriver& driver)
{
    int off = 0;
    for (const tFaceoffLineup& lineup : driver.Lineups()) {
        const std::string faults = cMatchDriver::LineupFaults(lineup);
        if (faults.empty())
            continue;
        ++off;
        std::printf("match_driver: the line-up of frame %ld, zone %d:\n%s", lineup.frame, lineup.zone,
                    faults.c_str());
    }
    std::printf("match_driver: faceoff line-ups %zu, off their spots %d\n", driver.Lineups().size(), off);
}

// True when no picture was asked for or it was written.
bool PrintPicture(const cMatchDriver& driver, const char* path)
{
    if (path == nullptr)
        return true;
    if (driver.PictureTaken()) {
        std::printf("match_driver: picture %s after frame %ld\n", path, driver.PictureFrame());
        return true;
    }
    std::printf("match_driver: picture %s not taken: %s\n", path,
                driver.PictureFrame() < 0 ? "its moment never came" : driver.PictureError().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    eeConfig config;
    config.headless = true;
    config.heapMegabytes = 64;
    bool shoot = false;
    bool shootout = false;
    bool goalieShots = false;
    bool computer = false;
    bool scene = false;
    eRuleScene sceneToPlay = RS_CARRIED_OFFSIDE;
    const char* picture = nullptr;
    long pictureLiveFrames = 0;  // 0: at a faceoff's drop
    int pictureFaceoff = 1;
    bool pictureAt = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shoot") == 0) {
            shoot = true;
        } else if (std::strcmp(argv[i], "--shootout") == 0) {
            shootout = true;
        } else if (std::strcmp(argv[i], "--goalie-shots") == 0) {
            goalieShots = true;
        } else if (std::strcmp(argv[i], "--computer") == 0) {
            computer = true;
        } else if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc) {
            scene = true;
            if (!RuleSceneByName(argv[++i], &sceneToPlay)) {
                std::fprintf(stderr, "match_driver: no scene %s; the scenes:", argv[i]);
                for (int n = 0; n < RS_NUM_RULE_SCENES; ++n)
                    std::fprintf(stderr, " %s", RuleSceneName(static_cast<eRuleScene>(n)));
                std::fprintf(stderr, "\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--picture") == 0 && i + 1 < argc) {
            picture = argv[++i];
            std::string error;
            const size_t length = std::strlen(picture);
            if (length < 5 || std::strcmp(picture + length - 4, ".png") != 0) {
                std::fprintf(stderr, "match_driver: --picture takes a FILE.png\n");
                return 2;
            }
            if (!videoCheckScreenshotPath(picture, &error)) {
                std::fprintf(stderr, "match_driver: --picture %s: %s\n", picture, error.c_str());
                return 2;
            }
        } else if (std::strcmp(argv[i], "--picture-at") == 0 && i + 1 < argc) {
            pictureAt = true;
            const char* moment = argv[++i];
            if (std::strncmp(moment, "drop", 4) == 0 && (moment[4] == '\0' || moment[4] == ':')) {
                if (moment[4] == ':') {
                    char* end = nullptr;
                    const long faceoff = std::strtol(moment + 5, &end, 10);
                    if (end == moment + 5 || *end != '\0' || faceoff < 1 || faceoff > 1000) {
                        std::fprintf(stderr, "match_driver: --picture-at drop:K takes a faceoff K from 1\n");
                        return 2;
                    }
                    pictureFaceoff = static_cast<int>(faceoff);
                }
            } else {
                char* end = nullptr;
                pictureLiveFrames = std::strtol(moment, &end, 10);
                if (end == moment || *end != '\0' || pictureLiveFrames < 1 ||
                    pictureLiveFrames > cMatchDriver::MAX_COMPUTER_MATCH_FRAMES) {
                    std::fprintf(stderr, "match_driver: --picture-at takes drop, drop:K or 1 to %ld frames of live play\n",
                                 cMatchDriver::MAX_COMPUTER_MATCH_FRAMES);
                    return 2;
                }
            }
        } else if (std::strcmp(argv[i], "--heap-mb") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long megabytes = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || megabytes < 8 || megabytes > 1023) {
                std::fprintf(stderr, "match_driver: --heap-mb takes 8 to 1023\n");
                return 2;
            }
            config.heapMegabytes = static_cast<int>(megabytes);
        } else {
            std::fprintf(stderr,
                         "usage: match_driver [--heap-mb N] [--shoot | --shootout | --goalie-shots | --computer | "
                         "--scene NAME] [--picture FILE.png [--picture-at drop[:K]|N]]\n");
            return 2;
        }
    }
    if (shoot + shootout + goalieShots + computer + scene > 1) {
        std::fprintf(stderr,
                     "match_driver: --shoot, --shootout, --goalie-shots, --computer and --scene exclude each other\n");
        return 2;
    }
    if (pictureAt && picture == nullptr) {
        std::fprintf(stderr, "match_driver: --picture-at needs --picture\n");
        return 2;
    }
    char userDirectory[] = "/tmp/krexpro-match-XXXXXX";
    if (mkdtemp(userDirectory) != nullptr)
        config.userDirectory = userDirectory;
    eeInit(config);
    bEntryPoint();

    int result = 1;
    if (scene && cMatchDriver::StartProgram()) {
        cMatchDriver driver;
        if (picture != nullptr)
            driver.TakePicture(picture, pictureLiveFrames, pictureFaceoff);
        tRuleSceneRun run;
        std::string why;
        const bool played = PlayRuleScene(driver, sceneToPlay, &run, &why);
        if (played) {
            char when[96];
            std::snprintf(when, sizeof when, "scene %s played after %ld frames", RuleSceneName(sceneToPlay),
                          driver.Frames());
            PrintSummary(when);
        } else {
            std::printf("match_driver: scene %s stuck: %s\n", RuleSceneName(sceneToPlay), why.c_str());
        }
        const bool pictured = PrintPicture(driver, picture);
        PrintCinematicsAndPictures(driver);
        driver.Leave();
        PrintSummary("left");
        result = played && pictured ? 0 : 1;
    } else if (!scene && cMatchDriver::StartProgram()) {
        cMatchDriver driver;
        if (picture != nullptr)
            driver.TakePicture(picture, pictureLiveFrames, pictureFaceoff);
        tMatchSetup setup;
        if (shootout) {
            setup.area = eFE_ARCADE;
            setup.tieBreaker = true;
        }
        setup.computerPlay = computer;
        driver.Enter(setup);
        if (shoot && driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES))
            driver.ShootIntoNet(0);
        if (goalieShots) {
            driver.SetGoalieLogic(true);
            const tShotSeries series = driver.ShootAtGoalies(6);
            std::printf("match_driver: goalie shots %d, goals %d, caught %d, stopped %d\n", series.shots,
                        series.goals, series.caught, series.stopped);
        }
        if (shootout && driver.RunUntil([] { return tGame::ePlaySubState == PSS_SHOOTOUT; },
                                        cMatchDriver::MAX_MATCH_FRAMES))
            driver.PlayShootout(0);
        const bool ended = driver.RunToPostGame(computer ? cMatchDriver::MAX_COMPUTER_MATCH_FRAMES
                                                         : cMatchDriver::MAX_MATCH_FRAMES);
        if (computer)
            std::printf("match_driver: computer play: %s\n", driver.PlaySummary().c_str());
        PrintLineups(driver);
        char when[64];
        std::snprintf(when, sizeof when, "%s after %ld frames", ended ? "post-game" : "no post-game",
                      driver.Frames());
        PrintSummary(when);
        const bool pictured = PrintPicture(driver, picture);
        PrintCinematicsAndPictures(driver);
        driver.Leave();
        PrintSummary("left");
        result = ended && pictured ? 0 : 1;
    }
    std::error_code ec;
    if (config.userDirectory != nullptr)
        std::filesystem::remove_all(config.userDirectory, ec);
    return result;
}
