// Eased one-dimensional motion: a value that glides to a wanted value along a
// Hermite cubic, arriving with the wanted velocity after a set duration.
// Lights and heads use it so that nothing snaps from one frame to the next.
#pragma once

struct tCubic1D {
    float Val = 0.0f;
    float dVal = 0.0f;
    float ValDesired = 0.0f;
    float dValDesired = 0.0f;
    float Coeff[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // a, b, c, d of a t^3 + b t^2 + c t + d
    float time = 0.0f;                          // 0 to 1 over the duration
    float duration = 1.0f;                      // seconds
    float arrivalThreshold = 1.0f;
    int state = 0;  // 0 idle, 1 moving, 2 start requested
};

class cPoint {
public:
    // Starts a requested move and advances a moving one by dt seconds.
    static void SplineSeek(tCubic1D* curve, float dt);
};
