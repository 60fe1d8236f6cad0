// The movie player: pacing, looping, the skip, the end of a stream, bad
// files, and its sound in the mixer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Global/src/ai/Game.h"
#include "Global/src/fe/objects/FEMovie.h"
#include "Global/src/tutorial/Tutorial.h"
#include "MoviePlayerFixture.h"
#include "host/ee/eeThread.h"
#include "host/iop/sound/SoundModule.h"
#include "psx2/dadi/inc/DadiDevice.h"

namespace {

// A skip callback that answers yes on every call, as if the button were held down.
int Always() { return 1; }

TEST_F(MoviePlayerTest, AMovieThatCannotBeOpenedIsDoneAtOnce)
{
    // An empty disc still starts the file system, so the open fails on the missing file and not on
    // a missing service.
    MakeDisc({});
    std::unique_ptr<dmMoviePlayerPS2> player(Open("moviepal\\missing.pss", true, false));
    EXPECT_TRUE(player->IsDone());
    // A frame must also be harmless on a player that has no file, since the caller may play and
    // draw before it asks IsDone.
    Frame(*player);
    EXPECT_TRUE(player->IsDone());
    EXPECT_EQ(player->GetHeight(), 0);
}

TEST_F(MoviePlayerTest, AMoviePlaysOnePictureEveryTwoBlanksToItsEndWithItsTone)
{
    MakeDisc({{"moviepal/tone.pss", MakeMovie(Recipe(40, 1000))}});
    sndModuleStart();
    // Capture goes on before the player exists, so the recording holds the tone from its first
    // sample.
    sndSetCapture(true);
    std::unique_ptr<dmMoviePlayerPS2> player(Open("moviepal\\tone.pss", true, false));
    EXPECT_EQ(player->mWidth, 512);
    EXPECT_EQ(player->mHeight, 448);
    // Started once the pictures and the sound are in; then 40 pictures at
    // two blanks each.
    int started = -1;
    // Forty pictures at two blanks are 80 blanks, and the start is due within 30, so 200 is
    // reached only by a movie that hangs.
    for (int frame = 0; frame < 200 && !player->IsDone(); ++frame) {
        Frame(*player);
        if (started < 0 && player->isStarted)
            started = frame;
    }
    const std::vector<int16_t> sound = sndTakeCapture();
    sndSetCapture(false);
    ASSERT_TRUE(player->IsDone());
    ASSERT_GE(started, 0);
    EXPECT_LT(started, 30);
    EXPECT_EQ(player->GetHeight(), 448);
    EXPECT_GE(player->mFramesRendered, 38) << "no picture dropped while the decoder keeps up";
    EXPECT_LE(player->mFramesRendered, 40);
    // The tone: 1000 Hz is a rising crossing of zero every 48 samples.
    int crossings = 0, first = -1, last = -1;
    // The samples of the two channels alternate, so a step of two stays on one channel and i / 2
    // is the position in time.
    for (size_t i = 2; i < sound.size(); i += 2) {
        if (sound[i - 2] < 0 && sound[i] >= 0) {
            ++crossings;
            if (first < 0)
                first = static_cast<int>(i / 2);
            last = static_cast<int>(i / 2);
        }
    }
    // This has to stop the test, because the average below divides by crossings - 1.
    ASSERT_GT(crossings, 40) << "the movie's sound reached the mixer";
    // From the first crossing to the last there is one period fewer than there are crossings.
    EXPECT_NEAR(static_cast<double>(last - first) / (crossings - 1), 48.0, 1.0);
    // The player has to be destroyed before the check, as its destruction is what ends the block
    // transfer.
    player.reset();
    EXPECT_EQ(sndBlockInputPosition(), 0u) << "the block transfer stopped with the movie";
}

TEST_F(MoviePlayerTest, ALoopingMovieStartsAgainSeamlesslyAndASkipEndsIt)
{
    MakeDisc({{"moviepal/bg.pss", MakeMovie(Recipe(20))}});
    std::unique_ptr<dmMoviePlayerPS2> player(Open("moviepal\\bg.pss", false, true));
    // The first hundred blanks take in the start delay, so that the count from `before` on
    // measures steady looping only.
    for (int frame = 0; frame < 100; ++frame)
        Frame(*player);
    const int before = player->mFramesRendered;
    for (int frame = 0; frame < 200; ++frame)
        Frame(*player);
    EXPECT_FALSE(player->IsDone());
    EXPECT_GE(player->mVideoDec->streamEnds, 10) << "twenty pictures over three hundred blanks";
    // A hundred pictures are due in two hundred blanks; a restart may cost
    // the time its queue takes to fill, never more.
    EXPECT_GE(player->mFramesRendered - before, 85);
    // A looping movie does not finish by itself, so a result other than -1 within 20 frames can
    // only come from the skip.
    const int frames = FramesUntilDone(*player, 20, Always);
    EXPECT_GE(frames, 0) << "the skip ends a looping movie too";
    EXPECT_TRUE(player->mAborted);
}

TEST_F(MoviePlayerTest, ASlowDecoderKeepsThePictureThenPicturesAreDroppedToCatchUp)
{
    MakeDisc({{"moviepal/slow.pss", MakeMovie(Recipe(90))}});
    std::unique_ptr<dmMoviePlayerPS2> player(Open("moviepal\\slow.pss", false, false));
    while (!player->isStarted)
        Frame(*player);
    for (int frame = 0; frame < 10; ++frame)
        Frame(*player);
    // The decoder thread runs during the blank; holding it leaves the player to live on the
    // pictures already queued.
    eeHoldThreads(true);
    for (int frame = 0; frame < 4; ++frame)
        Frame(*player);
    // The queue runs down to its last picture, which stays on screen.
    const int shown = player->mFramesRendered;
    const int read = player->mVoBuf->read;
    // The picture on screen keeps its place in the queue until another can replace it, so the
    // count stops at one and not at zero.
    EXPECT_EQ(player->mVoBuf->count, 1);
    for (int frame = 0; frame < 30; ++frame)
        Frame(*player);
    EXPECT_EQ(player->mFramesRendered, shown);
    EXPECT_EQ(player->mVoBuf->read, read);
    // Thirty blanks make 15 pictures due while none is shown; one less is allowed for where in the
    // two-blank step the hold began.
    EXPECT_GE(player->mFramesClock - player->mFramesRendered, 14);
    eeHoldThreads(false);
    for (int frame = 0; frame < 30; ++frame)
        Frame(*player);
    // The clock went on during the hold, so the player has to pass over late pictures until it is
    // at most one behind.
    EXPECT_GE(player->mFramesRendered, player->mFramesClock - 1) << "caught up by dropping pictures";
    EXPECT_GE(FramesUntilDone(*player, 200), 0);
}

// A padding packet ahead of the video puts a size above 1000 where the
// player reads it.
Bytes WithFalseSize(const Bytes& movie)
{
    Bytes out = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0, 0x9D, 0x83, 0xF8};
    Bytes padding(64, 0xFF);
    padding[0] = 0;
    padding[1] = 0;
    padding[2] = 1;
    padding[3] = 0xBE;
    padding[4] = 0;
    // The length counts the bytes after the six that end with the length itself: 64 - 6 = 58.
    padding[5] = 58;
    // Bytes 51 to 57 of the file: a sequence header of 4000 x 4000.
    const uint8_t header[7] = {0x00, 0x00, 0x01, 0xB3, 0xFA, 0x0F, 0xA0};
    // The 14 bytes already in `out` come first in the file, so file offset 51 is offset 37 in the
    // padding.
    std::copy(header, header + 7, padding.begin() + (51 - 14));
    out.insert(out.end(), padding.begin(), padding.end());
    out.insert(out.end(), movie.begin(), movie.end());
    return out;
}

