// A whole match on the test disc, computer against computer, until the front
// end can start one: the program's own start-up and initial load, the match
// set up through the database and entered as the front end enters it, run
// headless frame by frame through the task manager, and left after its
// post-game. The driver watches the event bus and the play flow as it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Global/src/eventman/EventTypes.h"
#include "Global/src/fe/FEManager.h"
#include "host/iop/pad/PadHost.h"
#include "host/iop/pad/PadScript.h"

class tEvent;
class tEventHandlerNode;
class tPlayer;

// A pad the match gives a side, as the front end's controller screen does.
struct tMatchPad {
    int pad = 0;   // hardware pad 0-7: ports 0 and 1, then the multitap slots
    int side = 0;  // 0 home, 1 away
    // A locked pad keeps the player of this position (a tPosition); -1 for a
    // pad the human switches freely.
    int lockedPosition = -1;
};

struct tMatchSetup {
    eFE_AREAS area = eFE_SEASON;
    unsigned homeTeam = 5;  // league table indexes
    unsigned awayTeam = 12;
    uint8_t periodLength = 1;  // minutes
    bool tieBreaker = false;   // a tie after the third period goes to a shootout
    // The tie-breaker setting itself, over `tieBreaker` when given: 0 sudden
    // death, 1 shootout, 2 chosen by the players at the tie.
    std::optional<uint8_t> tieBreakerSetting;
    // A match with pads on the sides stops at each intermission for the
    // period summary. The driver goes on by itself as the summary's player
    // would, after this many frames of it; 0 leaves the intermission to the
    // test.
    long intermissionFrames = 30;
    // The screens over the match (pause menu, intermission screens) run
    // and are drawn as in the program; off, the screens' service still
    // runs but their engine is not updated.
    bool screens = false;
    // The computer skaters think for themselves, taking ideas from the
    // match's script brain. Without it a computer player with nothing to
    // do stands by, so that a match's flow and score are the test's own.
    bool computerPlay = false;
    // The pads plugged in and given to the sides; none by default.
    std::vector<tMatchPad> pads;
    // The rulebook's switches for the match; one left unset stays as the
    // settings have it. Leaving the match puts the settings' own back.
    std::optional<bool> offsides, icing, twoLinePass, penalties;
    // The people renderer's frame task ("Build Players") draws the match's
    // people. Off unless asked for (or a picture is to be taken): a whole
    // match with every person skinned and rasterised by the software
    // graphics path takes minutes, and the match tests look at play, not at
    // pixels. Drawing costs console time too, so a match with people drawn
    // plays out its own way.
    bool drawPeople = false;
};

// A player put somewhere before the live play of a staged situation.
struct tStagedPlayer {
    int side = 0;
    int slot = 0;  // of the side's players now playing
    float x = 0.0f, y = 0.0f;
    unsigned short facing = 0;  // 0 along +x, 0x4000 along +y
    float speed = 0.0f;         // skating along his facing
};

// Where the puck is put: on a staged player's stick, or loose.
struct tStagedPuck {
    int side = -1, slot = -1;  // its carrier; -1 for a loose puck
    float x = 0.0f, y = 0.0f;  // a loose puck's place and velocity
    float vx = 0.0f, vy = 0.0f;
};

// A pad held by the test: before every frame it is asked for the buttons
// and sticks of that frame, counting from 0 when the hand was given.
using tPadHand = std::function<PadHostInput(long frame)>;

// What came of a series of wrist shots at the goalies.
struct tShotSeries {
    int shots = 0;    // taken
    int goals = 0;    // ET_GOAL before anything else
    int caught = 0;   // the goalie took the puck (ET_GOALIE_SAVE)
    int stopped = 0;  // neither within two seconds: stopped, deflected wide or missed
    // The frames of live play in which each goalie stood in position for a
    // save, and all of them.
    long inPosition[2] = {0, 0};
    long liveFrames = 0;
    // Shots taken while a goalie was out of position; times a goalie left
    // his position other than throwing himself at a save.
    int outAtShot[2] = {0, 0};
    int leftWithoutSave[2] = {0, 0};
};

// One event of the bus as the driver saw it delivered.
struct tSeenEvent {
    tEventType type;
    int team;
    int subType;
    int subType2;
    int players[3];
    float x, y;  // v3Location
    long frame;
    int period;         // of the match data at delivery
    int homeDirection;  // the home side's direction of attack then (0: no side yet)
};

// One frame's play flow, recorded when it differs from the frame before.
struct tFlowStep {
    long frame;
    int period;
    int general;
    int sub;
};

// A player as he stood when the match warped to a faceoff.
struct tLinedUpPlayer {
    int side;
    int slot;      // of the side's players now playing
    int position;  // his tPosition
    bool goalie;
    bool visible;
    float x, y;
    unsigned short facing;  // his body: 0 along +x, 0x4000 along +y
};

