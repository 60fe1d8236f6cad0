// The host's offered settings taken for an online match: the player's own
// are kept aside, what the card would get stays the player's own, and they
// come back whole once the match is over (the sound mix and the account the
// player set meanwhile kept).
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/db/DBGame.h"
#include "Global/src/fe/overlay/PKOnlineGameOptions.h"
#include "psx2/src/dunmarnet/AppUser.h"

namespace {

// The game database of the test's own in place of the program's.
class OnlineMatchSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &db;
    }
    void TearDown() override { cDBGame::mDBGameInstance = saved; }
    cDBGame db;
    cDBGame* saved = nullptr;
};

TEST_F(OnlineMatchSettings, TheOfferIsPlayedAndThePlayersOwnSettingsComeBackAfterIt)
{
    tGameSettings* live = db.GetGameSettings();
    live->periodLength = 4;
    live->speed = 2;
    live->mercyRule = 1;
    live->sfxVolume = 7;
    db.SetLoginSettings("alice", "pw-1");
    const tGameSettings own = *live;

    cNetGameSettings offer;
    offer.mnPeriodLength = 1;
    offer.mnGameSpeed = 1;
    offer.mnPenalties = 1;
    offer.mnSkillLevel = 1;
    cPKOnlineGameOptions::ApplyToMatch(offer, live);
    ASSERT_TRUE(db.SettingsLent());
    EXPECT_EQ(live->periodLength, 1);
    EXPECT_EQ(live->mercyRule, 0) << "the match rules are the defaults on both consoles";

    tGameSettings card{};
    db.GetSettings(&card);
    EXPECT_EQ(card.periodLength, 4);
    EXPECT_EQ(card.mercyRule, 1);

    // A second taking of an offer keeps the player's own, not the first offer.
    offer.mnPeriodLength = 2;
    cPKOnlineGameOptions::ApplyToMatch(offer, live);
    EXPECT_EQ(live->periodLength, 2);

    // During the match the player turns the effects down and logs in anew.
    live->sfxVolume = 3;
    db.SetLoginSettings("bob", "pw-2");
    db.TakeBackOwnSettings();
    EXPECT_FALSE(db.SettingsLent());
    EXPECT_EQ(live->periodLength, own.periodLength);
    EXPECT_EQ(live->speed, own.speed);
    EXPECT_EQ(live->mercyRule, own.mercyRule);
    EXPECT_EQ(std::memcmp(&live->advanced, &own.advanced, sizeof own.advanced), 0);
    EXPECT_EQ(live->sfxVolume, 3);
    EXPECT_STREQ(live->userName, "bob");
    // Given back once, nothing is given back again.
    live->periodLength = 9;
    db.TakeBackOwnSettings();
    EXPECT_EQ(live->periodLength, 9);
}

TEST_F(OnlineMatchSettings, SettingsOutsideTheDatabaseLendNothing)
{
    tGameSettings other{};
    cNetGameSettings offer;
    offer.mnPeriodLength = 3;
    cPKOnlineGameOptions::ApplyToMatch(offer, &other);
    EXPECT_EQ(other.periodLength, 3);
    EXPECT_FALSE(db.SettingsLent());
}

}  // namespace
