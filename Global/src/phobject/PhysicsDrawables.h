// The drawing halves that the physics bodies of puck, nets and props derive
// from, for code that wants all three.
#pragma once

#include "Global/src/gRender/DrawableNet.h"
#include "Global/src/gRender/DrawableProp.h"
#include "Global/src/gRender/DrawablePuck.h"