// Everybody on the ice at the warp to a faceoff, the frame the sub-state
// went on to the puck's drop.
struct tFaceoffLineup {
    long frame;
    int period;
    int zone;            // the match's faceoff zone
    float dotX, dotY;    // its spot
    int direction[2];    // each side's direction of attack
    std::vector<tLinedUpPlayer> players;
    bool refereeVisible;
    float refereeX, refereeY;
};

class tBrain;

class cMatchDriver {
public:
    // Frames a match may take: five and a half minutes at the field rate,
    // where a season match of 1-minute periods takes about four with its
    // overtime, intermissions and stoppages.
    static constexpr long MAX_MATCH_FRAMES = 20000;
    // A match the computer sides play stops for every whistle of theirs.
    static constexpr long MAX_COMPUTER_MATCH_FRAMES = 3 * MAX_MATCH_FRAMES;

    cMatchDriver();
    ~cMatchDriver();
    cMatchDriver(const cMatchDriver&) = delete;
    cMatchDriver& operator=(const cMatchDriver&) = delete;

    // Starts the program on the test disc (once per process) and runs it to
    // the menus; false when it never got there.
    static bool StartProgram();

    // The database sets the match up: the two teams with their default lines,
    // fresh live data and statistics, the settings' period length and rule
    // switches, the area, the sides and locks of the setup's pads (plugged in
    // after the match's first frame, with nothing held); then the match is
    // entered as the front end does (gameINIT, the arena entered, the in-game
    // task state). Without pads in the setup no pad takes a side.
    void Enter(const tMatchSetup& setup);
    // One whole frame of the main loop; the flow is recorded after it.
    void RunFrame();
    // Frames of the match spent in the intermission task state so far.
    long IntermissionFrames() const { return mIntermissionFramesSeen; }
    // Frames until the condition holds after one (true) or the limit passes.
    bool RunUntil(const std::function<bool()>& done, long maxFrames);
    // Until the match has reached its post-game.
    bool RunToPostGame(long maxFrames = MAX_MATCH_FRAMES);
    // A wrist shot at the goal the side attacks: its first skater takes the
    // puck from a spot 6 m out and lets it go, and the physics carries it
    // inside the far post, clear of a goalie standing in the middle of his
    // crease. Only in live play; false when there is nobody to shoot.
    bool ShootIntoNet(int side);
    // A wrist shot at the goalie the side attacks: its first skater stands
    // with the puck at (x, 10 m out from that goal line), facing the net, and
    // shoots as a computer carrier does. Only in live play; false when there
    // is nobody to shoot or the shot did not start.
    bool ShootAtGoalie(int side, float x);
    // `count` wrist shots at the goalies (ShootAtGoalie), the sides in turn
    // from the home side, from 3 m left, the middle and 3 m right in turn,
    // each a second into the next live play, when the goalies are set; each
    // is followed for two seconds or until a goal or a catch.
    tShotSeries ShootAtGoalies(int count);
    // Until the decision scripts run the goalies, the driver gives each side's
    // goalie his crease logic (D_GOALIE_LOGIC) whenever he wants nothing else
    // and does nothing else, before every frame; off by default.
    void SetGoalieLogic(bool on) { mGoalieLogic = on; }
    // Runs the match's shootout from its start: the side scores with each
    // of its attempts (ShootIntoNet, once the shooter may shoot), the other
    // side's run out of time. True when the match reached its post-game
    // within the frames; false too when an attempt did not start with its
    // shooter alone on his side's ice holding the puck.
    bool PlayShootout(int scoringSide, long maxFrames = MAX_MATCH_FRAMES);
    // The match is left as the front end leaves it (gameDESTROY); the
    // setup's pads are unplugged and the settings' rule switches put back.
    void Leave();

    // Plays a pad script in the form the program's --pads takes, its frame 0
    // being the next frame run; a plug line plugs its pad in again as it does
    // there. A new script replaces the one playing. False, with the line and
    // the reason in *error, for a script the program would refuse.
    bool PlayPadScript(const std::string& text, std::string* error);
    // From the next frame the hand sets the pad before every frame, over
    // what a script sets; a null hand lets go of it, sticks centred and no
    // button held.
    void SetPadHand(int pad, tPadHand hand);
    // The left stick pushed `push` (up to 127) towards a heading on the ice
    // (0 along +x, 0x4000 along +y), as the play camera turns the stick now,
    // with the buttons held (PADHOST_ masks).
    static PadHostInput StickTowards(unsigned short heading, uint16_t buttons = 0, float push = 127.0f);
    // The heading from the player to (x, y).
    static unsigned short HeadingTo(tPlayer& from, float x, float y);
    // Puts the players and the puck where the situation wants them, in live
    // play: each standing, or skating along his facing, with nothing to do
    // yet; the puck on its carrier's stick moving as he does, or loose.
    // False outside live play or when a player or the carrier is missing.
    bool Stage(const std::vector<tStagedPlayer>& players, const tStagedPuck& puck);
    // Where the match stands: its summary line with period, clock, score,
    // play states and checksum.
    static std::string WhereItStands();
    // The player in the side's slot; null when there is none.
    static tPlayer* Player(int side, int slot);
    // The player the pad drives; null when it drives nobody.
    static tPlayer* PadPlayer(int pad);

