/*
 * Defines the shared tuning menu pointer, null until something assigns it.
 */
#include "Global/src/debug/Tweaker.h"

cTweaker* pTweaker = nullptr;
