// The options hub ("main_options.fng", and the cups' own hubs): it keeps
// the pads that pressed a button for the screens the hub opens, and plays
// the back sound. Its package data does the rest.
#pragma once

#include "Global/src/fe/Package.h"

class cPKOptions : public cPackage {
public:
    explicit cPKOptions(const char* packageName);
    ~cPKOptions() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
};