TEST_F(MoviePlayerTest, AHeaderSizeAboveAThousandPlaysAtTheScreenResolution)
{
    MakeDisc({{"moviepal/big.pss", WithFalseSize(MakeMovie(Recipe(20)))}});
    // The console's screen in NTSC.
    const int savedX = DadiDevice::resX, savedY = DadiDevice::resY;
    // Set before the player is opened, because it settles its size while it is being constructed.
    DadiDevice::resX = 512;
    DadiDevice::resY = 448;
    std::unique_ptr<dmMoviePlayerPS2> player(Open("moviepal\\big.pss", false, false));
    EXPECT_EQ(player->mWidth, DadiDevice::resX);
    EXPECT_EQ(player->mHeight, DadiDevice::resY);
    EXPECT_GE(FramesUntilDone(*player, 200), 0);
    EXPECT_GE(player->mFramesRendered, 18);
    // These are statics that later tests share. Only EXPECT checks stand above, so a failed one
    // still gets here.
    DadiDevice::resX = savedX;
    DadiDevice::resY = savedY;
}

TEST_F(MoviePlayerTest, PicturesOfAnotherSizeThanTheHeaderEndTheMovie)
{
    Bytes video = EncodeMovieVideo(Recipe(10));
    // The end of the first stream is cut off so that the second follows directly, giving one
    // stream whose picture width changes after ten pictures.
    video.resize(video.size() - 4);
    MovieRecipe narrow = Recipe(30);
    narrow.width = 256;
    const Bytes rest = EncodeMovieVideo(narrow);
    video.insert(video.end(), rest.begin(), rest.end());
    MakeDisc({{"moviepal/mixed.pss", MuxProgramStream(video, {}, 40)}});
    std::unique_ptr<dmMoviePlayerPS2> player(Open("moviepal\\mixed.pss", false, false));
    EXPECT_GE(FramesUntilDone(*player, 200), 0);
    // At most the ten pictures of the first size may be shown; the first narrow one has to finish
    // the decoder.
    EXPECT_LE(player->mFramesRendered, 10);
    EXPECT_EQ(player->mVideoDec->state, VideoDec::FINISHED);
}

