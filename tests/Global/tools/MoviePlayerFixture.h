// A disc of the movies a test makes, in a folder of the test run, and the
// frame the front end gives a movie: play, draw, the file system's service,
// the blank (in which the decoder thread runs) and its handlers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../common/TestDiscTree.h"
#include "Global/tools/DunmarMoviePlayer/ps2/dmMoviePlayerPS2.h"
#include "bWare/inc/bFile.h"
#include "host/ee/ee.h"
#include "host/ee/eeKernel.h"
#include "host/iop/iopHeap.h"
#include "host/iop/sound/SoundModule.h"
#include "tools/mkdisc/MovieFiles.h"
#include "tools/mkdisc/mkdisc.h"

class MoviePlayerTest : public ::testing::Test {
protected:
    std::string folder;

    void SetUp() override
    {
        eeHostHeap host;
        folder = (std::filesystem::temp_directory_path() /
                  ("movies-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                     .string();
    }

    void TearDown() override
    {
        LeaveTestDiscTree();
        eeHostHeap host;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Writes the files (paths under the data root) and starts the file
    // system on them.
    void MakeDisc(const std::vector<std::pair<std::string, Bytes>>& files)
    {
        DiscBuilder disc;
        for (const auto& f : files)
            disc.Add(f.first, f.second);
        std::string error;
        {
            eeHostHeap host;
            ASSERT_TRUE(disc.WriteTree(folder, &error)) << error;
        }
        StartOnDiscFolder(folder.c_str());
        // The sound processor plays the movies' sound, as it always does in
        // the game: a movie's sound ring empties only as it plays.
        sndModuleStart();
    }

    static void Frame(dmMoviePlayerPS2& player, int (*skip)() = nullptr)
    {
        player.Play(skip, nullptr);
        player.Render(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        bServiceFileSystem();
        eeWaitVBlank();
        eeDeliverVBlanks();
    }

    // Frames until the player is done; -1 when it is not by `limit`.
    static int FramesUntilDone(dmMoviePlayerPS2& player, int limit, int (*skip)() = nullptr)
    {
        for (int frame = 0; frame < limit; ++frame) {
            if (player.IsDone())
                return frame;
            Frame(player, skip);
        }
        return player.IsDone() ? limit : -1;
    }

    static MovieRecipe Recipe(int frames, int toneHz = 0)
    {
        MovieRecipe s;
        s.frames = frames;
        s.toneHz = toneHz;
        s.hue = 4;
        return s;
    }

    static dmMoviePlayerPS2* Open(const char* path, bool sound, bool loop)
    {
        std::string p = path;
        return new (dmMOVIEMEM_FLAG_DEFAULT_ALIGNMENT, "test") dmMoviePlayerPS2(p.data(), sound, loop, nullptr, nullptr);
    }
};
