// What the drawables of the puck, nets and props ask of the frame they draw
// in, and the matrix chore they share.
#pragma once

#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bVector.h"

// The task state the frame runs in; 0 before the task manager exists.
inline int DrawableTaskState()
{
    return pTaskManager != nullptr ? pTaskManager->GetState() : 0;
}

inline bool DrawableInReplay()
{
    return (DrawableTaskState() & (nTS_USERREPLAY | nTS_AUTOREPLAY)) != 0;
}

// Scales the three rotation rows, leaving the position.
inline void ScaleRotationRows(bMatrix4x4& m, float s)
{
    m.m11 *= s; m.m12 *= s; m.m13 *= s; m.m14 *= s;
    m.m21 *= s; m.m22 *= s; m.m23 *= s; m.m24 *= s;
    m.m31 *= s; m.m32 *= s; m.m33 *= s; m.m34 *= s;
}