TEST_F(MoviePlayerTest, ADamagedStreamNeverCrashesAndTheMovieEnds)
{
    const Bytes clean = MakeMovie(Recipe(30, 500));
    // The fixed seed makes the damage the same on each run, so a failing round can be repeated.
    uint32_t seed = 99;
    for (int round = 0; round < 6; ++round) {
        Bytes damaged = clean;
        for (int i = 0; i < 60; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The first 64 bytes stay whole, and the remainder keeps the index inside the file.
            // The low bits of such a generator repeat quickly, hence the shift.
            damaged[64 + (seed >> 8) % (damaged.size() - 64)] = static_cast<uint8_t>(seed >> 24);
        }
        // Rounds 1, 3 and 5 also lose their last third, which adds a sudden end of file to the
        // damaged bytes.
        if (round % 2)
            damaged.resize(damaged.size() * 2 / 3);
        MakeDisc({{"moviepal/bad.pss", damaged}});
        std::unique_ptr<dmMoviePlayerPS2> player(Open("moviepal\\bad.pss", true, false));
        EXPECT_GE(FramesUntilDone(*player, 600), 0) << "round " << round;
        // The player goes before the disc tree it reads from, and the next round builds its disc
        // in the same folder.
        player.reset();
        LeaveTestDiscTree();
    }
    EXPECT_EQ(iopHeapFreeBytes(), 0x40000) << "every player gave its I/O processor memory back";
}

}  // namespace

namespace {

// The school's lesson movie through the front-end movie object, with the
// running game a hockey school standing at lesson 3: the third lesson's
// file plays, to its end.
TEST_F(MoviePlayerTest, TheSchoolsMoviePlaysTheRunningLessonsFileToItsEnd)
{
    // The movie is one lesson behind the index, so lesson 3 plays entry 2. It is the only file on
    // the disc, and any other choice would fail to open.
    const std::string lesson = std::string("moviepal/hschool/") + tTutorial::sTutorialMovieNames[2] + ".pss";
    MakeDisc({{lesson, MakeMovie(Recipe(12))}});
    tGame* saved = pTheGame;
    std::unique_ptr<tTutorial> school(new tTutorial);
    school->eTutorialType = 3;
    pTheGame = school.get();
    {
        // The inner scope destroys the movie while pTheGame still points to the school.
        cFEMovie movie;
        ASSERT_TRUE(movie.Init("hschool1.avi"));
        ASSERT_NE(movie.m_pDmMoviePlayer, nullptr);
        EXPECT_NE(movie.m_pDmMoviePlayer->mInfile, nullptr) << "the lesson's own file";
        EXPECT_TRUE(movie.m_pDmMoviePlayer->mIsWithAudio);
        EXPECT_FALSE(movie.m_pDmMoviePlayer->mbLoop);
        int frames = 0;
        bVector3 corners[4] = {};
        // Update ends the loop when the movie is over; the count only guards against one that does
        // not end.
        while (movie.Update(1.0f / 60) && frames < 200) {
            movie.Render(corners);
            bServiceFileSystem();
            eeWaitVBlank();
            eeDeliverVBlanks();
            ++frames;
        }
        EXPECT_LT(frames, 200);
        EXPECT_GE(movie.m_pDmMoviePlayer->mFramesRendered, 10);
    }
    pTheGame = saved;
}

}  // namespace
