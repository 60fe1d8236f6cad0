// The referee: skates along the boards following the play and drops the
// puck at every faceoff. A person like the players, driven by the same
// desires, actions and movement states, but touching nothing on the ice.
#pragma once

#include "Global/src/ai/person.h"

// The rink's length cut into ten stretches of boards, goal line to goal
// line, each (min y, max y). Neighbours overlap so that a puck moving about
// near a boundary does not send the referee back and forth between them.
constexpr int NUM_REF_ZONES = 10;
extern float g_fRefZoneLookup[NUM_REF_ZONES][2];

extern float g_fRefDistanceFromBoards;  // how far off the -x boards he skates
extern float g_fRefPuckPrediction;      // seconds ahead he reads the play
extern float g_fZoneOverlap;
extern float g_fDropPuckFrame;  // the drop animation's frame the puck leaves his hand
// The referee's animation for each skating state: standing, skating, and a
// stop turning to either side.
extern const int g_RefAnimLookup[4];

class tReferee : public tPerson {
public:
    // He passes through people, puck, boards and nets alike.
    tReferee();

    void aDropPuck() override;
    void dFaceoff() override;
    void dSkating() override;
    void smForwardSkate() override;
    // His action if he has one, else his desire.
    int Think() override;

    // The stretch of boards (0 to 9) for a predicted puck y, given the one he
    // is in: he keeps his own while the prediction stays inside it.
    static int ChooseRefZone(int current, float predictedY);

private:
    // Lets the puck go once a drop: m_nActionSubState says whether it went.
    void ReleasePuck();
    // The drop animation ended: a puck still in his hand goes now, so that a
    // drop animation shorter than the release frame cannot hold up the match.
    void AfterDropPuck();
};
