// The console's demo-disc parameters, filled from the launch arguments.
#pragma once

#include "Global/src/demo/DemoParameters.h"

class PSX2DemoParameters : public DemoParameters {
public:
    void Init(int argc, char** argv) override;
    // Hands control back to the demo disc's menu program: here, the run ends.
    void Fini() override;
    bool IsStandAloneDemo() override { return false; }
};

extern PSX2DemoParameters DemoParams;
