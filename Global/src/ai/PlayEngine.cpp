#include "Global/src/ai/PlayEngine.h"

tPlayEngine* pPlayEngine = nullptr;
