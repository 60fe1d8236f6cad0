/*
 * Steps a value along a cubic; a requested move is fitted and takes its first step in the same
 * call.
 */
#include "Global/src/lights/Point.h"

void cPoint::SplineSeek(tCubic1D* curve, float dt)
{
    tCubic1D& c = *curve;
    if (c.state == 2) {
        // The cubic is fitted once, from where the value is now.
        c.time = 0.0f;
        c.state = 1;
        const float span = c.ValDesired - c.Val;
        // Velocities are per whole duration, not per second. From 0 to 10 at rest, a is -20 and b
        // is 30, giving 5 halfway.
        c.Coeff[0] = c.dVal + c.dValDesired - 2.0f * span;
        c.Coeff[1] = 3.0f * span - c.dValDesired - 2.0f * c.dVal;
        c.Coeff[2] = c.dVal;
        c.Coeff[3] = c.Val;
    }
    if (c.state != 1)
        return;
    c.time += dt / c.duration;
    if (c.time < c.arrivalThreshold) {
        const float t = c.time;
        const float a = c.Coeff[0], b = c.Coeff[1], cc = c.Coeff[2], d = c.Coeff[3];
        c.Val = d + t * (cc + t * (b + a * t));
        c.dVal = cc + t * (2.0f * b + 3.0f * a * t);
        return;
    }
    // A threshold below 1 ends the move early, keeping the previous step's value and velocity.
    if (c.arrivalThreshold >= 1.0f) {
        c.Val = c.ValDesired;
        c.dVal = 0.0f;
    }
    c.state = 0;
}
