// The render library's quaternion: the real part first.
#pragma once

struct arQUATERNION {
    float r, i, j, k;
};
static_assert(sizeof(arQUATERNION) == 16, "a quaternion is four floats");
