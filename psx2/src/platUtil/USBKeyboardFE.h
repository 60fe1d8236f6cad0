// The keyboard's link to the front-end engine.
#pragma once

class FEngine;

// The engine the keyboard's messages go to, set by the front-end owner when
// it makes the engine. Until then (and after a null) the messages go nowhere.
void USBKBSetEngine(FEngine* engine);
FEngine* USBKBGetEngine();
