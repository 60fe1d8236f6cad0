// The physics engine's mathematical kit in one include.
#pragma once

#include "Global/src/physics/IntStack.h"
#include "Global/src/physics/Pmath.h"
#include "Global/src/physics/SparseMatrix.h"
#include "Global/src/physics/ps2math.h"
