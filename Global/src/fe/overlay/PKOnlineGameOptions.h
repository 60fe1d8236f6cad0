// CREATE GAME, reached from the lobby: the match the player offers. The
// first entry, CREATE GAME, publishes the offer with the settings below it
// (period length, speed, penalties, the offside, icing and two-line rules,
// the rule set, fights and skill), which left and right change. The screen
// then waits for a player to ask to join: accept lets the request in, back
// declines it; once the match link runs the team choice follows. Back while
// waiting withdraws the game; back otherwise returns to the lobby. Presses
// are ignored while a result is awaited.
#pragma once

#include "Global/src/fe/overlay/OnlinePlayScreens.h"
#include "psx2/src/dunmarnet/AppUser.h"

struct tGameSettings;

class cPKOnlineGameOptions : public cPKOnlinePlayScreen {
public:
    enum eRow {
        kCreate,
        kPeriodLength,
        kGameSpeed,
        kPenalties,
        kOffsides,
        kIcing,
        kTwoLines,
        kRuleSet,
        kFighting,
        kSkillLevel,
        kNumRows
    };
    enum eStep { kEditing, kWaitingForPlayer, kRequestReceived, kStarting, kLinked };
    // How every online match settles a tie: the shootout.
    static constexpr unsigned kOnlineTieBreaker = 1;

    explicit cPKOnlineGameOptions(const char* packageName);

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    void OnlineResult(int code, int count) override;

    // The offer's value of a row, and its bounds.
    static int Value(const cNetGameSettings& settings, int row);
    static void SetValue(cNetGameSettings& settings, int row, int value);
    static int MinValue(int row);
    static int MaxValue(int row);
    // An offer brought into range: one without a period length (a page that
    // held none) takes the match settings first; then every value out of
    // range becomes its lowest.
    static void Settle(cNetGameSettings& settings, const tGameSettings* current);
    // The offered settings become the match's, and every other rule or
    // tuning value that shapes it takes its default (a tie goes to the
    // shootout): both consoles play the host's offer and nothing of their
    // own.
    static void ApplyToMatch(const cNetGameSettings& settings, tGameSettings* match);

    int mRow = kCreate;
    eStep mStep = kEditing;
    cNetGameSettings mSettings;
    char mStatus[96] = {};

private:
    void Create();
    void Show();
    void SetStatus(const char* text);
};