    bool InMatch() const { return mInMatch; }
    long Frames() const { return mFrames; }
    const std::vector<tSeenEvent>& Events() const { return mEvents; }
    const std::vector<tFlowStep>& Flow() const { return mFlow; }
    std::vector<tSeenEvent> EventsOf(tEventType type) const;
    // Frames spent in live play (sub-state GAME_PLAY) in each period, by
    // period number (index 0 unused).
    const std::vector<long>& LivePlayFrames() const { return mLivePlayFrames; }
    // The picture on screen, sampled every PICTURE_INTERVAL frames: how many
    // samples differed from the one before, and all of them folded into one
    // hash, so that two runs can be compared picture for picture.
    static constexpr long PICTURE_INTERVAL = 30;
    long PictureChanges() const { return mPictureChanges; }
    uint64_t PicturesHash() const { return mPicturesHash; }
    // Every faceoff's line-up, in order.
    const std::vector<tFaceoffLineup>& Lineups() const { return mLineups; }

    // The picture on screen written as a PNG once, at a moment of the match:
    // with `liveFrames` 0 at the drop of the match's faceoff numbered
    // `faceoff` from 1 (the frame after the one in which the sub-state went
    // on to the puck's drop, when the lined-up players are on screen), else
    // after that many frames of live play. Asked for before the frames that
    // reach the moment.
    void TakePicture(const std::string& path, long liveFrames, int faceoff = 1);
    // The people and the arena drawn from the next frame on, or not,
    // whatever the match was entered with.
    void DrawPeople(bool on);
    // Called after every frame the driver runs, once the flow, the line-ups
    // and the picture are recorded: the test's own look at the match
    // between frames. A null watch stops it.
    void SetFrameWatch(std::function<void()> watch) { mFrameWatch = std::move(watch); }
    // Whether it was written, at which frame of the match, and why not.
    bool PictureTaken() const { return mPictureFrame >= 0 && mPictureError.empty(); }
    long PictureFrame() const { return mPictureFrame; }
    const std::string& PictureError() const { return mPictureError; }
    // What is wrong with a line-up, one line a fault; empty when every
    // skater stands on his spot for the dot, facing the end his side
    // attacks: the centre on the dot, the wingers wide of it on his side's
    // left and right, the defence behind, on theirs; the goalie in his
    // crease; nobody on top of anybody; the referee at the dot, in sight.
    static std::string LineupFaults(const tFaceoffLineup& lineup);
    // The cinematic scripts that ran to their end, by name, in order.
    const std::vector<std::string>& ScriptsEnded() const { return mScriptsEnded; }
    // What the sides did, from the events seen and the match's statistics:
    // faceoffs, passes, shots, catches, goals, whistles by reason and line
    // changes, on one line.
    std::string PlaySummary() const;

private:
    static int Watch(void* driver, tEvent* event);
    void RecordFlow();
    void RecordLineup();

    void GiveGoaliesTheirLogic();
    void PlugPads(const std::vector<tMatchPad>& pads);
    void SetRules(const tMatchSetup& setup);
    void RestoreRules();
    void MovePads();
    void TakePictureIfDue();
    void LeaveIntermission();

    bool mInMatch = false;
    // The screenshot mode the program had before the match.
    int mSavedScreenShotMode = 0;
    bool mGoalieLogic = false;
    long mFrames = 0;
    tBrain* mBrain = nullptr;  // the match's script brain while it stands by
    tEventHandlerNode* mWatcher = nullptr;
    std::vector<tSeenEvent> mEvents;
    std::vector<tFlowStep> mFlow;
    std::vector<tFaceoffLineup> mLineups;
    std::vector<long> mLivePlayFrames;
    std::vector<std::string> mScriptsEnded;
    uint64_t mLastPicture = 0;
    long mPictureChanges = 0;
    uint64_t mPicturesHash = 1469598103934665603ull;
    std::string mPicturePath;
    long mPictureLiveFrames = 0;
    int mPictureFaceoff = 1;
    int mPictureDrops = 0;        // drops seen so far
    bool mPictureInDrop = false;  // the sub-state was the drop after the last frame
    long mPictureDropFrame = -1;  // the frame the first drop was seen after
    long mPictureFrame = -1;      // the frame it was taken after
    std::string mPictureError;
    std::function<void()> mFrameWatch;
    std::vector<int> mPluggedPads;
    // The settings' rule switches before Enter set them: offsides, icing,
    // two-line pass, penalties.
    uint8_t mSavedRules[4] = {};
    bool mRulesSaved = false;
    long mIntermissionFrames = 30;
    long mFramesInIntermission = 0;
    long mIntermissionFramesSeen = 0;
    std::vector<PadScriptLine> mPadScript;
    size_t mPadScriptNext = 0;
    long mPadScriptStart = 0;
    tPadHand mPadHands[PADHOST_NUM_PADS];
    long mPadHandStart[PADHOST_NUM_PADS] = {};
};
