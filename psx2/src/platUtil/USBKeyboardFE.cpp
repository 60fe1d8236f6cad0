// The keyboard's link to the front-end engine: message ids are the engine's
// name hash, Enter goes to the game at once, Escape is queued for the chat
// keyboard's package like a pad's Back, and typed characters go to the
// screen's on-screen keyboard.
#include "psx2/src/platUtil/USBKeyboardFE.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/Package.h"
#include "Global/src/fe/objects/OBKeyboard.h"
#include "psx2/src/platUtil/USBKeyboardManager.h"

namespace {

FEngine* sEngine = nullptr;

class tEngineFrontEnd : public tUSBKBFrontEnd {
public:
    unsigned HashUpper(const char* name) override { return FEHashUpper(name); }
    void SendMessageToGame(unsigned message) override
    {
        if (sEngine)
            sEngine->SendMessageToGame(message, nullptr, nullptr, 0);
    }
    // The package's own responses answer it, as they answer a pad's message
    // to a package without a current button.
    void QueueMessage(unsigned message, const char* packageName) override
    {
        if (!sEngine || !packageName)
            return;
        if (FEPackage* pkg = sEngine->PackList.FindPackage(packageName))
            sEngine->QueueMessage(message, nullptr, pkg, FEMsgTarget(FE_MsgPackage), 0);
    }
    // A screen's own package is the engine package of the screen's name.
    void QueueMessage(unsigned message, cPackage* package) override
    {
        if (package)
            QueueMessage(message, package->mpPackageName);
    }
    void AcceptUSBKBLetter(cOBKeyboard* widget, char letter) override
    {
        if (widget)
            widget->AcceptUSBKBLetter(letter);
    }
};

tEngineFrontEnd sEngineFrontEnd;

}  // namespace

void USBKBSetEngine(FEngine* engine)
{
    sEngine = engine;
}

FEngine* USBKBGetEngine()
{
    return sEngine;
}

tUSBKBFrontEnd* USBKBDefaultFrontEnd()
{
    return &sEngineFrontEnd;
}
