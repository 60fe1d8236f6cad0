// The title screen brings the front end's music: the boot shows it before
// the front end's first entry, which would otherwise leave it silent.
#include "tests/sound/MusicFixture.h"

#include "Global/src/fe/overlay/PKTitle.h"

namespace musictest {
namespace {

TEST_F(MusicTest, TheTitlePlaysTheFrontEndMusicOfTheModeAndLeavesSoundingMusicAlone)
{
    const struct {
        eMUSIC_MODE mode;
        const char* category;
    } cases[] = {{eMM_NORMAL, "CP"}, {eMM_SOUNDTRACK, "licensed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        Remake();
        cKrexMusicManager& m = Make();
        m.SetMusicMode(c.mode);
        g_pMusicManager = &m;
        {
            cPKTitle title("title.fng");
            ASSERT_EQ(m.m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING));
            EXPECT_EQ(PlayingCategoryName(), c.category);
            EXPECT_EQ(m.m_nCurTuneNum, 0u) << "the front end's first tune";
        }
        // The title after an attract demo: the music the front end started
        // goes on with the same tune.
        Frame(3);
        const unsigned int tune = m.m_nCurTuneNum;
        cPKTitle again("title.fng");
        EXPECT_EQ(m.m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING));
        EXPECT_EQ(m.m_nCurTuneNum, tune);
        EXPECT_EQ(PlayingCategoryName(), c.category);
    }
}

}  // namespace
}  // namespace musictest
