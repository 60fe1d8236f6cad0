// The console's demo-disc parameters, filled from the launch arguments.
#pragma once

#include "Global/src/demo/DemoParameters.h"

class PSX2DemoParameters : public DemoParameters {
public:
    // Defaults first; the launch arguments count only when all five are there.
    void Init(int argc, char** argv) override;
    // Ends the demo-disc run: the screen goes black and control goes back to
    // the program that launched this one (here: the run ends).
    void Fini() override;
    bool IsStandAloneDemo() override { return false; }
};

// Constructed before main, destroyed at exit.
extern PSX2DemoParameters DemoParams;
